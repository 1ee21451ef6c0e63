// Tokens in annotation texts.
#include <gtest/gtest.h>

#include "annotations/tokens.h"
#include "geodesy/area.h"
#include "tests/annotations/harness.h"

using namespace annotations;

namespace {

// Every field the tokens read is filled in. AccumDist is one mile in metres, which is why %FEET%
// expects "5,280.00 Feet", and AccumArea is 2 × 4046.9 = 8093.8, the value every area case passes
// to AreaToStr.
Annotation Sample() {
  Annotation a;
  a.InUse = true;
  a.Level = 1;
  a.Position = geodesy::MakeLatLon(40.5, -111.25);
  a.RelText = "@ X=100";
  a.WhatsThis = "a waypoint from 'x.hwp' line 3";
  a.SourceFile = "/data/trips/x.hwp";
  a.Style.AccumDist = 1609.344L;
  a.Style.AccumArea = 4046.9L * 2;
  return a;
}

}  // namespace

// The expected coordinate and unit texts come from the same geodesy formatters, so each case
// checks which format or unit a token picks, not the digits. Lower-case "%d%" and "%file%" expand
// like their upper-case forms. An unknown token, a stray "%" and %PLSBEST% with no land-survey
// data all stay as written.
TEST(Tokens, EachTokenAndItsValue) {
  AnnotationEnvironment env;
  env.CoorFormat = geodesy::kFormatDd;
  env.DistUnits = geodesy::kMiles;
  env.AreaUnit = geodesy::kAcres;
  const Annotation a = Sample();
  struct Case {
    const char* text;
    std::string expected;
  } cases[] = {
      {"%INC%", "(1)"},
      {"%file%", "/data/trips/x.hwp"},
      {"%FileName%", "x.hwp"},
      {"%FilePath%", "/data/trips/"},
      {"%UNCFILE%", "/data/trips/x.hwp"},
      {"%WT%", "a waypoint from 'x.hwp' line 3"},
      {"%REL%", "@ X=100"},
      {"%D%", geodesy::PairText(geodesy::kFormatDd, a.Position, true)},
      {"%DM%", geodesy::PairText(geodesy::kFormatDMm, a.Position, true)},
      {"%DMS%", geodesy::PairText(geodesy::kFormatDMS, a.Position, true)},
      {"%C%", geodesy::FormatCoordinate(geodesy::kFormatDd, a.Position, true)},
      {"%MRGS%", geodesy::FormatCoordinate(geodesy::kFormatMGRS1m, a.Position, true)},
      {"%UTM%", geodesy::FormatCoordinate(geodesy::kFormatUTM, a.Position, true)},
      {"%DIST%", geodesy::MetresText(geodesy::kMiles, 1609.344L)},
      {"%FEET%", "5,280.00 Feet"},
      {"%METERS%", geodesy::MetresText(geodesy::kMeters, 1609.344L)},
      {"%ACRES%", geodesy::AreaToStr(geodesy::kAcres, 8093.8L)},
      {"%AREA%", geodesy::AreaToStr(geodesy::kAcres, 8093.8L)},
      {"%HECTARES%", geodesy::AreaToStr(geodesy::kHectares, 8093.8L)},
      {"at %D% and %d%!", "at " + geodesy::PairText(geodesy::kFormatDd, a.Position, true) + " and " +
                              geodesy::PairText(geodesy::kFormatDd, a.Position, true) + "!"},
      {"%PLSBEST% stays", "%PLSBEST% stays"},  // no land-survey data open
      {"100% sure, %NOPE%", "100% sure, %NOPE%"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandTokens(c.text, a, env), c.expected) << c.text;
}

// Each value holds the other's token. A second pass over inserted text would turn "%WT% %REL%"
// back into the values, so this result proves the expansion scans the input once.
TEST(Tokens, InsertedTextIsNotSearchedAgain) {
  AnnotationEnvironment env;
  Annotation a = Sample();
  a.RelText = "%WT%";
  a.WhatsThis = "%REL%";
  EXPECT_EQ(ExpandTokens("%REL% %WT%", a, env), "%WT% %REL%");
}

// The callback answers with the form number it was asked for, so the output shows which form index
// each land-survey token requests, from 6 for %PLSQQQ% to 5 for %PLSSW%.
TEST(Tokens, LandSurveyTokensWhenDataAreOpen) {
  AnnotationEnvironment env;
  env.LandSurveyText = [](int form, const geodesy::LatLon&) -> std::optional<std::string> {
    return "form" + std::to_string(form);
  };
  EXPECT_EQ(ExpandTokens("%PLSQQQ% %PLSQQ% %PLSBEST% %PLSNW% %PLSNE% %PLSSE% %PLSSW%", Sample(), env),
            "form6 form0 form1 form2 form3 form4 form5");
}
