// The viewer printing a demo 1:24,000 map into a PDF file at 1:24,000, measured on paper:
// the page is rendered by poppler's pdftoppm at 300 dpi with the UTM grid on and off, and
// the 1 km grid lines found in the difference must lie 1000 m / 609.6 m per inch =
// 41.67 mm apart.
#include <gtest/gtest.h>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <numeric>

#include <unistd.h>

#include "tests/support/process.h"
#include "tests/support/tempdir.h"
#include "tests/viewer/programdemo.h"

namespace {

constexpr int kDpi = 300;
constexpr double kMmPerKm = 1000 / 609.6 * 25.4;  // 41.667 mm

using testfixture::Slurp;

class PrintProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    demo_ = testfixture::MakeProgramDemo("print-test").release();
    ASSERT_NE(demo_, nullptr);
  }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }
  static std::string Ini() { return (demo_->path() / "Cartavo.ini").string(); }
  // Prints the demo's first view to `name`.pdf and renders it to a grey picture.
  static QImage PrintAndRender(const std::string& name, const std::vector<std::string>& extra) {
    const std::string pdf = (demo_->path() / (name + ".pdf")).string();
    std::vector<std::string> args = {CARTAVO_VIEWER_PATH, "--ini", Ini(),     "TN",
                                     "--print-pdf",       pdf,     "--scale", "1:24000"};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto r = testsupport::RunProgram(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string stem = (demo_->path() / name).string();
    const auto p =
        testsupport::RunProgram({"pdftoppm", "-r", std::to_string(kDpi), "-gray", "-png", "-singlefile", pdf, stem});
    EXPECT_EQ(p.exitCode, 0) << p.err;
    return QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_Grayscale8);
  }
  static testsupport::TempDir* demo_;
};
testsupport::TempDir* PrintProgram::demo_ = nullptr;

// Centres (pixels) of the thin lines along which the two pictures differ on at least a
// fifth of the picture: columns when `vertical`, else rows.
std::vector<double> LinesOfDifference(const QImage& a, const QImage& b, bool vertical) {
  const int n = vertical ? a.width() : a.height(), across = vertical ? a.height() : a.width();
  std::vector<int> count(static_cast<size_t>(n), 0);
  for (int y = 0; y < a.height(); ++y) {
    const uchar* ra = a.constScanLine(y);
    const uchar* rb = b.constScanLine(y);
    for (int x = 0; x < a.width(); ++x)
      if (std::abs(int(ra[x]) - int(rb[x])) > 60) ++count[static_cast<size_t>(vertical ? x : y)];
  }
  std::vector<double> centres;
  for (int i = 0; i < n;) {
    if (count[static_cast<size_t>(i)] < across / 5) {
      ++i;
      continue;
    }
    double weight = 0, sum = 0;
    const int start = i;
    for (; i < n && count[static_cast<size_t>(i)] >= across / 10; ++i) {
      weight += count[static_cast<size_t>(i)];
      sum += i * double(count[static_cast<size_t>(i)]);
    }
    // A grid line is a few pixels wide; the column of labels at the left edge is wider.
    if (i - start <= 8) centres.push_back(sum / weight);
  }
  return centres;
}

TEST_F(PrintProgram, OneKilometreGridIs41Point67MillimetresApartAt1To24000) {
  const std::string before = Slurp(Ini());
  const QImage with = PrintAndRender("grid", {"--grid", "on"});
  const QImage without = PrintAndRender("plain", {"--grid", "off"});
  ASSERT_FALSE(with.isNull());
  ASSERT_EQ(with.size(), without.size());
  // A letter page at 300 dpi.
  EXPECT_EQ(with.width(), 2550);
  EXPECT_EQ(with.height(), 3300);
  for (const bool vertical : {true, false}) {
    const std::vector<double> lines = LinesOfDifference(with, without, vertical);
    ASSERT_GE(lines.size(), 3u) << (vertical ? "eastings" : "northings");
    const double mm = (lines.back() - lines.front()) / double(lines.size() - 1) * 25.4 / kDpi;
    EXPECT_NEAR(mm, kMmPerKm, 0.2) << (vertical ? "eastings" : "northings");
    std::cout << (vertical ? "easting" : "northing") << " lines: " << lines.size() << ", 1 km = " << mm << " mm\n";
    for (size_t i = 1; i < lines.size(); ++i)
      EXPECT_NEAR((lines[i] - lines[i - 1]) * 25.4 / kDpi, kMmPerKm, 0.3) << "line " << i;
  }
  // The run wrote nothing but its PDF files.
  EXPECT_EQ(Slurp(Ini()), before);
}

TEST_F(PrintProgram, LandscapeA4PrintIsAPageOfThatPaper) {
  const QImage page = PrintAndRender("a4", {"--paper", "A4", "--landscape"});
  ASSERT_FALSE(page.isNull());
  EXPECT_NEAR(page.width(), 3508, 1);  // 297 x 210 mm at 300 dpi
  EXPECT_NEAR(page.height(), 2480, 1);
  // The map is on it: a good share of the page is neither white nor empty.
  int inked = 0;
  for (int y = 0; y < page.height(); y += 10)
    for (int x = 0; x < page.width(); x += 10) inked += page.pixelColor(x, y).value() < 235;
  EXPECT_GT(inked, 2000);
}

TEST_F(PrintProgram, ARequestThatCannotBeMetEndsWithOneLineAndNoFile) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const std::string pdf = (demo_->path() / "never.pdf").string();
  const Case cases[] = {
      {{"--ini", Ini(), "TN", "--print-pdf", pdf, "--scale", "huge"}, "--scale takes a ratio"},
      {{"--ini", Ini(), "ZZ", "--print-pdf", pdf, "--scale", "1:24000"}, "no map set 'ZZ'"},
      {{"--ini", Ini(), "TN", "--print-pdf", (demo_->path() / "no" / "such" / "x.pdf").string(), "--scale", "1:24000"},
       "Print job failed"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {CARTAVO_VIEWER_PATH};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = testsupport::RunProgram(args);
    EXPECT_NE(r.exitCode, 0) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
}

}  // namespace
