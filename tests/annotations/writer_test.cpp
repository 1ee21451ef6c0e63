// Writing annotation files: style differences as metatags, the line cutting, waypoint
// lines, the whole file, and the tab-separated export.
#include <gtest/gtest.h>

#include "annotations/annokeywords.h"
#include "common/text1252.h"
#include "tests/annotations/harness.h"

using namespace annotations;
using annotest::Harness;

namespace {

// Builds an in-use annotation on the factory style with name, description and note, as the
// waypoint-line cases need.
Annotation Waypoint(long double lat, long double lon, std::string name, std::string desc, std::string note = "") {
  Annotation a;
  a.InUse = true;
  a.Position = geodesy::MakeLatLon(lat, lon);
  a.Style = FactoryStyle();
  a.Name = std::move(name);
  a.Desc = std::move(desc);
  a.Note = std::move(note);
  return a;
}

}  // namespace

// StyleToMetatags compares a style with a base style and writes tags only for fields that differ.
// Each case changes a fresh factory style, so "nothing" must give an empty string.
TEST(StyleToMetatags, OnlyDifferencesAreWritten) {
  AnnotationEnvironment env;
  struct Case {
    const char* what;
    std::function<void(AnnotationStyle&)> change;
    const char* expected;
  };
  const Case cases[] = {
      {"nothing", [](AnnotationStyle&) {}, ""},
      {"font",
       [](AnnotationStyle& s) {
         s.Text.FontName = "Courier New";
         s.Text.FontSize = 14;
         s.Text.FontColor = kRed;
       },
       " <Font \"Courier New\" 14 Red>"},
      {"font name case only", [](AnnotationStyle& s) { s.Text.FontName = "ARIAL"; }, ""},
      {"font style", [](AnnotationStyle& s) { s.Text.FontStyle = kBold | kUnderline; }, " <Font NORM Bold Underline>"},
      {"background and rotation",
       [](AnnotationStyle& s) {
         // The back colour is written as six hex digits after "_Color=". The rotation 12.34 is
         // rounded to one decimal, "R=12.3".
         s.Text.TextBackColor = 0x123456;
         s.Text.TextBackStyle = 1;
         s.Text.TextRotation = 12.34L;
       },
       " <Font _Color=123456 brClear R=12.3>"},
      {"position",
       [](AnnotationStyle& s) {
         // Two changes give two tags: the size goes into a Font tag and the direction into its own
         // Pos tag after it.
         s.Text.TextDirection = 8;
         s.Text.FontSize = 9;
       },
       " <Font 9><Pos C>"},
      {"symbol",
       [](AnnotationStyle& s) {
         // SymX of 30.48 m is written in the default unit as 100.0000 Feet. The symbol rotation
         // keeps three decimals, 10.125.
         s.Symbol.SymKind = kSymbolCircle;
         s.Symbol.SymX = 30.48L;
         s.Symbol.SymRotation = 10.125L;
         s.Symbol.SymMarker = -1;
         s.Symbol.SymFill = kWhite;
         s.Symbol.SymBrush = 7;
         s.Symbol.SymImage = "a.bmp";
       },
       " <Symbol Circle X=100.0000 Feet R=10.125 M=-1 _White BRDCROSS \"a.bmp\">"},
      {"symbol below the tolerance",
       [](AnnotationStyle& s) {
         // Changes of 0.0009 fall within the writer's tolerance, so no Symbol tag is written at
         // all.
         s.Symbol.SymY = 0.0009L;
         s.Symbol.SymRotation = 0.0009L;
       },
       ""},
      {"line",
       [](AnnotationStyle& s) {
         s.Line.LineMode = kLineStart;
         s.Line.LinePen = 4;
         s.Line.LineWidth = 3;
         s.Line.LineBackColor = kBlack;
       },
       " <Line AFTER DashDotDot 3 _Black>"},
      {"joined to a waypoint without a line", [](AnnotationStyle& s) { s.Line.LineMode = kLineOn; },
       " <Line AFTER ON>"},
      {"path without blanks", [](AnnotationStyle& s) { s.Path = " 10, 20; 30,40 "; }, " <| 10,20;30,40>"},
      {"drawing",
       [](AnnotationStyle& s) {
         s.DxfFile = "h.dxf";
         s.DxfScale = 0.3048L;
         s.DxfRotation = 90;
         s.DxfColor = kRed;
         s.DxfWidth = 3;
         s.DxfNoOffset = true;
       },
       " <X \"h.dxf\" S=0.304800 R=90.000 Red W=3 NOOFS >"},
      {"slide", [](AnnotationStyle& s) { s.Slide = true; }, " <@ Slide>"},
  };
  for (const Case& c : cases) {
    AnnotationStyle s = FactoryStyle();
    c.change(s);
    EXPECT_EQ(StyleToMetatags(FactoryStyle(), s, env), c.expected) << c.what;
  }
  // With AnnAllPositions set, a Pos tag is written even when the two styles are equal.
  env.AnnAllPositions = true;
  EXPECT_EQ(StyleToMetatags(FactoryStyle(), FactoryStyle(), env), " <Pos E 3>");
}

// Feet, yards, miles and metres are written in that unit. Rods, links and varas fall back to
// metres, so each written size is in a unit the reader can parse.
TEST(StyleToMetatags, SizesInUnitsTheReaderKnows) {
  AnnotationStyle s = FactoryStyle();
  s.Symbol.SymY = 1609.344L;
  struct Case {
    geodesy::DistanceUnit units;
    const char* expected;
  } cases[] = {{geodesy::kFeet, "Y=5280.0000 Feet"},   {geodesy::kYards, "Y=1760.0000 Yards"},
               {geodesy::kMiles, "Y=1.0000000 Miles"}, {geodesy::kMeters, "Y=1609.3440 Meters"},
               {geodesy::kRods, "Y=1609.3440 Meters"}, {geodesy::kLinks, "Y=1609.3440 Meters"},
               {geodesy::kVaras, "Y=1609.3440 Meters"}};
  for (const Case& c : cases) {
    AnnotationEnvironment env;
    env.DistUnits = c.units;
    EXPECT_EQ(StyleToMetatags(FactoryStyle(), s, env), std::string(" <Symbol ") + c.expected + ">");
    // And it reads back to the same metres.
    Harness h;
    // The tag line comes before a waypoint, so the reader applies the size to that waypoint.
    // Reading it back must give the same 1609.344 m to within 1e-4.
    h.Load("  " + StyleToMetatags(FactoryStyle(), s, env) + "\n40 -111; a\n");
    EXPECT_NEAR(static_cast<double>(h.At(0).Style.Symbol.SymY), 1609.344, 1e-4) << c.expected;
  }
}

// The text is far longer than 78 characters and starts with a quoted font name longer than most
// pieces. A cut inside those quotes would split the name.
TEST(CutIntoLines, PiecesOfAtMost78AtBreaksOutsideQuotes) {
  std::string text = "<Font \"A very long font name that must never be cut inside its quotes\" 12 Red>";
  for (int i = 0; i < 6; ++i) text += " <Symbol Circle X=100.0000 Feet Y=200.0000 Feet>";
  const std::string cut = CutIntoLines(text);
  std::vector<std::string> pieces;
  // Pieces are separated by a backslash plus CRLF. q + 3 steps past that three-character marker,
  // and the loop ends once find returns npos.
  for (size_t p = 0, q; p != std::string::npos; p = q == std::string::npos ? q : q + 3) {
    q = cut.find("\\\r\n", p);
    pieces.push_back(cut.substr(p, q == std::string::npos ? std::string::npos : q - p));
  }
  ASSERT_GT(pieces.size(), 2u);
  std::string joined;
  for (const std::string& piece : pieces) {
    const std::string t = common::Trim(piece);
    EXPECT_LE(t.size(), 78u) << t;
    // An odd number of quotes in a piece would mean a break fell between an opening and a closing
    // quote.
    EXPECT_EQ(std::count(t.begin(), t.end(), '"') % 2, 0) << "cut inside quotes: " << t;
    joined += (joined.empty() ? "" : " ") + t;
  }
  // The trimmed pieces joined by single blanks must equal the input, so breaks may only replace a
  // blank.
  EXPECT_EQ(joined, text);  // the reader joins the pieces with one blank
  EXPECT_EQ(CutIntoLines("short text"), "short text");
  // Text with no blank has no break point and comes back whole even though it exceeds 78
  // characters.
  const std::string unbreakable(100, 'x');
  EXPECT_EQ(CutIntoLines(unbreakable), unbreakable);
}

// The expected lines show the format: a hemisphere letter and six decimals per coordinate, then ";
// " fields and a trailing blank. A ';' in the name becomes ',' and CRLF in the description becomes
// '|'. A trimmed link goes into an href tag, and relative text replaces the coordinates with its
// trailing blank dropped. An empty name with a description writes only the description, but with a
// note both empty fields stay.
TEST(WaypointLine, TextFieldsAndLinks) {
  struct Case {
    Annotation a;
    const char* expected;
  };
  Annotation linked = Waypoint(40.5, -111.25, "Camp", "Lake");
  linked.Style.Link = " http://x/y ";
  Annotation relative = Waypoint(40.5, -111.25, "", "r");
  relative.RelText = "@ X=100 Y=50 ";
  const Case cases[] = {
      {Waypoint(40.5, -111.25, "Camp", ""), "N 40.500000 W 111.250000; Camp; "},
      {Waypoint(40.5, -111.25, "", "", "only note"), "N 40.500000 W 111.250000; ; ; only note "},
      {Waypoint(-33.9, 151.2, "", "Sydney"), "S 33.900000 E 151.200000; Sydney "},
      {Waypoint(40, -111, "a;b", "line one\r\nline two"), "N 40.000000 W 111.000000; a,b; line one|line two "},
      {linked, "N 40.500000 W 111.250000; Camp; Lake  <href \"http://x/y\">"},
      {relative, "@ X=100 Y=50; r "},
  };
  for (const Case& c : cases) EXPECT_EQ(WaypointLine(c.a), c.expected);
}

// Texts that the reader would otherwise take apart come back whole.
TEST(WaypointLine, TextsWithTagsOrBackslashesSurviveAReread) {
  // Each text holds a '<', a '>' or a trailing backslash that the reader would otherwise treat as
  // a tag or a line continuation.
  const char* texts[] = {"elevation < 5000 ft", "<b>bold</b> words", "C:\\maps\\", "a > b"};
  for (const char* t : texts) {
    Harness h;
    int slot = -1;
    AnnotationStyle style = FactoryStyle();
    style.Link = "http://example.org";
    // The link puts an href tag right after the description. The second waypoint checks that the
    // first line does not run on into the next.
    h.set.AddAnnotation(slot, "", t, kKindUser, geodesy::MakeLatLon(40, -111), "", style, "");
    int second = -1;
    h.set.AddAnnotation(second, "", "next", kKindUser, geodesy::MakeLatLon(41, -111), "", FactoryStyle(), "");
    const auto file = h.dir / "t.hwp";
    ASSERT_TRUE(WriteAnnotationsToHWPFile(h.set, file, h.env));
    h.reader.LoadAnnotations(file, {}, {}, false, kKindUser);
    ASSERT_EQ(h.Used().size(), 2u) << t;
    EXPECT_EQ(h.At(0).Desc, t);
    EXPECT_EQ(h.At(0).Style.Link, "http://example.org") << t;
    EXPECT_EQ(h.At(1).Desc, "next") << t;
  }
}

TEST(AnnotationFile, HeaderTextsAndOnlyTheMainFilesWaypoints) {
  Harness h;
  h.Write("inc.hwp", "41 -112; from the include\n");
  h.Load(
      "<A \"40 30 N 111 W\"><T \"Trip\"><M \"40 -111\">\n<Font Red> 40 -111; one\n40.1 -111; two\n"
      "<I inc.hwp> <| 5,5> 40.2 -111; three\n<| 6,6> 40.3 -111; four\n");
  h.env.ProgramVersion = "9.9";
  const std::string text = AnnotationFileText(h.set, h.dir / "Trip Plan.hwp", h.env);
  // The header names the file without its folder or extension. Tags that stood on a waypoint's
  // line get a line of their own indented by two blanks, and the text ends with an empty line.
  const std::string expected =
      "; Filename: 'Trip Plan', Cartavo.EXE  9.9, Auto-Written 2026-01-01 00:00:00\r\n"
      "\r\n"
      "<A \"40 30 N 111 W\">\r\n"
      "<T \"Trip\">\r\n"
      "<M \"40 -111\">\r\n"
      "  <Font Red>\r\n"
      "N 40.000000 W 111.000000; one \r\n"
      "N 40.100000 W 111.000000; two \r\n"
      "<I inc.hwp>\r\n"
      "  <| 5,5>\r\n"
      "N 40.200000 W 111.000000; three \r\n"
      "  <| 6,6>\r\n"
      "N 40.300000 W 111.000000; four \r\n"
      "\r\n";
  EXPECT_EQ(text, expected);
}

// The header columns follow the coordinate format, with UTM adding Easting, Northing and Zone. A
// '|' in the description becomes two blanks, and tokens are expanded.
TEST(Export, ColumnsFollowTheCoordinateStyle) {
  Harness h;
  int slot = -1;
  AnnotationStyle style = FactoryStyle();
  style.Link = "http://x";
  h.set.AddAnnotation(slot, "Camp", "two|lines %D%", kKindUser, geodesy::MakeLatLon(40.5, -111.25), "", style, "n");
  struct Case {
    int format;
    const char* expected;
  } cases[] = {
      {geodesy::kFormatDMS, "Lat\tLon\tName\tDesc\tNote\tLink\r\n40 30 0.000\t-111 15 0.000\tCamp\ttwo  lines "},
      {geodesy::kFormatDMm, "Lat\tLon\tName\tDesc\tNote\tLink\r\n40 30.00000\t-111 15.00000\tCamp\t"},
      {geodesy::kFormatDd, "Lat\tLon\tName\tDesc\tNote\tLink\r\n40.5000000\t-111.2500000\tCamp\t"},
      {geodesy::kFormatUTM, "Easting\tNorthing\tZone\tName\tDesc\tNote\tLink\r\n478"},
  };
  for (const Case& c : cases) {
    h.env.CoorFormat = c.format;
    const std::string text = ExportText(h.set, h.env);
    // rfind at position 0 tests only whether the text starts with the expected prefix.
    EXPECT_EQ(text.rfind(c.expected, 0), 0u) << text;
    EXPECT_NE(text.find("\tn\thttp://x\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('|'), std::string::npos);
    EXPECT_EQ(text.find("%D%"), std::string::npos);  // tokens are expanded
  }
  h.env.CoorFormat = geodesy::kFormatDMS;
  EXPECT_TRUE(ExportAnnotations(h.set, h.dir / "out.prn", h.env));
  // The folder does not exist, so opening fails and the user sees the cannot-be-opened message
  // naming the path.
  EXPECT_FALSE(ExportAnnotations(h.set, h.dir / "no/such/dir/out.prn", h.env));
  ASSERT_FALSE(h.ui.messages.empty());
  EXPECT_EQ(h.ui.messages.back().text, "The specified file " + (h.dir / "no/such/dir/out.prn").string() +
                                           " can not be opened. Does another application have this file open already?");
}
