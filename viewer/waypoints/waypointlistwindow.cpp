/*
 * Shows the general annotations of a set in a table whose model reads each cell from the set when
 * it is drawn, and lets the user centre, edit and reorder them. LoadGrid compacts the set, then
 * Reload counts the leading used general slots, so row r maps to slot SlotOfRow(r). The hooks
 * connect the list to the map window: environment formats the texts, mapAt names the map for the
 * status line, gotoPlace centres the map, and changed reports a reorder. Bounds and column widths
 * are read from the configuration on first show and written back on close and on destruction.
 */
#include "viewer/waypoints/waypointlistwindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "maplib/configkeys.h"
#include "maplib/inifile.h"
#include "viewer/qtext.h"
#include "viewer/waypoints/waypointlist.h"
#include "viewer/windows/windowbounds.h"

namespace viewer {

namespace {

QRect AvailableScreen() {
  // Without a primary screen, a 1024 by 768 area is assumed.
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Room for a number, a GPS name, a sentence and a position; the stored widths replace
// these.
constexpr int kDesignedWidths[kWaypointColumnCount] = {45, 100, 200, 130, 250};

}  // namespace

// ---- the rows ---------------------------------------------------------------------------

WaypointListModel::WaypointListModel(const annotations::AnnotationSet& set, QObject* parent)
    : QAbstractTableModel(parent), set_(set) {}

// The table is flat: child indexes have no rows.
int WaypointListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int WaypointListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kWaypointColumnCount;
}

QVariant WaypointListModel::data(const QModelIndex& index, int role) const {
  // Before the first Reload env_ is null and every cell is empty; only display text is supplied.
  if (role != Qt::DisplayRole || !env_ || !index.isValid() || index.row() >= rows_) return {};
  const int slot = SlotOfRow(index.row());
  const annotations::Annotation& a = set_.Annotations[static_cast<size_t>(slot)];
  if (!a.InUse) return {};  // freed behind the list's back: an empty row until reloaded
  return ToQt(WaypointColumnText(a, slot, static_cast<WaypointColumn>(index.column()), *env_));
}

QVariant WaypointListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= kWaypointColumnCount)
    return {};
  return ToQt(WaypointColumnHeading(static_cast<WaypointColumn>(section)));
}

// Resetting the model around the recount makes the view drop every cached row; the pointer to env
// is kept for later data() calls.
void WaypointListModel::Reload(const annotations::AnnotationEnvironment& env) {
  beginResetModel();
  env_ = &env;
  rows_ = 0;
  // After compaction the used general slots are the first ones.
  while (rows_ < annotations::kGeneralSlotCount && set_.Annotations[static_cast<size_t>(SlotOfRow(rows_))].InUse)
    ++rows_;
  endResetModel();
}

void WaypointListModel::RowsChanged(int first, int last) {
  // Clamps to existing rows: after rows 1..2 move down the caller passes 0..3, and with 10 rows,
  // moving rows 8..9 up gives 7..10, clamped to 7..9.
  first = std::max(first, 0);
  last = std::min(last, rows_ - 1);
  if (first > last) return;
  emit dataChanged(index(first, 0), index(last, kWaypointColumnCount - 1), {Qt::DisplayRole});
}

// ---- the window -------------------------------------------------------------------------

WaypointListWindow::WaypointListWindow(annotations::AnnotationSet& set, maplib::IniFile* ini, WaypointListHooks hooks,
                                       QWidget* parent)
    : QWidget(parent, Qt::Window), set_(set), ini_(ini), hooks_(std::move(hooks)) {
  setWindowTitle("Search for a Waypoint");
  setMinimumSize(300, 150);

  model_ = new WaypointListModel(set_, this);
  table_ = new QTableView(this);
  table_->setObjectName("WPGrid");
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  // Every row the same height, so that the whole pool is laid out without measuring it.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Row height is the font's line height plus 4 pixels.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setHighlightSections(false);
  // These widths hold until ReadSettings replaces them with stored ones.
  for (int c = 0; c < kWaypointColumnCount; ++c) table_->setColumnWidth(c, kDesignedWidths[c]);

  auto* center = new QPushButton("&Center Waypoint");
  auto* edit = new QPushButton("&Edit Waypoint");
  auto* up = new QPushButton("Move &Up");
  auto* down = new QPushButton("Move &Dn");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(center);
  buttons->addWidget(edit);
  buttons->addStretch(1);
  buttons->addWidget(up);
  buttons->addWidget(down);

  status_ = new QLabel;
  status_->setObjectName("WPListStatus");
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  status_->setFrameShape(QFrame::StyledPanel);
  status_->setMinimumWidth(1);  // a long disk list must not widen the window

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 4);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);
  layout->addWidget(status_);

  // Changing the current row by keyboard or click refreshes the status line; a cleared current
  // index empties it.
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { ShowFound(current.isValid() ? current.row() : -1); });
  connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { CenterRow(i.row()); });
  connect(center, &QPushButton::clicked, this, [this] { CenterRow(CurrentRow()); });
  connect(edit, &QPushButton::clicked, this, &WaypointListWindow::EditCurrent);
  connect(up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
  connect(down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
}

// Saves bounds and widths only if the window was shown; otherwise WriteSettings does nothing.
WaypointListWindow::~WaypointListWindow() { WriteSettings(); }

void WaypointListWindow::LoadGrid() {
  set_.CompactAnnotations();
  // A static environment serves when no hook is set, because Reload keeps a pointer that must stay
  // valid after the call.
  static const annotations::AnnotationEnvironment kPlain;
  model_->Reload(hooks_.environment ? hooks_.environment() : kPlain);
  status_->clear();
}

void WaypointListWindow::ShowWindow() {
  // Settings are read only on the first show; every show reloads the grid so it matches the set as
  // it is now.
  if (!settingsRead_) ReadSettings();
  LoadGrid();
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  table_->setFocus();
}

void WaypointListWindow::ReadSettings() {
  settingsRead_ = true;
  const QRect screen = AvailableScreen();
  // The designed bounds fit the screen: on a 1024 by 768 area they are 790 by 420 at (30, 80), and
  // on a 700 by 500 area they are 660 by 400.
  const QRect designed(30, 80, std::min(screen.width() - 40, 790), std::min(screen.height() - 100, 420));
  setGeometry(ini_ ? ReadWindowBounds(*ini_, maplib::kSecWaypointList, designed, screen) : designed);
  if (!ini_) return;
  for (int c = 0; c < kWaypointColumnCount; ++c) {
    // A missing or zero width keeps the designed one.
    const int width = ini_->ReadInteger(maplib::kSecWaypointList,
                                        std::string(maplib::kWaypointListColumnPrefix) + std::to_string(c), 0);
    if (width > 0) table_->setColumnWidth(c, width);
  }
}

void WaypointListWindow::WriteSettings() {
  // Skipped before the first ReadSettings, so a window that was never shown leaves the stored
  // values untouched.
  if (!ini_ || !settingsRead_) return;
  WriteWindowBounds(*ini_, maplib::kSecWaypointList, geometry());
  for (int c = 0; c < kWaypointColumnCount; ++c)
    ini_->WriteInteger(maplib::kSecWaypointList, std::string(maplib::kWaypointListColumnPrefix) + std::to_string(c),
                       table_->columnWidth(c));
}

std::vector<int> WaypointListWindow::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& i : table_->selectionModel()->selectedRows()) rows.push_back(i.row());
  // Sorted because MoveSelected relies on front, back and binary_search.
  std::sort(rows.begin(), rows.end());
  return rows;
}

int WaypointListWindow::CurrentRow() const {
  const QModelIndex i = table_->currentIndex();
  return i.isValid() ? i.row() : -1;
}

void WaypointListWindow::SelectRows(int first, int last) {
  if (first < 0 || last < first || last >= model_->rowCount()) return;
  QItemSelectionModel* s = table_->selectionModel();
  // NoUpdate moves the current index without touching the selection, which ClearAndSelect then
  // replaces; this order makes the first row current and the whole range selected.
  s->setCurrentIndex(model_->index(first, 0), QItemSelectionModel::NoUpdate);
  s->select(QItemSelection(model_->index(first, 0), model_->index(last, kWaypointColumnCount - 1)),
            QItemSelectionModel::ClearAndSelect);
  ShowFound(first);
}

std::string WaypointListWindow::LocationOf(int row) const {
  if (row < 0 || row >= model_->rowCount()) return "";
  // Reads the model's display text, so an unused slot or an out-of-range row yields an empty
  // string.
  return FromQt(model_->index(row, static_cast<int>(WaypointColumn::Location)).data().toString());
}

void WaypointListWindow::ShowFound(int row) {
  // Whatever goes wrong while the line is made leaves it empty.
  try {
    const std::string location = LocationOf(row);
    if (location.empty()) {
      status_->clear();
      return;
    }
    // A default parser state is used when no environment hook is set.
    const geodesy::ParserState parser = hooks_.environment ? hooks_.environment().ParserRef() : geodesy::ParserState{};
    status_->setText(ToQt(WaypointFoundText(location, parser, hooks_.mapAt)));
  } catch (const std::exception&) {
    status_->clear();
  }
}

bool WaypointListWindow::CenterRow(int row) {
  const std::string location = LocationOf(row);
  // Returns false when there is no location or no gotoPlace hook; otherwise it returns the hook's
  // answer.
  if (location.empty() || !hooks_.gotoPlace) return false;
  return hooks_.gotoPlace(location, "Waypoing list selection");
}

void WaypointListWindow::EditCurrent() {
  const int row = CurrentRow();
  // Needs a current row and a set editWaypoint; the slot is passed, not the row.
  if (row < 0 || !editWaypoint) return;
  editWaypoint(SlotOfRow(row));
}

bool WaypointListWindow::MoveSelected(int step) {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return false;
  std::vector<int> slotNumbers;
  for (int r : rows) slotNumbers.push_back(SlotOfRow(r));
  if (!set_.MoveSlots(slotNumbers, step)) return false;  // the first row up, the last down
  set_.SetModified();
  // One row past each end is redrawn too, because the rows swapped with the moved block change
  // their contents.
  model_->RowsChanged(rows.front() - 1, rows.back() + 1);
  // The selection follows the rows it moved.
  QItemSelection moved;
  // Each moved row r is now at r + step.
  for (int r : rows) moved.select(model_->index(r + step, 0), model_->index(r + step, kWaypointColumnCount - 1));
  // If the current row moved, the focus follows it; otherwise it goes to the first moved row's new
  // place.
  const int current = CurrentRow();
  const bool currentMoved = std::binary_search(rows.begin(), rows.end(), current);
  QItemSelectionModel* s = table_->selectionModel();
  s->setCurrentIndex(model_->index((currentMoved ? current : rows.front()) + step, 0), QItemSelectionModel::NoUpdate);
  s->select(moved, QItemSelectionModel::ClearAndSelect);
  // Keeps the new current row visible, then lets the map window know the set changed.
  table_->scrollTo(table_->currentIndex());
  if (hooks_.changed) hooks_.changed();
  return true;
}

QString WaypointListWindow::StatusText() const { return status_->text(); }

void WaypointListWindow::closeEvent(QCloseEvent* e) {
  // Closing saves the settings, as the destructor does.
  WriteSettings();
  QWidget::closeEvent(e);
}

void WaypointListWindow::keyPressEvent(QKeyEvent* e) {
  // Escape closes the window; other keys get the default handling.
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace viewer
