// Printing at a scale without a window: the view's printed scale, the zoom a forced
// scale gives, the region one page holds, the window shaped like the page, the texts,
// the settings and the command-line options of a print to PDF.
#include "viewer/print/printscale.h"

#include <gtest/gtest.h>

#include <cmath>

#include "maplib/inifile.h"
#include "viewer/app/snapshotoptions.h"

namespace {

using viewer::ForcedScale;
using viewer::ImageRect;
using viewer::PrinterFacts;
using viewer::ViewFacts;

// Metres of ground per printed inch at 1:24,000: 24,000 inches times 0.0254 m gives 609.6 m.
constexpr long double k24K = 609.6L;

// A 1:24,000 scan: 2.4 m pixels, 3000 x 3800 pixels.
ViewFacts Scan(int zoom = 100, int viewWidth = 800, int viewHeight = 600) {
  ViewFacts v;
  v.zoom = zoom;
  v.viewWidth = viewWidth;
  v.viewHeight = viewHeight;
  v.imageWidth = 3000;
  v.imageHeight = 3800;
  // Metres per image pixel; the Y scale is negative here and in every ComputePageRegion call
  // below, so the tests rely on the X scale for size.
  v.utmScaleX = 2.4L;
  v.utmScaleY = -2.4L;
  return v;
}

TEST(PrintScale, WithoutAPrinterThePageIsEightByElevenInchesAt300Dpi) {
  const PrinterFacts f;
  // The default PrinterFacts holds 2400 x 3300 pixels at 300 dpi, which gives 8 x 11 inches.
  EXPECT_DOUBLE_EQ(f.PageWidthInches(), 8);
  EXPECT_DOUBLE_EQ(f.PageHeightInches(), 11);
  EXPECT_DOUBLE_EQ(f.dpiX, 300);
  EXPECT_DOUBLE_EQ(f.dpiY, 300);
}

TEST(PrintScale, ViewedScaleIsTheForcedOneOnlyWhileTheViewKeepsZoomAndSize) {
  const PrinterFacts printer;
  // A forced scale records the zoom and view size it was set for; ViewedPrinterScale returns it
  // unchanged only while the view still matches all three.
  const ForcedScale forced{k24K, 40, 800, 600};
  EXPECT_EQ(*viewer::ViewedPrinterScale(forced, Scan(40), printer), k24K);
  // Each change of zoom, width or height leaves the forced scale behind: the view's own
  // width on the page (the smallest of the three here).
  for (const ViewFacts& v : {Scan(41), Scan(40, 801), Scan(40, 800, 599)}) {
    // Worked: Scan(41) gives 800 x 2.4 / 0.41 / 8 = 585.4 m per inch. The image limits would be
    // 3000 x 2.4 / 8 = 900 and 3800 x 2.4 / 11 = 829, both larger.
    const long double expected = v.viewWidth * 2.4L / (v.zoom / 100.0L) / 8;
    EXPECT_NEAR(static_cast<double>(*viewer::ViewedPrinterScale(forced, v, printer)), static_cast<double>(expected),
                1e-9)
        << v.zoom << " " << v.viewWidth << "x" << v.viewHeight;
  }
}

TEST(PrintScale, ViewedScaleIsTheSmallestOfViewWidthImageWidthAndImageHeight) {
  const PrinterFacts printer;
  struct Case {
    const char* what;
    ViewFacts view;
    long double expected;
  };
  // At 10 % a 2000-pixel view spans 48,000 m, or 6000 m per inch. The 500-pixel image width gives
  // 1200 m / 8 = 150, the smallest.
  ViewFacts narrowImage = Scan(10, 2000, 600);  // the view is wider than the whole image
  narrowImage.imageWidth = 500;
  // With only 300 rows the image height gives 720 m / 11 = 65.5 m per inch, under the width's 900
  // and the view's 6000.
  ViewFacts shortImage = Scan(10, 2000, 600);
  shortImage.imageHeight = 300;
  const Case cases[] = {
      {"view width", Scan(100, 800, 600), 800 * 2.4L / 8},
      {"image width", narrowImage, 500 * 2.4L / 8},
      {"image height", shortImage, 300 * 2.4L / 11},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(static_cast<double>(*viewer::ViewedPrinterScale({}, c.view, printer)), static_cast<double>(c.expected),
                1e-9)
        << c.what;
  // A zero X scale means no map. A zero page width means no page. Either way ViewedPrinterScale
  // returns an empty optional rather than a scale.
  ViewFacts noMap = Scan();
  noMap.utmScaleX = 0;
  EXPECT_FALSE(viewer::ViewedPrinterScale({}, noMap, printer));
  PrinterFacts noPage;
  noPage.pageWidthPx = 0;
  EXPECT_FALSE(viewer::ViewedPrinterScale({}, Scan(), noPage));
}

TEST(PrintScale, ForcingOneTo24000ShowsEightTimes24000InchesAcrossTheView) {
  const PrinterFacts printer;
  // Worked: one page is 8 x 609.6 / 2.4 = 2032 image pixels across, and (800 + 1) / 2032 = 0.394
  // gives zoom 39.
  const int zoom = viewer::ZoomForScale(k24K, 800, printer, 2.4L);
  // One page of ground is 609.6 x 8 / 2.4 = 2032 image pixels: (800 + 1) / 2032 is 39 %.
  EXPECT_EQ(zoom, 39);
  // At 39 % the view spans 800 / 0.39 x 2.4 = 4923 m, which is 193,824 inches. That is within 2 %
  // of 8 x 24,000 = 192,000.
  const double groundAcross = 800 / (zoom / 100.0) * 2.4;
  EXPECT_NEAR(groundAcross / 0.0254, 8 * 24000, 8 * 24000 * 0.02);
  EXPECT_EQ(viewer::ZoomForScale(k24K, 800, printer, 0), 0);  // no map
}

TEST(PrintScale, PageRegionAtAScaleTakesOnePageFromTheTopLeft) {
  const PrinterFacts printer;
  // The source rectangle starts at the requested top-left and takes one page of ground, whatever
  // the rectangle's own size.
  const auto r = viewer::ComputePageRegion({100, 200, 400, 500}, k24K, 3000, 3800, 2.4L, -2.4L, printer);
  ASSERT_TRUE(r);
  // 8 x 609.6 / 2.4 = 2032 pixels across, 11 x 609.6 / 2.4 = 2794 down: the page is full.
  EXPECT_EQ(r->source.left, 100);
  EXPECT_EQ(r->source.top, 200);
  EXPECT_EQ(r->source.Width(), 2032);
  EXPECT_EQ(r->source.Height(), 2794);
  EXPECT_EQ(r->printedWidth, 2400);
  EXPECT_EQ(r->printedHeight, 3300);
  EXPECT_NEAR(r->factor, 2400.0 / 2032, 1e-12);
}

TEST(PrintScale, PageRegionNearTheRightAndBottomEdgesStopsAtTheImage) {
  const PrinterFacts printer;
  // 500 pixels left to the right edge: 1200 m of the 4876.8 m a page holds.
  const auto r = viewer::ComputePageRegion({2500, 3300, 2900, 3700}, k24K, 3000, 3800, 2.4L, -2.4L, printer);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->source.right, 2999);
  EXPECT_EQ(r->source.bottom, 3799);
  EXPECT_EQ(r->printedWidth, std::lround(2400 * 1200 / (k24K * 8)));  // 591
  EXPECT_EQ(r->printedHeight, std::lround(3300 * 1200 / (k24K * 11)));
  EXPECT_LT(r->printedWidth, printer.pageWidthPx);
  // The printed scale stays the one asked for: printer pixels per image pixel unchanged.
  EXPECT_NEAR(r->factor, 2400 / (k24K * 8 / 2.4L), 0.002);
}

TEST(PrintScale, EntireLandscapeMapOnAPortraitPageIsLimitedByThePageWidth) {
  const PrinterFacts printer;  // 2400 x 3300
  // A scale of -1 with the whole image fits it to the page. The factor is min(2400 / 4000, 3300 /
  // 3000) = 0.6, giving 2400 x 1800.
  const auto r = viewer::ComputePageRegion({0, 0, 3999, 2999}, -1, 4000, 3000, 2.4L, -2.4L, printer);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->printedWidth, 2400);
  EXPECT_EQ(r->printedHeight, 1800);
  EXPECT_DOUBLE_EQ(r->factor, 0.6);
  EXPECT_EQ(r->source.Width(), 4000);
  // A tall map the other way round: limited by the height.
  const auto t = viewer::ComputePageRegion({0, 0, 999, 2999}, -1, 1000, 3000, 2.4L, -2.4L, printer);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->printedHeight, 3300);
  EXPECT_EQ(t->printedWidth, 1100);
}

TEST(PrintScale, PageRegionRefusesWhatCannotBePrinted) {
  const PrinterFacts printer;
  // Column 3000 lies past the last column, 2999, so nothing of the image is inside.
  EXPECT_FALSE(viewer::ComputePageRegion({3000, 0, 3100, 10}, k24K, 3000, 3800, 2.4L, -2.4L, printer));  // off
  EXPECT_FALSE(viewer::ComputePageRegion({0, 0, 10, 10}, 0, 3000, 3800, 2.4L, -2.4L, printer));          // no scale
  EXPECT_FALSE(viewer::ComputePageRegion({0, 0, 10, 10}, k24K, 3000, 3800, 0, -2.4L, printer));          // no map
  // ClampToImage cuts a rectangle to columns 0 to width - 1 and rows 0 to height - 1, keeping what
  // overlaps.
  const auto clamped = viewer::ClampToImage({-5, -5, 5000, 5000}, 3000, 3800);
  ASSERT_TRUE(clamped);
  EXPECT_EQ(clamped->left, 0);
  EXPECT_EQ(clamped->right, 2999);
  EXPECT_EQ(clamped->bottom, 3799);
}

TEST(PrintScale, ScaleButtonsFollowTheMapSeries) {
  struct Case {
    int type;
    const char* first;
    long double firstValue;
    const char* last;
    long double lastValue;
  };
  // Every series offers five choices. Type -2 gives the same first and last choices as type 1.
  // 536.448 is a mile over 3, 3218.688 is two miles and 6437.376 is four.
  const Case cases[] = {
      {1, "1:24,000", 609.6L, "3 inch = 1 mile", 536.448L},  {2, "1:250,000", 6350, "1 inch = 4 miles", 6437.376L},
      {3, "1:50,000", 1270, "1 inch = 2 miles", 3218.688L},  {4, "1:63,360", 1609.344L, "1 inch = 2 miles", 3218.688L},
      {-2, "1:24,000", 609.6L, "3 inch = 1 mile", 536.448L},
  };
  for (const Case& c : cases) {
    const auto choices = viewer::PrintScaleChoices(c.type);
    ASSERT_EQ(choices.size(), 5u);
    EXPECT_STREQ(choices.front().caption, c.first) << c.type;
    EXPECT_EQ(choices.front().metresPerInch, c.firstValue) << c.type;
    EXPECT_STREQ(choices.back().caption, c.last) << c.type;
    EXPECT_EQ(choices.back().metresPerInch, c.lastValue) << c.type;
  }
}

TEST(PrintScale, CustomScaleConvertsFeetMetresAndMiles) {
  std::string error;
  // Worked: 5280 ft x 0.3048 = 1609.344 m. 1.5 miles x 1609.344 = 2414.016 m. Metres pass through
  // after spaces are trimmed.
  EXPECT_NEAR(static_cast<double>(*viewer::CustomScaleToMetres("5280", viewer::CustomUnit::Feet, error)), 1609.344,
              1e-9);
  EXPECT_NEAR(static_cast<double>(*viewer::CustomScaleToMetres("1.500", viewer::CustomUnit::Miles, error)), 2414.016,
              1e-9);
  EXPECT_EQ(*viewer::CustomScaleToMetres(" 609.6 ", viewer::CustomUnit::Metres, error), 609.6L);
  EXPECT_EQ(error, "");
  // On failure the optional is empty and error quotes the text as typed.
  EXPECT_FALSE(viewer::CustomScaleToMetres("one mile", viewer::CustomUnit::Miles, error));
  EXPECT_EQ(error, "Unable to convert your custom measurement 'one mile' to a number.");
}

TEST(PrintScale, ScaleTextsOnTheCommandLine) {
  // A ratio, with or without "1:" and commas, is multiplied by 0.0254. A trailing "m" takes the
  // number as metres directly. A zero or negative ratio, trailing junk, or no number is refused.
  EXPECT_NEAR(static_cast<double>(*viewer::ParsePrintScale("1:24000")), 609.6, 1e-9);
  EXPECT_NEAR(static_cast<double>(*viewer::ParsePrintScale("1:24,000")), 609.6, 1e-9);
  EXPECT_NEAR(static_cast<double>(*viewer::ParsePrintScale("63360")), 1609.344, 1e-9);
  EXPECT_NEAR(static_cast<double>(*viewer::ParsePrintScale("804.672m")), 804.672, 1e-9);
  for (const char* bad : {"", "1:", "1:0", "1:-5", "abc", "m", "1:24000x"})
    EXPECT_FALSE(viewer::ParsePrintScale(bad)) << bad;
}

TEST(PrintScale, ResultBoxAt24000WithoutAPrinter) {
  PrinterFacts printer;
  // Worked from 609.6 m: 609.6 / 1609.344 = 0.379 miles, 609.6 / 0.3048 = 2000 ft, 1609.344 /
  // 609.6 = 2.640 inches per mile, and 609.6 / 2.54 = 240 m per cm. The job size 3,960,000 is 2400
  // x 3300 / 2.
  const std::vector<std::string> expected = {
      "Page Size: (8.000, 11.000) inches",
      "Device Size: (2400, 3300) pixels",
      "Resolution: (300.00, 300.00) pix/in",
      "1 Inch = 0.379 Miles",
      "1 Inch = 610 Meters",
      "1 Inch = 2,000 Feet",
      "1 Mile = 2.640 Inches",
      "1 cm = 240 Meters",
      "~Print Job Size: 3,960,000 bytes",
  };
  EXPECT_EQ(viewer::ResultBoxLines(k24K, printer, false), expected);
  // With high definition the job size is six times larger: 23,760,000 = 2400 x 3300 x 3.
  EXPECT_EQ(viewer::ResultBoxLines(k24K, printer, true).back(), "~Print Job Size: 23,760,000 bytes");
  const std::vector<std::string> failed = {
      "? Can not determine printed scale. Check for bad printer selection, or display a map."};
  EXPECT_EQ(viewer::ResultBoxLines(std::nullopt, printer, false), failed);
}

TEST(PrintScale, ConfirmationsCaptionAndForcedScaleTexts) {
  PrinterFacts printer;
  printer.name = "Office";
  EXPECT_EQ(viewer::ScaleForcedText(k24K, printer),
            "Printed scale set to 609.600 for Office  Page Size: (2400, 3300) pixels.");
  EXPECT_EQ(viewer::ConfirmViewedText("Norris Dam", "Office", k24K),
            "You are about to print a portion of the map Norris Dam to Office. \n\n"
            "The resulting printed map scale will be  1\" = 0.379Mi  610Mt  2,000Ft; 1 Mi = 2.640\" ; 1 cm = 240Mt. "
            "\n\nConsider using the menu selection 'File: Setup Printer, Map Scale' to control the resulting map "
            "scale before printing.\n\nPress OK to continue printing or Cancel to abort this printout.");
  EXPECT_EQ(viewer::CaptionText("Norris Dam", k24K),
            "'Norris Dam'; Scale: 1\" = 0.379Mi  610Mt  2,000Ft, 1 Mi = 2.640\" , 1 cm = 240Mt");
  // The size quoted is 4000 x 3000 = 12,000,000, the image's pixel count.
  const std::string entire = viewer::ConfirmEntireText("Office", 4000, 3000);
  // 55 characters is the whole first sentence, including its newline.
  EXPECT_EQ(entire.substr(0, 55), "You are about to print the entire map image to Office.\n");
  EXPECT_NE(entire.find("a very large print job (12,000,000 bytes). Consider"), std::string::npos);
  EXPECT_NE(entire.find("to print a portion of the map.\n\nPress OK"), std::string::npos);
}

TEST(PrintScale, MapNamesAreCutToTheirRoom) {
  const std::string name(60, 'x');
  // CutName shortens the name so that prefix plus name fits the given width exactly. A name that
  // already fits comes back unchanged.
  EXPECT_EQ(("Printing " + viewer::CutName("Printing ", name, 39)).size(), 39u);
  EXPECT_EQ(("Cartavo: " + viewer::CutName("Cartavo: ", name, 45)).size(), 45u);
  EXPECT_EQ(viewer::CutName("Printing ", "Norris", 39), "Norris");
}

TEST(PrintScale, PreviewDpiTakesTheVisiblePartAsThePage) {
  const PrinterFacts printer;
  // An 800 x 1100 view over a larger map: 100 pixels per inch of paper either way.
  EXPECT_DOUBLE_EQ(viewer::PreviewDpi(Scan(100, 800, 1100), printer), 100);
  // The map at 10 % (300 x 380) is smaller than the view: the map is the page.
  EXPECT_DOUBLE_EQ(viewer::PreviewDpi(Scan(10, 800, 1100), printer), std::max(380 / 11.0, 300 / 8.0));
}

TEST(PrintScale, WindowTakesThePageShapeAsLargeAsTheScreenAllows) {
  PrinterFacts portrait;  // 8 x 11
  // 1280 x 800 screen, the window adds 20 x 100 around its view: limited by the height.
  auto r = viewer::WindowForPage({900, 300, 600, 400}, 20, 100, 1280, 800, portrait);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->height, 800 - 28);
  EXPECT_EQ(r->width, 20 + std::lround((800 - 28 - 100) * 8 / 11.0));
  EXPECT_EQ(r->top, 800 - 15 - r->height);  // kept on the screen
  EXPECT_EQ(r->left, std::min(900, 1280 - 15 - r->width));
  // Landscape on a narrow screen: limited by the width.
  PrinterFacts landscape;
  // Swapping the pixel sizes makes the page 11 x 8 inches.
  std::swap(landscape.pageWidthPx, landscape.pageHeightPx);
  // Here the width is 772, so the height is 100 + 752 x 8 / 11 = 647.
  r = viewer::WindowForPage({0, 0, 600, 400}, 20, 100, 800, 1200, landscape);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->width, 800 - 28);
  EXPECT_EQ(r->height, 100 + std::lround((800 - 28 - 20) * 8 / 11.0));
  EXPECT_GE(r->left, 0);
  // A zero page size gives no window.
  EXPECT_FALSE(viewer::WindowForPage({0, 0, 600, 400}, 20, 100, 800, 1200, PrinterFacts{"", 300, 300, 0, 0}));
}

TEST(PrintScale, SettingsKeepTheirDefaultsAndComeBackAsWritten) {
  // An IniFile with no path starts empty, so Read leaves every field at its default.
  maplib::IniFile ini("");
  viewer::PrintSettings s;
  s.Read(ini);
  EXPECT_EQ(s.customUnit, viewer::CustomUnit::Miles);
  EXPECT_EQ(s.customScale, "1.500");
  EXPECT_TRUE(s.includeNameAndScale);
  EXPECT_FALSE(s.highDefinition);
  s.customUnit = viewer::CustomUnit::Feet;
  s.customScale = "2,000";
  s.includeNameAndScale = false;
  s.highDefinition = true;
  s.Write(ini);
  // The unit and flag are written as numbers: Feet as "0", true as "1".
  EXPECT_EQ(ini.ReadString("_PrintScale", "SetUnits", ""), "0");
  EXPECT_EQ(ini.ReadString("_PrintScale", "HighDefPrint", ""), "1");
  viewer::PrintSettings back;
  back.Read(ini);
  EXPECT_EQ(back.customUnit, viewer::CustomUnit::Feet);
  EXPECT_EQ(back.customScale, "2,000");
  EXPECT_FALSE(back.includeNameAndScale);
  EXPECT_TRUE(back.highDefinition);
}

TEST(PrintScale, PrintToPdfOptionsOnTheCommandLine) {
  std::vector<std::string> args = {"--print-pdf", "out.pdf", "--scale", "1:24000", "--paper",   "A4",
                                   "--landscape", "--grid",  "on",      "--at",    "N 36 W 84", "TN"};
  viewer::SnapshotOptions o;
  std::string error;
  ASSERT_TRUE(viewer::TakeSnapshotOptions(args, o, error)) << error;
  EXPECT_EQ(o.printPdf, "out.pdf");
  EXPECT_NEAR(static_cast<double>(o.printScale), 609.6, 1e-9);
  EXPECT_EQ(o.paper, "A4");
  EXPECT_TRUE(o.landscape);
  EXPECT_EQ(o.grid, true);
  EXPECT_TRUE(o.Unattended());
  // TakeSnapshotOptions removes each option it takes, with its value, and leaves the rest in args.
  EXPECT_EQ(args, std::vector<std::string>{"TN"});
  struct Bad {
    std::vector<std::string> args;
    const char* error;
  };
  // Each case fails with exactly this message. Under --export, --scale means a percentage, so a
  // ratio is refused there.
  const Bad bad[] = {
      {{"--print-pdf", "o.pdf"}, "--print-pdf needs --scale"},
      {{"--print-pdf", "o.pdf", "--scale", "big"}, "--scale takes a ratio such as 1:24000, not 'big'"},
      {{"--print-pdf", "o.pdf", "--scale", "1:24000", "--paper", "Legal"}, "--paper takes Letter or A4, not 'Legal'"},
      {{"--print-pdf", "o.pdf", "--scale", "1:24000", "--grid", "yes"}, "--grid takes on or off, not 'yes'"},
      {{"--scale", "1:24000"}, "--scale goes with --print-pdf or --export"},
      {{"--landscape"}, "--paper, --landscape and --grid go with --print-pdf"},
      {{"--export", "o.png", "--scale", "1:24000"}, "--scale takes a percentage from 1 to 100, not '1:24000'"},
      {{"--print-pdf", "o.pdf", "--scale", "1:24000", "--snapshot", "o.png"},
       "--snapshot, --print-pdf and --export do not go together"},
      {{"--print-pdf", "o.pdf", "--scale", "1:24000", "--export", "o.png"},
       "--snapshot, --print-pdf and --export do not go together"},
  };
  // A fresh copy of args and fresh options are used for each case, since the call changes both.
  for (const Bad& b : bad) {
    std::vector<std::string> a = b.args;
    viewer::SnapshotOptions out;
    EXPECT_FALSE(viewer::TakeSnapshotOptions(a, out, error)) << b.error;
    EXPECT_EQ(error, b.error);
  }
}

}  // namespace
