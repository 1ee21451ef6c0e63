/*
 * Builds the four scale buttons in one exclusive group whose ids are the map type constants, so
 * the checked id is the series the user asks for. AddTo must run before the other methods, because
 * they use the button pointers it sets. SyncMapType reads the map table to show only the series
 * that have maps and to press one. SetMapScale follows the session's current map, and a click
 * re-emits the button's type as typeClicked.
 */
#include "viewer/mapwindow/scalebuttons.h"

#include <QAction>
#include <QButtonGroup>
#include <QToolBar>

#include <utility>

#include "viewer/mapwindow/panels.h"

namespace viewer {

ScaleButtons::ScaleButtons(const maplib::MapTable& table, const maplib::Session& session)
    : table_(table), session_(session) {}

void ScaleButtons::AddTo(QToolBar& bar) {
  group_ = new QButtonGroup(this);
  group_->setExclusive(true);
  b250k_ = MakeToolButton("250K", QString::fromUtf8("View 250K (1\u00B0x2\u00B0) Maps"), &bar);
  b100k_ = MakeToolButton("100K", QString::fromUtf8("View 100K (1\u00B0x1\u00B0) Maps"), &bar);
  b63k_ = MakeToolButton("63K", "View 63K (Alaska) Maps", &bar);
  b24k_ = MakeToolButton("24K", QString::fromUtf8("View 24/25K (7\u00BDx7\u00BD Minute) Maps"), &bar);
  // Each button is paired with its type, and the type becomes both its group id and the key of its
  // toolbar action.
  const std::pair<QToolButton*, int> scales[] = {
      {b250k_, maplib::kMap250K}, {b100k_, maplib::kMap100K}, {b63k_, maplib::kMap63K}, {b24k_, maplib::kMap24K}};
  for (auto [button, type] : scales) {
    button->setObjectName(type == maplib::kMap250K   ? "mt250"
                          : type == maplib::kMap100K ? "mt100"
                          : type == maplib::kMap63K  ? "mt63"
                                                     : "mt24");
    group_->addButton(button, type);
    // A widget added to a toolbar is hidden through the action addWidget returns, so that action
    // is kept per type for SyncMapType.
    toolbarSlots_[type] = bar.addWidget(button);
    // The type is copied into the lambda, so each button emits its own series.
    connect(button, &QToolButton::clicked, this, [this, type = type] { emit typeClicked(type); });
  }
}

void ScaleButtons::SetMenuAction(QAction* action) { menuAction_ = action; }

int ScaleButtons::UsersMapType() const {
  const int id = group_->checkedId();
  // checkedId is -1 when no button is down, and that maps to kMapUnknown; otherwise it is one of
  // the four types.
  return id < 0 ? maplib::kMapUnknown : id;
}

void ScaleButtons::SyncMapType() {
  int enabled = 0;
  for (int type : {maplib::kMap250K, maplib::kMap100K, maplib::kMap63K, maplib::kMap24K}) {
    bool present = false;
    for (size_t i = 0; i < table_.Count() && !present; ++i)
      present = maplib::MapTypeOfFilename(table_[i].Filename) == type;
    QToolButton* b = Button(type);
    b->setEnabled(present);
    if (!present) b->setChecked(false);
    toolbarSlots_[type]->setVisible(present);
    enabled += present;
  }
  // The first present series in the order 24K, 100K, 250K goes down, and 63K is never chosen here;
  // the exclusive group releases whichever button was down before.
  for (int type : {maplib::kMap24K, maplib::kMap100K, maplib::kMap250K})
    if (Button(type)->isEnabled()) {
      Button(type)->setChecked(true);
      break;
    }
  // With one series or none there is nothing to switch between, so every slot and the menu command
  // are hidden.
  if (enabled < 2)
    for (auto& [type, action] : toolbarSlots_) action->setVisible(false);
  if (menuAction_) menuAction_->setVisible(enabled >= 2);
}

void ScaleButtons::SetMapScale() {
  // Button gives nullptr for a type outside the four, such as kMapUnknown, and then nothing
  // changes.
  if (QToolButton* b = Button(table_.TypeOf(session_.CurrentMapIndex)); b && b->isEnabled()) b->setChecked(true);
}

maplib::ScaleButton ScaleButtons::Remembered() const {
  // 63K down and no button down both remember 24K.
  return b250k_->isChecked()   ? maplib::ScaleButton::Map250K
         : b100k_->isChecked() ? maplib::ScaleButton::Map100K
                               : maplib::ScaleButton::Map24K;
}

QToolButton* ScaleButtons::Button(int type) const {
  switch (type) {
    case maplib::kMap250K: return b250k_;
    case maplib::kMap100K: return b100k_;
    case maplib::kMap63K: return b63k_;
    case maplib::kMap24K: return b24k_;
    default: return nullptr;
  }
}

}  // namespace viewer
