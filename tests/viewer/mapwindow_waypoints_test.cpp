// The map window's waypoint commands and the waypoint editor under the offscreen
// platform: quick add with the counted note, adding and editing through the editor, the
// label position keys, included and system annotations, the context menu and links.
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>

#include <fstream>

#include "geodesy/coordformat.h"
#include "geodesy/utm.h"
#include "tests/viewer/mapwindow_fixture.h"
#include "tests/viewer/screenshot.h"
#include "viewer/mapwindow/mapcontextmenu.h"
#include "viewer/mapwindow/mapwindowparts.h"
#include "viewer/qtext.h"
#include "viewer/waypoints/annotationlink.h"
#include "viewer/waypoints/tokenhelper.h"
#include "viewer/waypoints/waypointeditmodel.h"
#include "viewer/waypoints/waypointeditor.h"

namespace {

using testfixture::Fixture;
using testfixture::Move;
namespace fs = std::filesystem;
using annotations::Annotation;

// Points the user directory and the annotation file at the temporary directory and creates that
// directory before the window is made. The fixture then shows map 0 unattended and moves the mouse
// to (100, 50), which puts the cursor on the map, so cursor.latLon is set for the tests that
// follow.
struct WaypointFixture : Fixture {
  std::unique_ptr<viewer::MapWindow> w;
  WaypointFixture() {
    session.Config.UserDir = dir / "USER";
    session.Config.AnnotationFile = dir / "USER" / "trip.hwp";
    fs::create_directories(session.Config.UserDir);
    w = Window();
    w->SetUnattended();
    EXPECT_TRUE(w->ShowMap(0));
    Move(w->View()->viewport(), QPoint(100, 50), Qt::NoModifier);
  }
  viewer::MapWindowParts& Parts() { return w->Parts(); }
  annotations::AnnotationSet& Set() { return w->Annotations(); }
  // A user annotation in `slot` last drawn at view position (x, y).
  Annotation& Drawn(int slot, int x, int y, const std::string& name = "CAMP") {
    Annotation& a = Set().Annotations[slot];
    a.InUse = true;
    a.Kind = annotations::kKindUser;
    a.Name = name;
    a.Position = Parts().cursor.latLon;
    a.Style = annotations::FactoryStyle();
    a.SourceFile = session.Config.AnnotationFile.string();
    a.ScreenCache = {0, x, y};
    return a;
  }
  // Matches a substring in any logged line. Unattended, the messages and questions the tests check
  // end up in the log.
  bool Logged(const std::string& text) {
    const auto& lines = logger.Buffer().Lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  // The key goes to the window itself, not to the viewport.
  void Key(int key, Qt::KeyboardModifiers mods) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w.get(), &e);
  }
  // Scans kFirstGeneralSlot through kLastSlot inclusive and returns the slots in ascending order.
  std::vector<int> UsedGeneralSlots() {
    std::vector<int> used;
    for (int i = annotations::kFirstGeneralSlot; i <= annotations::kLastSlot; ++i)
      if (Set().Annotations[i].InUse) used.push_back(i);
    return used;
  }
};

// Closes an editor that should not have shown (a command that must refuse would
// otherwise wait for the user), and tells whether one did.
struct NoEditorExpected {
  QTimer timer;
  bool shown = false;
  NoEditorExpected() {
    timer.setSingleShot(true);
    // A zero-delay timer fires once the event loop runs. When an editor opens, that loop is the
    // modal dialog's own, so rejecting it ends the dialog and the command returns.
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (auto* e = qobject_cast<viewer::WaypointEditor*>(QApplication::activeModalWidget())) {
        shown = true;
        e->reject();
      }
    });
    timer.start(0);
  }
};

// Runs `act` on the editor once it shows, then closes it with `result`.
void WhenEditorShows(std::function<void(viewer::WaypointEditor&)> act, int result) {
  // Queued before the call that opens the modal editor, the lambda runs inside the editor's exec
  // loop. ASSERT_NE there leaves only the lambda. The result chosen here is what
  // EditWaypointNumber returns.
  QTimer::singleShot(0, [act, result] {
    auto* editor = qobject_cast<viewer::WaypointEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(editor, nullptr);
    if (act) act(*editor);
    if (result == QDialog::Accepted)
      editor->accept();
    else
      editor->reject();
  });
}

// With AutoInc, the number in the custom note "Spring 9" is raised before each use, so two quick
// adds give "Spring 10" and "Spring 11". AutoName gives the first one a generated name.
TEST(MapWindowWaypoints, QuickAddCountsTheCustomNote) {
  WaypointFixture f;
  ASSERT_TRUE(f.Parts().cursor.onMap);
  annotations::WaypointNotes& notes = f.Parts().waypoints.Notes();
  notes.Settings.SetType(annotations::NoteType::Custom);
  notes.Settings.Custom = "Spring 9";
  notes.Settings.AutoInc = true;
  notes.Settings.AutoName = true;
  QAction* quick = testfixture::ActionNamed(*f.w, "&Quick Add Current Location to Waypoints");
  ASSERT_TRUE(quick && quick->isEnabled());
  quick->trigger();
  quick->trigger();
  const std::vector<int> used = f.UsedGeneralSlots();
  ASSERT_EQ(used.size(), 2u);
  const Annotation& first = f.Set().Annotations[used[0]];
  const Annotation& second = f.Set().Annotations[used[1]];
  EXPECT_EQ(first.Desc, "Spring 10");
  EXPECT_EQ(second.Desc, "Spring 11");
  EXPECT_EQ(first.Name, "SPRNG1");
  EXPECT_EQ(first.Kind, annotations::kKindUser);
  EXPECT_EQ(first.WhatsThis, " user entered waypoint.");
  // The new waypoint sits at the cursor's position.
  EXPECT_NEAR(static_cast<double>(first.Position.Y), static_cast<double>(f.Parts().cursor.latLon.Y), 1e-9);
  EXPECT_TRUE(f.Set().IsModified());

  // Note type 0: the position in D M S, and no automatic name.
  notes.Settings.SetType(annotations::NoteType::Dms);
  f.Set().Current.Name.clear();
  quick->trigger();
  const Annotation& third = f.Set().Annotations[f.UsedGeneralSlots().back()];
  EXPECT_EQ(third.Desc, geodesy::FormatCoordinate(geodesy::kFormatDMS, f.Parts().cursor.latLon, true,
                                                  f.Parts().annotations.Environment().Display));
  EXPECT_EQ(third.Name, "");
  EXPECT_FALSE(notes.Settings.AutoName);
}

TEST(MapWindowWaypoints, KeypadDigitsPlaceTheNearestLabel) {
  WaypointFixture f;
  // The mouse is at (100, 50), so these two labels are 10 px and 20 px away. Only the nearer one
  // changes.
  Annotation& near = f.Drawn(50, 110, 50);  // 10 px from the mouse
  Annotation& far = f.Drawn(51, 120, 50);   // 20 px
  near.Style.Text.TextDirection = far.Style.Text.TextDirection = 2;
  // The keypad digits shown set these directions: 8 gives 0 (north), 5 gives 8 (centred), 1 gives
  // 5 (south-west) and 9 gives 1.
  f.Key(Qt::Key_8, Qt::KeypadModifier);
  EXPECT_EQ(near.Style.Text.TextDirection, 0);  // north
  EXPECT_EQ(far.Style.Text.TextDirection, 2);
  EXPECT_TRUE(f.Set().IsModified());
  f.Key(Qt::Key_5, Qt::KeypadModifier);
  EXPECT_EQ(near.Style.Text.TextDirection, 8);  // centred
  f.Key(Qt::Key_1, Qt::KeypadModifier);
  EXPECT_EQ(near.Style.Text.TextDirection, 5);  // south-west
  // Without KeypadModifier the digit is ignored and the direction stays 5.
  f.Key(Qt::Key_8, Qt::NoModifier);             // the digit row is not the keypad
  EXPECT_EQ(near.Style.Text.TextDirection, 5);

  // 49 pixels away still counts, 50 does not.
  f.Set().FreeSlot(50);
  f.Set().FreeSlot(51);
  // x = 149 is 49 px from the mouse, within reach, so keypad 9 sets 1. Moved to x = 150 (50 px),
  // keypad 7 leaves it at 1.
  Annotation& edge = f.Drawn(52, 149, 50);
  edge.Style.Text.TextDirection = 2;
  f.Key(Qt::Key_9, Qt::KeypadModifier);
  EXPECT_EQ(edge.Style.Text.TextDirection, 1);
  edge.ScreenCache.X = 150;
  f.Key(Qt::Key_7, Qt::KeypadModifier);
  EXPECT_EQ(edge.Style.Text.TextDirection, 1);
}

TEST(MapWindowWaypoints, AnIncludedAnnotationIsNotEdited) {
  WaypointFixture f;
  Annotation& a = f.Drawn(50, 100, 50);
  // Level 1 and a source file other than the session's annotation file make this an included
  // annotation. Editing is refused, and the log names the file and the level in parentheses.
  a.Level = 1;
  a.SourceFile = "/data/inc.hwp";
  const std::string before = a.Name;
  QAction* edit = testfixture::ActionNamed(*f.w, "&Edit Nearest Waypoint");
  ASSERT_TRUE(edit && edit->isEnabled());
  // The guard closes any editor that does open, so a wrong outcome fails the test instead of
  // blocking it.
  NoEditorExpected guard;
  edit->trigger();
  EXPECT_FALSE(guard.shown);
  EXPECT_TRUE(
      f.Logged("This coordinate is contained in an included annotation file: /data/inc.hwp (1).\r\n\r\n"
               "To edit this coordinate, please open the annotation file it is contained in."));
  EXPECT_EQ(a.Name, before);
  EXPECT_TRUE(a.InUse);
  EXPECT_FALSE(f.Set().IsModified());
}

TEST(MapWindowWaypoints, EditorOkWritesBackCancelDoesNot) {
  WaypointFixture f;
  Annotation& a = f.Drawn(50, 100, 50);
  a.Note = "old";
  a.Style.Line.LineMode = annotations::kLineStart;
  a.Style.Text.TextRotation = 12.34L;  // finer than the box shows
  // Rejected runs first, so the Accepted pass starts from the untouched annotation.
  for (const int result : {QDialog::Rejected, QDialog::Accepted}) {
    int page = -1;
    WhenEditorShows(
        [&page](viewer::WaypointEditor& e) {
          page = e.Pages()->currentIndex();
          // Filling the pages from the annotation must not count as a change. Only the two edits
          // below set Modified.
          EXPECT_FALSE(e.Modified());  // filling the pages is no change
          e.findChild<QLineEdit*>("Note")->setText("new note");
          e.findChild<QComboBox*>("TextDirection")->setCurrentIndex(4);
          EXPECT_TRUE(e.Modified());
          for (int i = 0; i < e.Pages()->count(); ++i) {  // every page, for a person to look at
            e.Pages()->setCurrentIndex(i);
            testfixture::Shoot(e, ("waypoint_editor_page" + std::to_string(i)).c_str());
          }
        },
        result);
    EXPECT_EQ(f.Parts().waypoints.EditWaypointNumber(50, QPoint(300, 300)), result);
    EXPECT_EQ(page, static_cast<int>(viewer::WaypointEditor::Page::Details));
    if (result == QDialog::Rejected) {
      EXPECT_EQ(a.Note, "old");
      EXPECT_EQ(a.Style.Line.LineMode, annotations::kLineStart);
      EXPECT_FALSE(f.Set().IsModified());
    } else {
      EXPECT_EQ(a.Note, "new note");
      EXPECT_EQ(a.Style.Text.TextDirection, 4);
      EXPECT_EQ(a.Style.Line.LineMode, annotations::kLineOn);  // a line start is edited as a line
      EXPECT_EQ(a.Style.Text.TextRotation, 12.34L);            // untouched fields keep their value
      EXPECT_TRUE(f.Set().IsModified());
    }
  }
  // Every close makes the editor's style the one "Use Last" takes.
  EXPECT_EQ(f.Parts().annotations.DefaultStyle().Text.TextDirection, 4);
}

// Each symbol kind is chosen in turn, and the enabled state of the X, Y, rotation and brush
// controls is compared with SymbolControlsFor for that kind.
TEST(MapWindowWaypoints, EachSymbolKindEnablesItsBoxesInTheEditor) {
  WaypointFixture f;
  f.Drawn(50, 100, 50);
  std::vector<std::array<bool, 4>> seen;
  WhenEditorShows(
      [&seen](viewer::WaypointEditor& e) {
        auto* kind = e.findChild<QComboBox*>("SymKind");
        for (int k = 0; k < annotations::kSymbolKindCount; ++k) {
          kind->setCurrentIndex(k);
          seen.push_back({e.findChild<QDoubleSpinBox*>("SymX")->isEnabled(),
                          e.findChild<QDoubleSpinBox*>("SymY")->isEnabled(),
                          e.findChild<QDoubleSpinBox*>("SymRotation")->isEnabled(),
                          e.findChild<QComboBox*>("SymBrush")->isEnabled()});
          // Changing the kind writes to the editor's working copy at once.
          EXPECT_EQ(e.WorkingCopy().Style.Symbol.SymKind, k);
        }
      },
      QDialog::Rejected);
  f.Parts().waypoints.EditWaypointNumber(50, QPoint(300, 300));
  ASSERT_EQ(seen.size(), static_cast<size_t>(annotations::kSymbolKindCount));
  for (int k = 0; k < annotations::kSymbolKindCount; ++k) {
    const viewer::SymbolControls c = viewer::SymbolControlsFor(k);
    EXPECT_EQ(seen[k], (std::array<bool, 4>{c.x, c.y, c.rotation, c.fill})) << k;
  }
  // Rejected, so the slot keeps the FactoryStyle kind, kSymbolNone.
  EXPECT_EQ(f.Set().Annotations[50].Style.Symbol.SymKind, annotations::kSymbolNone);  // cancelled
}

TEST(MapWindowWaypoints, AddThroughTheEditor) {
  WaypointFixture f;
  QAction* add = testfixture::ActionNamed(*f.w, "Add Current Location to &Waypoint List...");
  ASSERT_TRUE(add && add->isEnabled());
  // The new waypoint's description is taken from Current.
  f.Set().Current.Desc = "Lunch";
  int page = -1;
  WhenEditorShows([&page](viewer::WaypointEditor& e) { page = e.Pages()->currentIndex(); }, QDialog::Rejected);
  add->trigger();
  EXPECT_EQ(page, static_cast<int>(viewer::WaypointEditor::Page::Simple));
  EXPECT_TRUE(f.UsedGeneralSlots().empty());  // Cancel leaves the slot free
  EXPECT_FALSE(f.Set().IsModified());

  WhenEditorShows([](viewer::WaypointEditor& e) { e.findChild<QLineEdit*>("Note")->setText("by the creek"); },
                  QDialog::Accepted);
  add->trigger();
  ASSERT_EQ(f.UsedGeneralSlots().size(), 1u);
  const Annotation& a = f.Set().Annotations[f.UsedGeneralSlots()[0]];
  EXPECT_EQ(a.Desc, "Lunch");
  EXPECT_EQ(a.Note, "by the creek");
  EXPECT_EQ(a.Kind, annotations::kKindUser);
  EXPECT_EQ(a.WhatsThis, "a coordinate entered by the user.");
  EXPECT_EQ(a.SourceFile, f.session.Config.AnnotationFile.string());
  // An accepted add copies the note back into Current, which seeds the next add.
  EXPECT_EQ(f.Set().Current.Note, "by the creek");  // the next one starts from it
  EXPECT_TRUE(f.Set().IsModified());

  // No free slot: the error, and nothing else.
  for (int i = annotations::kFirstGeneralSlot; i <= annotations::kLastSlot; ++i) f.Set().Annotations[i].InUse = true;
  NoEditorExpected guard;
  add->trigger();
  EXPECT_FALSE(guard.shown);
  EXPECT_TRUE(f.Logged("Too many coordinates, can not add another. (uCartavo.TuTopo.NotePositionMap1Click)"));
}

// Unattended, the question whether to convert the system annotation is answered No.
// EditWaypointNumber returns Rejected, the system slot keeps its waypoint and no user copy is
// made.
TEST(MapWindowWaypoints, SystemAnnotationsAreEditedAsUserCopies) {
  WaypointFixture f;
  Annotation& found = f.Drawn(annotations::kSlotFound, 100, 50, "FOUND");
  found.Kind = annotations::kKindSystem;
  // Unattended, the question is answered No: nothing changes.
  EXPECT_EQ(f.Parts().waypoints.EditWaypointNumber(annotations::kSlotFound, QPoint(0, 0)), QDialog::Rejected);
  EXPECT_TRUE(
      f.Logged("This annotation is a System Annotation and can not be changed, would you like to change it "
               "to a User Annotation and edit it?"));
  EXPECT_TRUE(found.InUse);
  EXPECT_TRUE(f.UsedGeneralSlots().empty());
}

TEST(MapWindowWaypoints, SystemAnnotationConvertedWhenTheUserSaysYes) {
  // A plain Fixture does not call SetUnattended, so a real QMessageBox is asked.
  Fixture f;
  auto w = f.Window();
  ASSERT_TRUE(w->ShowMap(0));
  annotations::Annotation& found = w->Annotations().Annotations[annotations::kSlotFound];
  found.InUse = true;
  found.Kind = annotations::kKindSystem;
  found.Name = "FOUND";
  found.Desc = "a found place";
  int editedSlot = -1;
  // The first timer finds the question box. It queues the editor handler before clicking Yes, so
  // that handler runs inside the editor that Yes opens.
  QTimer::singleShot(0, [&editedSlot] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    WhenEditorShows(
        [&editedSlot](viewer::WaypointEditor& e) {
          // editedSlot serves as a flag that the editor ran with an in-use working copy.
          editedSlot = e.WorkingCopy().InUse ? 0 : -1;
          EXPECT_EQ(e.WorkingCopy().Name, "FOUND");
          EXPECT_EQ(e.WorkingCopy().Kind, annotations::kKindUser);
        },
        QDialog::Accepted);
    box->button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(w->Parts().waypoints.EditWaypointNumber(annotations::kSlotFound, QPoint(0, 0)), QDialog::Accepted);
  EXPECT_EQ(editedSlot, 0);
  // Accepting the conversion frees the system slot and puts the user copy in the first general
  // slot.
  EXPECT_FALSE(found.InUse);  // the system slot is free
  const annotations::Annotation& copy = w->Annotations().Annotations[annotations::kFirstGeneralSlot];
  EXPECT_TRUE(copy.InUse);
  EXPECT_EQ(copy.Desc, "a found place");
  EXPECT_EQ(copy.WhatsThis, "User Annotation");
}

// Apply writes to the annotation while the editor is still open. The later "dropped" text is lost
// because the editor is rejected.
TEST(MapWindowWaypoints, ApplyWritesAtOnceAndTheStyleButtonsRefill) {
  WaypointFixture f;
  Annotation& a = f.Drawn(50, 100, 50);
  a.Style.Text.FontSize = 30;
  viewer::AnnotationDocument& doc = f.Parts().annotations;
  annotations::AnnotationStyle last = annotations::FactoryStyle();
  last.Text.FontSize = 17;
  WhenEditorShows(
      [&a](viewer::WaypointEditor& e) {
        e.findChild<QLineEdit*>("Note")->setText("applied");
        e.findChild<QPushButton*>("Apply")->click();
        EXPECT_EQ(a.Note, "applied");  // before the editor closes
        e.findChild<QLineEdit*>("Note")->setText("dropped");
      },
      QDialog::Rejected);
  f.Parts().waypoints.EditWaypointNumber(50, QPoint(300, 300));
  EXPECT_EQ(a.Note, "applied");

  // Every close leaves the editor's style as the last one; "Use Last" takes it.
  EXPECT_EQ(doc.DefaultStyle().Text.FontSize, 30);
  // Setting 17 as the default lets "UseLast" be told apart from "UseFactory".
  doc.SetDefaultStyle(last);
  for (const char* button : {"UseLast", "UseFactory"}) {
    int shownSize = 0;
    WhenEditorShows(
        [&shownSize, button](viewer::WaypointEditor& e) {
          e.findChild<QPushButton*>(button)->click();
          EXPECT_TRUE(e.Modified());
          shownSize = e.WorkingCopy().Style.Text.FontSize;
          // The Font button's text shows the size followed by "pt".
          EXPECT_TRUE(e.findChild<QPushButton*>("Font")->text().contains(QString::number(shownSize) + "pt"));
        },
        QDialog::Accepted);
    f.Parts().waypoints.EditWaypointNumber(50, QPoint(300, 300));
    EXPECT_EQ(shownSize, std::string(button) == "UseLast" ? 17 : annotations::FactoryStyle().Text.FontSize);
    EXPECT_EQ(a.Style.Text.FontSize, shownSize);
  }
}

TEST(MapWindowWaypoints, AddThroughTheEditorCountsTheCustomNote) {
  WaypointFixture f;
  annotations::WaypointNotes& notes = f.Parts().waypoints.Notes();
  notes.Settings.SetType(annotations::NoteType::Custom);
  notes.Settings.Custom = "Camp 1";
  // With AutoDec, "Camp 1" is shown as "Camp 0" in the editor, and the generated name follows the
  // lowered number.
  notes.Settings.AutoDec = true;
  std::string shown;
  WhenEditorShows(
      [&shown](viewer::WaypointEditor& e) {
        shown = e.findChild<QLabel*>("DescriptionShown")->text().toStdString();
        // The custom note type is shown by the NoteType5 radio button.
        EXPECT_TRUE(e.findChild<QRadioButton*>("NoteType5")->isChecked());
      },
      QDialog::Accepted);
  f.Parts().waypoints.AddThroughEditor();
  EXPECT_EQ(shown, "Camp 0");
  ASSERT_EQ(f.UsedGeneralSlots().size(), 1u);
  EXPECT_EQ(f.Set().Annotations[f.UsedGeneralSlots()[0]].Name, "CAMP0");
}

TEST(MapWindowWaypoints, ContextMenuOffersTheNearestWaypoint) {
  WaypointFixture f;
  // A zero-delay timer reads the visible, non-separator actions of the open popup and closes it.
  // ShowMapContextMenu waits until the popup closes.
  const auto shownItems = [&f](QPoint at) {
    QStringList shown;
    QTimer::singleShot(0, [&shown] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator()) shown << a->text();
      menu->close();
    });
    viewer::ShowMapContextMenu(f.Parts(), at, f.w->View()->viewport()->mapToGlobal(at));
    return shown;
  };
  // No waypoint is drawn near (100, 50) yet, so no Open or Edit Waypoint item shows.
  QStringList items = shownItems(QPoint(100, 50));
  EXPECT_FALSE(items.contains("No Near Waypoint"));
  for (const QString& t : items)
    EXPECT_FALSE(t.startsWith("Open ") || t.startsWith("Edit Waypoint")) << t.toStdString();

  // A waypoint drawn at (105, 55) is the nearest. Its link adds an Open item, and its name appears
  // in the Edit and Delete items.
  f.Drawn(50, 105, 55, "CAMP").Style.Link = "photos/camp.jpg";
  items = shownItems(QPoint(100, 50));
  EXPECT_TRUE(items.contains("Open photos/camp.jpg"));
  EXPECT_TRUE(items.contains("Edit Waypoint CAMP"));
  EXPECT_TRUE(items.contains("Delete Waypoint CAMP"));

  f.Set().Annotations[50].Style.Link.clear();
  items = shownItems(QPoint(100, 50));
  for (const QString& t : items) EXPECT_FALSE(t.startsWith("Open ")) << t.toStdString();
  EXPECT_TRUE(items.contains("Edit Waypoint CAMP"));
}

TEST(MapWindowWaypoints, ProgramLinksAreNotRunUnlessAllowed) {
  WaypointFixture f;
  const fs::path marker = f.dir / "ran";
  const fs::path script = f.session.Config.UserDir / "evil.sh";
  // The script is written to the user directory and made executable. Running it would create the
  // marker file.
  std::ofstream(script) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all, fs::perm_options::add);
  // Unattended, the question is answered No.
  EXPECT_FALSE(viewer::OpenAnnotationLink(*f.w, "evil.sh", f.session.Config.AnnotationFile.string()));
  EXPECT_TRUE(f.Logged("The link 'evil.sh' is a program or a script:"));
  // A link that is a command line is no file at all.
  EXPECT_FALSE(viewer::OpenAnnotationLink(*f.w, "evil.sh; touch x", f.session.Config.AnnotationFile.string()));
  EXPECT_TRUE(f.Logged("Failed linking to: 'evil.sh; touch x'"));
  // The marker's absence shows the script never ran.
  EXPECT_FALSE(fs::exists(marker));
}

TEST(MapWindowWaypoints, DocumentsAndWebAddressesGoToTheDesktop) {
  WaypointFixture f;
  std::ofstream(f.session.Config.UserDir / "camp.jpg") << "x";
  // The desktop's handlers, replaced: each remembers the address it was given.
  QTextBrowser files, web;
  // The file and https handlers are replaced with QTextBrowser::setSource, so each opening is
  // recorded as the browser's source instead of reaching the desktop.
  QDesktopServices::setUrlHandler("file", &files, "setSource");
  QDesktopServices::setUrlHandler("https", &web, "setSource");
  const std::string annotationFile = f.session.Config.AnnotationFile.string();
  EXPECT_TRUE(viewer::OpenAnnotationLink(*f.w, "camp.jpg", annotationFile));
  // A relative link resolves to the annotation file's directory and opens as a local file URL.
  EXPECT_EQ(files.source(), QUrl::fromLocalFile(viewer::ToQt((f.session.Config.UserDir / "camp.jpg").string())));
  EXPECT_TRUE(viewer::OpenAnnotationLink(*f.w, "https://example.org/a b", annotationFile));
  EXPECT_EQ(web.source(), QUrl("https://example.org/a b"));
  // The handlers are removed so later tests see the desktop's own.
  QDesktopServices::unsetUrlHandler("file");
  QDesktopServices::unsetUrlHandler("https");
}

TEST(MapWindowWaypoints, PointOfBeginningMovesInMetres) {
  WaypointFixture f;
  Annotation& a = f.Drawn(50, 100, 50);
  geodesy::UtmCoord before{}, after{};
  ASSERT_TRUE(geodesy::TryLatLonToUTM(a.Position, geodesy::kNAD27, -1, before));
  WhenEditorShows(
      [](viewer::WaypointEditor& e) {
        // With AutoApply off, the moved position is written only when the editor is accepted.
        e.findChild<QCheckBox*>("AutoApply")->setChecked(false);
        QWidget* circle = e.findChild<QWidget*>("PobCircle");
        // The offset of 40 px right and 20 px up is, per the note, 10 ft east and 5 ft north. That
        // is 3.048 m and 1.524 m, the shifts checked below in NAD27 UTM.
        const QPoint at = circle->rect().center() + QPoint(40, -20);  // 10 ft east, 5 ft north
        QMouseEvent press(QEvent::MouseButtonPress, at, circle->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(circle, &press);
        EXPECT_TRUE(e.PositionChanged());
      },
      QDialog::Accepted);
  f.Parts().waypoints.EditWaypointNumber(50, QPoint(300, 300));
  ASSERT_TRUE(geodesy::TryLatLonToUTM(a.Position, geodesy::kNAD27, -1, after));
  EXPECT_NEAR(static_cast<double>(after.Easting - before.Easting), 3.048, 0.01);
  EXPECT_NEAR(static_cast<double>(after.Northing - before.Northing), 1.524, 0.01);
}

TEST(MapWindowWaypoints, TokenHelperAddsTheClickedToken) {
  viewer::TokenHelper helper;
  helper.Prepare("At ", false);
  // Passing true to Prepare lists 32 tokens, seven more than with false.
  ASSERT_EQ(helper.List()->count(), 25);
  helper.Prepare("At ", true);
  ASSERT_EQ(helper.List()->count(), 32);
  EXPECT_EQ(helper.windowTitle(), "Token Helper");
  // Each click appends the clicked token and a space to the box's text. After item 8, then item 0,
  // "At " becomes "At %DMS% %INC% ".
  emit helper.List()->itemClicked(helper.List()->item(8));  // %DMS%
  emit helper.List()->itemClicked(helper.List()->item(0));
  EXPECT_EQ(helper.Box()->text(), "At %DMS% %INC% ");
  testfixture::Shoot(helper, "token_helper");
}

}  // namespace
