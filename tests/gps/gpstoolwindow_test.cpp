// The GPS tool's main window offscreen: its pages, menus and settings, the lock and the
// update rules, and its commands with the dialogs answered by the test and a simulated
// Garmin receiver on the port.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "common/numtext.h"
#include "geodesy/datum.h"
#include "gps/gpserrors.h"
#include "gps/sim/bruntonsim.h"
#include "gps/sim/garminsim.h"
#include "gps/waypointfiles.h"
#include "gps/windows/commdebugwindow.h"
#include "gps/windows/gpstoolwindow.h"
#include "gps/windows/rtcontrolwindow.h"
#include "gps/windows/tooldialogs.h"
#include "ipc/ipcblock.h"
#include "ipc/sharedblock.h"
#include "ipc/vieweractions.h"
#include "ipc/viewerbeacon.h"
#include "maplib/inifile.h"
#include "tests/support/tempdir.h"

namespace {

// Pumps the Qt event loop in 20 ms slices until done() holds or ms milliseconds (10 s by default)
// have passed, so timers, queued signals and the window's start-up work all run while the test
// waits.
template <typename Done>
bool ProcessUntil(Done done, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asks done() once more instead of returning false, so a condition that came true during the
  // last slice still counts as met.
  return done();
}

// Answers the window's questions from queues and remembers what it was told.
class ScriptedDialogs : public gps::ToolDialogs {
 public:
  // Each queue holds one kind of dialog's answers in the order the window asks; an empty optional
  // in it stands for the user cancelling that dialog.
  std::deque<std::optional<gps::FileChoice>> Files;
  std::deque<std::optional<gps::SaveWaypointsChoice>> SaveChoices;
  std::deque<std::optional<gps::GpsLoadChoice>> LoadChoices;
  std::deque<std::optional<gps::GpsSaveChoice>> GpsSaveChoices;
  std::deque<std::optional<gps::EditFields>> Edits;
  // YesCancel and RetryCancel both take their answers from this one queue, so a test queues them
  // in the order the questions come, whichever kind each is.
  std::deque<bool> Answers;
  std::vector<std::string> Errors, Informations, Questions;
  // One entry per AskSaveWaypoints call, telling whether the window said the target file already
  // existed.
  std::vector<bool> SaveAskedWithExistingFile;
  std::vector<std::string> Starts;  // where each file dialog started

  template <typename T>
  static std::optional<T> Next(std::deque<std::optional<T>>& q) {
    // An empty queue answers nullopt, the same as a cancelled dialog, so a test that queues too
    // few answers sees a cancel and not a crash.
    if (q.empty()) return std::nullopt;
    auto v = q.front();
    q.pop_front();
    return v;
  }
  // Open and save dialogs share the Files queue and both log their start path, so a test queues
  // file answers in the order the commands ask, whatever the dialog.
  std::optional<gps::FileChoice> OpenFile(const QString&, const std::string& start, const QString&) override {
    Starts.push_back(start);
    return Next(Files);
  }
  std::optional<gps::FileChoice> SaveFile(const QString&, const std::string& start, const QString&,
                                          const QString&) override {
    Starts.push_back(start);
    return Next(Files);
  }
  std::optional<gps::SaveWaypointsChoice> AskSaveWaypoints(bool exists) override {
    SaveAskedWithExistingFile.push_back(exists);
    return Next(SaveChoices);
  }
  std::optional<gps::GpsLoadChoice> AskLoadFromGps() override { return Next(LoadChoices); }
  std::optional<gps::GpsSaveChoice> AskSaveToGps() override { return Next(GpsSaveChoices); }
  std::optional<gps::EditFields> EditCoordinate(const gps::EditFields&) override { return Next(Edits); }
  void Error(const std::string& text) override { Errors.push_back(text); }
  void Information(const std::string& text) override { Informations.push_back(text); }
  bool Ask(const std::string& text) {
    // Every question is logged before it is answered, so tests can check the exact wording and how
    // many times it was asked.
    Questions.push_back(text);
    // With no answer queued the question counts as declined: false is Cancel.
    if (Answers.empty()) return false;
    const bool a = Answers.front();
    Answers.pop_front();
    return a;
  }
  bool YesCancel(const std::string& text) override { return Ask(text); }
  bool RetryCancel(const std::string& text) override { return Ask(text); }
};

// A waypoint whose comment is its ident with " NOTE"; the LatLon takes longitude first, so
// Wpt("ALPHA", 40.5, -111.25) holds X = -111.25 and Y = 40.5 on WGS84.
gps::GarminWaypoint Wpt(const std::string& ident, double lat, double lon) {
  gps::GarminWaypoint w;
  w.Ident = ident;
  w.Comment = ident + " NOTE";
  w.Position = geodesy::LatLon{lon, lat, geodesy::kWGS84};
  return w;
}

class GpsToolWindowTest : public testing::Test {
 protected:
  // Each test process gets a session name with its pid in it; TearDown removes this session's IPC
  // and beacon blocks and then clears the name.
  void SetUp() override { setenv("CARTAVO_SESSION", ("gps-tool-window-test-" + std::to_string(getpid())).c_str(), 1); }
  void TearDown() override {
    // The window is destroyed first, so it is no longer running when the blocks it may have opened
    // are removed.
    window.reset();
    ipc::SharedBlock::Remove(ipc::kIpcBlockName);
    ipc::SharedBlock::Remove(ipc::kViewerBeaconName);
    unsetenv("CARTAVO_SESSION");
  }
  // The window with a settings file holding `ini`, the simulated receiver on COM1.
  void Open(const std::string& ini = "") {
    // A settings file is written only when text is given; without one the window starts from its
    // defaults, which PagesMenusShortcutsAndSettingsFile reads back after saving.
    if (!ini.empty()) std::ofstream(dir / "crvgps.ini") << ini;
    gps::GpsToolWindow::Setup setup;
    setup.ProgramFolder = dir.path();
    // The port goes to the window through setup.Port; the test keeps only the raw pointer, to feed
    // bytes in by hand.
    port = new gps::MemoryPort;
    // Whatever the window writes reaches the receiver the member currently points at, and its
    // reply is fed straight back, so the simulator answers within the same write; a test can point
    // receiver at another simulator before Open.
    port->Responder = [this](const std::string& bytes, gps::MemoryPort& p) { p.Feed(receiver->Receive(bytes)); };
    setup.Port.reset(port);
    auto scripted = std::make_unique<ScriptedDialogs>();
    // The pointer is taken before ownership moves into setup, so the queues stay reachable while
    // the window owns the object.
    dialogs = scripted.get();
    setup.Dialogs = std::move(scripted);
    // The USB root does not exist until a test creates dir/usb/Garmin/GPX, which
    // QuickAddUsbReceiverAndTheRealTimeController uses for its no-receiver case.
    setup.UsbRoots = {dir / "usb"};
    // Bounds how long a save to the viewer waits for the viewer to save its own file; the last
    // viewer test relies on this wait running out.
    setup.ViewerSaveWait = std::chrono::milliseconds(1500);
    window = std::make_unique<gps::GpsToolWindow>(std::move(setup));
    window->show();
    // A failed ASSERT here returns only from Open, and the test body then goes on with whatever
    // window it has.
    ASSERT_TRUE(ProcessUntil([&] { return window->centralWidget()->isEnabled(); })) << "the start-up ran";
  }
  // Reads the list again on each call, so the result reflects the last command.
  std::vector<std::string> Lines() const { return window->List().Lines(); }

  testsupport::TempDir dir;
  gps::sim::GarminSimulator sim;
  // Read by the port's Responder on every write, so changing it after Open also changes which
  // receiver answers.
  gps::sim::SimulatedReceiver* receiver = &sim;  // the one on the port
  // Becomes dangling once TearDown resets the window.
  gps::MemoryPort* port = nullptr;               // owned by the window
  ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<gps::GpsToolWindow> window;
};

// Brand 1 with ComPort 1 makes the window open the port during start-up, which the Garmin test
// checks with Driver().IsOpen().
const std::string kGarminOnCom1 = "[GPS]\nBrand=1\n[COMSetup]\nComPort=1\n";

TEST_F(GpsToolWindowTest, PagesMenusShortcutsAndSettingsFile) {
  Open();
  EXPECT_TRUE(window->windowTitle().startsWith("GPS Tool   (Ver: "));
  ASSERT_EQ(window->Pages()->count(), 3);
  EXPECT_EQ(window->Pages()->tabText(0), "&Coordinate List");
  EXPECT_EQ(window->Pages()->tabText(1), "GPS Setup");
  EXPECT_EQ(window->Pages()->tabText(2), "NMEA && Tracking Setup");
  // Action finds an action by its exact text, ampersand mnemonics included, so each text here must
  // match the menu entry character for character.
  const std::vector<std::pair<QString, QKeySequence>> keys = {{"Load From &Cartavo", Qt::Key_F2},
                                                              {"&Load From &Waypoint File", Qt::Key_F3},
                                                              {"Load From &GPS", Qt::Key_F4},
                                                              {"Save To Cartavo", Qt::Key_F6},
                                                              {"Save To Waypoint File", Qt::Key_F7},
                                                              {"Save To GPS", Qt::Key_F8},
                                                              {"Add Current Position to WPList", Qt::Key_F9},
                                                              {"Edit Waypoint", QKeySequence(Qt::CTRL | Qt::Key_E)},
                                                              {"Resolve WP Names", QKeySequence(Qt::CTRL | Qt::Key_R)},
                                                              {"&Abort Transaction", QKeySequence(Qt::ALT | Qt::Key_A)},
                                                              {"E&xit", QKeySequence(Qt::ALT | Qt::Key_X)}};
  for (const auto& [text, key] : keys) {
    QAction* a = window->Action(text);
    ASSERT_NE(a, nullptr) << text.toStdString();
    EXPECT_EQ(a->shortcut(), key) << text.toStdString();
  }
  EXPECT_FALSE(window->Action("Show Real-Time Controller")->isVisible());
  QAction* display = window->Action("Display current GPS position in Cartavo (Shift+F9)");
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F9));
  // Triggered twice, first off and then back on, so the settings saved later still record
  // DisplyPosition as true.
  display->trigger();
  EXPECT_FALSE(window->Settings().Tracking.DisplayPosition) << "Shift+F9 switches the marker off";
  display->trigger();
  EXPECT_GE(window->minimumWidth(), 435);
  EXPECT_GE(window->minimumHeight(), 458);

  // "Show COM Debug" opens the debug window.
  EXPECT_FALSE(window->DebugWindow()->isVisible());
  window->Action("Show COM Debug")->trigger();
  EXPECT_TRUE(window->DebugWindow()->isVisible());
  EXPECT_EQ(window->DebugWindow()->windowTitle(), "Communication Debug");

  // Screenshots are taken only when the variable is set; the pasted lines keep the list page from
  // being empty, and the first page is shown again afterwards.
  if (const char* shots = std::getenv("CARTAVO_SCREENSHOT_DIR")) {
    QApplication::clipboard()->setText(
        "40.5000000 -111.2500000; CAMP; BASE CAMP; Elev=5.5Ft; 0\n40.6000000 -111.3000000; LAKE; BLUE LAKE; shore; "
        "2\n");
    window->Paste();
    window->grab().save(QString(shots) + "/crvgps-main.png");
    window->Pages()->setCurrentIndex(1);
    window->grab().save(QString(shots) + "/crvgps-setup.png");
    window->Pages()->setCurrentIndex(2);
    window->grab().save(QString(shots) + "/crvgps-nmea.png");
    window->Pages()->setCurrentIndex(0);
  }

  // With no settings file, the saved defaults are Brand -1 (none chosen), DefaultIcon "-1", export
  // type 2, "default.hwp", interval 2, NMEA datum 4 and next name "WP1"; keys are read by the
  // exact names the window writes.
  window->SaveSettings();
  maplib::IniFile ini(dir / "crvgps.ini");
  EXPECT_EQ(ini.ReadInteger("GPS", "Brand", 99), -1);
  EXPECT_EQ(ini.ReadString("GPS", "DefaultIcon", "x"), "-1");
  EXPECT_EQ(ini.ReadInteger("EXPORT", "FileType", 0), 2);
  EXPECT_EQ(ini.ReadString("WPFile", "Filename", ""), "default.hwp");
  EXPECT_EQ(ini.ReadInteger("NEMASetup", "UpdateInterval", 0), 2);
  EXPECT_EQ(ini.ReadInteger("NEMASetup", "NMEADatum", 0), 4);
  EXPECT_TRUE(ini.ReadBool("NEMASetup", "DisplyPosition", false));
  EXPECT_EQ(ini.ReadString("OPTIONS", "AutoWPName", ""), "WP1");
  EXPECT_TRUE(std::filesystem::exists(dir / "NEMADEF.TXT"));
}

TEST_F(GpsToolWindowTest, UpdateRulesAndTheLock) {
  Open("[GPS]\nBrand=0\n");
  // With the list empty, every save command and loadViewer are off, and so is the Append box.
  window->UpdateCommands();
  for (const char* name : {"saveViewer", "saveFile", "saveGps", "loadViewer"})
    EXPECT_FALSE(window->Button(name)->isEnabled()) << name;
  EXPECT_FALSE(window->AppendBox()->isEnabled());
  window->List().Merge({"40.5 -111.25; A; B; C; 0"}, false);
  window->UpdateCommands();
  EXPECT_TRUE(window->Button("saveFile")->isEnabled());
  EXPECT_TRUE(window->Button("saveGps")->isEnabled());
  // Even with a line in the list, saving to the viewer stays off while no viewer's beacon is
  // beating.
  EXPECT_FALSE(window->Button("saveViewer")->isEnabled()) << "no viewer runs";
  // For each brand index, whether the setup page shows the erase button and the icon group: 0
  // shows both, 1 and 2 only the icons, 3 neither, 4 only erase.
  struct Case {
    int brand;
    bool erase, icon;
  };
  for (const Case c :
       {Case{0, true, true}, Case{1, false, true}, Case{2, false, true}, Case{3, false, false}, Case{4, true, false}}) {
    window->BrandChoice()->setCurrentIndex(c.brand);
    // The signal is emitted by hand because setCurrentIndex does not emit activated, and activated
    // is what runs the window's brand change.
    window->BrandChoice()->activated(c.brand);
    window->UpdateCommands();
    // isVisibleTo the setup page, because that page is not the current tab and isVisible would be
    // false for everything on it.
    EXPECT_EQ(window->Button("erase")->isVisibleTo(window->Pages()->widget(1)), c.erase) << c.brand;
    EXPECT_EQ(window->IconGroup()->isVisibleTo(window->Pages()->widget(1)), c.icon) << c.brand;
  }
  // Brand 4 is the last one chosen in the loop, and choosing it has loaded its port defaults, baud
  // index 5.
  EXPECT_EQ(window->Settings().Com.BaudRate, 5) << "Brunton's defaults: 4800 baud";

  // Lock counts: two Locks need two Unlocks, a third Unlock leaves the count at zero, and the Lock
  // after that still locks; only Abort stays enabled while locked.
  window->Lock();
  window->Lock();
  EXPECT_FALSE(window->Pages()->widget(0)->isEnabled());
  EXPECT_FALSE(window->BrandChoice()->isEnabled());
  EXPECT_FALSE(window->Action("Save To GPS")->isEnabled());
  EXPECT_TRUE(window->Action("&Abort Transaction")->isEnabled());
  window->Unlock();
  EXPECT_TRUE(window->IsLocked());
  window->Unlock();
  window->Unlock();
  EXPECT_FALSE(window->IsLocked());
  EXPECT_TRUE(window->Pages()->widget(0)->isEnabled());
  window->Lock();
  EXPECT_TRUE(window->IsLocked()) << "the count never went below 0";
  window->Unlock();
}

TEST_F(GpsToolWindowTest, LoadAndSaveWaypointFiles) {
  // The viewer's user folder is where the dialogs start for a file named without one.
  std::ofstream(dir / "Cartavo.ini") << "[DIRECTORIES]\r\nUserDirectory=" << (dir / "MYUSER").string() << "\r\n";
  // The viewer's Cartavo.ini in the program folder supplies the user folder, written with CR LF
  // line ends.
  Open();
  EXPECT_EQ(window->UserFolder(), dir / "MYUSER");
  // The "prose" line is not a coordinate and is skipped; the first line, which has only a position
  // and a description, becomes name HTSPRN, description HOT SPRINGS and note "in.txt L1" (file
  // name and line).
  std::ofstream(dir / "in.txt") << "40.5 -111.25; Hot Springs\r\nprose\r\n40.6 -111.3; CAMP; Base camp; n; 0\r\n";
  // Two answers are queued for the two loads that follow.
  dialogs->Files = {gps::FileChoice{(dir / "in.txt").string()}, gps::FileChoice{(dir / "in.txt").string()}};
  window->LoadFromFile();
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Lines()[0], "40.5000000 -111.2500000; HTSPRN; HOT SPRINGS; in.txt L1; 0");
  EXPECT_EQ(dialogs->Starts[0], (dir / "MYUSER" / "default.hwp").string());
  EXPECT_EQ(window->ListWidget()->selectedItems().size(), 2);
  // Without Append the second load replaces the list, so it stays at two lines.
  window->LoadFromFile();
  EXPECT_EQ(Lines().size(), 2u) << "without Append the list is replaced";
  window->AppendBox()->setChecked(true);
  dialogs->Files = {gps::FileChoice{(dir / "in.txt").string()}};
  // With Append the same two lines are added; the repeated name HTSPRN comes in as HTSPR1.
  window->LoadFromFile();
  ASSERT_EQ(Lines().size(), 4u);
  EXPECT_EQ(gps::SplitLine(Lines()[2]).Name, "HTSPR1");

  // The selected lines as a route; the file exists the second time.
  window->ListWidget()->clearSelection();
  window->ListWidget()->item(0)->setSelected(true);
  window->ListWidget()->item(1)->setSelected(true);
  dialogs->Files = {gps::FileChoice{(dir / "out.hwp").string()}, gps::FileChoice{(dir / "out.hwp").string()}};
  // The two choices answer the two saves in order; the second save finds the file already there,
  // and the read-back count of 4 shows it added to what the first save wrote.
  dialogs->SaveChoices = {gps::SaveWaypointsChoice{true, false}, gps::SaveWaypointsChoice{false, true}};
  window->SaveToFile();
  EXPECT_EQ(window->StatusText().toStdString(), "9 lines written to '" + (dir / "out.hwp").string() + "'");
  window->SaveToFile();
  EXPECT_EQ(dialogs->SaveAskedWithExistingFile, (std::vector<bool>{false, true}));
  gps::CoordinateList back;
  std::string error;
  ASSERT_TRUE(gps::ReadWaypointFileToList(dir / "out.hwp", back, {}, error));
  EXPECT_EQ(back.size(), 4u) << "appended";

  // Saving with nothing selected asks; an empty list cannot be saved.
  window->ListWidget()->clearSelection();
  // Nothing is selected and no answer is queued, so the question is declined and nothing is
  // written.
  window->SaveToFile();
  EXPECT_EQ(dialogs->Questions.back(), "No coordinates are selected, select and transfer all coordinates?");
  window->SelectAll();
  window->DeleteSelected();
  // After the list has been emptied, the save stops with an Information message and asks for no
  // file.
  window->SaveToFile();
  EXPECT_EQ(dialogs->Informations.back(), "There are no coordinates to save.");
}

TEST_F(GpsToolWindowTest, ClipboardEditAndResolve) {
  Open();
  // The prose line is dropped; both coordinate lines are named CAMP, which ResolveWaypointNames
  // later makes unique.
  QApplication::clipboard()->setText("40.5 -111.25; CAMP; Base\r\nSome prose.\r\n40.6 -111.3; CAMP; Lake; n; 0\r\n");
  window->Paste();
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(window->ListWidget()->selectedItems().size(), 2);
  window->ResolveWaypointNames();
  EXPECT_EQ(gps::SplitLine(Lines()[1]).Name, "CAMP1");
  EXPECT_EQ(window->ListWidget()->selectedItems().size(), 2) << "the selection stays";

  window->ListWidget()->clearSelection();
  window->ListWidget()->item(1)->setSelected(true);
  window->Copy();
  // Copy puts the selected line on the clipboard with CR LF after it.
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), Lines()[1] + "\r\n");
  window->Cut();
  EXPECT_EQ(Lines().size(), 1u);

  window->ListWidget()->setCurrentRow(0);
  // The dialog's answer: position, empty name, description, note and 2.
  dialogs->Edits = {gps::EditFields{"40.7 -111.4", "", "North; side", "a;b", 2}};
  window->EditWaypoint();
  // The stored line has the semicolons taken out of description and note, the empty name replaced
  // by W00001, and 3 in the last field for the answer of 2.
  EXPECT_EQ(Lines()[0], "40.7000000 -111.4000000; W00001; North side; ab; 3");
  EXPECT_TRUE(window->ListWidget()->item(0)->isSelected());
}

TEST_F(GpsToolWindowTest, GarminReceiverThroughTheCommands) {
  sim.Waypoints = {Wpt("ALPHA", 40.5, -111.25), Wpt("BRAVO", -33.1, 151.6)};
  Open(kGarminOnCom1);
  ASSERT_TRUE(window->Driver().IsOpen());
  // TestLink asks the simulator over the port and shows its answer, starting with the product ID,
  // in the testResult box.
  window->TestLink();
  EXPECT_EQ(window->findChild<QPlainTextEdit*>("testResult")->toPlainText().toStdString().substr(0, 16),
            "GARMIN ProductID");

  // A default load choice reads both waypoints of the simulator into the list.
  dialogs->LoadChoices = {gps::GpsLoadChoice{}};
  window->LoadFromGps();
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(gps::SplitLine(Lines()[1]).Name, "BRAVO");
  EXPECT_TRUE(dialogs->Errors.empty());

  // The simulator is emptied first, so afterwards it holds exactly what this save sent: the one
  // selected line.
  sim.Waypoints.clear();
  window->ListWidget()->clearSelection();
  window->ListWidget()->item(1)->setSelected(true);
  dialogs->GpsSaveChoices = {gps::GpsSaveChoice{}};
  window->SaveToGps();
  ASSERT_EQ(sim.Waypoints.size(), 1u);
  EXPECT_EQ(sim.Waypoints[0].Ident, "BRAVO");

  // A receiver without routes: the list stays as loaded, no error.
  dialogs->LoadChoices = {gps::GpsLoadChoice{gps::GpsLoadChoice::Route, 2}};
  window->LoadFromGps();
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(dialogs->Errors.empty());
  EXPECT_FALSE(window->IsLocked());
}

TEST_F(GpsToolWindowTest, WithoutABrandTheReceiverIsNotAsked) {
  Open();
  // With no brand chosen, the load stops with an error and switches to the GPS Setup page (index
  // 1) instead of opening the port.
  window->LoadFromGps();
  ASSERT_EQ(dialogs->Errors.size(), 1u);
  EXPECT_EQ(dialogs->Errors[0].substr(0, 34), "Before communicating with your GPS");
  EXPECT_EQ(window->Pages()->currentIndex(), 1);
}

// Erasing a Brunton receiver's waypoints: Cancel leaves them and says nothing of an
// erase; Yes erases them and says so; a receiver that does not answer is reported.
TEST_F(GpsToolWindowTest, EraseSaysOnlyWhatHappened) {
  gps::sim::BruntonSimulator brunton;
  brunton.Waypoints = {Wpt("ALPHA", 40.5, -111.25), Wpt("BRAVO", 40.6, -111.3)};
  // Set before Open, so the port's Responder passes the window's bytes to the Brunton simulator.
  receiver = &brunton;
  Open("[GPS]\nBrand=4\n[COMSetup]\nComPort=1\n");
  auto erased = [&] {
    // Erased means every stored record sits within 0.01 degrees of 0,0 in both latitude and
    // longitude.
    return std::all_of(brunton.Records().begin(), brunton.Records().end(), [](const auto& r) {
      return std::fabs(static_cast<double>(r.second.Position.Y)) < 0.01 &&
             std::fabs(static_cast<double>(r.second.Position.X)) < 0.01;
    });
  };
  ASSERT_FALSE(erased());
  // One answer for each of the three erases below: Cancel, Yes, and Yes again for the receiver
  // that stays silent.
  dialogs->Answers = {false, true, true};
  window->EraseAllWaypoints();
  EXPECT_NE(window->StatusText(), "GPS waypoints erased.") << "the user said Cancel";
  EXPECT_FALSE(erased());
  window->EraseAllWaypoints();
  EXPECT_EQ(window->StatusText(), "GPS waypoints erased.");
  EXPECT_TRUE(erased());
  EXPECT_TRUE(dialogs->Errors.empty());

  // The simulator stops answering, so this erase fails with one error even though the user said
  // Yes.
  brunton.FaultKind = gps::sim::Fault::Silence;
  window->EraseAllWaypoints();
  EXPECT_NE(window->StatusText(), "GPS waypoints erased.") << "the receiver did not answer";
  EXPECT_EQ(dialogs->Errors.size(), 1u);
  EXPECT_EQ(dialogs->Questions, std::vector<std::string>(3, "Erase all waypoints in GPS?"));
}

TEST_F(GpsToolWindowTest, QuickAddUsbReceiverAndTheRealTimeController) {
  Open("[OPTIONS]\nAutoWPName=WP0009\n");
  // No receiver is set up, so the added line has no fix: it takes the stored name WP0009 as both
  // name and description and notes NO_GPS_FIX!.
  window->QuickAdd();
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_NE(Lines()[0].find("; WP0009; WP0009; NO_GPS_FIX! "), std::string::npos) << Lines()[0];
  // The next name's number goes up by one, 9 to 10, and the leading zeros are not kept: WP0009 is
  // followed by WP10.
  EXPECT_EQ(window->Settings().AutoWPName, "WP10");
  std::ifstream bak(dir / "crvgps.bak");
  std::string first;
  std::getline(bak, first);
  // The added line is also written to crvgps.bak; getline strips the LF and leaves the CR of the
  // CR LF ending.
  EXPECT_EQ(first, Lines()[0] + "\r");

  window->SelectAll();
  window->SaveToUsbReceiver();
  // The GPX folder under the USB root does not exist yet, so the save reports one error.
  EXPECT_EQ(dialogs->Errors.size(), 1u) << "no receiver mounted yet";
  std::filesystem::create_directories(dir / "usb/Garmin/GPX");
  window->List().Merge({"40.5000000 -111.2500000; CAMP; BASE CAMP; note; 0"}, false);
  window->SaveToUsbReceiver();
  window->LoadFromUsbReceiver();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"40.5000000 -111.2500000; CAMP; BASE CAMP; note; 0"}));

  window->ShowRealTimeController();
  EXPECT_TRUE(window->RealTimeWindow()->isVisible());
  EXPECT_EQ(window->RealTimeWindow()->windowTitle(), "RT GPS");
  // The Center button is clicked; the RTCONTROL Visible value is then read from the saved
  // settings.
  window->RealTimeWindow()->CenterButton()->click();
  window->SaveSettings();
  EXPECT_TRUE(maplib::IniFile(dir / "crvgps.ini").ReadBool("RTCONTROL", "Visible", false));
}

TEST_F(GpsToolWindowTest, SentencesOnThePortMoveThePositionAndAGarminPositionIsQuickAdded) {
  Open("[GPS]\nBrand=3\n[COMSetup]\nComPort=1\n");
  ASSERT_TRUE(window->Driver().IsOpen());
  // In the GGA sentence, 4807.038 N is 48 + 7.038/60 = 48.1173 degrees, so the position label
  // starts with "48.1".
  port->Feed("$GPGGA,123519,4807.038,N,01131.000,W,1,08,0.9,545.4,M,46.9,M,,*55\r\n");
  auto* position = window->findChild<QLabel*>("position");
  ASSERT_NE(position, nullptr);
  // The sentence is handled from the event loop, so the test pumps events until the label reports
  // a fix.
  ASSERT_TRUE(ProcessUntil([&] { return position->text().contains("GPS Fix"); })) << position->text().toStdString();
  EXPECT_TRUE(position->text().startsWith("48.1")) << position->text().toStdString();
  EXPECT_EQ(window->Driver().Counters.NmeaMessages, 1u);

  // A Garmin receiver is asked for a fresh position when F9 adds it.
  window->BrandChoice()->setCurrentIndex(1);
  // Brand and port changes run through activated, which reopens the driver for a Garmin receiver
  // on the chosen port.
  window->BrandChoice()->activated(1);
  window->findChild<QComboBox*>("comPort")->setCurrentIndex(1);
  window->findChild<QComboBox*>("comPort")->activated(1);
  ASSERT_TRUE(window->Driver().IsOpen());
  window->QuickAdd();
  ASSERT_EQ(Lines().size(), 1u);
  // QuickAdd asks the Garmin simulator for a position; the line holds it converted to NAD27 at six
  // decimals, named WP1, the default next name.
  const geodesy::LatLon nad27 = geodesy::WGS84toDatum(sim.Position, geodesy::kNAD27);
  EXPECT_EQ(Lines()[0].rfind(common::FixedText(nad27.Y, 6) + " " + common::FixedText(nad27.X, 6) + "; WP1; WP1; ", 0),
            0u)
      << Lines()[0];
  EXPECT_EQ(Lines()[0].find("NO_GPS_FIX"), std::string::npos);
}

TEST_F(GpsToolWindowTest, ExportsAndGpx) {
  Open();
  window->List().Merge(
      {"40.5000000 -111.2500000; CAMP; BASE CAMP; Elev=5.5Ft; 0", "40.6000000 -111.3000000; LAKE; BLUE LAKE; shore; 3"},
      false);
  // The number in each file choice selects the export format; the stored ExportFileType is one
  // more than that number: 0 gives 1 and 1 gives 2.
  dialogs->Files = {gps::FileChoice{(dir / "plus.txt").string(), 0}, gps::FileChoice{(dir / "tab.txt").string(), 1},
                    gps::FileChoice{(dir / "out.gpx").string(), 0}, gps::FileChoice{(dir / "out.gpx").string(), 0}};
  window->ExportSelected();
  // Taken after the export, so the date expected in the file is the local date of the run.
  const common::CivilDateTime now = gps::LocalNow();
  std::ifstream plus(dir / "plus.txt");
  std::string line;
  std::getline(plus, line);
  EXPECT_EQ(line.rfind("Waypoint,D,CAMP,", 0), 0u) << line;
  EXPECT_NE(
      line.find("," + std::to_string(now.month) + "/" + std::to_string(now.day) + "/" + std::to_string(now.year) + ","),
      std::string::npos)
      << "the date of the export: " << line;
  EXPECT_EQ(window->StatusText().toStdString(), "Exporting data to " + (dir / "plus.txt").string());
  EXPECT_EQ(window->Settings().ExportFileType, 1);
  window->ExportSelected();
  std::ifstream tab(dir / "tab.txt");
  std::getline(tab, line);
  EXPECT_NE(line.find("\tWGS84\tCAMP\tBASE CAMP\tElev=5.5Ft"), std::string::npos) << line;
  EXPECT_EQ(window->Settings().ExportFileType, 2);

  // Exporting to GPX and importing the same file back must give the list unchanged.
  const gps::CoordinateList before = Lines();
  window->ExportGpx();
  window->ImportGpx();
  EXPECT_EQ(Lines(), before);
  EXPECT_TRUE(dialogs->Errors.empty());
}

// The viewer's side of the shared block: its heartbeat and its handling of requests, on a
// timer while the test runs the window's commands.
class FakeViewer : public ipc::ViewerActions {
 public:
  explicit FakeViewer(const std::string& annotationFile)
      : memory_(ipc::kIpcBlockName, ipc::ipclayout::kSize), block_(memory_.Data()) {
    block_.PublishAnnotationFile(annotationFile);
    // Every 20 ms the beacon beats, and while Answering holds, waiting requests in the block are
    // handled; this runs only while the event loop runs, which is while the window's commands pump
    // events.
    timer_.callOnTimeout([this] {
      beacon_.Beat();
      if (Answering) ipc::ProcessIpcRequests(block_, *this, true);
    });
    // One beat straight away, so the window counts the viewer as running before the timer first
    // fires.
    beacon_.Beat();
    timer_.start(20);
  }
  // When false the beacon keeps beating but requests are left unhandled, like a viewer that does
  // not save in time.
  bool Answering = true;
  int Saves = 0;
  std::vector<std::string> Loaded;

  void Log(const std::string&) override {}
  void ShowUTM(const geodesy::UtmCoord&) override {}
  void ShowLatLon(const geodesy::LatLon&) override {}
  void SetZoom(int) override {}
  void ShowGpsMarker(const geodesy::LatLon&) override {}
  void RemoveGpsMarker() override {}
  void RedrawAnnotations() override {}
  void LoadAnnotationFile(const std::string& file) override { Loaded.push_back(file); }
  bool HasAnnotationFile() override { return true; }
  void SaveAnnotationFile() override { ++Saves; }
  void WriteAnnotationFile(const std::string&) override {}
  void SlideFirst() override {}
  void SlideNext() override {}
  void SlidePrevious() override {}
  void SetWindow(int, int, int, int) override {}
  void NextMapType() override {}

 private:
  ipc::SharedBlock memory_;
  ipc::IpcBlock block_;
  ipc::ViewerBeacon beacon_;
  QTimer timer_;
};

TEST_F(GpsToolWindowTest, ToAndFromTheViewerOnlyWhenItHasSavedItsFile) {
  Open();
  const auto file = dir / "viewer.hwp";
  std::ofstream(file) << "<+>\r\n40.5 -111.25; CAMP; Base camp; mine; 0\r\n<->\r\n";
  FakeViewer viewer(file.string());
  window->UpdateCommands();
  EXPECT_TRUE(window->Button("loadViewer")->isEnabled());
  EXPECT_FALSE(window->Button("saveViewer")->isEnabled()) << "the list is empty";

  // Loading from the viewer first has it save its file (Saves goes to 1) and then reads that file;
  // name and description come back in capitals.
  window->LoadFromViewer();
  EXPECT_EQ(viewer.Saves, 1);
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0], "40.5000000 -111.2500000; CAMP; BASE CAMP; mine; 0");
  window->UpdateCommands();
  EXPECT_TRUE(window->Button("saveViewer")->isEnabled());

  window->List().Merge({"40.6000000 -111.3000000; LAKE; BLUE LAKE; shore; 0"}, false);
  dialogs->SaveChoices = {gps::SaveWaypointsChoice{false, true}};
  // The viewer saves first (Saves 2), the window adds to the viewer's file, then asks the viewer
  // to load it, which happens on the fake viewer's timer.
  window->SaveToViewer();
  EXPECT_EQ(viewer.Saves, 2);
  ASSERT_TRUE(ProcessUntil([&] { return !viewer.Loaded.empty(); }));
  EXPECT_EQ(viewer.Loaded, (std::vector<std::string>{file.string()}));
  gps::CoordinateList back;
  std::string error;
  ASSERT_TRUE(gps::ReadWaypointFileToList(file, back, {}, error));
  EXPECT_EQ(back.size(), 2u) << "appended to the viewer's file";

  // A viewer that does not save in time: its file is left alone.
  viewer.Answering = false;
  const auto before = std::filesystem::last_write_time(file);
  // Nothing answers the save request, so the window gives up after ViewerSaveWait, leaves the
  // file's write time as it was and releases the lock.
  window->SaveToViewer();
  EXPECT_EQ(window->StatusText(), "Unable to communicate with Cartavo viewer");
  EXPECT_EQ(std::filesystem::last_write_time(file), before);
  EXPECT_TRUE(dialogs->SaveChoices.empty());
  EXPECT_FALSE(window->IsLocked());
}

}  // namespace
