/*
 * Builds a main window's menus and window-level shortcuts from a table of MenuCommand rows, and
 * makes tool buttons that forward to an already built menu action. Menus are looked up by path in
 * a map that fills as the rows arrive. A top-level menu is made on its first row, and a submenu is
 * registered under "parent/text" when its Submenu row is reached, so rows aimed at a submenu must
 * come after that row. MakeCommandButton finds its action by text among the window's children, so
 * it only works after BuildMenus has run.
 */
#include "viewer/mapwindow/commandtable.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <map>
#include <string>

namespace viewer {

void BuildMenus(QMainWindow& window, MapWindowParts& parts, const std::vector<MenuCommand>& commands) {
  std::map<std::string, QMenu*> menus;
  auto menuOf = [&](const std::string& path) {
    QMenu*& m = menus[path];
    // A path containing a slash that no earlier Submenu row registered becomes a top-level menu
    // named by the whole path.
    if (!m) m = window.menuBar()->addMenu(QString::fromUtf8(path.c_str()));  // submenus are made by their rows
    return m;
  };
  for (const MenuCommand& c : commands) {
    const std::string path = c.menu;
    if (c.kind == MenuCommand::Kind::Separator) {
      menuOf(path)->addSeparator();
      continue;
    }
    if (c.kind == MenuCommand::Kind::Submenu) {
      QMenu* sub = menuOf(path)->addMenu(QString::fromUtf8(c.text));
      // The key keeps the text's ampersands: "&Tools" plus "Factory" gives "&Tools/Factory", which
      // later rows must spell exactly the same way.
      menus[path + "/" + c.text] = sub;
      if (c.fill) c.fill(parts, *sub);
      if (c.made) c.made(parts, *sub->menuAction());
      continue;
    }
    QAction* a;
    // Rows with no menu get an action parented to the window and added to it below, so the
    // shortcut works without a visible entry.
    if (path.empty()) {  // a key of the window
      a = new QAction(QString::fromUtf8(c.text), &window);
    } else {
      a = menuOf(path)->addAction(QString::fromUtf8(c.text));
    }
    if (*c.key) a->setShortcut(QKeySequence(QString::fromUtf8(c.key)));
    if (path.empty()) window.addAction(a);
    switch (c.kind) {
      case MenuCommand::Kind::Command:
        // The function pointer is copied into the lambda, but `parts` is captured by reference and
        // has to outlive the window's connections.
        QObject::connect(a, &QAction::triggered, &window, [&parts, run = c.run] { run(parts); });
        break;
      case MenuCommand::Kind::Check:
        a->setCheckable(true);
        // The initial state is set before toggled is connected, so building the menu does not call
        // `toggle`.
        a->setChecked(c.checked(parts));
        QObject::connect(a, &QAction::toggled, &window, [&parts, toggle = c.toggle](bool on) { toggle(parts, on); });
        break;
      case MenuCommand::Kind::Later: a->setEnabled(false); break;
      default: break;
    }
    if (c.made) c.made(parts, *a);
  }
}

QToolButton* MakeCommandButton(QWidget* parent, QMainWindow& window, const char* caption, const char* menuText) {
  const QString text = QString::fromUtf8(menuText);
  QAction* command = nullptr;
  // Takes the first action whose text equals menuText, ampersands included; actions that stand for
  // submenus are skipped.
  for (QAction* a : window.findChildren<QAction*>()) {
    if (a->text() == text && !a->menu()) {
      command = a;
      break;
    }
  }
  if (!command) return nullptr;
  auto* b = new QToolButton(parent);
  b->setText(QString::fromUtf8(caption));
  b->setShortcut(QKeySequence());  // the menu command owns the key
  QString hint = text;
  hint.remove('&');
  // A hint such as "&Open Map Set..." becomes "Open Map Set".
  if (hint.endsWith("...")) hint.chop(3);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  b->setEnabled(command->isEnabled());
  QObject::connect(b, &QToolButton::clicked, command, &QAction::trigger);
  // The button's enabled state keeps following the command, for example a Later row stays disabled
  // on the button as well.
  QObject::connect(command, &QAction::changed, b, [b, command] { b->setEnabled(command->isEnabled()); });
  return b;
}

}  // namespace viewer
