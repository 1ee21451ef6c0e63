// The viewer started as a user starts it, on a small demo map set, drawing one frame
// into a picture.
#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/process.h"
#include "tests/support/tempdir.h"
#include "viewer/desktopintegration.h"

namespace {

class ViewerProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    demo_ = new testsupport::TempDir;
    // The viewer's lock and desktop entries go into the test's own folders.
    std::filesystem::create_directories(demo_->path() / "runtime");
    std::filesystem::create_directories(demo_->path() / "data");
    setenv("XDG_RUNTIME_DIR", (demo_->path() / "runtime").c_str(), 1);
    setenv("XDG_DATA_HOME", (demo_->path() / "data").c_str(), 1);
    const auto r = testsupport::RunProgram({CARTAVO_MKDEMO_PATH, demo_->path().string(), "--small"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }
  static testsupport::TempDir* demo_;
};
testsupport::TempDir* ViewerProgram::demo_ = nullptr;

TEST_F(ViewerProgram, OpensAMapAndRemembersItForTheNextStart) {
  const std::string ini = (demo_->path() / "Cartavo.ini").string();
  const std::string shot = (demo_->path() / "shot.png").string();
  const auto r = testsupport::RunProgram({CARTAVO_VIEWER_PATH, "--ini", ini, "TN", "--snapshot", shot});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull());
  // A topographic map was drawn: brown contours and near-white paper among the pixels.
  int brown = 0, paper = 0;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > c.green() + 30 && c.green() > c.blue() + 10) ++brown;
      if (c.red() > 240 && c.green() > 240 && c.blue() > 230) ++paper;
    }
  EXPECT_GT(brown, 100);
  EXPECT_GT(paper, 100);
  // The map and zoom of this map set are kept for the next start.
  std::ifstream in(ini, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(text.find("[TN_MapRestore]"), std::string::npos) << text;
  EXPECT_NE(text.find("MapName="), std::string::npos);
  EXPECT_NE(text.find("[_CRVmain]"), std::string::npos);
  EXPECT_NE(text.find("DataDirectory=" + (demo_->path() / "MAPDATA").string()), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(demo_->path() / "data" / "applications" / "cartavo.desktop"));
}

TEST_F(ViewerProgram, ASecondCopyEndsWithCode101) {
  viewer::SingleInstance running;  // stands for a copy that is already open
  ASSERT_FALSE(running.OtherCopyRunning());
  const auto r = testsupport::RunProgram({CARTAVO_VIEWER_PATH, "--ini", (demo_->path() / "Cartavo.ini").string(),
                                          "TN", "--snapshot", (demo_->path() / "no.png").string()});
  EXPECT_EQ(r.exitCode, 101);
  EXPECT_FALSE(std::filesystem::exists(demo_->path() / "no.png"));
}

}  // namespace
