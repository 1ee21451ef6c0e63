/*
 * Tests the map-information editing model and its windows. MapInfoEditModel turns a record's
 * fields into box texts and parses typed text back, keeping the old value on bad input. On Leave
 * of a recorded field, it appends a timestamped change line to "<LOG>/<Filename>.LOG" and writes
 * the record into the table and the .MI file. Buttons append a scale tag to the name or
 * recalculate the UTM corners. Last come the detailed-information dialog and the MapInfoEditor
 * window. The editor feeds the model from its line edits and date box, records only on a true
 * focus-out, and keeps its bounds in an IniFile.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "common/daydate.h"
#include "maplib/inifile.h"
#include "maplib/mapsets.h"
#include "tests/support/tempdir.h"
#include "tests/viewer/mapinfo_testmap.h"
#include "viewer/mapinfo/mapinfoeditmodel.h"
#include "viewer/mapinfo/mapinfoeditor.h"
#include "viewer/mapinfo/mapinfowindow.h"
#include "viewer/qtext.h"

namespace {

using mapinfotest::MapSet;
using viewer::MapInfoEditModel;
using viewer::MapInfoField;

// The model on record `index` of a fresh map set; `current` plays the application's
// current map.
struct Editor {
  // `current` is a copy of the table record. The model edits it at once and writes it into the
  // table and file only when a change is recorded.
  Editor(const std::filesystem::path& dir, int index)
      : set(dir), current(set.table[index]), model(current, index, set.store) {}
  MapSet set;
  maplib::MapInfoRecord current;
  MapInfoEditModel model;
};

// Disk numbers show as "$" plus hex, at least 2 digits for DiskNumbers and 4 for XDiskNumbers.
// Reals are right-aligned in 20 characters with 12 decimals. Dates show as M/D/YYYY.
TEST(MapInfoEditModel, BoxTexts) {
  testsupport::TempDir dir;
  Editor ed(dir.path(), 0);
  ed.current.XDiskNumbers = 0x30A;
  ed.current.NorthLat = 40.75L;
  ed.current.UTMOriginX = -1234.5L;
  struct Case {
    MapInfoField f;
    std::string text;
  };
  for (const Case& c : {Case{MapInfoField::DiskNumbers, "$03"}, Case{MapInfoField::XDiskNumbers, "$030A"},
                        Case{MapInfoField::NorthLat, "     40.750000000000"},
                        Case{MapInfoField::UTMOriginX, "  -1234.500000000000"}, Case{MapInfoField::UTMZone, "12"},
                        Case{MapInfoField::MapName, "Provo; UT"}, Case{MapInfoField::GenDate, "1/1/2000"}})
    EXPECT_EQ(ed.model.Text(c.f), c.text) << viewer::InfoOf(c.f).name;
  ed.current.XDiskNumbers = 0x12345;  // more than 4 digits are all shown
  EXPECT_EQ(ed.model.Text(MapInfoField::XDiskNumbers), "$12345");
}

TEST(MapInfoEditModel, TypingUpdatesTheRecordOrKeepsTheOldValue) {
  struct Case {
    MapInfoField f;
    std::string typed, shown;  // the box's text afterwards
  };
  // Text is cut to the field's length (16, 2, 8, 30, 15 characters). Numbers that fail to parse or
  // do not fit keep the old value: a byte above $FF, a zone past int range, a comma decimal, empty
  // text, a trailing dot or "nan". Decimal, "$" and "0x" forms all parse. XDiskNumbers starts at
  // 0, hence "$0000".
  const Case cases[] = {
      {MapInfoField::Ack, "Map by the Survey, 1979", "Map by the Surve"},  // cut to 16
      {MapInfoField::MapSetCodeField, "UTAH", "UT"},
      {MapInfoField::Filename, "O40111B6X", "O40111B6"},
      {MapInfoField::MapName, "Provo Peak and the Wasatch Range", "Provo Peak and the Wasatch Ran"},
      {MapInfoField::EllipsoidName, "Clarke 1866 (NAD27)", "Clarke 1866 (NA"},
      {MapInfoField::DiskNumbers, "$1F", "$1F"},
      {MapInfoField::DiskNumbers, "12", "$0C"},
      {MapInfoField::DiskNumbers, "$1FF", "$03"},  // does not fit a byte
      {MapInfoField::DiskNumbers, "-1", "$03"},
      {MapInfoField::XDiskNumbers, "0x300", "$0300"},
      {MapInfoField::XDiskNumbers, "$G1", "$0000"},
      {MapInfoField::Width, " 4321 ", "4321"},
      {MapInfoField::Width, "43x", "4"},  // the record keeps the last value that parsed
      {MapInfoField::UTMZone, "-13", "-13"},
      {MapInfoField::UTMZone, "99999999999", "12"},
      {MapInfoField::NorthLat, "41.5", "     41.500000000000"},
      {MapInfoField::NorthLat, "4.15e1", "     41.500000000000"},
      {MapInfoField::NorthLat, "41,5", "     40.250000000000"},
      {MapInfoField::NorthLat, "", "     40.250000000000"},
      {MapInfoField::NorthLat, "41.5.", "     40.250000000000"},
      {MapInfoField::NorthLat, "nan", "     40.250000000000"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    Editor ed(dir.path(), 0);
    // Width is seeded with "4", so the rejected "43x" shows that the last parsed value stays.
    if (c.f == MapInfoField::Width) ed.model.SetText(c.f, "4");
    ed.model.SetText(c.f, c.typed);
    EXPECT_EQ(ed.model.Text(c.f), c.shown) << viewer::InfoOf(c.f).name << " <- " << c.typed;
  }
}

// SetDate replaces only the day part of GenDate and keeps the 0.75 day, which is 18:00.
TEST(MapInfoEditModel, DatePickerKeepsTheTimeOfDay) {
  testsupport::TempDir dir;
  Editor ed(dir.path(), 0);
  ed.model.SetDate(1985, 7, 4);
  EXPECT_EQ(ed.current.GenDate, common::DayNumberOf(1985, 7, 4) + 0.75L);
  ed.model.SetDate(1985, 2, 30);  // not a date: nothing changes
  EXPECT_EQ(ed.current.GenDate, common::DayNumberOf(1985, 7, 4) + 0.75L);
  int y, m, d;
  ed.model.DateOf(y, m, d);
  EXPECT_EQ(std::tuple(y, m, d), std::tuple(1985, 7, 4));
}

// Leave returns "<label>: <value>" and logs it. Disk numbers are logged as 4 hex digits and reals
// with 12 decimals, unpadded. The label is not always the field name (Ack, StateSet).
TEST(MapInfoEditModel, LeavingAChangedRecordedBoxLogsAndSaves) {
  struct Case {
    MapInfoField f;
    std::string typed, change;
  };
  const Case cases[] = {
      {MapInfoField::Ack, "USGS 1979", "USGS Ack: USGS 1979"},
      {MapInfoField::MapSetCodeField, "NV", "StateSet: NV"},
      {MapInfoField::DiskNumbers, "$0C", "DiskNumbers: 000C"},
      {MapInfoField::XDiskNumbers, "$0300", "XDiskNumbers: 0300"},
      {MapInfoField::MapName, "Provo Peak; UT", "MapName: Provo Peak; UT"},
      {MapInfoField::Keywords, "Wasatch", "Keywords: Wasatch"},
      {MapInfoField::Width, "5000", "Width: 5000"},
      {MapInfoField::Height, "6000", "Height: 6000"},
      {MapInfoField::NorthLat, "40.26", "NorthLat: 40.260000000000"},
      {MapInfoField::SouthLat, "40.12", "SouthLat: 40.120000000000"},
      {MapInfoField::WestLon, "-111.76", "WestLon: -111.760000000000"},
      {MapInfoField::EastLon, "-111.62", "EastLon: -111.620000000000"},
      {MapInfoField::UTMZone, "13", "UTMZone: 13"},
      {MapInfoField::UTMOriginX, "440000.125", "UTMOriginX: 440000.125000000000"},
      {MapInfoField::UTMOriginY, "4460000", "UTMOriginY: 4460000.000000000000"},
      {MapInfoField::UTMScaleX, "2.5", "UTMScaleX: 2.500000000000"},
      {MapInfoField::UTMScaleY, "-2.5", "UTMScaleY: -2.500000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    testsupport::TempDir dir;
    Editor ed(dir.path(), 0);
    ed.model.SetText(c.f, c.typed);
    const auto change = ed.model.Leave(c.f);
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(*change, c.change);
    EXPECT_TRUE(ed.model.LastRecordOk());
    // The table's writer stamps every record's Ack, so an edited Ack never reaches the
    // file; the current record keeps what was typed.
    auto expected = ed.current;
    expected.Ack = "Map by USGS";
    EXPECT_EQ(ed.set.table[0], expected);
    EXPECT_EQ(ed.set.FileRecords()[0], expected);
    const std::string log = ed.set.Log("O40111B6");
    // Each change line is the store.now timestamp, two spaces and the change, ended by CRLF.
    EXPECT_NE(log.find("\r\n12/9/2025 12:00:00 PM  " + c.change + "\r\n"), std::string::npos) << log;
    EXPECT_FALSE(ed.model.Leave(c.f).has_value());  // leaving again: nothing new
  }
}

// The log file is named after the new Filename.
TEST(MapInfoEditModel, FilenameChangeLogsUnderTheNewName) {
  testsupport::TempDir dir;
  Editor ed(dir.path(), 0);
  ed.model.SetText(MapInfoField::Filename, "O40111B7");
  ASSERT_EQ(ed.model.Leave(MapInfoField::Filename), "Filename: O40111B7");
  EXPECT_NE(ed.set.Log("O40111B7").find("  Filename: O40111B7\r\n"), std::string::npos);
}

TEST(MapInfoEditModel, UnchangedOrUnrecordedBoxesWriteNothing) {
  testsupport::TempDir dir;
  Editor ed(dir.path(), 0);
  const auto fileBefore = ed.set.FileRecords();
  // Changes are judged by value, so 40.250 equals 40.25 and nothing is recorded.
  ed.model.SetText(MapInfoField::NorthLat, "40.250");  // the same value typed differently
  EXPECT_FALSE(ed.model.Leave(MapInfoField::NorthLat).has_value());
  ed.model.SetText(MapInfoField::MapName, "Other");
  ed.model.SetText(MapInfoField::MapName, "Provo; UT");  // typed back
  EXPECT_FALSE(ed.model.Leave(MapInfoField::MapName).has_value());
  // Fields outside the recorded list change the record only.
  ed.model.SetText(MapInfoField::WUTM, "1");
  ed.model.SetText(MapInfoField::EllipsoidName, "GRS 80");
  EXPECT_FALSE(ed.model.Leave(MapInfoField::WUTM).has_value());
  EXPECT_FALSE(ed.model.Leave(MapInfoField::EllipsoidName).has_value());
  EXPECT_EQ(ed.set.FileRecords(), fileBefore);
  // No log file is created until a recorded field changes.
  EXPECT_FALSE(std::filesystem::exists(ed.set.store.logFolder / "O40111B6.LOG"));
  EXPECT_EQ(ed.current.WUTM, 1);
  // ... and reach the file with the next recorded change.
  ed.model.SetText(MapInfoField::Keywords, "Wasatch");
  ASSERT_TRUE(ed.model.Leave(MapInfoField::Keywords).has_value());
  EXPECT_EQ(ed.set.FileRecords()[0].WUTM, 1);
  EXPECT_EQ(ed.set.FileRecords()[0].EllipsoidName, "GRS 80");
}

// The first recorded change opens the log with a creation line, an "Initial Values" block and a
// closing star line. Later changes only append.
TEST(MapInfoEditModel, LogStartsWithTheInitialValuesOnce) {
  testsupport::TempDir dir;
  Editor ed(dir.path(), 0);
  ed.model.SetText(MapInfoField::Keywords, "One");
  ed.model.Leave(MapInfoField::Keywords);
  ed.model.SetText(MapInfoField::Keywords, "Two");
  ed.model.Leave(MapInfoField::Keywords);
  const std::string log = ed.set.Log("O40111B6");
  const std::string head =
      "; Logfile created 12/9/2025 12:00:00 PM\r\n***** Initial Values *****\r\nMapname: Provo; UT\r\n";
  EXPECT_EQ(log.rfind(head, 0), 0u) << log;
  EXPECT_EQ(log.find("Initial Values", head.size()), std::string::npos);
  const std::string tail =
      "**************************\r\n12/9/2025 12:00:00 PM  Keywords: One\r\n"
      "12/9/2025 12:00:00 PM  Keywords: Two\r\n";
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

// Record 0 gets no tag and no change. Records 1 and 2 gain "100K" and "250K" before "; UT", and
// the result is saved as a Mapname change.
TEST(MapInfoEditModel, Buttons) {
  struct Case {
    int index;
    std::string name;  // after "Append MapType to Name"; empty: nothing recorded
  };
  for (const Case& c : {Case{0, ""}, Case{1, "Provo 100K; UT"}, Case{2, "Salt Lake City 250K; UT"}}) {
    testsupport::TempDir dir;
    Editor ed(dir.path(), c.index);
    const auto change = ed.model.AppendMapType();
    if (c.name.empty()) {
      EXPECT_FALSE(change.has_value());
      continue;
    }
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(*change, "Mapname: " + c.name);
    EXPECT_EQ(ed.set.FileRecords()[c.index].MapName, c.name);
    EXPECT_FALSE(ed.model.AppendMapType().has_value());  // the tag is there now
  }
  testsupport::TempDir dir;
  Editor ed(dir.path(), 0);
  const auto good = ed.current;
  // RecalcExtents rebuilds the zeroed corners from the lat/lon box, saves the record, and logs the
  // message it returns.
  ed.current.WUTM = 0;
  ed.current.SUTM = 0;
  EXPECT_EQ(ed.model.RecalcExtents(), "UTM Corners recalculated!");
  EXPECT_EQ(ed.current, good);
  EXPECT_EQ(ed.set.FileRecords()[0], good);
  EXPECT_NE(ed.set.Log("O40111B6").find("  UTM Corners recalculated!\r\n"), std::string::npos);
}

TEST(MapInfoEditModel, AMosaikaMapIsLoggedButNoTableEntryIsOverwritten) {
  testsupport::TempDir dir;
  MapSet set(dir.path());
  auto current = set.table[0];
  // A kMosaika24K index is not a table row. The change is still logged, but LastRecordOk turns
  // false and the table and file stay as they were.
  MapInfoEditModel model(current, maplib::kMosaika24K, set.store);
  model.SetText(MapInfoField::Keywords, "Seamed");
  ASSERT_TRUE(model.Leave(MapInfoField::Keywords).has_value());
  EXPECT_FALSE(model.LastRecordOk());
  EXPECT_EQ(set.FileRecords(), set.table.Records());
  EXPECT_EQ(set.table[0].Keywords, "Utah County");
}

// --- Windows ---

TEST(MapInfoWindow, ShowsIndexAndDetailedInformationModally) {
  testsupport::TempDir dir;
  MapSet set(dir.path());
  // The text uses CRLF line ends and starts with the index and map name.
  const std::string text = viewer::DetailedMapInformationText(2, set.table[2], set.table);
  EXPECT_EQ(text.rfind("Index: 2\r\nMapname: Salt Lake City; UT\r\nFound on disks: ", 0), 0u) << text;
  QString shown, title;
  bool readOnly = false;
  // ShowDetailedMapInformation runs a modal loop. This timer fires inside it, reads the dialog and
  // clicks OK so the call returns.
  QTimer::singleShot(0, [&] {
    auto* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    title = w->windowTitle();
    auto* memo = w->findChild<QPlainTextEdit*>("Memo");
    ASSERT_NE(memo, nullptr);
    shown = memo->toPlainText();
    readOnly = memo->isReadOnly();
    w->findChild<QPushButton*>("OKBtn")->click();
  });
  viewer::ShowDetailedMapInformation(nullptr, 2, set.table[2], set.table);
  EXPECT_EQ(title, "Detailed Map Information");
  EXPECT_TRUE(readOnly);
  QString expected = viewer::ToQt(text);
  // The memo shows LF line breaks, so the CRLF text is compared after converting.
  expected.replace("\r\n", "\n");
  EXPECT_EQ(shown, expected);
}

// Builds a MapInfoEditor on the session's current map. The store's clock and set-name hooks are
// copied from MapSet after construction, so log texts match. Open loads the .MI file.
struct EditorWindow {
  explicit EditorWindow(const std::filesystem::path& dir, int index, maplib::IniFile* ini = nullptr) : set(dir) {
    session.CurrentMap = set.table[index];
    session.CurrentMapIndex = index;
    window = std::make_unique<viewer::MapInfoEditor>(session, set.table, set.store.logFolder, ini);
    window->Model().Store().now = set.store.now;
    window->Model().Store().mapSetNameOf = set.store.mapSetNameOf;
    window->Open(set.file);
  }
  void Type(MapInfoField f, const QString& text) {
    QLineEdit* box = window->Box(f);
    box->setText(text);
    // setText does not emit textEdited, so the signal is raised by hand to act like typing.
    emit box->textEdited(text);
  }
  void Leave(MapInfoField f, Qt::FocusReason reason = Qt::TabFocusReason) {
    // A FocusOut event with the chosen reason stands for leaving the box.
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(window->Box(f), &out);
  }
  MapSet set;
  maplib::Session session;
  std::unique_ptr<viewer::MapInfoEditor> window;
};

TEST(MapInfoEditor, BoxesFollowTheCurrentRecord) {
  testsupport::TempDir dir;
  EditorWindow ed(dir.path(), 1);
  EXPECT_EQ(ed.window->windowTitle(), "MI Editor");
  for (const auto& info : viewer::MapInfoFields()) {
    if (info.kind == viewer::MapInfoFieldKind::Date) continue;
    // Each non-date field has a line edit named "ed" plus the field name. The date has its own
    // date box.
    auto* box = ed.window->findChild<QLineEdit*>(QString("ed") + info.name);
    ASSERT_NE(box, nullptr) << info.name;
    EXPECT_EQ(viewer::FromQt(box->text()), ed.window->Model().Text(info.field)) << info.name;
  }
  // The box length matches the 30-character cut for MapName.
  EXPECT_EQ(ed.window->Box(MapInfoField::MapName)->maxLength(), 30);
  EXPECT_EQ(ed.window->DateBox()->date(), QDate(2000, 1, 1));

  // Typing reaches the application's record at once; leaving records and refills.
  ed.Type(MapInfoField::NorthLat, "41.5");
  // Typing alone already changes session.CurrentMap, before any leave.
  EXPECT_EQ(ed.session.CurrentMap.NorthLat, 41.5);
  ed.Leave(MapInfoField::NorthLat);
  EXPECT_EQ(ed.window->Box(MapInfoField::NorthLat)->text(), "     41.500000000000");
  EXPECT_EQ(ed.set.FileRecords()[1].NorthLat, 41.5);
  EXPECT_NE(ed.set.Log("F40111A1").find("  NorthLat: 41.500000000000\r\n"), std::string::npos);

  ed.window->DateBox()->setDate(QDate(1979, 6, 1));
  EXPECT_EQ(ed.session.CurrentMap.GenDate, common::DayNumberOf(1979, 6, 1) + 0.75L);

  ed.window->findChild<QPushButton*>("btnAppendMapType")->click();
  EXPECT_EQ(ed.window->Box(MapInfoField::MapName)->text(), "Provo 100K; UT");
  ed.Type(MapInfoField::WUTM, "7");
  ed.window->findChild<QPushButton*>("btnRecalcExtents")->click();
  // After the recalc, the WUTM box no longer holds the typed 7.
  EXPECT_NE(ed.window->Box(MapInfoField::WUTM)->text(), "                   7.000000000000");
  // The buttons save the whole current record, including the date picked above.
  EXPECT_EQ(ed.set.FileRecords()[1], ed.session.CurrentMap);
  EXPECT_EQ(ed.set.FileRecords()[1].GenDate, common::DayNumberOf(1979, 6, 1) + 0.75L);
}

TEST(MapInfoEditor, OnlyLeavingTheBoxRecords) {
  struct Case {
    Qt::FocusReason reason;
    bool records;
  };
  // Tab, backtab, mouse and other focus changes record the edit. Losing focus to window activation
  // or a popup does not.
  for (const Case c : {Case{Qt::TabFocusReason, true}, Case{Qt::BacktabFocusReason, true},
                       Case{Qt::MouseFocusReason, true}, Case{Qt::OtherFocusReason, true},
                       Case{Qt::ActiveWindowFocusReason, false}, Case{Qt::PopupFocusReason, false}}) {
    SCOPED_TRACE(c.reason);
    testsupport::TempDir dir;
    EditorWindow ed(dir.path(), 0);
    ed.Type(MapInfoField::Height, "7000");
    ed.Leave(MapInfoField::Height, c.reason);
    EXPECT_EQ(ed.set.FileRecords()[0].Height == 7000, c.records);
    EXPECT_EQ(std::filesystem::exists(ed.set.store.logFolder / "O40111B6.LOG"), c.records);
  }
}

TEST(MapInfoEditor, ReopeningFollowsANewCurrentMap) {
  testsupport::TempDir dir;
  EditorWindow ed(dir.path(), 0);
  ed.session.CurrentMap = ed.set.table[2];
  ed.session.CurrentMapIndex = 2;
  // Open reloads the boxes from the session's new current map and index, so later edits go to row
  // 2.
  ed.window->Open(ed.set.file);
  EXPECT_EQ(ed.window->Box(MapInfoField::Filename)->text(), "C40110A1");
  ed.Type(MapInfoField::Keywords, "Great Salt Lake");
  ed.Leave(MapInfoField::Keywords);
  EXPECT_EQ(ed.set.FileRecords()[2].Keywords, "Great Salt Lake");
  EXPECT_EQ(ed.set.FileRecords()[0].Keywords, "Utah County");
}

TEST(MapInfoEditor, KeepsItsBounds) {
  testsupport::TempDir dir;
  maplib::IniFile ini;
  {
    // Leaving this scope destroys the editor, which stores its bounds under "_MIEDIT". A new
    // editor on the same ini restores them.
    EditorWindow ed(dir.path(), 0, &ini);
    ed.window->setGeometry(150, 110, 700, 500);
  }
  EXPECT_EQ(ini.ReadInteger("_MIEDIT", "Width", 0), 700);
  EXPECT_EQ(ini.ReadInteger("_MIEDIT", "Left", 0), 150);
  testsupport::TempDir dir2;
  EditorWindow again(dir2.path(), 0, &ini);
  EXPECT_EQ(again.window->geometry().width(), 700);
}

}  // namespace
