// Reading annotation files: metatags, waypoint lines, includes, automatic files and the
// pool limits.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <set>

#include "tests/annotations/harness.h"

using namespace annotations;
using annotest::Harness;

namespace {

// One table row: a name that becomes the test name, the file text loaded as main.hwp, and a check
// run on the harness once the load is done.
struct ReaderCase {
  const char* name;
  const char* text;
  std::function<void(const Harness&)> check;
};
// A failing case is reported by its name, not by the bytes of the struct.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

// One file per case, read as the main file of a fresh load.
const ReaderCase kCases[] = {
    {"line ON before a waypoint starts the line there", "<Line ON> 40 -111; a\n40.1 -111; b\n",
     [](const Harness& h) {
       // A "<Line ON>" before the first waypoint marks that waypoint kLineStart. Later waypoints
       // under the same style carry kLineOn.
       EXPECT_EQ(h.At(0).Style.Line.LineMode, kLineStart);
       EXPECT_EQ(h.At(1).Style.Line.LineMode, kLineOn);
     }},
    {"line AFTER ON reads as a joined waypoint", "<Line AFTER ON> 40 -111; a\n",
     [](const Harness& h) { EXPECT_EQ(h.At(0).Style.Line.LineMode, kLineOn); }},
    {"two semicolons end the Line arguments", "<Line Green;;DASH> 40 -111; a\n",
     [](const Harness& h) {
       // The two semicolons give an empty word, which ends the argument list. Green is applied,
       // DASH never reaches the pen, and the pen stays 0.
       EXPECT_EQ(h.At(0).Style.Line.LineColor, 0x008000u);
       EXPECT_EQ(h.At(0).Style.Line.LinePen, 0);
     }},
    {"Line arguments", "<Line DASHDOT 4 _Red Navy OFF> 40 -111; a\n",
     [](const Harness& h) {
       // Arguments are told apart by kind: a pen word, a plain number as the width, a "_" colour
       // as the background, a plain colour as the foreground, and a mode word. Navy is 0x800000 in
       // BGR order.
       const LineStyle& l = h.At(0).Style.Line;
       EXPECT_EQ(l.LinePen, 3);
       EXPECT_EQ(l.LineWidth, 4);
       EXPECT_EQ(l.LineBackColor, 0x0000FFu);
       EXPECT_EQ(l.LineColor, 0x800000u);
       EXPECT_EQ(l.LineMode, kLineOff);
     }},
    {"Font arguments in every form",
     "<Font \"Times New Roman\" 14 Bold Italic _Yellow brClear R=30 Maroon NE> 40 -111; a\n",
     [](const Harness& h) {
       // A single Font tag can set every field: a quoted name, a number as the size, style words
       // that OR together, a background colour and brush, R= for rotation, a plain colour (Maroon
       // is 0x000080) and a direction (NE gives 1).
       const TextStyle& t = h.At(0).Style.Text;
       EXPECT_EQ(t.FontName, "Times New Roman");
       EXPECT_EQ(t.FontSize, 14);
       EXPECT_EQ(t.FontStyle, kBold | kItalic);
       EXPECT_EQ(t.TextBackColor, 0x00FFFFu);
       EXPECT_EQ(t.TextBackStyle, 1);
       EXPECT_DOUBLE_EQ(static_cast<double>(t.TextRotation), 30.0);
       EXPECT_EQ(t.FontColor, 0x000080u);
       EXPECT_EQ(t.TextDirection, 1);
     }},
    {"NORM clears the font style; N is north", "<Font Bold Underline> <Font Norm N> 40 -111; a\n",
     [](const Harness& h) {
       // Tags apply left to right, so NORM clears the Bold and Underline set by the earlier tag.
       // The lone "N" is read as the direction north, 0.
       EXPECT_EQ(h.At(0).Style.Text.FontStyle, 0);
       EXPECT_EQ(h.At(0).Style.Text.TextDirection, 0);
     }},
    {"Pos sets offset and direction", "<Pos 7 SW> 40 -111; a\n",
     [](const Harness& h) {
       // Pos takes a number as the text offset and a direction word, SW giving 5.
       EXPECT_EQ(h.At(0).Style.Text.TextOffset, 7);
       EXPECT_EQ(h.At(0).Style.Text.TextDirection, 5);
     }},
    {"Symbol sizes with units",
     "<Symbol Ellipse X=100 ft Y=2 MI R=45 W=2.6 M=-1 \"flag.bmp\" brCross Dot _Lime> 40 -111; a\n",
     [](const Harness& h) {
       // Sizes are stored in metres: X=100 ft is 100 × 0.3048 = 30.48, and Y=2 MI is 2 × 1609.344.
       // W=2.6 rounds to 3. The quoted name becomes the image, Dot gives pen 2, and _Lime sets the
       // fill.
       const SymbolStyle& s = h.At(0).Style.Symbol;
       EXPECT_EQ(s.SymKind, kSymbolEllipse);
       EXPECT_NEAR(static_cast<double>(s.SymX), 30.48, 1e-9);
       EXPECT_NEAR(static_cast<double>(s.SymY), 2 * 1609.344, 1e-9);
       EXPECT_NEAR(static_cast<double>(s.SymRotation), 45, 1e-12);
       EXPECT_EQ(s.SymWidth, 3);
       EXPECT_EQ(s.SymMarker, -1);
       EXPECT_EQ(s.SymImage, "flag.bmp");
       EXPECT_EQ(s.SymBrush, 6);
       EXPECT_EQ(s.SymPen, 2);
       EXPECT_EQ(s.SymFill, 0x00FF00u);
     }},
    {"L= sets the length and clears X", "<Symbol X=5 L=10 yards Arrow> 40 -111; a\n",
     [](const Harness& h) {
       // L= stores the length in SymY and zeroes SymX, even though X=5 came first. 10 yards is 10
       // × 0.9144 = 9.144 m.
       EXPECT_NEAR(static_cast<double>(h.At(0).Style.Symbol.SymY), 9.144, 1e-9);
       EXPECT_EQ(h.At(0).Style.Symbol.SymX, 0);
     }},
    {"one-shot parts belong to one waypoint",
     "<href \"http://x\"> <| 10,20;30,40> <X \"h.dxf\" S=2 R=90 Blue W=4 NOOFS> <@ Slide> 40 -111; a\n40.1 -111; b\n",
     [](const Harness& h) {
       // Link, path, drawing and slide tags hold only for the next waypoint. The waypoint after
       // that has no link, path or drawing, and its drawing fields are back at scale 0.3048,
       // colour 0x0000FF and width 3.
       const AnnotationStyle& a = h.At(0).Style;
       EXPECT_EQ(a.Link, "http://x");
       EXPECT_EQ(a.Path, "10,20;30,40");
       EXPECT_EQ(a.DxfFile, "h.dxf");
       EXPECT_NEAR(static_cast<double>(a.DxfScale), 2, 1e-12);
       EXPECT_NEAR(static_cast<double>(a.DxfRotation), 90, 1e-12);
       EXPECT_EQ(a.DxfColor, 0xFF0000u);
       EXPECT_EQ(a.DxfWidth, 4);
       EXPECT_TRUE(a.DxfNoOffset);
       EXPECT_TRUE(a.Slide);
       const AnnotationStyle& b = h.At(1).Style;
       EXPECT_TRUE(b.Link.empty() && b.Path.empty() && b.DxfFile.empty());
       EXPECT_FALSE(b.Slide || b.DxfNoOffset);
       EXPECT_NEAR(static_cast<double>(b.DxfScale), 0.3048, 1e-12);
       EXPECT_EQ(b.DxfColor, 0x0000FFu);
       EXPECT_EQ(b.DxfWidth, 3);
     }},
    {"a drawing without S= on the first waypoint takes the default scale",
     "<X \"a.dxf\"> 40 -111; a\n<X \"b.dxf\"> 40.1 -111; b\n",
     [](const Harness& h) {
       // The first waypoint of the load still carries the factory scale of 0. From the second
       // waypoint on, a drawing without S= reads as 0.3048.
       EXPECT_EQ(h.At(0).Style.DxfScale, 0);  // the factory style's
       EXPECT_NEAR(static_cast<double>(h.At(1).Style.DxfScale), 0.3048, 1e-12);
     }},
    {"fields of the waypoint text", "40 -111; Camp\n40 -111; Camp;\n40 -111; n; d; e; dropped\n40 -111\n",
     [](const Harness& h) {
       // Without a semicolon the text becomes the description, and "Camp;" makes it the name. A
       // fourth field is dropped, and a line with no text gets the description "%C%".
       EXPECT_EQ(h.At(0).Desc, "Camp");
       EXPECT_EQ(h.At(0).Name, "");
       EXPECT_EQ(h.At(1).Name, "Camp");
       EXPECT_EQ(h.At(2).Note, "e");
       EXPECT_EQ(h.At(3).Desc, "%C%");
     }},
    {"the empty metatag leaves later tags in the text", "40 -111; a <> <Font Bold> b\n",
     [](const Harness& h) {
       // "<>" is cut from the text, but tag handling on that line stops there. The later Font tag
       // stays in the description and its Bold is never applied; the blanks around removed tags
       // remain.
       EXPECT_EQ(h.At(0).Desc, "a  <Font Bold> b");
       EXPECT_EQ(h.At(0).Style.Text.FontStyle, 0);
     }},
    {"metatags on comment lines take effect", "; header <Font Red>\n<Symbol Circle>\n40 -111; a\n",
     [](const Harness& h) {
       // A comment line makes no waypoint, yet the tags in it, like those on a tag-only line,
       // style the next waypoint.
       ASSERT_EQ(h.Used().size(), 1u);
       EXPECT_EQ(h.At(0).Style.Text.FontColor, 0x0000FFu);
       EXPECT_EQ(h.At(0).Style.Symbol.SymKind, kSymbolCircle);
     }},
    {"every occurrence of a tag is removed", "<Font Red> 40 -111; a <Font Red> b\n",
     [](const Harness& h) { EXPECT_EQ(h.At(0).Desc, "a  b"); }},
    {"push, pop and replace", "<Font Red><+><Font Blue> 40 -111; a\n<-> 40.1 -111; b\n<+><Font Lime><=> 40.2 -111; c\n",
     [](const Harness& h) {
       // Red is pushed and Blue applied, so a is Blue (0xFF0000). "<->" restores Red for b. For c,
       // Red is pushed again and Lime applied, and "<=>" leaves the pushed entry in place, so
       // Depth is still 1 when the load ends.
       EXPECT_EQ(h.At(0).Style.Text.FontColor, 0xFF0000u);
       EXPECT_EQ(h.At(1).Style.Text.FontColor, 0x0000FFu);
       EXPECT_EQ(h.At(2).Style.Text.FontColor, 0x00FF00u);
       EXPECT_EQ(h.reader.Depth, 1);
     }},
    {"pop on an empty stack does nothing", "<Font Red><-> 40 -111; a\n",
     [](const Harness& h) { EXPECT_EQ(h.At(0).Style.Text.FontColor, 0x0000FFu); }},
    {"file texts", "<A \"40 30 N 111 W\"><T 'My trip'><M Spike> ; comment\n",
     [](const Harness& h) {
       // A, T and M set texts of the whole set, not of a waypoint. Quotes of either kind are
       // stripped, and the line adds no waypoint.
       EXPECT_EQ(h.set.AutoPosition, "40 30 N 111 W");
       EXPECT_EQ(h.set.Title, "My trip");
       EXPECT_EQ(h.set.MSpike, "Spike");
       EXPECT_TRUE(h.Used().empty());
     }},
    {"continuation lines join with one blank and count", "40 -111; a \\\n    b \\\n c\n<Zap> 40 -111; d\n",
     [](const Harness& h) {
       EXPECT_EQ(h.At(0).Desc, "a b c");
       EXPECT_NE(h.At(0).WhatsThis.find("line 3"), std::string::npos);
       EXPECT_TRUE(h.Logged("Unknown Metatag '<Zap>'  "));
       EXPECT_TRUE(h.Logged("main.hwp line 4"));
     }},
    {"unknown arguments and bad colours are logged", "<Font Sideways> <Line Color=GG> 40 -111; a\n<@ Bogus>\n",
     [](const Harness& h) {
       // Each bad argument is logged with its tag, or with the text after "=" for a bad colour,
       // and reading goes on. The Line colour keeps its factory value.
       EXPECT_TRUE(h.Logged("Unknown argument 'Sideways' to <Font ...> Metatag "));
       EXPECT_TRUE(h.Logged("Bad color argument 'GG'"));
       EXPECT_TRUE(h.Logged("Unknown argument 'Bogus' to <@ ...> Metatag "));
       EXPECT_EQ(h.At(0).Style.Line.LineColor, FactoryStyle().Line.LineColor);
     }},
    {"comment metatags are logged", "<; remember the water>\n",
     [](const Harness& h) { EXPECT_TRUE(h.Logged("** remember the water **")); }},
    {"the rotation metatag turns relative positions and is passed on",
     "<R 90> 40 -111; base\n@ X=100; east turned south\n",
     [](const Harness& h) {
       // The R tag is kept as pass-through text on the waypoint it precedes, and it turns the
       // following "@" offset. X=100 (east) turned by 90 degrees lands about 100 m south, roughly
       // 100/111000 degrees of latitude, with the longitude unchanged.
       EXPECT_EQ(h.At(0).PassThrough, "<R 90>");
       EXPECT_EQ(h.At(1).PassThrough, "");
       EXPECT_FALSE(h.At(1).RelText.empty());
       // 100 m "east" turned by 90 degrees goes south.
       EXPECT_LT(h.At(1).Position.Y, h.At(0).Position.Y);
       EXPECT_NEAR(static_cast<double>((h.At(0).Position.Y - h.At(1).Position.Y) * 111000), 100, 2);
       EXPECT_NEAR(static_cast<double>(h.At(1).Position.X - h.At(0).Position.X), 0, 1e-5);
     }},
    {"lines without a coordinate are skipped silently", "hello world\n; Filename: 'x'\n   \n40 -111; a\n",
     [](const Harness& h) {
       // Lines without a coordinate add nothing and log nothing. The closing log still reports the
       // count of waypoints made.
       EXPECT_EQ(h.Used().size(), 1u);
       EXPECT_TRUE(h.Logged("1 map notations made from "));
     }},
    {"where a waypoint came from", "\n40 -111; a\n",
     [](const Harness& h) {
       EXPECT_EQ(h.At(0).Kind, kKindUser);
       EXPECT_EQ(h.At(0).Level, 0);
       EXPECT_EQ(h.At(0).WhatsThis, "a waypoint from '" + (h.dir / "main.hwp").string() + "' line 2");
       EXPECT_EQ(h.At(0).SourceFile, (h.dir / "main.hwp").string());
       EXPECT_FALSE(h.set.IsModified());  // a load ends not modified
     }},
};

}  // namespace

// A parameterised fixture, so each table row runs as its own test with a fresh Harness.
class ReaderTable : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTable, Reads) {
  Harness h;
  h.Load(GetParam().text);
  GetParam().check(h);
}

// gtest test names may hold only letters, digits and underscores, so every other character becomes
// "_". The cast to unsigned char keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Cases, ReaderTable, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n;
  for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

// Five spellings of one point: decimal, letters before degrees and minutes,
// degrees-minutes-seconds with letters after, longitude first, and the fixed-decimal form. All
// must land on 40.5, -111.25.
TEST(Reader, PositionsInEveryForm) {
  Harness h;
  h.Load(
      "40.5 -111.25; bare\nN 40 30 W 111 15; letters\n40 30 00 N 111 15 00 W; dms\n-111.25 40.5; swapped\n"
      "N 40.500000 W 111.250000; written\n");
  ASSERT_EQ(h.Used().size(), 5u);
  for (const auto* a : h.Used()) {
    EXPECT_NEAR(static_cast<double>(a->Position.Y), 40.5, 1e-9) << a->Desc;
    EXPECT_NEAR(static_cast<double>(a->Position.X), -111.25, 1e-9) << a->Desc;
  }
}

// With logging off, unknown tags and arguments are still skipped quietly, and the waypoint is
// still read.
TEST(Reader, LoggingOffKeepsUnknownsQuiet) {
  Harness h;
  h.env.LoggingOn = false;
  h.Load("<Zap> <Font Sideways> 40 -111; a\n");
  EXPECT_FALSE(h.Logged("Unknown"));
  EXPECT_EQ(h.Used().size(), 1u);
}

TEST(Reader, MissingFileIsLogged) {
  Harness h;
  // A main file that cannot be opened is logged with its full path in quotes, and nothing is read.
  h.reader.LoadAnnotations(h.dir / "nothere.hwp", {}, {}, false, kKindUser);
  EXPECT_TRUE(h.Logged("Can not open Map Annotation File: \"" + (h.dir / "nothere.hwp").string() + "\""));
  EXPECT_TRUE(h.Used().empty());
}

// "<@ SetDef>" keeps the current style as the default for later loads, so second.hwp starts Red.
// "<@ ClrDef>" returns to the factory style, dropping even the Lime set before it on the same
// line, and later loads stay factory.
TEST(Reader, DefaultStyleLivesFromLoadToLoad) {
  Harness h;
  h.Load("<Font Red> <@ SetDef>\n");
  h.Load("40 -111; a\n", "second.hwp");
  EXPECT_EQ(h.At(0).Style.Text.FontColor, 0x0000FFu);
  h.Load("<Font Lime> <@ ClrDef> 40 -111; b\n", "third.hwp");
  EXPECT_EQ(h.At(0).Style.Text.FontColor, FactoryStyle().Text.FontColor);
  h.Load("40 -111; c\n", "fourth.hwp");
  EXPECT_EQ(h.At(0).Style.Text.FontColor, FactoryStyle().Text.FontColor);
}

// The reserved spike slot survives both loads. General slots are freed on each load, so only c is
// left, in kFirstGeneralSlot.
TEST(Reader, LoadKeepsReservedSlotsAndFreesTheRest) {
  Harness h;
  int slot = kSlotSpike;
  h.set.AddAnnotation(slot, "", "<{Spike}", kKindSystem, geodesy::MakeLatLon(40, -111), "spike", FactoryStyle(), "");
  h.Load("40 -111; a\n40 -111; b\n");
  h.Load("40 -111; c\n", "other.hwp");
  EXPECT_TRUE(h.set.Annotations[kSlotSpike].InUse);
  ASSERT_EQ(h.Used().size(), 1u);
  EXPECT_EQ(h.At(0).Desc, "c");
  EXPECT_TRUE(h.set.Annotations[kFirstGeneralSlot].InUse);  // compacted to the first general slot
}

// The include's Font Red stays inside it. The included waypoint comes first, at Level 1. The
// waypoint after the tag is back to the factory colour and carries the tag as pass-through; the
// waypoint after that does not.
TEST(Includes, StylesStayInsideAndTheTagIsPassedOn) {
  Harness h;
  h.Write("sub/inc.hwp", "<Font Red> 41 -112; inside\n");
  h.Load("<I \"sub/inc.hwp\"> 40 -111; after\n40.1 -111; later\n");
  ASSERT_EQ(h.Used().size(), 3u);
  const Annotation& inside = h.At(0);
  EXPECT_EQ(inside.Desc, "inside");
  EXPECT_EQ(inside.Level, 1);
  EXPECT_EQ(inside.Kind, kKindUser);
  EXPECT_EQ(inside.Style.Text.FontColor, 0x0000FFu);
  const Annotation& after = h.At(1);
  EXPECT_EQ(after.Style.Text.FontColor, FactoryStyle().Text.FontColor);
  EXPECT_EQ(after.PassThrough, "<I \"sub/inc.hwp\">");
  EXPECT_EQ(after.Level, 0);
  EXPECT_EQ(h.At(2).PassThrough, "");
}

// The folder in the written path is ignored, and the file is looked up beside the including file
// regardless of case: "C:\OLD\DISC\roads.hwp" finds maps/Roads.HWP.
TEST(Includes, FoundBesideTheIncludingFileWhateverTheCase) {
  Harness h;
  h.Write("maps/Roads.HWP", "41 -112; road\n");
  h.Write("maps/main.hwp", "<I C:\\OLD\\DISC\\roads.hwp>\n");
  h.reader.LoadAnnotations(h.dir / "maps/main.hwp", {}, {}, false, kKindUser);
  ASSERT_EQ(h.Used().size(), 1u);
  EXPECT_EQ(h.At(0).Desc, "road");
}

// Each file is read once per load. The self-include, b's include of a, and the second include of b
// each log one "Reentrant open" line, and the include depth unwinds back to 0.
TEST(Includes, LoopsAreReadOnce) {
  Harness h;
  h.Write("b.hwp", "41 -112; in b\n<I a.hwp>\n");
  h.Write("a.hwp", "40 -111; in a\n<I a.hwp>\n<I b.hwp>\n<I b.hwp>\n");
  h.reader.LoadAnnotations(h.dir / "a.hwp", {}, {}, false, kKindUser);
  ASSERT_EQ(h.Used().size(), 2u);
  int reentrant = 0;
  for (const auto& l : h.ui.logged) reentrant += l.find("Reentrant open on ") == 0;
  EXPECT_EQ(reentrant, 3);  // a includes itself, b includes a, a includes b again
  EXPECT_EQ(h.reader.Depth, 0);
}

TEST(Includes, AChainDeeperThanTheLimitStopsThereAndSaysSo) {
  // Thousands of nested includes once overflowed the stack; the reader now follows a
  // chain to its limit, reads everything up to there and names the include it skipped.
  Harness h;
  // Each file holds one waypoint and includes the next. With the limit at 64, c0 to c64 are read,
  // giving 65 waypoints, and the include of c65 is skipped and logged exactly once.
  const int files = 3000;
  for (int i = 0; i < files; ++i)
    h.Write("c" + std::to_string(i) + ".hwp",
            "40 -111; level " + std::to_string(i) + "\n<I c" + std::to_string(i + 1) + ".hwp>\n");
  h.reader.LoadAnnotations(h.dir / "c0.hwp", {}, {}, false, kKindUser);
  const int limit = AnnotationReader::kMaxIncludeDepth;
  ASSERT_EQ(h.Used().size(), static_cast<size_t>(limit + 1));  // the main file and `limit` nested ones
  EXPECT_EQ(h.At(limit).Desc, "level " + std::to_string(limit));
  int skipped = 0;
  for (const auto& l : h.ui.logged)
    skipped += l.find("Include nested more than 64 files deep, not read: \"c65.hwp\"") == 0;
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(h.reader.Depth, 0);
}

TEST(Includes, MissingIncludeIsLoggedByItsWrittenName) {
  Harness h;
  h.Load("<I gone.hwp> 40 -111; a\n");
  EXPECT_TRUE(h.Logged("Can not open Map Annotation File: \"gone.hwp\""));
  EXPECT_EQ(h.Used().size(), 1u);
}

TEST(AutoFiles, CandidatesForLongAndShortNames) {
  // Returns the file names tried for a map name, in order; the last two are the first letter plus
  // "All.HWP" and then "All.HWP". A short name still gives five entries, with empty stems where
  // too few letters are left, as "AB" and "A" show.
  auto names = [](const std::string& map) {
    std::vector<std::string> out;
    for (const auto& p : AnnotationReader::AutoHWPCandidates("/d", map)) out.push_back(p.filename().string());
    return out;
  };
  EXPECT_EQ(names("ABCDEFGH"),
            (std::vector<std::string>{"ABCDEFGH.hwp", "BCDEFGH.hwp", "BCDEF.hwp", "AAll.HWP", "All.HWP"}));
  EXPECT_EQ(names("AB"), (std::vector<std::string>{"AB.hwp", "B.hwp", ".hwp", "AAll.HWP", "All.HWP"}));
  EXPECT_EQ(names("A"), (std::vector<std::string>{"A.hwp", ".hwp", ".hwp", "AAll.HWP", "All.HWP"}));
}

// The first candidate found is read before the main file as kKindAuto. The full name and the name
// without its first letter give level 2, the shorter forms level 1, and case does not matter.
// "All.HWPX" must never be read, and the auto file's Font Red must not reach the main waypoint.
TEST(AutoFiles, FirstHitIsReadAtItsLevelBeforeTheMainFile) {
  struct Case {
    const char* file;
    int level;
  } cases[] = {{"ABCDEFGH.hwp", 2}, {"bcdefgh.HWP", 2}, {"BCDEF.hwp", 1}, {"AAll.HWP", 1}, {"all.hwp", 1}};
  for (const Case& c : cases) {
    Harness h;
    h.Write(std::string("auto/") + c.file, "<Font Red> 39 -110; auto\n");
    h.Write("auto/All.HWPX", "39 -110; never\n");
    const auto main = h.Write("main.hwp", "40 -111; main\n");
    h.reader.LoadAnnotations(main, h.dir / "auto", "ABCDEFGH", true, kKindUser);
    ASSERT_EQ(h.Used().size(), 2u) << c.file;
    EXPECT_EQ(h.At(0).Kind, kKindAuto) << c.file;
    EXPECT_EQ(h.At(0).Level, c.level) << c.file;
    EXPECT_EQ(h.At(1).Style.Text.FontColor, FactoryStyle().Text.FontColor) << c.file;
    EXPECT_TRUE(h.Logged("Looking for AutoHWP files: ")) << c.file;
    // Off: only the main file.
    h.reader.LoadAnnotations(main, h.dir / "auto", "ABCDEFGH", false, kKindUser);
    EXPECT_EQ(h.Used().size(), 1u);
  }
}

// Writes three more waypoint lines than there are general slots. Each line that finds no room
// shows one status, three in all, and reading goes on. The last slot holds the last waypoint that
// fit, and the closing count includes the dropped lines.
TEST(Pool, FullPoolDropsWaypointsAndGoesOn) {
  Harness h;
  std::string text;
  text.reserve(kGeneralSlotCount * 24);
  for (int i = 0; i < kGeneralSlotCount + 3; ++i) text += "40 -111; w" + std::to_string(i) + "\n";
  h.Load(text);
  EXPECT_EQ(h.Used().size(), static_cast<size_t>(kGeneralSlotCount));
  EXPECT_EQ(h.set.Annotations[kLastSlot].Desc, "w" + std::to_string(kGeneralSlotCount - 1));
  int full = 0;
  for (const auto& s : h.ui.statuses) full += s == "Annotation failed, no free annotations. (uWPI.GetNextAnnotation)";
  EXPECT_EQ(full, 3);
  EXPECT_TRUE(h.Logged(std::to_string(kGeneralSlotCount + 3) + " map notations made from "));
  // The status moves every 75 waypoint lines, with grouped line numbers.
  EXPECT_NE(std::find(h.ui.statuses.begin(), h.ui.statuses.end(), "Reading waypoints from main.hwp line 39,900"),
            h.ui.statuses.end());
}

// Slots with i % 3 == 0 (n0 and n3) are kKindSystem. Deleting the second slot marks the set
// modified, and the next add reuses that slot. Clearing kKindCornerTick also removes the system
// entries and packs the rest in order, so the free-slot hint lands on the fifth slot.
TEST(Pool, CompactKeepsOrderAndClearByKind) {
  AnnotationSet set;
  for (int i = 0; i < 6; ++i) {
    int slot = -1;
    set.AddAnnotation(slot, "", "n" + std::to_string(i), i % 3 == 0 ? kKindSystem : kKindUser,
                      geodesy::MakeLatLon(40, -111), "", FactoryStyle(), "");
  }
  set.DeleteAnnotation(kFirstGeneralSlot + 1);
  EXPECT_TRUE(set.IsModified());
  int slot = -1;
  set.AddAnnotation(slot, "", "refill", kKindUser, geodesy::MakeLatLon(40, -111), "", FactoryStyle(), "");
  EXPECT_EQ(slot, kFirstGeneralSlot + 1);        // the freed slot is used first
  set.ClearAnnotations(kKindCornerTick, false);  // system markers and ticks go
  std::vector<std::string> left;
  for (int i = kFirstGeneralSlot; i < kFirstGeneralSlot + 6; ++i)
    if (set.Annotations[i].InUse) left.push_back(set.Annotations[i].Desc);
  EXPECT_EQ(left, (std::vector<std::string>{"refill", "n2", "n4", "n5"}));
  EXPECT_EQ(set.GetNextAnnotation(), kFirstGeneralSlot + 4);
}

// Moving runs of slots one place up or down the pool: the neighbour of each run goes to
// its other end; nothing moves past the first or last used slot or into a free one.
TEST(Pool, MoveSlotsUpAndDown) {
  struct Case {
    std::vector<int> slots;  // offsets from the first general slot
    int step;
    bool moved;
    std::string order;  // names of slots 50..55 afterwards
  };
  const Case cases[] = {
      {{0}, -1, false, "ABCDEF"},     // the first row up does nothing
      {{2, 3}, -1, true, "ACDBEF"},   // rows 3..4 up: the former row 2 goes after them
      {{1, 3}, -1, true, "BADCEF"},   // two runs, each passing its own neighbour
      {{5}, 1, false, "ABCDEF"},      // the last row down does nothing
      {{1, 2}, 1, true, "ADBCEF"},    // rows 2..3 down: the former row 4 goes before them
      {{4}, 1, true, "ABCDFE"},       // into the last used slot
      {{0, 1}, -1, false, "ABCDEF"},  // a run that starts at the top stays whole
      {{3, 2}, -1, false, "ABCDEF"},  // slots out of order
      {{}, -1, false, "ABCDEF"},
  };
  // Each case starts from a fresh set holding A to F in the first six general slots.
  for (const Case& c : cases) {
    AnnotationSet set;
    for (char name = 'A'; name <= 'F'; ++name) {
      int slot = -1;
      set.AddAnnotation(slot, std::string(1, name), "", kKindUser, geodesy::MakeLatLon(40, -111), "", FactoryStyle(),
                        "");
    }
    std::vector<int> slots;
    for (int s : c.slots) slots.push_back(kFirstGeneralSlot + s);
    EXPECT_EQ(set.MoveSlots(slots, c.step), c.moved) << c.order;
    std::string order;
    for (int i = kFirstGeneralSlot; i < kFirstGeneralSlot + 6; ++i) order += set.Annotations[i].Name;
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(set.GetNextAnnotation(), kFirstGeneralSlot + 6);  // the free-slot hint is untouched
  }
  // A free slot beside the run: nothing moves into it.
  AnnotationSet gap;
  for (int i = 0; i < 3; ++i) {
    int slot = -1;
    gap.AddAnnotation(slot, std::string(1, static_cast<char>('A' + i)), "", kKindUser, geodesy::MakeLatLon(40, -111),
                      "", FactoryStyle(), "");
  }
  // With B freed, C cannot move up into the gap and A cannot move down into it. Both calls return
  // false, and C stays where it was.
  gap.FreeSlot(kFirstGeneralSlot + 1);
  EXPECT_FALSE(gap.MoveSlots({kFirstGeneralSlot + 2}, -1));
  EXPECT_FALSE(gap.MoveSlots({kFirstGeneralSlot}, 1));
  EXPECT_EQ(gap.Annotations[kFirstGeneralSlot + 2].Name, "C");
}

// Semicolons in the name, description and note become commas, since a semicolon would split the
// fields when the text is read back.
TEST(Pool, AddAnnotationReplacesSemicolonsAndSaysWhenFull) {
  AnnotationSet set;
  maplib::RecordingUserInterface ui;
  set.UI = &ui;
  int slot = -1;
  set.AddAnnotation(slot, "a;b", "c;d", kKindUser, geodesy::MakeLatLon(40, -111), "help", FactoryStyle(), "e;f");
  EXPECT_EQ(set.Annotations[slot].Name, "a,b");
  EXPECT_EQ(set.Annotations[slot].Desc, "c,d");
  EXPECT_EQ(set.Annotations[slot].Note, "e,f");
  // Marks every general slot used, so the next add fails: it returns false, leaves slot at -1, and
  // logs the description, help text and coordinate.
  for (int i = kFirstGeneralSlot; i <= kLastSlot; ++i) set.Annotations[i].InUse = true;
  slot = -1;
  EXPECT_FALSE(
      set.AddAnnotation(slot, "", "late", kKindUser, geodesy::MakeLatLon(40, -111), "help", FactoryStyle(), ""));
  EXPECT_EQ(slot, -1);
  ASSERT_FALSE(ui.logged.empty());
  EXPECT_EQ(ui.logged.back().rfind("Annotation: late help failed. Coor: ", 0), 0u);
  EXPECT_NE(ui.logged.back().find(" No free annotaions!"), std::string::npos);
  // A reserved slot is not counted as a change of the user's set.
  set.ClearModified();
  slot = kSlotFound;
  set.AddAnnotation(slot, "", "found", kKindSystem, geodesy::MakeLatLon(40, -111), "", FactoryStyle(), "");
  EXPECT_FALSE(set.IsModified());
}

// The showcase file of the documentation: every symbol kind, a joined route, a path, a
// drawing, relative positions and labels in every direction, read without a warning.
TEST(Fixtures, TheShowcaseFileReadsCleanly) {
  // Reads the showcase file from the source tree. Any "Unknown" or "Bad color" log fails the test,
  // and the counts check its content: every symbol kind from 1 up, exactly three joined waypoints,
  // more than ten relative positions, a path and the barn drawing.
  Harness h;
  const std::filesystem::path file = std::filesystem::path(CARTAVO_SOURCE_DIR) / "docs/showcase/showcase.hwp";
  h.reader.LoadAnnotations(file, {}, {}, false, kKindUser);
  for (const auto& line : h.ui.logged) {
    EXPECT_EQ(line.find("Unknown"), std::string::npos) << line;
    EXPECT_EQ(line.find("Bad color"), std::string::npos) << line;
  }
  EXPECT_EQ(h.set.Title, "Showcase");
  std::set<int> kinds;
  int joined = 0, relative = 0;
  bool path = false, drawing = false;
  for (const auto* a : h.Used()) {
    kinds.insert(a->Style.Symbol.SymKind);
    joined += a->Style.Line.LineMode == kLineOn;
    relative += !a->RelText.empty();
    path |= !a->Style.Path.empty();
    drawing |= a->Style.DxfFile == "barn.dxf";
  }
  for (int k = 1; k < kSymbolKindCount; ++k) EXPECT_TRUE(kinds.count(k)) << "symbol kind " << k;
  EXPECT_EQ(joined, 3);
  EXPECT_GT(relative, 10);
  EXPECT_TRUE(path);
  EXPECT_TRUE(drawing);
}
