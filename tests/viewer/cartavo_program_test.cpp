// The viewer started as a user starts it, on a small demo map set, drawing one frame
// into a picture.
#include <gtest/gtest.h>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include <signal.h>
#include <unistd.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include "common/binary.h"
#include "ipc/apiblock.h"
#include "ipc/ipcblock.h"
#include "ipc/programtag.h"
#include "ipc/viewerbeacon.h"
#include "maplib/placenames.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"
#include "tests/viewer/programdemo.h"
#include "viewer/desktopintegration.h"

namespace {

using testfixture::Slurp;

class ViewerProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    demo_ = testfixture::MakeProgramDemo("program-test").release();
    ASSERT_NE(demo_, nullptr);
  }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }
  static testsupport::TempDir* demo_;
};
testsupport::TempDir* ViewerProgram::demo_ = nullptr;

// A snapshot draws the map asked for and writes nothing but its picture: the
// configuration stays byte for byte, the desktop is not registered, and only our own
// messages (none here) reach standard error, with or without a display.
TEST_F(ViewerProgram, DrawsAMapAndLeavesTheUsersStateAlone) {
  const std::string ini = (demo_->path() / "Cartavo.ini").string();
  const std::string shot = (demo_->path() / "shot.png").string();
  const std::string before = Slurp(ini);
  const char* display = std::getenv("DISPLAY");
  const std::string savedDisplay = display ? display : "";
  unsetenv("DISPLAY");
  const auto r = testsupport::RunProgram(
      {"env", "-u", "QT_QPA_PLATFORM", CARTAVO_VIEWER_PATH, "--ini", ini, "TN", "--snapshot", shot});
  if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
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
  EXPECT_EQ(Slurp(ini), before);
  EXPECT_FALSE(std::filesystem::exists(demo_->path() / "data" / "applications" / "cartavo.desktop"));
  EXPECT_FALSE(std::filesystem::exists(demo_->path() / "data" / "mime"));
}

// The showcase annotation file drawn on the demo: strong reds of the route, the cross and
// the labels appear only with it.
TEST_F(ViewerProgram, SnapshotsShowTheAnnotationsAskedFor) {
  const std::string ini = (demo_->path() / "Cartavo.ini").string();
  auto reds = [](const std::string& file) {
    QImage image(QString::fromStdString(file));
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        n += c.red() > 230 && c.green() < 40 && c.blue() < 40;
      }
    return n;
  };
  const std::string with = (demo_->path() / "with.png").string(), without = (demo_->path() / "without.png").string();
  // A copy, so that nothing the viewer does can touch the source tree.
  std::filesystem::copy(std::string(CARTAVO_SOURCE_DIR) + "/docs/showcase", demo_->path() / "showcase",
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  const std::string showcase = (demo_->path() / "showcase" / "showcase.hwp").string();
  auto r =
      testsupport::RunProgram({CARTAVO_VIEWER_PATH, "--ini", ini, "--mapset", "TN", "--annotations", showcase, "--at",
                               "N 36.5660 W 84.1960", "--zoom", "200", "--size", "900x700", "--snapshot", with});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The same view with an annotation file that holds nothing (else the demo's own file
  // would be drawn).
  const std::string empty = (demo_->path() / "empty.hwp").string();
  std::ofstream(empty, std::ios::binary) << "; nothing\r\n";
  r = testsupport::RunProgram({CARTAVO_VIEWER_PATH, "--ini", ini, "--mapset", "TN", "--annotations", empty, "--at",
                               "N 36.5660 W 84.1960", "--zoom", "200", "--size", "900x700", "--snapshot", without});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(QImage(QString::fromStdString(with)).size(), QSize(900, 700));
  EXPECT_GT(reds(with), reds(without) + 200);
}

TEST_F(ViewerProgram, SnapshotRequestsThatCannotBeMetFailWithAReason) {
  const std::string ini = (demo_->path() / "Cartavo.ini").string();
  const std::string out = (demo_->path() / "never.png").string();
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--annotations", (demo_->path() / "none.hwp").string()}, "no annotation file"},
      {{"--map", "No Such Quad"}, "no map named"},
      {{"--at", "hello"}, "is not a position"},
      {{"--at", "N 10 W 10"}, "no map at"},
      {{"--zoom", "5000"}, "--zoom takes"},
      {{"--size", "wide"}, "--size takes"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{CARTAVO_VIEWER_PATH, "--ini", ini, "--mapset", "TN", "--snapshot", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = testsupport::RunProgram(args);
    EXPECT_NE(r.exitCode, 0) << c.reason;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.reason;
  }
}

// Nobody is there in a snapshot run: a damaged map set ends the run with a one-line
// reason instead of a dialog that waits (the run is bounded so that a wait shows as a
// failure, not as a stuck test).
TEST_F(ViewerProgram, DamagedMapSetsFailSnapshotsInsteadOfWaiting) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    const char* mapSet;
    const char* reason;
  } const cases[] = {
      {"map files missing",
       [](const fs::path& d) {
         for (const auto& e : fs::directory_iterator(d / "MAPDATA"))
           if (e.path().filename().string().find("36") != std::string::npos) fs::remove(e.path());
       },
       "TN", "Map file "},
      {"map folder missing", [](const fs::path& d) { fs::remove_all(d / "MAPDATA"); }, "TN", "Map file "},
      {"unknown map set", [](const fs::path&) {}, "ZZ", "no map set 'ZZ'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir copy;
    fs::copy(demo_->path(), copy.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove_all(copy.path() / "CACHE");
    fs::create_directories(copy.path() / "CACHE");
    {  // the copy's configuration names the copy's folders
      std::ifstream in(copy / "Cartavo.ini", std::ios::binary);
      std::string ini(std::istreambuf_iterator<char>(in), {});
      for (size_t at; (at = ini.find(demo_->path().string())) != std::string::npos;)
        ini.replace(at, demo_->path().string().size(), copy.path().string());
      std::ofstream(copy / "Cartavo.ini", std::ios::binary | std::ios::trunc) << ini;
    }
    c.damage(copy.path());
    const fs::path shot = copy / "shot.png";
    const auto r =
        testsupport::RunProgram({"timeout", "60", CARTAVO_VIEWER_PATH, "--ini", (copy / "Cartavo.ini").string(),
                                 "--mapset", c.mapSet, "--snapshot", shot.string()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(std::string("cartavo: ") + c.reason), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(shot));
  }
}

// What the snapshot is to be taken of must be there: a map-set code that is not (given
// with --mapset or alone) or a configuration file that cannot be read ends the run with
// one line, and the configuration stays as it was.
TEST_F(ViewerProgram, SnapshotsOfWhatIsNotThereFailWithOneLine) {
  const std::string ini = (demo_->path() / "Cartavo.ini").string();
  const std::string out = (demo_->path() / "never.png").string();
  const std::string before = Slurp(ini);
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } const cases[] = {
      {{"--ini", ini, "ZZ"}, "no map set 'ZZ' in " + (demo_->path() / "DB").string()},
      {{"--ini", ini, "--mapset", "WY"}, "no map set 'WY' in " + (demo_->path() / "DB").string()},
      {{"--ini", (demo_->path() / "none.ini").string(), "TN"},
       "cannot read the configuration " + (demo_->path() / "none.ini").string() + ": no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args{"timeout", "60", CARTAVO_VIEWER_PATH, "--snapshot", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = testsupport::RunProgram(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("cartavo: " + c.line, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(Slurp(ini), before);
  }
}

// A snapshot draws beside a running viewer: it neither is turned away nor takes the tag.
TEST_F(ViewerProgram, SnapshotsRunBesideARunningViewer) {
  viewer::SingleInstance running;  // stands for a copy that is already open
  ASSERT_FALSE(running.OtherCopyRunning());
  const std::string shot = (demo_->path() / "beside.png").string();
  const auto r = testsupport::RunProgram(
      {CARTAVO_VIEWER_PATH, "--ini", (demo_->path() / "Cartavo.ini").string(), "TN", "--snapshot", shot});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(shot));
  ipc::RunningProgramTag tags;
  EXPECT_FALSE(tags.IsProgramRunning(CARTAVO_VIEWER_PATH));
  // Started as a user starts it, the second copy ends at once.
  const auto second = testsupport::RunProgram({CARTAVO_VIEWER_PATH, "--ini", (demo_->path() / "Cartavo.ini").string()});
  EXPECT_EQ(second.exitCode, 101) << second.err;
}

// A viewer running on the demo, the example client in Python talking to it through the
// shared blocks, and a second start of the viewer.
class RunningViewer : public ViewerProgram {
 protected:
  void SetUp() override {
    viewer_.setProgram(CARTAVO_VIEWER_PATH);
    viewer_.setArguments({"--ini", QString::fromStdString((demo_->path() / "Cartavo.ini").string()), "TN"});
    viewer_.start();
    ASSERT_TRUE(viewer_.waitForStarted());
    // Up once the block for outside programs names the map on screen.
    for (int i = 0; i < 1200 && State().find("map: \n") != std::string::npos; ++i) QThread::msleep(50);
  }
  void TearDown() override {
    viewer_.kill();
    viewer_.waitForFinished();
    for (const char* block : {ipc::kIpcBlockName, ipc::kApiBlockName, ipc::kViewerBeaconName})
      ipc::SharedBlock::Remove(block);
    ipc::SharedBlock::Remove(ipc::TagBlockName(CARTAVO_VIEWER_PATH));
  }
  static testsupport::RunResult Client(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"python3", std::string(CARTAVO_SOURCE_DIR) + "/examples/cartavo_api.py"};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProgram(argv);
  }
  // The client's "state", or "map: " and a line end while the viewer is not up.
  static std::string State() {
    const auto r = Client({"state"});
    return r.exitCode == 0 ? r.out : "map: \n";
  }
  QProcess viewer_;
};

TEST_F(RunningViewer, TheExampleClientMovesTheMapNotesAWaypointAndReadsTheCursor) {
  ASSERT_EQ(viewer_.state(), QProcess::Running);
  auto mapOf = [](const std::string& state) { return state.substr(0, state.find('\n')); };
  std::string state = State();
  const std::string first = mapOf(state);
  EXPECT_NE(first, "map: ") << state;
  // No mouse has been over the map of an offscreen viewer: the cursor reads as none yet.
  EXPECT_NE(state.find("cursor: none\n"), std::string::npos) << state;
  // Another quad: the map holding the position is loaded and the client reads its name.
  auto r = Client({"center", "36.9", "-83.5"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "centred\n");
  state = State();
  const std::string second = mapOf(state);
  EXPECT_NE(second, first) << state;
  EXPECT_NE(second, "map: ") << state;
  // Taken: the client returns once the viewer has cleared the request.
  r = Client({"waypoint", "Camp 3"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "waypoint noted\n");
  // A position that is none is taken and dropped; the next request still works.
  r = Client({"center-utm", "0", "1", "2"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(mapOf(State()), second);
  r = Client({"center", "36.5660", "-84.1960"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  state = State();
  EXPECT_NE(mapOf(state), second) << state;
  // The cursor fields as the viewer left them after opening the block: zone -1.
  ipc::SharedBlock api(ipc::kApiBlockName, ipc::apilayout::kSize, ipc::SharedBlock::Open::ExistingOnly);
  EXPECT_EQ(common::ReadI32LE(api.Data() + ipc::apilayout::kCursorZone), -1);
  EXPECT_EQ(common::ReadI32LE(api.Data() + ipc::apilayout::kVersionField), 1);
}

TEST_F(RunningViewer, ASecondStartBringsTheFirstForwardAndEndsWithCode101) {
  ASSERT_EQ(viewer_.state(), QProcess::Running);
  const std::vector<std::string> second{CARTAVO_VIEWER_PATH, "--ini", (demo_->path() / "Cartavo.ini").string()};
  auto r = testsupport::RunProgram(second);
  EXPECT_EQ(r.exitCode, 101) << r.err;
  EXPECT_NE(r.err.find("another copy of the viewer is already running"), std::string::npos) << r.err;
  // Held still, the first copy cannot take the request: it stays in its tag until it runs.
  ipc::SharedBlock tag(ipc::TagBlockName(CARTAVO_VIEWER_PATH), ipc::kTagSize, ipc::SharedBlock::Open::ExistingOnly);
  kill(static_cast<pid_t>(viewer_.processId()), SIGSTOP);
  tag.Data()[ipc::kTagFrontOffset] = 0;
  r = testsupport::RunProgram(second);
  EXPECT_EQ(r.exitCode, 101) << r.err;  // the lock still says it runs, though its heartbeat is old
  EXPECT_EQ(tag.Data()[ipc::kTagFrontOffset], 1);
  kill(static_cast<pid_t>(viewer_.processId()), SIGCONT);
  for (int i = 0; i < 1200 && tag.Data()[ipc::kTagFrontOffset] != 0; ++i) QThread::msleep(50);
  EXPECT_EQ(tag.Data()[ipc::kTagFrontOffset], 0);  // taken by the first copy's heartbeat
  EXPECT_EQ(viewer_.state(), QProcess::Running);
}

}  // namespace

// A virtual display of our own (Xvfb, on a number no other run uses), where programs
// show their windows as on a desktop and xdotool moves the pointer and presses keys.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(int firstNumber) {
    number_ = firstNumber + getpid() % 100;
    while (std::filesystem::exists(Socket())) ++number_;
    xvfb_.start("/usr/bin/Xvfb", {Name(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (!xvfb_.waitForStarted()) return;
    // Up once a client is served: the socket may appear before the server takes
    // connections, and a program started then cannot open the display and aborts.
    for (int i = 0; i < 200 && !up_; ++i) {
      up_ = std::filesystem::exists(Socket()) && Xdotool({"getdisplaygeometry"}).exitCode == 0;
      if (!up_) QThread::msleep(50);
    }
  }
  ~VirtualDisplay() {
    xvfb_.kill();
    xvfb_.waitForFinished();
  }
  static bool Available() {
    return std::filesystem::exists("/usr/bin/Xvfb") && std::filesystem::exists("/usr/bin/xdotool");
  }
  bool Up() const { return up_; }
  QString Name() const { return ":" + QString::number(number_); }
  // The environment of a program shown here.
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", Name());
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
  }
  testsupport::RunResult Xdotool(std::vector<std::string> args) const {
    args.insert(args.begin(), {"env", "DISPLAY=" + Name().toStdString(), "xdotool"});
    return testsupport::RunProgram(args);
  }

 private:
  std::string Socket() const { return "/tmp/.X11-unix/X" + std::to_string(number_); }
  int number_ = 0;
  bool up_ = false;
  QProcess xvfb_;
};

// The shared blocks a viewer of this session left behind.
void RemoveViewerBlocks(const std::string& viewerPath) {
  for (const char* block : {ipc::kIpcBlockName, ipc::kApiBlockName, ipc::kViewerBeaconName})
    ipc::SharedBlock::Remove(block);
  ipc::SharedBlock::Remove(ipc::TagBlockName(viewerPath));
}

// The same viewer on a virtual display, where a pointer can move: the pointer over the
// map reaches the outside program's cursor fields within a heartbeat.
TEST_F(ViewerProgram, TheExampleClientReadsWhereThePointerIsOverTheMap) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  const VirtualDisplay display(80);
  ASSERT_TRUE(display.Up());
  QProcess viewer;
  viewer.setProcessEnvironment(display.Environment());
  viewer.start(CARTAVO_VIEWER_PATH, {"--ini", QString::fromStdString((demo_->path() / "Cartavo.ini").string()), "TN"});
  ASSERT_TRUE(viewer.waitForStarted());
  auto client = [] {
    const auto r =
        testsupport::RunProgram({"python3", std::string(CARTAVO_SOURCE_DIR) + "/examples/cartavo_api.py", "state"});
    return r.exitCode == 0 ? r.out : std::string();
  };
  std::string state;
  for (int i = 0; i < 1200 && (state = client()).find("map: \n") != std::string::npos; ++i) QThread::msleep(50);
  // Over the middle of the viewer's window, then a step, as a hand moves.
  std::string cursor;
  for (int i = 0; i < 100 && cursor.empty(); ++i) {
    const auto found = display.Xdotool({"search", "--onlyvisible", "--name", "^Cartavo", "mousemove", "--window", "%1",
                                        std::to_string(500 + i % 2), "400"});
    QThread::msleep(100);
    state = client();
    const size_t at = state.find("cursor: ");
    if (found.exitCode == 0 && at != std::string::npos && state.compare(at, 12, "cursor: none") != 0)
      cursor = state.substr(at + 8, state.find('\n', at) - at - 8);
  }
  viewer.kill();
  viewer.waitForFinished();
  RemoveViewerBlocks(CARTAVO_VIEWER_PATH);
  ASSERT_FALSE(cursor.empty()) << state;
  // On the demo's first 1:24,000 map, with its UTM position in zone 16 or 17.
  double lat = 0, lon = 0;
  int zone = 0;
  ASSERT_EQ(std::sscanf(cursor.c_str(), "%lf %lf UTM %d", &lat, &lon, &zone), 3) << cursor;
  EXPECT_GT(lat, 36.0) << cursor;
  EXPECT_LT(lat, 37.2) << cursor;
  EXPECT_GT(lon, -85.0) << cursor;
  EXPECT_LT(lon, -83.0) << cursor;
  EXPECT_TRUE(zone == 16 || zone == 17) << cursor;
}

// An export that cannot be made ends with one line naming the file and the cause, and
// leaves nothing behind: no picture, no world file, the configuration as it was.
TEST_F(ViewerProgram, ExportsThatCannotBeMadeFailWithOneLine) {
  namespace fs = std::filesystem;
  const std::string ini = (demo_->path() / "Cartavo.ini").string();
  const std::string before = Slurp(ini);
  testsupport::TempDir out;
  struct Case {
    std::string file;
    std::vector<std::string> extra;
    std::string reason;
  } const cases[] = {
      {(out / "map.jpeg").string(), {"--world"}, "cannot write " + (out / "map.jpeg").string() + ": the extension"},
      {(out / "none" / "map.tif").string(), {"--world"}, (out / "none" / "map.tif").string()},
      {(out / "map.png").string(), {"--scale", "0"}, "--scale takes"},
      {(out / "map.png").string(), {"--snapshot", (out / "s.png").string()}, "do not go together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> args{CARTAVO_VIEWER_PATH, "--ini", ini, "--mapset", "TN", "--export", c.file};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto r = testsupport::RunProgram(args);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(out.path())) << r.err;
  }
  EXPECT_EQ(Slurp(ini), before);
  // --world without --export is refused.
  const auto r = testsupport::RunProgram({CARTAVO_VIEWER_PATH, "--ini", ini, "--world"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("go with --export"), std::string::npos) << r.err;
}

// A whole export as a user runs it: the picture of the viewed map at the window's size,
// with the world and information files beside it, and the configuration untouched.
TEST_F(ViewerProgram, ExportsTheViewedMapWithItsFiles) {
  const std::string ini = (demo_->path() / "Cartavo.ini").string();
  const std::string before = Slurp(ini);
  testsupport::TempDir out;
  const auto r = testsupport::RunProgram({CARTAVO_VIEWER_PATH, "--ini", ini, "--mapset", "TN", "--size", "800x600",
                                          "--export", (out / "view.tif").string(), "--world", "--info"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const QImage picture(QString::fromStdString((out / "view.tif").string()));
  ASSERT_FALSE(picture.isNull());
  EXPECT_GT(picture.width(), 500);
  const std::string info = Slurp((out / "view.txt").string());
  EXPECT_NE(info.find("WidthPixels=" + std::to_string(picture.width()) + "\r\n"), std::string::npos) << info;
  EXPECT_NE(info.find("HeightPixels=" + std::to_string(picture.height()) + "\r\n"), std::string::npos) << info;
  // Six lines, the pixel size first: 12 decimals.
  const std::string world = Slurp((out / "view.tfw").string());
  const size_t end = world.find("\r\n");
  ASSERT_NE(end, std::string::npos) << world;
  EXPECT_EQ(world[end - 13], '.') << world;
  EXPECT_EQ(std::count(world.begin(), world.end(), '\n'), 6) << world;
  EXPECT_EQ(Slurp(ini), before);
}

// The place-name update as a user meets it: a table newer than its data set in the DB
// folder, the question at start answered Yes on the keyboard, the viewer ending with code
// 100 and the converter (beside the viewer) writing the data set and starting the viewer
// again, which then starts without asking. The programs run from a folder of their own,
// as installed, so that the viewer started again finds its configuration beside it.
TEST_F(ViewerProgram, APlaceNameTableNewerThanItsDataSetIsConvertedAndTheViewerStartsAgain) {
  namespace fs = std::filesystem;
  if (!VirtualDisplay::Available() || !testsupport::HaveProgram("ogr2ogr"))
    GTEST_SKIP() << "Xvfb, xdotool or GDAL's ogr2ogr is not installed";
  testsupport::TempDir inst;
  fs::copy_file(CARTAVO_VIEWER_PATH, inst / "cartavo");
  fs::copy_file(PNFBUILD_PATH, inst / "pnfbuild");
  fs::copy(demo_->path() / "DB", inst / "DB");
  std::string ini = Slurp(demo_->path() / "Cartavo.ini");
  const std::string dbKey = "DBDirectory=";
  const size_t at = ini.find(dbKey);
  ASSERT_NE(at, std::string::npos);
  ini.replace(at + dbKey.size(), ini.find('\n', at) - at - dbKey.size(), (inst / "DB").string() + "/\r");
  std::ofstream(inst / "Cartavo.ini", std::ios::binary) << ini;
  // The table: written by GDAL, newer than the data set.
  std::ofstream(inst / "names.csv") << "FEATURE_NAME,FEATURE_CLASS,COUNTY_NAME,PRIM_LAT_DEC,PRIM_LONG_DEC,ELEV_IN_FT,"
                                       "MAP_NAME\nTestville Spring,Spring,Campbell,36.58,-84.12,1200,Jellico\n";
  ASSERT_EQ(testsupport::RunProgram({"ogr2ogr", "-f", "ESRI Shapefile", (inst / "DB" / "TNNAMES.dbf").string(),
                                     (inst / "names.csv").string()})
                .exitCode,
            0);
  fs::last_write_time(inst / "DB" / "TNNAMES.PNF",
                      fs::last_write_time(inst / "DB" / "TNNAMES.dbf") - std::chrono::hours(1));

  const VirtualDisplay display(180);
  ASSERT_TRUE(display.Up());
  QProcess viewer;
  viewer.setProcessEnvironment(display.Environment());
  viewer.start(QString::fromStdString((inst / "cartavo").string()), {});
  ASSERT_TRUE(viewer.waitForStarted());
  auto xdotool = [&display](const std::vector<std::string>& args) { return display.Xdotool(args); };
  // The question, answered Yes (its default button) on the keyboard.
  bool asked = false;
  for (int i = 0; i < 200 && !asked; ++i) {
    asked = xdotool({"search", "--onlyvisible", "--name", "^Cartavo$"}).exitCode == 0;
    if (!asked) QThread::msleep(100);
  }
  EXPECT_TRUE(asked);
  xdotool({"search", "--onlyvisible", "--name", "^Cartavo$", "windowfocus", "--sync", "%1", "key", "Return"});
  const bool ended = viewer.waitForFinished(20000);
  EXPECT_TRUE(ended);
  EXPECT_EQ(viewer.exitCode(), 100);
  // The converter wrote the data set; the viewer it started again runs without asking.
  std::vector<maplib::PlaceNameRecord> records;
  for (int i = 0; i < 200 && records.empty(); ++i) {
    QThread::msleep(100);
    maplib::ReadPlaceNameFile(inst / "DB" / "TNNAMES.PNF", records);
  }
  ipc::RunningProgramTag tags;
  bool again = false;
  for (int i = 0; i < 200 && !again; ++i) {
    again = tags.IsProgramRunning((inst / "cartavo").string());
    if (!again) QThread::msleep(100);
  }
  QThread::msleep(1000);
  const bool askedAgain = xdotool({"search", "--onlyvisible", "--name", "^Cartavo$"}).exitCode == 0;
  testsupport::RunProgram({"pkill", "-f", (inst / "cartavo").string()});
  RemoveViewerBlocks((inst / "cartavo").string());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Name, "Testville Spring");
  EXPECT_EQ(records[0].LatLon, "363448N0840712W");
  EXPECT_TRUE(again);
  EXPECT_FALSE(askedAgain);
}
