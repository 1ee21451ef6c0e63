// The waypoint list and the annotation source editor under the offscreen platform: on
// the map window of a two-map set (rows after compaction, moving rows, the status line,
// the editor's saves and its closing when the set is locked) and on their own with
// recording hooks (what they ask of the map window).
#include <gtest/gtest.h>
#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>
#include <QTextBlock>

#include <fstream>

#include "annotations/annotationwriter.h"
#include "geodesy/coordformat.h"
#include "maplib/configkeys.h"
#include "maplib/mapsettable.h"
#include "tests/viewer/mapwindow_fixture.h"
#include "tests/viewer/screenshot.h"
#include "viewer/mapwindow/mapwindowparts.h"
#include "viewer/qtext.h"
#include "viewer/waypoints/annotationsourceeditor.h"
#include "viewer/waypoints/waypointlist.h"
#include "viewer/waypoints/waypointlistwindow.h"

namespace {

using testfixture::Fixture;
using viewer::WaypointColumn;
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two maps side by side in zone 12 and an annotation file with four waypoints on them
// ("name; description; note").
struct WaypointFixture : Fixture {
  fs::path file;
  std::string text;
  WaypointFixture() {
    AddMap("K40111G2", "East Quad", 424000);
    session.Config.UserDir = dir / "USER";
    fs::create_directories(session.Config.UserDir);
    file = session.Config.UserDir / "trip.hwp";
    text = Line(0, "Camp; %DMS%; first night") + Line(1, "Lake; blue; %D%") + Line(0, "Spring; water; cold") +
           Line(1, "Peak; top; view");
    std::ofstream(file, std::ios::binary) << text;
  }
  // A point inside map `index`.
  static geodesy::LatLon Inside(int index) {
    geodesy::LatLon ll;
    geodesy::TryUTMToLatLon(geodesy::MakeUTM(12, 421000 + 4000 * index, 4514000), geodesy::kNAD27, ll);
    return ll;
  }
  static std::string Line(int index, const std::string& text) {
    return annotations::PositionText(Inside(index)) + "; " + text + "\r\n";
  }
  std::unique_ptr<viewer::MapWindow> Opened() {
    auto w = Window();
    w->SetUnattended();
    EXPECT_TRUE(w->ShowMap(0));
    EXPECT_TRUE(w->OpenAnnotations(file, false));
    return w;
  }
};

std::string Cell(const viewer::WaypointListWindow& list, int row, WaypointColumn column) {
  return viewer::FromQt(list.Model()->index(row, static_cast<int>(column)).data().toString());
}

viewer::WaypointListWindow& ShowList(viewer::MapWindow& w) {
  testfixture::ActionNamed(w, "Search &Waypoint List...")->trigger();
  return *w.Parts().waypointWindows.List();
}

viewer::AnnotationSourceEditor& ShowEditor(viewer::MapWindow& w) {
  testfixture::ActionNamed(w, "Ed&it Annotation Source...")->trigger();
  return *w.Parts().waypointWindows.SourceEditor();
}

// The names of the used general slots, in slot order.
std::string Names(const annotations::AnnotationSet& set) {
  std::string names;
  for (int i = annotations::kFirstGeneralSlot; i <= annotations::kLastSlot; ++i)
    if (set.Annotations[i].InUse) names += (names.empty() ? "" : ",") + set.Annotations[i].Name;
  return names;
}

std::string Disks(const maplib::MapTable& table, const std::string& filename) {
  return table.DiskListText(filename, [](const std::string& c) { return maplib::KnownMapSets().MapSetNameOf(c); });
}

// ---- the waypoint list ------------------------------------------------------------------

TEST(WaypointList, RowsAreTheCompactedGeneralSlotsWithTokensExpanded) {
  WaypointFixture f;
  auto w = f.Opened();
  auto& set = w->Annotations();
  // A gap in the pool, an annotation far behind it and a system marker: the list
  // compacts first, and the marker is no row.
  set.FreeSlot(annotations::kFirstGeneralSlot + 1);  // "Lake"
  for (int slot : {annotations::kSlotFound, 300}) {
    set.AddAnnotation(slot, slot == 300 ? "Far" : "Marker", "", annotations::kKindUser, f.Inside(1), "",
                      annotations::FactoryStyle(), "");
  }
  auto& list = ShowList(*w);
  EXPECT_EQ(list.windowTitle(), "Search for a Waypoint");
  EXPECT_TRUE(list.isVisible());
  ASSERT_EQ(list.Model()->rowCount(), 4);
  EXPECT_EQ(Names(set), "Camp,Spring,Peak,Far");
  const char* headings[] = {"Num", "Name", "Description", "Note", "Location"};
  for (int c = 0; c < viewer::kWaypointColumnCount; ++c)
    EXPECT_EQ(list.Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), headings[c]);
  const char* names[] = {"Camp", "Spring", "Peak", "Far"};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(Cell(list, r, WaypointColumn::Num), std::to_string(r + 1));  // slot - 49
    EXPECT_EQ(Cell(list, r, WaypointColumn::Name), names[r]);
    EXPECT_EQ(set.Annotations[viewer::SlotOfRow(r)].Name, names[r]);
  }
  // Tokens in the description and the note show the position.
  const geodesy::LatLon camp = set.Annotations[50].Position;
  EXPECT_EQ(Cell(list, 0, WaypointColumn::Description), geodesy::PairText(geodesy::kFormatDMS, camp, true));
  EXPECT_EQ(Cell(list, 0, WaypointColumn::Note), "first night");
  EXPECT_EQ(Cell(list, 1, WaypointColumn::Description), "water");
  testfixture::Shoot(list, "waypoint_list");
}

// The location in the viewer's coordinate style (the MGRS styles as UTM) reads back as
// the position, so that every style finds the map holding the row.
TEST(WaypointList, LocationFollowsTheCoordinateStyleAndFindsTheMap) {
  WaypointFixture f;
  auto w = f.Opened();
  auto& list = ShowList(*w);
  const geodesy::LatLon camp = w->Annotations().Annotations[50].Position;
  const std::string onWest = "Annotation found on Test Quad- " + Disks(f.table, "K40111G1");
  const std::string onEast = "Annotation found on East Quad- " + Disks(f.table, "K40111G2");
  struct Case {
    int style, shownAs;
  };
  for (const Case c :
       {Case{geodesy::kFormatDMS, geodesy::kFormatDMS}, Case{geodesy::kFormatDMm, geodesy::kFormatDMm},
        Case{geodesy::kFormatDd, geodesy::kFormatDd}, Case{geodesy::kFormatUTM, geodesy::kFormatUTM},
        Case{geodesy::kFormatMGRS1km, geodesy::kFormatUTM}, Case{geodesy::kFormatMGRS1m, geodesy::kFormatUTM}}) {
    w->Parts().options.PositionFormat = c.style;
    list.LoadGrid();
    EXPECT_EQ(Cell(list, 0, WaypointColumn::Location), geodesy::FormatCoordinate(c.shownAs, camp, true));
    list.SelectRows(0, 0);
    EXPECT_EQ(list.StatusText().toStdString(), onWest) << c.style;
    list.SelectRows(1, 1);
    EXPECT_EQ(list.StatusText().toStdString(), onEast) << c.style;
  }
  // A waypoint no map holds.
  int slot = -1;
  w->Annotations().AddAnnotation(slot, "Away", "", annotations::kKindUser, geodesy::MakeLatLon(35, -100), "",
                                 annotations::FactoryStyle(), "");
  list.LoadGrid();
  list.SelectRows(4, 4);
  EXPECT_EQ(list.StatusText().toStdString(), "Unable to find a map containing that coordinate.");
}

TEST(WaypointList, FoundTextForEachKindOfLocation) {
  const auto mapAt = [](const geodesy::LatLon& ll) { return ll.Y > 40 ? std::string("North Map- disk 1") : ""; };
  struct Case {
    std::string location, status;
  };
  const Case cases[] = {
      {"N 41 00 00 W 111 00 00", "Annotation found on North Map- disk 1"},
      {"N 39 00 00 W 111 00 00", "Unable to find a map containing that coordinate."},
      {"no position here", "Unable to find a coordinate."},
      {"", "Unable to find a coordinate."},
  };
  for (const Case& c : cases) EXPECT_EQ(viewer::WaypointFoundText(c.location, {}, mapAt), c.status) << c.location;
  // The parser state given is a copy: a row looked at is no base for relative positions.
  geodesy::ParserState parser;
  viewer::WaypointFoundText("N 41 00 00 W 111 00 00", parser, mapAt);
  EXPECT_EQ(parser.LastUTM.Zone, -1);
}

// Moving the chosen rows: the row beside them goes to their other end, the selection
// follows, the set is modified and the map told; nothing moves past either end.
TEST(WaypointList, MoveUpAndDownKeepsTheSelectionOnTheMovedRows) {
  WaypointFixture f;
  auto w = f.Opened();
  auto& list = ShowList(*w);
  struct Step {
    int first, last, step;  // rows chosen (from 0) and the move
    bool moved;
    std::string order;
    int newFirst;  // first chosen row afterwards
  };
  const Step steps[] = {
      {2, 3, -1, true, "Camp,Spring,Peak,Lake", 1},  // rows 3..4 up: row 2 after them
      {1, 2, -1, true, "Spring,Peak,Camp,Lake", 0},
      {0, 1, -1, false, "Spring,Peak,Camp,Lake", 0},  // the first row up does nothing
      {0, 0, 1, true, "Peak,Spring,Camp,Lake", 1},
      {3, 3, 1, false, "Peak,Spring,Camp,Lake", 3},  // the last row down does nothing
      {1, 2, 1, true, "Peak,Lake,Spring,Camp", 2},
  };
  for (const Step& s : steps) {
    list.SelectRows(s.first, s.last);
    w->Annotations().ClearModified();
    EXPECT_EQ(list.MoveSelected(s.step), s.moved) << s.order;
    EXPECT_EQ(Names(w->Annotations()), s.order);
    EXPECT_EQ(w->Annotations().IsModified(), s.moved);
    std::vector<int> chosen;
    for (int r = s.newFirst; r <= s.newFirst + s.last - s.first; ++r) chosen.push_back(r);
    EXPECT_EQ(list.SelectedRows(), chosen) << s.order;
    EXPECT_EQ(list.CurrentRow(), s.newFirst);
    // The rows show the annotations in their new slots.
    EXPECT_EQ(Cell(list, s.newFirst, WaypointColumn::Name), w->Annotations().Annotations[50 + s.newFirst].Name);
  }
  w->Parts().annotations.UpdateAnnotationFileLabel();
  EXPECT_NE(w->findChild<QLabel*>("AnnotationFileLabel")->text().indexOf(" *"), -1);
  // The moved order is what a save writes.
  ASSERT_TRUE(w->Parts().annotations.SaveAnnotations());
  const std::string saved = ReadAll(f.file);
  EXPECT_LT(saved.find("Peak"), saved.find("Lake"));
  EXPECT_LT(saved.find("Spring"), saved.find("Camp"));
}

// Double-click and "&Center Waypoint" go to the row's location with the list's label;
// "&Edit Waypoint" hands over the row's slot, and does nothing while no editor is set.
TEST(WaypointList, CenterAndEditHandOverTheRow) {
  annotations::AnnotationSet set;
  for (const char* name : {"One", "Two", "Three"}) {
    int slot = -1;
    set.AddAnnotation(slot, name, "", annotations::kKindUser, geodesy::MakeLatLon(40.5, -111.25), "",
                      annotations::FactoryStyle(), "");
  }
  annotations::AnnotationEnvironment env;
  env.CoorFormat = geodesy::kFormatDd;
  std::vector<std::pair<std::string, std::string>> wentTo;
  viewer::WaypointListHooks hooks;
  hooks.environment = [&env]() -> annotations::AnnotationEnvironment& { return env; };
  hooks.gotoPlace = [&wentTo](const std::string& text, const std::string& caller) {
    wentTo.emplace_back(text, caller);
    return true;
  };
  viewer::WaypointListWindow list(set, nullptr, hooks);
  list.ShowWindow();
  list.EditCurrent();  // no editor set: nothing happens
  list.SelectRows(1, 1);
  const QRect cell = list.Table()->visualRect(list.Model()->index(2, 1));
  {
    QMouseEvent press(QEvent::MouseButtonPress, cell.center(), list.Table()->viewport()->mapToGlobal(cell.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, cell.center(), list.Table()->viewport()->mapToGlobal(cell.center()),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.Table()->viewport(), &press);
    QApplication::sendEvent(list.Table()->viewport(), &dbl);
  }
  ASSERT_EQ(wentTo.size(), 1u);
  EXPECT_EQ(wentTo[0].first, geodesy::FormatCoordinate(geodesy::kFormatDd, set.Annotations[52].Position, true));
  EXPECT_EQ(wentTo[0].second, "Waypoing list selection");
  EXPECT_TRUE(list.CenterRow(0));
  EXPECT_EQ(wentTo.size(), 2u);

  int edited = -1;
  list.editWaypoint = [&edited](int slot) { edited = slot; };
  list.SelectRows(1, 1);
  list.EditCurrent();
  EXPECT_EQ(edited, 51);
}

TEST(WaypointList, BoundsAndColumnWidthsAreKept) {
  WaypointFixture f;
  auto w = f.Opened();
  auto& list = ShowList(*w);
  list.setGeometry(40, 50, 520, 330);
  list.Table()->setColumnWidth(2, 123);
  list.close();
  EXPECT_EQ(f.ini.ReadInteger(maplib::kSecWaypointList, "Width", 0), 520);
  EXPECT_EQ(f.ini.ReadInteger(maplib::kSecWaypointList, "Left", 0), 40);
  EXPECT_EQ(f.ini.ReadInteger(maplib::kSecWaypointList, "WPGridCol_2", 0), 123);
}

// Going to a row on another map reads the set again for that map, which closes the list
// (its slot numbers may name other annotations now).
TEST(WaypointList, CenterShowsTheRowsMap) {
  WaypointFixture f;
  auto w = f.Opened();
  auto& list = ShowList(*w);
  ASSERT_EQ(f.session.CurrentMapIndex, 0);
  EXPECT_TRUE(list.CenterRow(2));  // "Spring", on the map shown
  EXPECT_EQ(f.session.CurrentMapIndex, 0);
  EXPECT_TRUE(list.isVisible());
  EXPECT_TRUE(list.CenterRow(1));  // "Lake" lies on the east map
  EXPECT_EQ(f.session.CurrentMapIndex, 1);
  EXPECT_FALSE(list.isVisible());
}

// The list holds slot numbers: a lock or a set read again closes it.
TEST(WaypointList, ClosesWhenTheSetIsLockedOrReplaced) {
  WaypointFixture f;
  auto w = f.Opened();
  auto& list = ShowList(*w);
  w->Parts().annotations.ClearSystemAnnotations();  // takes the lock
  EXPECT_FALSE(list.isVisible());
  ShowList(*w);
  EXPECT_TRUE(list.isVisible());
  w->OpenAnnotations(f.file, false);
  EXPECT_FALSE(list.isVisible());
}

// ---- the source editor ------------------------------------------------------------------

TEST(AnnotationSourceEditor, ShowsTheFileWithCaretAndClipboardCommands) {
  WaypointFixture f;
  auto w = f.Opened();
  auto& editor = ShowEditor(*w);
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(editor.windowTitle().toStdString(), "Waypoint Source Editor: " + f.file.string());
  EXPECT_EQ(editor.StatusText().toStdString(), "Reading waypoints from " + f.file.string());
  QString lf = QString::fromStdString(f.text);
  lf.replace("\r\n", "\n");
  EXPECT_EQ(editor.Editor()->toPlainText(), lf);
  EXPECT_EQ(editor.CaretText(), "   1:  1");
  testfixture::Shoot(editor, "annotation_source_editor");
  EXPECT_FALSE(editor.CutAction()->isEnabled());
  EXPECT_FALSE(editor.CopyAction()->isEnabled());

  QTextCursor c(editor.Editor()->document()->findBlockByNumber(1));
  c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4);
  editor.Editor()->setTextCursor(c);
  EXPECT_EQ(editor.CaretText(), "   2:  5");
  c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 3);
  editor.Editor()->setTextCursor(c);
  EXPECT_TRUE(editor.CutAction()->isEnabled());
  EXPECT_TRUE(editor.CopyAction()->isEnabled());
  editor.Editor()->insertPlainText("x");
  EXPECT_EQ(editor.CaretText(), "   2:  6 *");
  EXPECT_FALSE(editor.CopyAction()->isEnabled());
  for (int i = 0; i < 994; ++i) editor.Editor()->appendPlainText("");
  editor.Editor()->moveCursor(QTextCursor::End);
  EXPECT_EQ(editor.CaretText(), " 999:  1 *");  // four places for the line, three for the column
  editor.Editor()->appendPlainText("");
  editor.Editor()->moveCursor(QTextCursor::End);
  EXPECT_EQ(editor.CaretText(), "1000:  1 *");
  editor.askOnClose = [](const std::string&) { return viewer::SourceCloseAnswer::Discard; };
}

TEST(AnnotationSourceEditor, DoubleClickOnTheFileLabelOpensIt) {
  WaypointFixture f;
  auto w = f.Opened();
  QLabel* label = w->findChild<QLabel*>("AnnotationFileLabel");
  ASSERT_NE(label, nullptr);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), label->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(label, &dbl);
  ASSERT_NE(w->Parts().waypointWindows.SourceEditor(), nullptr);
  EXPECT_TRUE(w->Parts().waypointWindows.SourceEditor()->isVisible());
}

TEST(AnnotationSourceEditor, ReannotateSavesTheTextAndReadsTheSetAgain) {
  WaypointFixture f;
  auto w = f.Opened();
  auto& editor = ShowEditor(*w);
  editor.Editor()->appendPlainText(QString::fromStdString(WaypointFixture::Line(1, "Added; new; one")).trimmed());
  ASSERT_TRUE(editor.SetAnnotations());
  EXPECT_TRUE(editor.isVisible());  // its own lock does not close it
  EXPECT_FALSE(editor.Modified());
  EXPECT_EQ(editor.CaretText().endsWith(" *"), false);
  EXPECT_EQ(Names(w->Annotations()), "Camp,Lake,Spring,Peak,Added");
  EXPECT_FALSE(w->Annotations().IsModified());
  // Written through the safe write of annotation files, CR LF lines as the file had them.
  const std::string saved = ReadAll(f.file);
  const std::string added = WaypointFixture::Line(1, "Added; new; one");
  EXPECT_EQ(saved, f.text + "\r\n" + added.substr(0, added.size() - 2));
  EXPECT_EQ(ReadAll(fs::path(f.file).replace_extension(".bak")), f.text);
}

// Another command locks the set while the editor has changes: they are saved and read,
// and the editor closes without asking.
TEST(AnnotationSourceEditor, ForceCloseOnLockSavesAndReloads) {
  WaypointFixture f;
  auto w = f.Opened();
  auto& editor = ShowEditor(*w);
  int asked = 0;
  editor.askOnClose = [&asked](const std::string&) {
    ++asked;
    return viewer::SourceCloseAnswer::Stay;
  };
  editor.Editor()->appendPlainText(QString::fromStdString(WaypointFixture::Line(0, "Forced; by; lock")));
  w->Parts().annotations.AddWaypoint(WaypointFixture::Inside(1), "Later", "");  // locks first
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(asked, 0);
  EXPECT_NE(ReadAll(f.file).find("Forced; by; lock"), std::string::npos);
  EXPECT_EQ(Names(w->Annotations()), "Camp,Lake,Spring,Peak,Forced,Later");
  // Without changes it only closes.
  ShowEditor(*w);
  ASSERT_TRUE(editor.isVisible());
  const std::string before = ReadAll(f.file);
  w->Parts().annotations.ClearSystemAnnotations();
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(ReadAll(f.file), before);
  EXPECT_EQ(Names(w->Annotations()), "Camp,Lake,Spring,Peak,Forced,Later");
}

// Closing with changes asks; Yes applies them, No leaves the set as last read, Cancel
// keeps the window.
TEST(AnnotationSourceEditor, CloseQuestionAnswers) {
  struct Case {
    viewer::SourceCloseAnswer answer;
    bool open;
    std::string names;
    bool fileChanged;
  };
  const Case cases[] = {
      {viewer::SourceCloseAnswer::Save, false, "Camp,Lake,Spring", true},
      {viewer::SourceCloseAnswer::Discard, false, "Camp,Lake,Spring,Peak", false},
      {viewer::SourceCloseAnswer::Stay, true, "Camp,Lake,Spring,Peak", false},
  };
  for (const Case& c : cases) {
    WaypointFixture f;
    auto w = f.Opened();
    auto& editor = ShowEditor(*w);
    std::vector<std::string> questions;
    editor.askOnClose = [&](const std::string& q) {
      questions.push_back(q);
      return c.answer;
    };
    // The last waypoint deleted in the text.
    QTextCursor cur(editor.Editor()->document()->findBlockByNumber(3));
    cur.select(QTextCursor::BlockUnderCursor);
    cur.removeSelectedText();
    editor.close();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0],
              "The map annotations have been modified but not yet saved to disk, would you like to save the "
              "changes?\r\n\r\nPress: \r\n  Yes - Save changes to '" +
                  f.file.string() +
                  "' then exit\r\n  No - Ignore changes, revert to last saved annotations\r\n  Cancel - Don't "
                  "exit the Waypoint Source Editor");
    EXPECT_EQ(editor.isVisible(), c.open);
    EXPECT_EQ(Names(w->Annotations()), c.names);
    EXPECT_EQ(ReadAll(f.file) != f.text, c.fileChanged);
    if (c.open) editor.askOnClose = [](const std::string&) { return viewer::SourceCloseAnswer::Discard; };
  }
}

// The editor on its own: what it asks of the map window.
struct StandaloneEditor {
  testsupport::TempDir dir;
  fs::path file;
  std::vector<std::pair<std::string, std::string>> wentTo;
  int reloads = 0;
  std::optional<fs::path> saveName;
  viewer::AnnotationSourceHooks hooks;
  maplib::IniFile ini{""};
  std::unique_ptr<viewer::AnnotationSourceEditor> editor;  // writes to `ini` when it goes

  explicit StandaloneEditor(const std::string& text, bool withIni = false) {
    file = dir / "camp.hwp";
    std::ofstream(file, std::ios::binary) << text;
    hooks.gotoPlace = [this](const std::string& t, const std::string& caller) {
      wentTo.emplace_back(t, caller);
      return true;
    };
    hooks.reload = [this] { ++reloads; };
    hooks.askSaveName = [this] { return saveName; };
    editor = std::make_unique<viewer::AnnotationSourceEditor>(file, withIni ? &ini : nullptr, hooks);
  }
};

TEST(AnnotationSourceEditor, JumpFindAndSaveAs) {
  StandaloneEditor s("N 40 W 111; Camp\nN 41 W 112; Camp two\nnothing\n");
  auto& e = *s.editor;
  e.ShowWindow();
  QTextCursor c(e.Editor()->document()->findBlockByNumber(1));
  e.Editor()->setTextCursor(c);
  EXPECT_TRUE(e.JumpToCaretLine());
  ASSERT_EQ(s.wentTo.size(), 1u);
  EXPECT_EQ(s.wentTo[0], std::make_pair(std::string("N 41 W 112; Camp two"), std::string("Jump (line 2)")));

  // Forward from the end of the selection; F3 repeats.
  e.Editor()->moveCursor(QTextCursor::Start);
  ASSERT_TRUE(e.FindNext("Camp"));
  EXPECT_EQ(e.Editor()->textCursor().blockNumber(), 0);
  QAction* again = nullptr;
  for (QAction* a : e.findChildren<QAction*>())
    if (a->text() == "&Search Again") again = a;
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->shortcut(), QKeySequence("F3"));
  again->trigger();
  EXPECT_EQ(e.Editor()->textCursor().blockNumber(), 1);
  EXPECT_EQ(e.Editor()->textCursor().selectedText(), "Camp");
  EXPECT_FALSE(e.FindNext("Camp"));
  EXPECT_EQ(e.Editor()->textCursor().blockNumber(), 1);  // stays on the last one found

  // Save As: the text to the new file (LF lines as the file had them), which becomes the
  // current one, and the set read again.
  e.Editor()->appendPlainText("N 42 W 113; Third");
  s.saveName = s.dir / "other.hwp";
  ASSERT_TRUE(e.SaveFileAs());
  EXPECT_EQ(s.file, s.dir / "other.hwp");
  EXPECT_EQ(ReadAll(s.dir / "other.hwp"), "N 40 W 111; Camp\nN 41 W 112; Camp two\nnothing\n\nN 42 W 113; Third");
  EXPECT_EQ(e.windowTitle().toStdString(), "Waypoint Source Editor: " + (s.dir / "other.hwp").string());
  EXPECT_EQ(s.reloads, 1);
  EXPECT_FALSE(e.Modified());
  // Cancel in the dialog: nothing written.
  s.saveName.reset();
  EXPECT_FALSE(e.SaveFileAs());
  EXPECT_EQ(s.file, s.dir / "other.hwp");
}

TEST(AnnotationSourceEditor, ReannotateRefusedWhileApplying) {
  StandaloneEditor s("N 40 W 111; Camp\r\n");
  auto& e = *s.editor;
  std::vector<bool> inner;
  s.editor->ShowWindow();
  // The reload hook asks to apply again, as a second click would while the set is read.
  viewer::AnnotationSourceHooks hooks = s.hooks;
  fs::path file = s.file;
  viewer::AnnotationSourceEditor* self = nullptr;
  hooks.reload = [&] { inner.push_back(self->SetAnnotations()); };
  viewer::AnnotationSourceEditor nested(file, nullptr, hooks);
  self = &nested;
  nested.ShowWindow();
  nested.Editor()->appendPlainText("N 41 W 111; More");
  EXPECT_TRUE(nested.SetAnnotations());
  EXPECT_EQ(inner, std::vector<bool>{false});
  EXPECT_TRUE(nested.isEnabled());
  EXPECT_EQ(ReadAll(file), "N 40 W 111; Camp\r\n\r\nN 41 W 111; More");
  e.close();
}

TEST(AnnotationSourceEditor, BoundsDefaultAlongTheBottomOfTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  StandaloneEditor s("");
  s.editor->ShowWindow();
  const QRect g = s.editor->geometry();
  EXPECT_EQ(g.left(), screen.left() + 10);
  EXPECT_EQ(g.width(), std::min(screen.width() - 25, 725));
  EXPECT_EQ(g.height(), screen.height() / 4);
  EXPECT_EQ(g.bottom(), screen.bottom() - 5);

  StandaloneEditor stored("", true);
  stored.ini.WriteInteger(maplib::kSecWaypoints, "Left", 30);
  stored.ini.WriteInteger(maplib::kSecWaypoints, "Top", 40);
  stored.ini.WriteInteger(maplib::kSecWaypoints, "Width", 400);
  stored.ini.WriteInteger(maplib::kSecWaypoints, "Height", 200);
  stored.ini.WriteString(maplib::kSecWaypoints, "FindText", "Camp");
  stored.editor->ShowWindow();
  EXPECT_EQ(stored.editor->geometry(), QRect(30, 40, 400, 200));
  stored.editor->setGeometry(35, 45, 400, 200);
  stored.editor->close();
  EXPECT_EQ(stored.ini.ReadInteger(maplib::kSecWaypoints, "Left", 0), 35);
  EXPECT_EQ(stored.ini.ReadString(maplib::kSecWaypoints, "FindText", ""), "Camp");
}

}  // namespace
