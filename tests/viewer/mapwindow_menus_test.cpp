// The map window's menus as the user finds them: every command's text, key, order and
// state, the keys without a menu entry, the toolbars and the status bar; and the command
// table they come from.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <map>
#include <string>

#include "tests/viewer/mapwindow_fixture.h"
#include "viewer/mapwindow/commandtable.h"

namespace {

using testfixture::Fixture;

// Qt's tooltip of an action without one of its own: the text without "&" and "...".
QString Stripped(QString s) {
  // Mirrors the tooltip Qt gives an action without its own, so ListAction can print only tooltips
  // that were set on purpose.
  s.remove(QStringLiteral("..."));
  s.remove('&');
  return s.trimmed();
}

// Writes one action per line with its key in portable form and its state flags. Submenus follow,
// indented two more spaces, and separators print as "----".
void ListAction(QAction* a, const QString& indent, QString& out) {
  if (a->isSeparator()) {
    out += indent + "----\n";
    return;
  }
  out += indent + a->text();
  if (!a->shortcut().isEmpty()) out += " [" + a->shortcut().toString(QKeySequence::PortableText) + "]";
  if (!a->isEnabled()) out += " (disabled)";
  if (!a->isVisible()) out += " (hidden)";
  if (a->isCheckable()) out += a->isChecked() ? " (on)" : " (off)";
  // A tooltip is shown only when it differs from the stripped text. For example, "[ Zero Traced
  // Distance ]" gets "{Reset the traced distance}".
  if (a->toolTip() != Stripped(a->text())) out += " {" + a->toolTip() + "}";
  out += "\n";
  if (a->menu())
    for (QAction* s : a->menu()->actions()) ListAction(s, indent + "  ", out);
}

// The class name, followed by the object name when one is set.
QString Named(const QObject* o) {
  QString s = o->metaObject()->className();
  if (!o->objectName().isEmpty()) s += " " + o->objectName();
  return s;
}

// `hidden` comes from the toolbar action's visibility, which the caller passes in, not from the
// widget itself.
void ListWidget(QWidget* widget, const QString& indent, QString& out, bool hidden = false) {
  out += indent + Named(widget);
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    out += " \"" + button->text() + "\"";
    if (button->isChecked()) out += " (down)";
  }
  if (!widget->toolTip().isEmpty()) out += " {" + widget->toolTip() + "}";
  if (hidden) out += " (hidden)";
  if (!widget->isEnabled()) out += " (disabled)";
  out += "\n";
}

// Order: the menu bar, then the actions on the window itself (the keys without a menu entry), then
// each toolbar, then the status bar's direct children. kExpected follows the same order.
QString Listing(QMainWindow& w) {
  QString out;
  for (QAction* a : w.menuBar()->actions()) ListAction(a, "", out);
  out += "== keys\n";
  for (QAction* a : w.actions()) ListAction(a, "", out);
  for (QToolBar* bar : w.findChildren<QToolBar*>()) {
    out += "== toolbar " + bar->windowTitle() + "\n";
    for (QAction* a : bar->actions()) {
      QWidget* widget = bar->widgetForAction(a);
      // An action that has no widget in the bar prints as a bare "----".
      if (!widget) {
        out += "----\n";
        continue;
      }
      ListWidget(widget, "", out, !a->isVisible());
      // A group of buttons: each of them below it.
      if (!qobject_cast<QAbstractButton*>(widget))
        for (auto* b : widget->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) ListWidget(b, "  ", out);
    }
  }
  out += "== status\n";
  for (QWidget* c : w.statusBar()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) out += Named(c) + "\n";
  return out;
}

// A map set of one 1:24,000 map, the options as they come, no factory.
const char* const kExpected = R"(
&File
  &Open Map Set...
  Open &Mosaika Map... [Ctrl+B]
  &Import Maps...
  ----
  N&ew Annotation File [Ctrl+N]
  &Open Annotation File... [Ctrl+O]
  &Save Annotations [Ctrl+S]
  Save Annotations &As... [Ctrl+A]
  E&xport Annotations...
  ----
  &Export Map to GIS/CAD...
  E&xport Map to Clipboard, File or GIS [Ctrl+C]
  &Setup Printer, Map Scale... [Ctrl+R]
  Print &Viewed Map [Ctrl+P]
  &Print Entire Map
  &Print Preview (off)
  ----
  E&xit [Alt+F4]
&Edit
  &Copy Cursor Position to Clipboard [Ctrl+X]
  Copy &PLS position to Clipboard [Ctrl+Z] (disabled) (hidden)
  ----
  Add Current Location to &Waypoint List... [F2]
  &Edit Nearest Waypoint [Shift+F2]
  &Quick Add Current Location to Waypoints [F7]
  Ed&it Annotation Source... [F8]
  ----
  {&Measurement Spike} = Current Location [F6]
  [ Zero Traced Distance ] [F5] {Reset the traced distance}
&View
  &Fit On Page [Alt+0]
  Page Wi&dth
  &400 % [Alt+4]
  &200 % [Alt+2]
  150 %
  &100 %  (Home) [Alt+1]
  &75 % [Alt+7]
  &50 % [Alt+5]
  25 %
  ----
  Change &Map Scales [F9] (disabled) (hidden)
  Display UTM 1K/10K &Grid [Alt+G] (off)
  High &Quality Display [Alt+Q] (on)
  Smooth Elevation Grid (disabled) (hidden) (on)
  Display Township Range Section [Ctrl+Alt+T] (disabled) (hidden) (off)
  &Refresh Display [Alt+R]
  ----
  Display Map &Annotations [Ctrl+Alt+A] (on)
  Display A&uto Annotations [Ctrl+Alt+U] (disabled) (hidden) (off)
  Waypoint &Name [Alt+N] (off)
  Waypoint &Description [Alt+D] (on)
  Waypoint No&tes [Alt+T] (off)
  &Clear System Annotations [Alt+C]
  ----
  Reset All &Window Sizes [Alt+F1]
&Search
  Search by &Place or Feature Name... [Alt+P]
  Search by Location or &Map Name... [Alt+M]
  Search by Coordinate &Location... [Alt+L]
  Search &Waypoint List... [Alt+W]
  Jump to {Measurement Spi&ke} [Alt+K] {Center {Measurement Spike} on screen.}
&Tools
  &Bombsight Tool [B]
  &Drag Hand Tool [D]
  &Zoom In Tool [Z]
  &Pencil Tool [P]
  &Color [Ctrl+Shift+C]
  &Width
    Hairline
    1 (off)
    2 (on)
    3 (off)
    4 (off)
    5 (off)
    6 (off)
    7 (off)
    8 (off)
    9 (off)
  ----
  Coordinate, S&ystem Options... [Alt+Y]
  &GPS Tool [Ctrl+Shift+G]
  &Mosaika [Ctrl+Shift+B]
  ----
  Factory (disabled) (hidden)
    View MIEditor
    Fix UTM Map Corners [F11]
    Move LR Corner (FACTORY) [Alt+F12]
    Reproject NAD83 to NAD27 [F12]
    Special Export
    Add Color (disabled)
&Help
  &Help on Cartavo
  Detailed Map &Information...
  System Information &Logger...
  &About Cartavo (disabled)
== keys
Copy Map&name to Clipboard [Ctrl+Shift+X]
Copy Map Filename to Clipboard [Ctrl+Shift+Z]
Next Coordinate Style [F3]
Next Distance Unit [F4]
Reset All Window Sizes [Ctrl+W]
== toolbar Map
QComboBox ZoomCombo
QToolButton mt250 "250K" {View 250K (1°x2°) Maps} (hidden) (disabled)
QToolButton mt100 "100K" {View 100K (1°x1°) Maps} (hidden) (disabled)
QToolButton mt63 "63K" {View 63K (Alaska) Maps} (hidden) (disabled)
QToolButton mt24 "24K" (down) {View 24/25K (7½x7½ Minute) Maps} (hidden) (disabled)
QToolBarSeparator
QToolButton "B" (down) {Select the bombsight tool. B selects.}
QToolButton "M" {Select the drag hand tool. D selects.}
QToolButton "Z" {Select the Zoom In tool. Z selects.}
QToolButton "P" {Select the Pencil Draw tool. P selects.}
QToolBarSeparator
QToolButton HideWP "A" {Display/Hide waypoints on map}
QToolButton btPriPV "PV" {Print Preview: resizes annotations for printer prevue.}
QToolBarSeparator
QWidget SearchButtons
  QToolButton "&Place" {Search by Place or Feature Name}
  QToolButton "&Map" {Search by Location or Map Name}
  QToolButton "&Loc" {Search by Coordinate Location}
  QToolButton "&Wpt" {Search Waypoint List}
== toolbar Position
QComboBox CurCoordinates
QComboBox SpikeDistance {Distance and bearing from the {Measurement Spike}; F4 changes the unit}
QLabel cbElev (hidden) (disabled)
== status
QSizeGrip
QWidget Scale
QLabel AnnotationFileLabel
QLabel
QLineEdit PLSDisp
)";

TEST(MapWindowMenus, EveryCommandInItsPlace) {
  Fixture f;
  auto w = f.Window();
  // substr(1) drops the line break that opens the raw string.
  EXPECT_EQ(Listing(*w).toStdString(), std::string(kExpected).substr(1));  // after the first line break
}

TEST(MapWindowMenus, NoTwoCommandsShareAKey) {
  // Commands still to come may keep the key their successor will have.
  std::map<std::string, std::string> taken;
  for (const viewer::MenuCommand& c : viewer::MapCommands()) {
    // Rows with an empty key, and rows of kind Later, are skipped. PortableText gives one spelling
    // per key, so two spellings of the same key still collide.
    if (!*c.key || c.kind == viewer::MenuCommand::Kind::Later) continue;
    const std::string key = QKeySequence(c.key).toString(QKeySequence::PortableText).toStdString();
    // emplace fails on a key already taken, and the message names both commands.
    EXPECT_TRUE(taken.emplace(key, c.text).second) << c.text << " and " << taken[key] << " share " << key;
  }
}

TEST(MapWindowMenus, EveryRowHasWhatItsKindNeeds) {
  // Command rows need a handler, Check rows need both a state getter and a toggle, and Later rows
  // must not have a handler. Every row except a separator needs text; a failure names the row's
  // menu.
  for (const viewer::MenuCommand& c : viewer::MapCommands()) {
    using Kind = viewer::MenuCommand::Kind;
    switch (c.kind) {
      case Kind::Command: EXPECT_NE(c.run, nullptr) << c.text; break;
      case Kind::Check: EXPECT_TRUE(c.checked && c.toggle) << c.text; break;
      case Kind::Later: EXPECT_EQ(c.run, nullptr) << c.text; break;
      default: break;
    }
    if (c.kind != Kind::Separator) {
      EXPECT_NE(*c.text, 0) << c.menu;
    }
  }
}

}  // namespace

// The toolbar's search buttons run their menu commands and take no key of their own:
// Alt+P and the others stay with the menu, unambiguous.
TEST(MapWindowMenus, SearchButtonsRunTheirMenuCommands) {
  Fixture f;
  auto w = f.Window();
  // The group is found by its object name, the same one the listing shows.
  auto* group = w->findChild<QWidget*>("SearchButtons");
  ASSERT_NE(group, nullptr);
  const auto buttons = group->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(buttons.size(), 4);
  for (QAbstractButton* b : buttons) {
    SCOPED_TRACE(b->text().toStdString());
    EXPECT_TRUE(b->shortcut().isEmpty());
    QAction* command = nullptr;
    // Matches a non-menu action whose stripped text equals the button's tooltip. If several match,
    // the last one found is used.
    for (QAction* a : w->findChildren<QAction*>())
      if (!a->menu() && Stripped(a->text()) == b->toolTip()) command = a;
    ASSERT_NE(command, nullptr);
    int ran = 0;
    // The counter is disconnected after the click, so later buttons cannot add to it. Exactly one
    // run shows the button triggered the command once.
    auto counting = QObject::connect(command, &QAction::triggered, [&ran] { ++ran; });
    b->click();
    QObject::disconnect(counting);
    EXPECT_EQ(ran, 1);
    // Hides any other top-level window, such as one the command opened, so the next button starts
    // from the main window alone.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != w.get()) top->hide();
  }
}
