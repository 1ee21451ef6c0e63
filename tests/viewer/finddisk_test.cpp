// The map-disc search loop (headless, with a scripted dialog), the "Map File Not Found"
// dialog and the extraction message window.
#include <gtest/gtest.h>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <fstream>

#include "maplib/appconfig.h"
#include "maplib/mapcache.h"
#include "maplib/mapsettable.h"
#include "maplib/maptable.h"
#include "maplib/winpath.h"
#include "tests/support/tempdir.h"
#include "viewer/finddisk/datadisksearch.h"
#include "viewer/finddisk/extractingwindow.h"
#include "viewer/finddisk/finddiskdialog.h"
#include "viewer/qtext.h"

namespace {

namespace fs = std::filesystem;
using maplib::Volume;

// Creates the parent folders, then a one-byte file, so that the path exists for the search.
void Touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

// The dialog, scripted: each show takes the next answer (a volume index, -1 Cancel).
class ScriptedChooser : public viewer::DataDiskChooser {
 public:
  // Stands in for the disk dialog. It records each text and preselected folder it is shown, and
  // answers from the script. A negative answer, or a show past the end of the script, acts as
  // Cancel, so a loop that asks too often fails instead of hanging.
  ScriptedChooser(std::vector<Volume> volumes, std::deque<int> answers)
      : volumes_(std::move(volumes)), answers_(std::move(answers)) {}
  std::optional<Volume> Choose(const std::string& text, const fs::path& dataDir) override {
    texts.push_back(text);
    dataDirs.push_back(dataDir);
    if (answers_.empty()) ADD_FAILURE() << "dialog shown more often than scripted";
    const int a = answers_.empty() ? -1 : answers_.front();
    if (!answers_.empty()) answers_.pop_front();
    if (a < 0) return std::nullopt;
    return volumes_.at(static_cast<size_t>(a));
  }
  std::vector<std::string> texts;
  std::vector<fs::path> dataDirs;

 private:
  std::vector<Volume> volumes_;
  std::deque<int> answers_;
};

// Answers the questions in order.
class ScriptedUi : public maplib::RecordingUserInterface {
 public:
  std::deque<bool> answers;
  // Records each question. A question with no scripted answer fails the test and is answered No.
  bool Confirm(const std::string& q) override {
    questions.push_back(q);
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << q;
      return false;
    }
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
};

// Three volumes: the map set's disc, another map set's disc, and one without MAPDATA.
struct Discs {
  testsupport::TempDir tmp;
  std::vector<Volume> volumes;
  // The mount points exist as empty folders under the temporary directory, so any MAPDATA folder
  // or map file comes only from a case's files.
  Discs() {
    volumes = {{tmp / "cd0", "/dev/sr0", "iso9660", "UT_DISK2", true},
               {tmp / "cd1", "/dev/sr1", "iso9660", "ID_DISK1", true},
               {tmp / "usb", "/dev/sdb1", "vfat", "Scratch", false}};
    for (const auto& v : volumes) fs::create_directories(v.MountPoint);
  }
};

constexpr const char* kCancelStatus = "Requested map not found, use Search to choose another map...";

struct LoopCase {
  const char* name;
  std::vector<std::string> files;           // relative to the temporary folder
  std::deque<int> choices;                  // volume per dialog show, -1 Cancel
  std::deque<bool> answers;                 // to the wrong-volume question, in order
  const char* expectedFile;                 // relative; nullptr: nothing taken
  const char* expectedDataDir;              // relative, as the folder; nullptr: OK never pressed
  std::vector<std::string> questionLabels;  // "[label]" of each question asked
  // When true, the volume label is not checked against the map set.
  bool seamer = false;
};

TEST(FindTheFileOnDisk, TableOfAnswersAndDiscs) {
  // The cases cover four behaviours. A lower-case mapdata folder is still searched, and .CV3 wins
  // over .CVM. Each candidate file on a wrongly labelled disc is asked about separately. The data
  // folder is reported from the last OK even when a later show is cancelled.
  const std::vector<LoopCase> cases = {
      {"cancel at once", {"cd0/MAPDATA/UTA12.CVM"}, {-1}, {}, nullptr, nullptr, {}},
      {"volume labelled with the map set",
       {"cd0/MAPDATA/UTA12.CVM"},
       {0},
       {},
       "cd0/MAPDATA/UTA12.CVM",
       "cd0/MAPDATA/",
       {}},
      {"wrong label, Yes takes it (any case)",
       {"cd1/mapdata/uta12.cvm"},
       {1},
       {true},
       "cd1/mapdata/uta12.cvm",
       "cd1/mapdata/",
       {"[ID_DISK1]"}},
      {"wrong label, No shows the dialog again; Cancel keeps the chosen folder",
       {"cd1/MAPDATA/UTA12.CVM"},
       {1, -1},
       {false},
       nullptr,
       "cd1/MAPDATA/",
       {"[ID_DISK1]"}},
      {"wrong label, No, then the right disc",
       {"cd1/MAPDATA/UTA12.CVM", "cd0/MAPDATA/UTA12.CVM"},
       {1, 0},
       {false},
       "cd0/MAPDATA/UTA12.CVM",
       "cd0/MAPDATA/",
       {"[ID_DISK1]"}},
      {".CV3 before .CVM",
       {"cd0/MAPDATA/UTA12.CVM", "cd0/MAPDATA/UTA12.CV3"},
       {0},
       {},
       "cd0/MAPDATA/UTA12.CV3",
       "cd0/MAPDATA/",
       {}},
      {"wrong label: No to .CV3 asks again for .CVM",
       {"cd1/MAPDATA/UTA12.CV3", "cd1/MAPDATA/UTA12.CVM"},
       {1},
       {false, true},
       "cd1/MAPDATA/UTA12.CVM",
       "cd1/MAPDATA/",
       {"[ID_DISK1]", "[ID_DISK1]"}},
      {"volume without MAPDATA asks again", {"usb/UTA12.CVM"}, {2, -1}, {}, nullptr, "usb/MAPDATA/", {}},
      {"map on a disc in another folder is not found there",
       {"cd0/OTHER/UTA12.CVM"},
       {0, -1},
       {},
       nullptr,
       "cd0/MAPDATA/",
       {}},
      {"seamer: no label check", {"cd1/MAPDATA/UTA12.CVM"}, {1}, {}, "cd1/MAPDATA/UTA12.CVM", "cd1/MAPDATA/", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Discs d;
    for (const auto& f : c.files) Touch(d.tmp / f);
    ScriptedChooser chooser(d.volumes, c.choices);
    ScriptedUi ui;
    ui.answers = c.answers;
    // "UT" is the map-set code. A disc labelled UT_DISK2 is taken without a question, and ID_DISK1
    // is questioned unless the seamer flag is set. The data folder in force is cd0/MAPDATA/.
    viewer::DataDiskSearch s{"Salt Lake City North", "UTA12", "Utah disk 2", "UT", d.tmp / "cd0/MAPDATA/", c.seamer};
    const viewer::DataDiskResult r = viewer::FindTheFileOnDisk(s, chooser, ui);

    if (c.expectedFile) {
      ASSERT_TRUE(r.File.has_value());
      EXPECT_EQ(*r.File, d.tmp / c.expectedFile);
    } else {
      EXPECT_FALSE(r.File.has_value());
      // An empty result must end with the cancel status.
      ASSERT_FALSE(ui.statuses.empty());
      EXPECT_EQ(ui.statuses.back(), kCancelStatus);
    }
    if (c.expectedDataDir) {
      ASSERT_TRUE(r.DataDir.has_value());
      EXPECT_EQ(*r.DataDir, d.tmp / c.expectedDataDir);
    } else {
      EXPECT_FALSE(r.DataDir.has_value());
    }
    std::vector<std::string> expectedQuestions;
    for (const auto& l : c.questionLabels) expectedQuestions.push_back(maplib::WrongVolumeQuestion(l));
    EXPECT_EQ(ui.questions, expectedQuestions);
    // One dialog show per scripted choice proves the loop used exactly the script.
    EXPECT_EQ(chooser.texts.size(), c.choices.size());
    const std::string text = c.seamer ? maplib::SeamerMapNotFoundText("Salt Lake City North", "Utah disk 2")
                                      : maplib::MapNotFoundText("Salt Lake City North", "Utah disk 2");
    for (const auto& t : chooser.texts) EXPECT_EQ(t, text);
    // The first show preselects the data folder in force, later ones the folder last chosen.
    ASSERT_FALSE(chooser.dataDirs.empty());
    EXPECT_EQ(chooser.dataDirs[0], d.tmp / "cd0/MAPDATA/");
    if (chooser.dataDirs.size() > 1) {
      // The second show preselects DataFolderOf the first chosen volume, not the folder that was
      // in force.
      EXPECT_EQ(chooser.dataDirs[1], viewer::DataFolderOf(d.volumes[static_cast<size_t>(c.choices[0])]));
    }
  }
}

TEST(FindTheFileOnDisk, StatusesNameEachPathChecked) {
  Discs d;
  Touch(d.tmp / "cd0/MAPDATA/UTA12.CVM");
  ScriptedChooser chooser(d.volumes, {2, 0});
  ScriptedUi ui;
  const viewer::DataDiskResult r =
      viewer::FindTheFileOnDisk({"Ogden", "UTA12", "Utah disk 2", "UT", {}, false}, chooser, ui);
  ASSERT_TRUE(r.File.has_value());
  const std::string usb = maplib::FolderText(d.tmp / "usb/MAPDATA");
  const std::string cd0 = maplib::FolderText(d.tmp / "cd0/MAPDATA");
  // Both .CV3 and .CVM are checked under each chosen volume's MAPDATA, in the order of the
  // choices. This includes the usb volume, which has no such folder. FolderText's result is joined
  // directly to the file name.
  const std::vector<std::string> expected = {
      "Checking path '" + usb + "UTA12.CV3'", "Checking path '" + usb + "UTA12.CVM'",
      "Checking path '" + cd0 + "UTA12.CV3'", "Checking path '" + cd0 + "UTA12.CVM'"};
  EXPECT_EQ(ui.statuses, expected);
  EXPECT_TRUE(chooser.dataDirs[0].empty());
}

TEST(FindTheFileOnDisk, SeamerSaysWhereItFoundTheMap) {
  Discs d;
  Touch(d.tmp / "cd1/MAPDATA/UTA12.CV3");
  ScriptedChooser chooser(d.volumes, {1});
  ScriptedUi ui;
  // A seamer search with an empty disk description gives only the "Found map at" status, with the
  // plain path string, and no "Checking path" lines.
  const viewer::DataDiskResult r = viewer::FindTheFileOnDisk({"Ogden", "UTA12", "", "UT", {}, true}, chooser, ui);
  ASSERT_TRUE(r.File.has_value());
  ASSERT_EQ(ui.statuses.size(), 1u);
  EXPECT_EQ(ui.statuses[0], "Found map at: '" + (d.tmp / "cd1/MAPDATA/UTA12.CV3").string() + "'");
}

TEST(MakeAskForFile, AsksWithTheDiscListAndKeepsTheNewDataFolder) {
  Discs d;
  Touch(d.tmp / "cd0/MAPDATA/UTA12.CVM");
  maplib::MapTable table;
  maplib::MapInfoRecord rec{};
  rec.Filename = "UTA12";
  rec.MapName = "Ogden";
  rec.MapSetCodeField = "UT";
  // The DiskNumbers bits set are 1 and 2, which the dialog text shows as "Utah disks 2, 3".
  rec.DiskNumbers = 0b110;  // disks 2 and 3
  table.Add(rec);
  maplib::AppConfig config;
  config.SetDataDir(d.tmp / "old");
  ScriptedChooser chooser(d.volumes, {0});
  ScriptedUi ui;
  // MakeAskForFile builds the lookup from the record and the table but runs nothing until it is
  // called.
  const auto ask = viewer::MakeAskForFile(chooser, config, table, maplib::KnownMapSets(), rec, "UT", ui);
  const std::optional<fs::path> file = ask();
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(*file, d.tmp / "cd0/MAPDATA/UTA12.CVM");
  ASSERT_EQ(chooser.texts.size(), 1u);
  EXPECT_EQ(chooser.texts[0], maplib::MapNotFoundText("Ogden", "Utah disks 2, 3"));
  // The old data folder is preselected with a trailing separator. A successful pick then stores
  // the chosen MAPDATA folder both as the path and as its setting text.
  EXPECT_EQ(chooser.dataDirs[0], d.tmp / "old/");
  EXPECT_EQ(config.DataDir, d.tmp / "cd0/MAPDATA/");
  EXPECT_EQ(config.DataDirSetting, maplib::FolderText(d.tmp / "cd0/MAPDATA"));

  // Cancel at once leaves the data folder alone.
  ScriptedChooser cancel(d.volumes, {-1});
  const auto ask2 = viewer::MakeAskForFile(cancel, config, table, maplib::KnownMapSets(), rec, "UT", ui);
  EXPECT_FALSE(ask2().has_value());
  EXPECT_EQ(config.DataDir, d.tmp / "cd0/MAPDATA/");
}

// An existing lower-case mapdata folder is returned in that spelling. Where none exists, as on cd0
// here, the result is MAPDATA/.
TEST(DataFolderOf, KeepsTheDiscsOwnSpelling) {
  Discs d;
  fs::create_directories(d.tmp / "cd1/mapdata");
  EXPECT_EQ(viewer::DataFolderOf(d.volumes[1]), d.tmp / "cd1/mapdata/");
  EXPECT_EQ(viewer::DataFolderOf(d.volumes[0]), d.tmp / "cd0/MAPDATA/");
}

// ---- The dialog --------------------------------------------------------------------

void SendKey(QWidget* target, int key) {
  // Both events go out through sendEvent, so the key is handled before the call returns.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// /media/cd is a text prefix of /media/cdrom, and / contains every other mount point. This lets
// the preselection be tested for whole-component, innermost matching.
std::vector<Volume> SomeVolumes() {
  return {{"/media/cdrom", "/dev/sr0", "iso9660", "UT_DISK2", true},
          {"/media/cd", "/dev/sr1", "udf", "ID_DISK1", true},
          {"/", "/dev/sda1", "ext4", "root", false},
          {"/media/usb", "/dev/sdb1", "vfat", "STICK", false}};
}

TEST(FindDiskDialog, CaptionTextsAndHints) {
  viewer::FindDiskDialog dlg;
  EXPECT_EQ(dlg.windowTitle(), "Map File Not Found");
  EXPECT_EQ(dlg.Text(),
            "The requested map file was not found on the current DATA loation. Insert the proper disk or change the "
            "source directory below.");
  EXPECT_TRUE(dlg.TextArea()->alignment() & Qt::AlignHCenter);
  auto* group = dlg.findChild<QGroupBox*>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), "Drive Containing the Cartavo Data Disk:");
  EXPECT_EQ(dlg.VolumeList()->toolTip(), "Select the drive where the requested map disk may be found");
  EXPECT_EQ(dlg.OkButton()->text(), "OK");
  EXPECT_EQ(dlg.OkButton()->toolTip(), "Press when the requested data disk is available");
  EXPECT_EQ(dlg.CancelButton()->text(), "Cancel");
  EXPECT_EQ(dlg.CancelButton()->toolTip(), "Press to abort looking for the requested disk");
  EXPECT_EQ(dlg.HelpButton()->text(), "Help");
  EXPECT_TRUE(dlg.OkButton()->isDefault());

  // Windows-1252 text, its CRLF line ends shown as line breaks.
  dlg.SetText(maplib::MapNotFoundText("Caf\xe9 Peak", "Utah disk 2"));
  EXPECT_EQ(dlg.Text(), maplib::MapNotFoundText("Caf\xe9 Peak", "Utah disk 2"));
  EXPECT_TRUE(
      dlg.TextArea()->text().startsWith(QString::fromUtf8("The map 'Café Peak' can not be found on the "
                                                          "current disk.\n\nThis map")));
  EXPECT_FALSE(dlg.TextArea()->text().contains('\r'));

  int topic = 0;
  // The Help button passes topic 2 to OnHelp.
  dlg.OnHelp = [&](int t) { topic = t; };
  dlg.HelpButton()->click();
  EXPECT_EQ(topic, 2);
}

TEST(FindDiskDialog, ListsVolumesAndPreselectsTheOneHoldingTheDataFolder) {
  struct Case {
    const char* dataDir;
    int row;  // -1: none selected
  } cases[] = {
      {"/media/cdrom/MAPDATA/", 0},  // not taken for /media/cd, a prefix of the text only
      {"/media/cd/MAPDATA/", 1},
      {"/media/usb/maps/", 3},  // the innermost mount point, not "/"
      {"/home/me/maps/", 2},    // on the root volume
      {"", -1},
  };
  viewer::FindDiskDialog dlg;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dataDir);
    dlg.SetVolumes(SomeVolumes(), c.dataDir);
    ASSERT_EQ(dlg.VolumeList()->count(), 4);
    // Each entry shows the mount point, two spaces and the label in brackets.
    EXPECT_EQ(dlg.VolumeList()->item(0)->text(), "/media/cdrom  [UT_DISK2]");
    const auto sel = dlg.SelectedVolume();
    if (c.row < 0) {
      EXPECT_FALSE(sel.has_value());
    } else {
      ASSERT_TRUE(sel.has_value());
      EXPECT_EQ(sel->MountPoint, SomeVolumes()[static_cast<size_t>(c.row)].MountPoint);
    }
  }
}

TEST(FindDiskDialog, EnterIsOkEscIsCancel) {
  // The dialog takes a function that lists the volumes each time Choose shows it.
  viewer::FindDiskDialog dlg(nullptr, [] { return SomeVolumes(); });
  const std::string text = maplib::MapNotFoundText("Ogden", "Utah disk 2");
  struct Case {
    const char* name;
    const char* dataDir;
    bool onList;  // the key goes to the volume list instead of the dialog
    int key;
    const char* expected;  // mount point chosen; nullptr: cancelled
  } cases[] = {
      {"Enter on the dialog", "/media/cd/MAPDATA/", false, Qt::Key_Return, "/media/cd"},
      {"Enter on the list", "/media/cdrom/MAPDATA/", true, Qt::Key_Enter, "/media/cdrom"},
      {"Esc", "/media/cd/MAPDATA/", false, Qt::Key_Escape, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Choose blocks until the dialog closes, so the key is sent from a zero-delay timer that fires
    // inside its event loop, while it is visible.
    QTimer::singleShot(0, &dlg, [&] {
      EXPECT_TRUE(dlg.isVisible());
      EXPECT_EQ(dlg.Text(), text);
      SendKey(c.onList ? static_cast<QWidget*>(dlg.VolumeList()) : &dlg, c.key);
    });
    // Enter, on the dialog or on the list, accepts the volume preselected from the data folder;
    // Esc returns nothing. In every case the dialog is hidden afterwards.
    const auto v = dlg.Choose(text, c.dataDir);
    if (c.expected) {
      ASSERT_TRUE(v.has_value());
      EXPECT_EQ(v->MountPoint, fs::path(c.expected));
    } else {
      EXPECT_FALSE(v.has_value());
    }
    EXPECT_FALSE(dlg.isVisible());
  }
}

TEST(FindDiskDialog, OkWithoutAVolumeKeepsAsking) {
  viewer::FindDiskDialog dlg(nullptr, [] { return SomeVolumes(); });
  int shows = 0;
  // First show: nothing selected, OK. Second show: pick the second volume, OK.
  std::function<void()> step = [&] {
    ++shows;
    if (shows == 1) {
      EXPECT_FALSE(dlg.SelectedVolume().has_value());
      dlg.OkButton()->click();
      QTimer::singleShot(0, &dlg, step);
    } else {
      dlg.SelectVolume(1);
      dlg.OkButton()->click();
    }
  };
  QTimer::singleShot(0, &dlg, step);
  const auto v = dlg.Choose("text", "");
  EXPECT_EQ(shows, 2);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->Label, "ID_DISK1");
}

// ---- The extraction message window ---------------------------------------------------

TEST(ExtractingWindow, TextAndShownOnlyAroundTheSlowStep) {
  // ExtractingText joins its lines with CRLF. The window's label shows them as plain newlines.
  EXPECT_EQ(viewer::ExtractingText("Ogden", "/media/cdrom/MAPDATA/UTA12.CVM"),
            "Please wait a moment while the map\r\n  'Ogden'\r\nis decompressed from \r\n  "
            "'/media/cdrom/MAPDATA/UTA12.CVM'");
  viewer::ExtractingWindow window;
  EXPECT_EQ(window.windowTitle(), "Extracting...");
  EXPECT_FALSE(window.isVisible());
  // The hook shows the window when called with true and hides it with false, with the message
  // built for the given path.
  const auto hook = viewer::MakeExtractingHook(window, "Ogden");
  hook("/media/cdrom/MAPDATA/UTA12.CVM", true);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.Text(), viewer::ExtractingText("Ogden", "/media/cdrom/MAPDATA/UTA12.CVM"));
  EXPECT_EQ(window.TextArea()->text(),
            "Please wait a moment while the map\n  'Ogden'\nis decompressed from \n  '/media/cdrom/MAPDATA/UTA12.CVM'");
  hook("/media/cdrom/MAPDATA/UTA12.CVM", false);
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
