#pragma once
// The menu bar as a table: each row one command with its text as shown, its key, its
// menu and what it runs. Adding a command is one row in MapCommands(); adding a window
// is its own file pair plus the row that opens it.
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QToolButton;
class QWidget;

namespace viewer {

struct MapWindowParts;

struct MenuCommand {
  enum class Kind {
    Command,    // runs `run`
    Check,      // checkable: starts as `checked` says, `toggle` runs with the new state
    Later,      // comes with later work: present, with its key, and disabled
    Separator,  // a line
    Submenu,    // a menu inside `menu`, named `text`; `fill` may fill it
  };
  using Run = void (*)(MapWindowParts&);
  using Toggle = void (*)(MapWindowParts&, bool on);
  using Checked = bool (*)(const MapWindowParts&);
  using Made = void (*)(MapWindowParts&, QAction&);
  using Fill = void (*)(MapWindowParts&, QMenu&);

  Kind kind;
  // "&File", "&Edit", ...; a submenu by its path ("&Tools/Factory"); "" for a key of the
  // window without a menu entry.
  const char* menu;
  const char* text = "";
  const char* key = "";  // as QKeySequence reads it ("Ctrl+N", "F9"); "" none
  Run run = nullptr;
  Toggle toggle = nullptr;
  Checked checked = nullptr;
  Made made = nullptr;  // after the action is made: a tooltip, its visibility, a pointer kept
  Fill fill = nullptr;
};

// The rows, each making a MenuCommand of its kind.
constexpr MenuCommand Do(const char* menu, const char* text, const char* key, MenuCommand::Run run,
                         MenuCommand::Made made = nullptr) {
  return {MenuCommand::Kind::Command, menu, text, key, run, nullptr, nullptr, made, nullptr};
}
constexpr MenuCommand Check(const char* menu, const char* text, const char* key, MenuCommand::Checked checked,
                            MenuCommand::Toggle toggle, MenuCommand::Made made = nullptr) {
  return {MenuCommand::Kind::Check, menu, text, key, nullptr, toggle, checked, made, nullptr};
}
constexpr MenuCommand Later(const char* menu, const char* text, const char* key = "",
                            MenuCommand::Made made = nullptr) {
  return {MenuCommand::Kind::Later, menu, text, key, nullptr, nullptr, nullptr, made, nullptr};
}
constexpr MenuCommand Separator(const char* menu) { return {MenuCommand::Kind::Separator, menu}; }
constexpr MenuCommand Submenu(const char* menu, const char* text, MenuCommand::Fill fill = nullptr,
                              MenuCommand::Made made = nullptr) {
  return {MenuCommand::Kind::Submenu, menu, text, "", nullptr, nullptr, nullptr, made, fill};
}

// The map window's commands, in menu order (mapcommands.cpp).
const std::vector<MenuCommand>& MapCommands();

// Makes the menus of `window` from `commands`: a menu of the menu bar where its first
// row names it, a submenu where its Submenu row stands, the keys without a menu as
// actions of the window.
void BuildMenus(QMainWindow& window, MapWindowParts& parts, const std::vector<MenuCommand>& commands);

// A push button captioned `caption` that runs the menu command shown as `menuText` (a
// row already built into `window`'s menus), with the command's text as its hint. The
// mnemonic gives the button no key of its own: the menu command's key does the same, and
// two owners would leave the key ambiguous. Null when the command is not there.
QToolButton* MakeCommandButton(QWidget* parent, QMainWindow& window, const char* caption, const char* menuText);

}  // namespace viewer
