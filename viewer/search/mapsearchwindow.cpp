/*
 * Builds and drives the map search dialog over a MapTable. names_ holds the sorted names shown in
 * the list. After a typing pause, a single-shot timer finds the first name with the typed prefix.
 * FillMapNames then sets the caption, list row, board buttons, status and limit labels for that
 * map, and keeps board_ as the record indexes behind the buttons. Clicking a neighbour recentres
 * the board; Enter, a double-click on the centre or on a list row, or the show button hand
 * board_[0] to showMap.
 */
#include "viewer/search/mapsearchwindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "maplib/vieweroptions.h"
#include "viewer/qtext.h"

namespace viewer {

namespace {

// Configuration section read by the constructor and written by SaveSettings.
constexpr char kSection[] = "_SearchByLocation";
// kDesigned is what the constructor hands to ReadWindowBounds along with the section; kReset is
// what the Reset button applies.
constexpr maplib::WindowBounds kDesigned{145, 13, 444, 325};
constexpr maplib::WindowBounds kReset{10, 10, 420, 327};
constexpr int kTypingPauseMs = 400;

}  // namespace

MapSearchWindow::MapSearchWindow(maplib::MapTable& table, maplib::IniFile& ini, QWidget* parent)
    : QDialog(parent), table_(table), ini_(ini) {
  setObjectName("SearchByLocation");
  setWindowTitle("Search for a Map");
  // Every cell starts at -1, so ShowCenterMap does nothing until a map is chosen.
  board_.fill(-1);

  typed_ = new QLineEdit(this);
  typed_->setObjectName("MapNameBox");
  // The filter lets eventFilter take Enter before the line edit handles it.
  typed_->installEventFilter(this);
  list_ = new QListWidget(this);
  list_->setObjectName("MapList");
  auto* left = new QVBoxLayout;
  left->addWidget(typed_);
  left->addWidget(list_, 1);

  group_ = new QGroupBox(ToQt(AdjacentCaption(maplib::kMap24K)), this);
  group_->setObjectName("AdjacentGroup");
  group_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);  // the list takes the rest
  auto* grid = new QGridLayout(group_);
  for (int c = 0; c < kBoardCells; ++c) {
    cells_[c] = new QPushButton(group_);
    cells_[c]->setObjectName(QString("MN%1").arg(c));
    cells_[c]->setMinimumWidth(110);
    if (c == 0) {
      cells_[c]->installEventFilter(this);  // double-click opens the map
      QFont bold = cells_[c]->font();
      bold.setBold(true);
      cells_[c]->setFont(bold);
    }
    // A click on the centre or on an empty neighbour does nothing; the centre's double-click goes
    // through the filter instead. board_ is read when the click happens, so the handler always
    // follows the board currently shown.
    connect(cells_[c], &QPushButton::clicked, this, [this, c] {
      if (c != 0 && board_[c] >= 0) FillMapNames(board_[c]);
    });
  }
  // Rows 1..3 hold the board, with the west and east limits beside the middle row and
  // the north and south limits above and below it.
  const int rowOf[kBoardCells] = {2, 1, 1, 1, 2, 2, 3, 3, 3}, colOf[kBoardCells] = {2, 1, 2, 3, 1, 3, 1, 2, 3};
  // For example, c = 3 (north-east) goes to row 1, column 3. Columns 0 and 4 and rows 0 and 4 are
  // left for the limit boxes.
  for (int c = 0; c < kBoardCells; ++c) grid->addWidget(cells_[c], rowOf[c] + 0, colOf[c]);
  const char* prefix[4] = {"W", "E", "N", "S"};
  for (int s = 0; s < 4; ++s) {
    auto make = [&](const char* kind) {
      auto* l = new QLabel(group_);
      l->setObjectName(QString("%1%2").arg(prefix[s], kind));
      return l;
    };
    dms_[s] = make("DMS");
    degrees_[s] = make("D");
    utm_[s] = make("UTM");
  }
  auto limitBox = [&](int s) {
    auto* box = new QVBoxLayout;
    box->addWidget(dms_[s]);
    box->addWidget(degrees_[s]);
    box->addWidget(utm_[s]);
    for (QLabel* l : {dms_[s], degrees_[s], utm_[s]}) l->setAlignment(Qt::AlignCenter);
    return box;
  };
  grid->addLayout(limitBox(static_cast<int>(Side::North)), 0, 2);
  grid->addLayout(limitBox(static_cast<int>(Side::West)), 2, 0);
  grid->addLayout(limitBox(static_cast<int>(Side::East)), 2, 4);
  grid->addLayout(limitBox(static_cast<int>(Side::South)), 4, 2);

  status_ = new QLabel(this);
  status_->setObjectName("StatusText");
  auto* show = new QPushButton("&Show Center Map", this);
  show->setObjectName("ShowCenterMap");
  auto* reset = new QPushButton("Reset", this);
  auto* cancel = new QPushButton("Cancel", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(show);
  buttons->addWidget(reset);
  buttons->addStretch(1);
  buttons->addWidget(cancel);

  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addWidget(group_);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top, 1);
  all->addWidget(status_);
  all->addLayout(buttons);

  typing_.setSingleShot(true);
  typing_.setInterval(kTypingPauseMs);
  connect(&typing_, &QTimer::timeout, this, &MapSearchWindow::SearchTypedName);
  connect(typed_, &QLineEdit::textEdited, this, [this] { typing_.start(); });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // Only the text before any tab is taken as the name, and the map is looked up under any type.
    const std::string name = FromQt(item->text().section('\t', 0, 0));
    FillMapNames(table_.FindMapByName(name, maplib::kMapUnknown));
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    FillMapNames(table_.FindMapByName(FromQt(item->text().section('\t', 0, 0)), maplib::kMapUnknown));
    ShowCenterMap();
  });
  connect(show, &QPushButton::clicked, this, &MapSearchWindow::ShowCenterMap);
  connect(reset, &QPushButton::clicked, this, &MapSearchWindow::ResetBounds);
  connect(cancel, &QPushButton::clicked, this, &QDialog::hide);

  const maplib::WindowBounds b = maplib::ReadWindowBounds(ini_, kSection, kDesigned);
  setGeometry(b.Left, b.Top, b.Width, b.Height);
  // The list is filled once here; after another map set is loaded, LoadMapList has to be called
  // again.
  LoadMapList();
}

MapSearchWindow::~MapSearchWindow() = default;

void MapSearchWindow::SaveSettings() {
  const QRect g = geometry();
  maplib::WriteWindowBounds(ini_, kSection, {g.top(), g.left(), g.width(), g.height()});
}

void MapSearchWindow::LoadMapList() {
  names_ = SortedMapNames(table_);
  list_->clear();
  for (const std::string& n : names_) list_->addItem(ToQt(n));
}

void MapSearchWindow::FillMapNames(int index) {
  if (index < 0 || static_cast<size_t>(index) >= table_.Count()) return;
  const maplib::MapInfoRecord& map = table_[index];
  group_->setTitle(ToQt(AdjacentCaption(table_.TypeOf(index))));
  // This finds the row only because names_ is sorted the same way; if the name is not found, the
  // list's current row is left as it was.
  const auto at = std::lower_bound(names_.begin(), names_.end(), map.MapName);
  if (at != names_.end() && *at == map.MapName) list_->setCurrentRow(static_cast<int>(at - names_.begin()));
  // board_ is replaced before the buttons are written, so the click handlers and ShowCenterMap
  // already use the new board.
  board_ = AdjacentMaps(table_, index);
  for (int c = 0; c < kBoardCells; ++c) {
    const QString name = ToQt(table_.NameOf(board_[c]));
    cells_[c]->setText(name);
    cells_[c]->setToolTip(c == 0 || name.isEmpty() ? name : "Click to center " + name);
    cells_[c]->setEnabled(board_[c] >= 0);
  }
  // Without a disksOf hook, the disks part of the status is empty.
  status_->setText(ToQt(MapFoundStatus(map.MapName, disksOf ? disksOf(map.Filename) : "", map.Filename)));
  const MapLimitTexts limits = MapLimits(map, display);
  for (int s = 0; s < 4; ++s) {
    dms_[s]->setText(ToQt(limits.Dms[s]));
    degrees_[s]->setText(ToQt(limits.Degrees[s]));
    utm_[s]->setText(ToQt(limits.Utm[s]));
  }
}

void MapSearchWindow::SearchTypedName() {
  // Stopping the timer means that Enter, which calls this directly, is not followed by a second
  // search when the pause would have ended. If no name matches, the board is left unchanged.
  typing_.stop();
  const int row = FirstNameWithPrefix(names_, FromQt(typed_->text()));
  if (row >= 0) FillMapNames(table_.FindMapByName(names_[row], maplib::kMapUnknown));
}

void MapSearchWindow::ShowCenterMap() {
  if (board_[0] >= 0 && showMap) showMap(board_[0]);
}

void MapSearchWindow::ResetBounds() { setGeometry(kReset.Left, kReset.Top, kReset.Width, kReset.Height); }

void MapSearchWindow::keyPressEvent(QKeyEvent* e) {
  // Escape only hides the dialog, so the list, board and typed text are still there at the next
  // showing.
  if (e->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QDialog::keyPressEvent(e);
}

bool MapSearchWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == typed_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter searches at once, without waiting for the pause, and then opens the centre map.
    // Returning true keeps the key from reaching the line edit.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      SearchTypedName();
      ShowCenterMap();
      return true;
    }
  }
  // Only the centre handles a double-click this way; the other cells receive theirs as usual.
  if (watched == cells_[0] && event->type() == QEvent::MouseButtonDblClick) {
    ShowCenterMap();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace viewer
