// Write then read gives the set back, and writing it again gives the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/annotations/harness.h"

using namespace annotations;
using annotest::Harness;

namespace {

// Values at the precision the writer keeps: rotations in tenths and thousandths,
// sizes in whole hundredths of a foot, positions in millionths of a degree.
void RandomStyle(std::mt19937& rng, AnnotationStyle& s) {
  // pick(n) returns 0..n-1 by taking the generator's output modulo n. For example, pick(3601)
  // yields 0..3600.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto colour = [&]() -> BgrColor {
    static const BgrColor kNamed[] = {0x000000, 0x0000FF, 0xFF0000, 0xC0C0C0, 0xFFFFFF};
    // One time in three the colour comes from the fixed table; otherwise it is any 24-bit value
    // masked with 0xFFFFFF. The sets therefore hold both kinds.
    return pick(3) == 0 ? kNamed[pick(5)] : static_cast<BgrColor>(rng() & 0xFFFFFF);
  };
  static const char* kFonts[] = {"Arial", "Times New Roman", "Courier New", "Verdana"};
  s.Text.FontName = kFonts[pick(4)];
  s.Text.FontSize = 6 + pick(25);
  s.Text.FontColor = colour();
  s.Text.FontStyle = static_cast<uint8_t>(pick(8));
  s.Text.TextBackColor = colour();
  s.Text.TextDirection = static_cast<uint8_t>(pick(9));
  s.Text.TextOffset = pick(20);
  s.Text.TextBackStyle = static_cast<uint8_t>(pick(8));
  // pick(3601) - 1800 spans -1800..1800, so dividing by ten gives -180.0..180.0 in tenths.
  s.Text.TextRotation = (pick(3601) - 1800) / 10.0L;
  s.Line.LineMode = static_cast<uint8_t>(pick(3));
  s.Line.LinePen = static_cast<uint8_t>(pick(5));
  s.Line.LineWidth = 1 + pick(10);
  s.Line.LineColor = colour();
  s.Line.LineBackColor = colour();
  s.Symbol.SymKind = static_cast<uint8_t>(pick(kSymbolKindCount));
  // A whole number of hundredths of a foot, from 0 to 99999, is turned into metres. For example,
  // 250 gives 250 * 0.3048 / 100 = 0.762 m.
  s.Symbol.SymY = pick(100000) * 0.3048L / 100;
  // SymX is zero one time in four, so the zero case appears often.
  s.Symbol.SymX = pick(4) == 0 ? 0 : pick(100000) * 0.3048L / 100;
  // SymMarker ranges from -1 to 10.
  s.Symbol.SymMarker = pick(12) - 1;
  // pick(720001) - 360000 spans -360.000..360.000 degrees in thousandths.
  s.Symbol.SymRotation = (pick(720001) - 360000) / 1000.0L;
  s.Symbol.SymColor = colour();
  s.Symbol.SymFill = colour();
  s.Symbol.SymWidth = 1 + pick(6);
  s.Symbol.SymPen = static_cast<uint8_t>(pick(5));
  s.Symbol.SymBrush = static_cast<uint8_t>(pick(8));
  static const char* kImages[] = {"", "flag.bmp", "tent 2.png"};
  s.Symbol.SymImage = kImages[pick(3)];
  s.Slide = pick(4) == 0;
  static const char* kLinks[] = {"", "http://example.org/trail?id=7", "notes/camp.txt"};
  s.Link = kLinks[pick(3)];
  static const char* kPaths[] = {"", "10,20;-30,40", "5,5;Red;3;-5,0"};
  s.Path = kPaths[pick(3)];
  static const char* kDxf[] = {"", "house.dxf", "plans/barn 2.dxf"};
  s.DxfFile = kDxf[pick(3)];
  // DxfScale ranges over 0..9.999 in thousandths, and DxfRotation over 0..359.9 in tenths.
  s.DxfScale = pick(10000) / 1000.0L;
  s.DxfRotation = pick(3600) / 10.0L;
  s.DxfColor = colour();
  s.DxfWidth = 1 + pick(5);
  s.DxfNoOffset = pick(2) == 0;
}

std::string RandomText(std::mt19937& rng) {
  // The words mix commas, angle brackets, a bar, percent signs, a trailing backslash and non-ASCII
  // bytes with plain text.
  static const char* kWords[] = {"Camp",        "Trailhead", "spring", "\xe9t\xe9", "5,000 ft",  "a > b",
                                 "<b>bold</b>", "x|y",       "50%",    "%DMS%",     "C:\\maps\\"};
  // One time in four the text is empty and one in four it is a single word. Otherwise it is two
  // words, the first drawn only from the first four entries.
  switch (rng() % 4) {
    case 0: return "";
    case 1: return kWords[rng() % 11];
    default: return std::string(kWords[rng() % 4]) + " " + kWords[rng() % 11];
  }
}

void FillRandomSet(std::mt19937& rng, AnnotationSet& set, int count) {
  // The style carries over between annotations and is re-randomised only one time in three. So
  // runs of annotations share a style, starting from FactoryStyle.
  AnnotationStyle style = FactoryStyle();
  for (int i = 0; i < count; ++i) {
    if (rng() % 3 == 0) RandomStyle(rng, style);
    int slot = -1;
    // Latitudes span 25.000000..48.999999 and longitudes -67.000000..-123.999999, both in
    // millionths of a degree.
    const long double lat = (25000000 + static_cast<long double>(rng() % 24000000)) / 1e6L;
    const long double lon = -(67000000 + static_cast<long double>(rng() % 57000000)) / 1e6L;
    std::string name = RandomText(rng), desc = RandomText(rng), note = RandomText(rng);
    // A text that holds "<" and also ends in "\" cannot be written so that both
    // survive; the writer keeps the "<".
    if ((name + desc + note).find('<') != std::string::npos)
      for (std::string* t : {&name, &desc, &note})
        if (!t->empty() && t->back() == '\\') *t += "x";
    // An ASSERT in this void helper leaves only the helper on failure. The test itself goes on
    // until a later assertion or the HasFailure check stops it.
    ASSERT_TRUE(set.AddAnnotation(slot, name, desc, kKindUser, geodesy::MakeLatLon(lat, lon), "", style, note));
  }
}

// Fields are compared one by one. Positions allow 1e-7 degrees, sizes 1e-4 m and rotations 1e-9.
void ExpectSameAnnotation(const Annotation& want, const Annotation& got, int index) {
  SCOPED_TRACE("annotation " + std::to_string(index) + " '" + want.Desc + "'");
  EXPECT_NEAR(static_cast<double>(got.Position.Y), static_cast<double>(want.Position.Y), 1e-7);
  EXPECT_NEAR(static_cast<double>(got.Position.X), static_cast<double>(want.Position.X), 1e-7);
  EXPECT_EQ(got.Name, want.Name);
  EXPECT_EQ(got.Desc, want.Desc);
  EXPECT_EQ(got.Note, want.Note);
  const AnnotationStyle& w = want.Style;
  const AnnotationStyle& g = got.Style;
  EXPECT_EQ(g.Text.FontName, w.Text.FontName);
  EXPECT_EQ(g.Text.FontSize, w.Text.FontSize);
  EXPECT_EQ(g.Text.FontColor, w.Text.FontColor);
  EXPECT_EQ(g.Text.FontStyle, w.Text.FontStyle);
  EXPECT_EQ(g.Text.TextBackColor, w.Text.TextBackColor);
  EXPECT_EQ(g.Text.TextDirection, w.Text.TextDirection);
  EXPECT_EQ(g.Text.TextOffset, w.Text.TextOffset);
  EXPECT_EQ(g.Text.TextBackStyle, w.Text.TextBackStyle);
  EXPECT_NEAR(static_cast<double>(g.Text.TextRotation), static_cast<double>(w.Text.TextRotation), 1e-9);
  EXPECT_EQ(g.Line.LineMode, w.Line.LineMode);
  EXPECT_EQ(g.Line.LinePen, w.Line.LinePen);
  EXPECT_EQ(g.Line.LineWidth, w.Line.LineWidth);
  EXPECT_EQ(g.Line.LineColor, w.Line.LineColor);
  EXPECT_EQ(g.Line.LineBackColor, w.Line.LineBackColor);
  EXPECT_EQ(g.Symbol.SymKind, w.Symbol.SymKind);
  // Sizes are exact hundredths of a foot, so only conversion error remains, and it stays far below
  // 1e-4 m.
  EXPECT_NEAR(static_cast<double>(g.Symbol.SymY), static_cast<double>(w.Symbol.SymY), 1e-4);
  EXPECT_NEAR(static_cast<double>(g.Symbol.SymX), static_cast<double>(w.Symbol.SymX), 1e-4);
  EXPECT_NEAR(static_cast<double>(g.Symbol.SymRotation), static_cast<double>(w.Symbol.SymRotation), 1e-9);
  EXPECT_EQ(g.Symbol.SymMarker, w.Symbol.SymMarker);
  EXPECT_EQ(g.Symbol.SymColor, w.Symbol.SymColor);
  EXPECT_EQ(g.Symbol.SymFill, w.Symbol.SymFill);
  EXPECT_EQ(g.Symbol.SymWidth, w.Symbol.SymWidth);
  EXPECT_EQ(g.Symbol.SymPen, w.Symbol.SymPen);
  EXPECT_EQ(g.Symbol.SymBrush, w.Symbol.SymBrush);
  EXPECT_EQ(g.Symbol.SymImage, w.Symbol.SymImage);
  EXPECT_EQ(g.Slide, w.Slide);
  EXPECT_EQ(g.Link, w.Link);
  // A long style line may be cut after a ";" of the path, and the reader joins the
  // pieces with a blank; blanks mean nothing in a path (the writer drops them).
  auto noBlanks = [](std::string p) {
    // Every blank is removed. No entry in kPaths holds a blank, so the written path then compares
    // exactly.
    p.erase(std::remove(p.begin(), p.end(), ' '), p.end());
    return p;
  };
  EXPECT_EQ(noBlanks(g.Path), w.Path);
  EXPECT_EQ(g.DxfFile, w.DxfFile);
  // The drawing's numbers are checked only when a drawing name is set.
  if (!w.DxfFile.empty()) {  // the drawing's numbers mean nothing without a drawing
    EXPECT_NEAR(static_cast<double>(g.DxfScale), static_cast<double>(w.DxfScale), 1e-9);
    EXPECT_NEAR(static_cast<double>(g.DxfRotation), static_cast<double>(w.DxfRotation), 1e-9);
    EXPECT_EQ(g.DxfColor, w.DxfColor);
    EXPECT_EQ(g.DxfWidth, w.DxfWidth);
    EXPECT_EQ(g.DxfNoOffset, w.DxfNoOffset);
  }
}

}  // namespace

// Eight seeds are run. Odd seeds write in feet and even seeds in metres, and seeds 3 and 6 turn on
// AnnAllPositions.
TEST(RoundTrip, GeneratedSetsComeBackAndRewriteIdentically) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Harness h;
    h.env.DistUnits = seed % 2 ? geodesy::kFeet : geodesy::kMeters;
    h.env.AnnAllPositions = seed % 3 == 0;
    h.set.AutoPosition = "40 30 N 111 W";
    h.set.Title = "Seed trip";
    FillRandomSet(rng, h.set, 300);
    std::vector<Annotation> want;
    // The expected annotations are copied in order before the write and the load, so they hold the
    // generated values.
    for (const auto* a : h.Used()) want.push_back(*a);

    const auto file = h.dir / "trip.hwp";
    ASSERT_TRUE(WriteAnnotationsToHWPFile(h.set, file, h.env));
    const std::string first = annotest::ReadAll(file);
    // The file is read back into the same harness. The count is asserted first, then annotations
    // are compared by index, so order must survive.
    h.reader.LoadAnnotations(file, {}, {}, false, kKindUser);
    ASSERT_EQ(h.Used().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) ExpectSameAnnotation(want[i], h.At(i), static_cast<int>(i));
    EXPECT_EQ(h.set.AutoPosition, "40 30 N 111 W");
    EXPECT_EQ(h.set.Title, "Seed trip");
    // Any mismatch ends the whole test here, skipping the byte check and the remaining seeds.
    if (::testing::Test::HasFailure()) return;

    // Writing the set that was read must reproduce the first file byte for byte.
    ASSERT_TRUE(WriteAnnotationsToHWPFile(h.set, file, h.env));
    EXPECT_EQ(annotest::ReadAll(file), first);
  }
}

TEST(RoundTrip, RelativeWaypointsKeepTheirText) {
  Harness h;
  // A base line carrying a metatag is followed by two relative lines, one offset by X and Y and
  // one by length and bearing.
  h.Load("<R 30> N 40 W 111; base\n@ X=100 FT Y=50; east and north\n@ L=1 MI R=90; a mile on\n");
  const auto file = h.dir / "rel.hwp";
  std::vector<Annotation> want;
  for (const auto* a : h.Used()) want.push_back(*a);
  ASSERT_TRUE(WriteAnnotationsToHWPFile(h.set, file, h.env));
  Harness again;
  again.reader.LoadAnnotations(file, {}, {}, false, kKindUser);
  ASSERT_EQ(again.Used().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(again.At(i).RelText, want[i].RelText);
    EXPECT_NEAR(static_cast<double>(again.At(i).Position.Y), static_cast<double>(want[i].Position.Y), 1e-7);
    EXPECT_NEAR(static_cast<double>(again.At(i).Position.X), static_cast<double>(want[i].Position.X), 1e-7);
  }
  // The metatag in front of the first line is kept as its PassThrough text.
  EXPECT_EQ(again.At(0).PassThrough, "<R 30>");
}

// A file the viewer wrote, read and written again, gives the same text (after the header
// line, which carries the time): include metatags, repeated ones and one of the file
// itself among them, neither pile up nor wear away from one save to the next.
TEST(RoundTrip, FilesWithIncludesRewriteToTheSameText) {
  const char* const cases[] = {
      "N 40 W 111; first\n<I \"a.hwp\"><I \"a.hwp\"><I \"main.hwp\">N 40.1 W 111.1; second\n",
      "N 40 W 111; first\n<I \"b.hwp\">N 40.1 W 111.1; second\n<I \"a.hwp\">\n",
      "<I \"main.hwp\"><I \"b.hwp\"><I \"a.hwp\">N 40 W 111; only\n",
  };
  // Everything through the first newline is dropped, so the header line never takes part in the
  // comparison.
  auto body = [](const std::string& text) { return text.substr(text.find('\n') + 1); };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    Harness h;
    h.Write("a.hwp", "N 40.2 W 111.2; in a\n");
    // b.hwp itself includes a.hwp, so the includes nest one level deep.
    h.Write("b.hwp", "<I \"a.hwp\">N 40.3 W 111.3; in b\n");
    const auto file = h.Load(text);
    std::string previous;
    // Three saves are made. Each save from the second on must give the same body as the one before
    // it.
    for (int save = 0; save < 3; ++save) {
      Harness again;
      again.reader.LoadAnnotations(file, {}, {}, false, kKindUser);
      // Save 0 writes the set loaded from the case text; later saves write the freshly reloaded
      // set.
      ASSERT_TRUE(WriteAnnotationsToHWPFile(save == 0 ? h.set : again.set, file, h.env));
      const std::string now = body(annotest::ReadAll(file));
      // Save 0 has nothing to compare against, so its body becomes the baseline.
      if (save > 0) {
        EXPECT_EQ(now, previous) << "save " << save;
      }
      previous = now;
    }
  }
}
