// Tokens in annotation texts.
#include <gtest/gtest.h>

#include "tests/viewer/annotations/harness.h"
#include "geodesy/area.h"
#include "viewer/annotations/tokens.h"

using namespace annotations;

namespace {

// Builds one annotation whose fields feed the tokens: a position for the coordinate tokens,
// relative text, a description, a source path with a folder and a file name, an accumulated
// distance of 1609.344 metres (one mile) and an accumulated area of 4046.9 * 2 = 8093.8 square
// metres.
AnnoType Sample() {
  AnnoType a;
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

// The environment picks decimal degrees, miles and acres, so %D%, %DIST% and %AREA% expect those
// formats, and %AREA% matches %ACRES%. %FEET% turns the mile into "5,280.00 Feet". %D% and %d%
// give the same value, so token names are matched regardless of case. Unknown tokens and a lone
// percent sign stay as written, and so does %PLSBEST% while no land-survey callback is set.
TEST(Tokens, EachTokenAndItsValue) {
  AnnotationEnvironment env;
  env.CoorFormat = geodesy::cfDd;
  env.DistUnits = geodesy::duMiles;
  env.AreaUnits = geodesy::auAcres;
  const AnnoType a = Sample();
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
      {"%D%", geodesy::PairText(geodesy::cfDd, a.Position, true)},
      {"%DM%", geodesy::PairText(geodesy::cfDMm, a.Position, true)},
      {"%DMS%", geodesy::PairText(geodesy::cfDMS, a.Position, true)},
      {"%C%", geodesy::FormatCoordinate(geodesy::cfDd, a.Position, true)},
      {"%MRGS%", geodesy::FormatCoordinate(geodesy::cfMGRS1m, a.Position, true)},
      {"%UTM%", geodesy::FormatCoordinate(geodesy::cfUTM, a.Position, true)},
      {"%DIST%", geodesy::MetresText(geodesy::duMiles, 1609.344L)},
      {"%FEET%", "5,280.00 Feet"},
      {"%METERS%", geodesy::MetresText(geodesy::duMeters, 1609.344L)},
      {"%ACRES%", geodesy::AreaToStr(geodesy::auAcres, 8093.8L)},
      {"%AREA%", geodesy::AreaToStr(geodesy::auAcres, 8093.8L)},
      {"%HECTARES%", geodesy::AreaToStr(geodesy::auHectares, 8093.8L)},
      {"at %D% and %d%!", "at " + geodesy::PairText(geodesy::cfDd, a.Position, true) + " and " +
                              geodesy::PairText(geodesy::cfDd, a.Position, true) + "!"},
      {"%PLSBEST% stays", "%PLSBEST% stays"},  // no land-survey data open
      {"100% sure, %NOPE%", "100% sure, %NOPE%"},
  };
  // The case text is streamed into the failure message so that a failing case names its token.
  for (const Case& c : cases) EXPECT_EQ(ExpandTokens(c.text, a, env), c.expected) << c.text;
}

// Each token is replaced once, and the inserted value is not scanned again. A relative text of
// "%WT%" and a description of "%REL%" therefore appear literally rather than swapping back or
// expanding in a loop.
TEST(Tokens, InsertedTextIsNotSearchedAgain) {
  AnnotationEnvironment env;
  AnnoType a = Sample();
  a.RelText = "%WT%";
  a.WhatsThis = "%REL%";
  EXPECT_EQ(ExpandTokens("%REL% %WT%", a, env), "%WT% %REL%");
}

// The callback echoes the form number it is given, so the expected string shows the number each
// token passes: QQQ 6, QQ 0, BEST 1, NW 2, NE 3, SE 4, SW 5.
TEST(Tokens, LandSurveyTokensWhenDataAreOpen) {
  AnnotationEnvironment env;
  env.LandSurveyText = [](int form, const geodesy::tLLCoor&) -> std::optional<std::string> {
    return "form" + std::to_string(form);
  };
  EXPECT_EQ(ExpandTokens("%PLSQQQ% %PLSQQ% %PLSBEST% %PLSNW% %PLSNE% %PLSSE% %PLSSW%", Sample(), env),
            "form6 form0 form1 form2 form3 form4 form5");
}
