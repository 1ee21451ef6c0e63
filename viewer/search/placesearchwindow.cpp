/*
 * Provides the place-name search window over a PlaceNameSet opened from a file. Two table models
 * share the set: the simple one shows every record in file order, the advanced one only the record
 * numbers held in advancedMatches_. The simple tab finds the nearest name after a typing pause.
 * The advanced tab scans the set slice by slice on a zero-interval timer and appends matches as
 * they arrive. A chosen place goes into found_ only when some map holds it, and the hooks do all
 * showing, marking and redrawing. Settings are read on the first ShowWindow, and written only
 * after that.
 */
#include "viewer/search/placesearchwindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "geodesy/coordparse.h"
#include "maplib/configkeys.h"
#include "maplib/inifile.h"
#include "viewer/qtext.h"
#include "viewer/windows/windowbounds.h"

namespace viewer {

namespace {

QRect AvailableScreen() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The annotation text of a place: its name trimmed, ";" (the field separator of the
// annotation files) as ",".
std::string AnnotationTextOf(const std::string& name) {
  // Only spaces are trimmed. For example, "  Elk;Creek " becomes "Elk,Creek", and a name made only
  // of spaces becomes empty.
  const size_t first = name.find_first_not_of(' '), last = name.find_last_not_of(' ');
  std::string text = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
  std::replace(text.begin(), text.end(), ';', ',');
  return text;
}

QTableView* MakeList(QAbstractItemModel* model, QWidget* parent) {
  auto* view = new QTableView(parent);
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->verticalHeader()->hide();
  // Every row the same height, so that a list of millions of rows is laid out at once.
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
  view->horizontalHeader()->setStretchLastSection(true);
  // Room for a typical name and position; the stored widths replace these.
  const int widths[maplib::kPlaceColumnCount] = {170, 60, 90, 110, 65, 120};
  for (int c = 0; c < maplib::kPlaceColumnCount; ++c) view->setColumnWidth(c, widths[c]);
  view->setWordWrap(false);
  return view;
}

}  // namespace

// ---- the list -----------------------------------------------------------------------

PlaceListModel::PlaceListModel(const maplib::PlaceNameSet& set, const std::vector<size_t>* indexes, QObject* parent)
    : QAbstractTableModel(parent), set_(set), indexes_(indexes) {}

int PlaceListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // With no index list, every record of the set is a row; otherwise only the listed records are.
  // Qt counts rows as int, so the count is capped at INT32_MAX.
  return static_cast<int>(std::min<size_t>(indexes_ ? indexes_->size() : set_.Count(), INT32_MAX));
}

int PlaceListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : maplib::kPlaceColumnCount;
}

size_t PlaceListModel::RecordOf(int row) const {
  // Maps a row to a record number: the row itself in the simple list, the stored record number in
  // the advanced list. The row must be below rowCount.
  return indexes_ ? (*indexes_)[static_cast<size_t>(row)] : static_cast<size_t>(row);
}

QVariant PlaceListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  return ToQt(maplib::PlaceColumnText(set_.Record(RecordOf(index.row())), index.column()));
}

QVariant PlaceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return ToQt(maplib::PlaceColumnHeading(section));
}

void PlaceListModel::Reset() {
  // An empty begin/end pair makes every attached view drop its rows and ask rowCount again. It is
  // used after the set is reopened or the index list is cleared.
  beginResetModel();
  endResetModel();
}

void PlaceListModel::RowsAdded(size_t oldCount) {
  const size_t now = indexes_ ? indexes_->size() : set_.Count();
  // oldCount is the count before the append. For example, 10 before and 15 now announces rows 10
  // to 14; nothing is announced if the list did not grow.
  if (now <= oldCount) return;
  beginInsertRows({}, static_cast<int>(oldCount), static_cast<int>(now - 1));
  endInsertRows();
}

// ---- the window -----------------------------------------------------------------------

PlaceSearchWindow::PlaceSearchWindow(maplib::IniFile* ini, PlaceSearchHooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window), ini_(ini), hooks_(std::move(hooks)) {
  setWindowTitle("Search for a Place");
  setMinimumSize(220, 100);

  simpleModel_ = new PlaceListModel(set_, nullptr, this);
  advancedModel_ = new PlaceListModel(set_, &advancedMatches_, this);

  tabs_ = new QTabWidget(this);
  auto* simple = new QWidget;
  auto* simpleLayout = new QVBoxLayout(simple);
  auto* simpleRow = new QHBoxLayout;
  simpleRow->addWidget(new QLabel("1. Type the beginning of a name:"));
  simpleText_ = new QLineEdit;
  simpleRow->addWidget(simpleText_, 1);
  auto* displaySimple = new QPushButton("2. &Display Selected Place");
  simpleRow->addWidget(displaySimple);
  simpleLayout->addLayout(simpleRow);
  simpleList_ = MakeList(simpleModel_, simple);
  simpleLayout->addWidget(simpleList_, 1);
  tabs_->addTab(simple, "&Simple Search");

  auto* advanced = new QWidget;
  auto* advancedLayout = new QVBoxLayout(advanced);
  auto* advancedRow = new QHBoxLayout;
  advancedRow->addWidget(new QLabel("1. Text anywhere in the name:"));
  advancedText_ = new QLineEdit;
  advancedRow->addWidget(advancedText_, 1);
  submit_ = new QPushButton("2. &Submit Search");
  advancedRow->addWidget(submit_);
  auto* displayAdvanced = new QPushButton("3. &Display Selected Place");
  advancedRow->addWidget(displayAdvanced);
  advancedLayout->addLayout(advancedRow);
  advancedList_ = MakeList(advancedModel_, advanced);
  advancedLayout->addWidget(advancedList_, 1);
  tabs_->addTab(advanced, "&Advanced Search");

  addWaypoint_ = new QCheckBox("&Add location to waypoint list");
  auto* toMap = new QPushButton("PN to Map");
  toMap->setToolTip("Mark every place of the map shown");
  status_ = new QLabel;
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(addWaypoint_);
  bottom->addStretch(1);
  bottom->addWidget(toMap);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addLayout(bottom);
  layout->addWidget(status_);

  typingTimer_.setSingleShot(true);
  typingTimer_.setInterval(kTypingDelayMs);
  connect(&typingTimer_, &QTimer::timeout, this, &PlaceSearchWindow::RunSimpleSearch);
  // With a zero interval, AdvancedStep runs whenever the event loop is idle, one slice at a time,
  // until FinishAdvancedSearch stops the timer.
  advancedTimer_.setInterval(0);
  connect(&advancedTimer_, &QTimer::timeout, this, &PlaceSearchWindow::AdvancedStep);

  connect(simpleText_, &QLineEdit::textEdited, this, [this] {
    // Typing stops any scan in progress and restarts the pause, so the search runs once,
    // kTypingDelayMs after the last key.
    RequestStop();
    typingTimer_.start();
  });
  connect(simpleText_, &QLineEdit::returnPressed, this, [this] {
    // Enter skips the pause: the pending timer is stopped so the search does not run a second
    // time, and then the found place is shown.
    typingTimer_.stop();
    RunSimpleSearch();
    DisplaySelectedPlace();
  });
  connect(simpleList_, &QTableView::clicked, this, [this](const QModelIndex& i) {
    RequestStop();
    selectedIndex_ = simpleModel_->RecordOf(i.row());
    UpdateFound(set_.Record(selectedIndex_), FromQt(simpleText_->text()));
  });
  connect(simpleList_, &QTableView::doubleClicked, this, [this] { DisplaySelectedPlace(); });
  connect(displaySimple, &QPushButton::clicked, this, [this] { DisplaySelectedPlace(); });

  connect(advancedText_, &QLineEdit::textEdited, this, [this] { RequestStop(); });
  connect(advancedText_, &QLineEdit::returnPressed, this, &PlaceSearchWindow::SubmitAdvancedSearch);
  connect(submit_, &QPushButton::clicked, this, &PlaceSearchWindow::SubmitAdvancedSearch);
  connect(advancedList_, &QTableView::clicked, this, [this](const QModelIndex& i) {
    RequestStop();
    UpdateFound(set_.Record(advancedModel_->RecordOf(i.row())), FromQt(advancedText_->text()));
  });
  connect(advancedList_, &QTableView::doubleClicked, this, [this] { DisplaySelectedPlace(); });
  connect(displayAdvanced, &QPushButton::clicked, this, [this] { DisplaySelectedPlace(); });
  connect(tabs_, &QTabWidget::currentChanged, this, [this] {
    RequestStop();
    // Clearing found_ stops a place found on one tab from being displayed from the other.
    found_.reset();
    SetStatus("");
  });
  connect(addWaypoint_, &QCheckBox::clicked, this, [this] { RequestStop(); });
  connect(toMap, &QPushButton::clicked, this, [this] { PlacesToMap(); });
}

PlaceSearchWindow::~PlaceSearchWindow() { WriteSettings(); }

void PlaceSearchWindow::LoadPlaceNames(const std::filesystem::path& pnf) {
  RequestStop();
  // The scan holds the set, so it is dropped and its matches cleared before the set is reopened.
  // The models are reset afterwards so they pick up the new count.
  advancedTimer_.stop();
  advanced_.reset();
  advancedMatches_.clear();
  set_.Open(pnf);  // closed (an empty list) when it cannot be read
  simpleModel_->Reset();
  advancedModel_->Reset();
  selectedIndex_ = 0;
  found_.reset();
  SetStatus("");
  RunSimpleSearch();
}

void PlaceSearchWindow::ShowWindow() {
  // Settings are read only on the first showing, so later showings keep whatever the user changed.
  if (!settingsRead_) ReadSettings();
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  tabs_->setCurrentIndex(0);
  simpleText_->setFocus();
  simpleText_->selectAll();
}

void PlaceSearchWindow::ReadSettings() {
  // This is set first; from now on, WriteSettings saves the window's state.
  settingsRead_ = true;
  const QRect screen = AvailableScreen();
  // For a 1920 x 1040 available area, the designed bounds are 645 wide (the smaller of 1890 and
  // 645) and 780 high, placed at 20, 60.
  const QRect designed(20, 60, std::min(screen.width() - 30, 645), screen.height() * 3 / 4);
  setGeometry(ini_ ? ReadWindowBounds(*ini_, maplib::kSecPlaceSearch, designed, screen) : designed);
  if (!ini_) return;
  simpleText_->setText(ToQt(maplib::ReadKey(*ini_, maplib::kPlaceSearchSimpleKey)));
  advancedText_->setText(ToQt(maplib::ReadKey(*ini_, maplib::kPlaceSearchAdvancedKey)));
  addWaypoint_->setChecked(maplib::ReadKey(*ini_, maplib::kPlaceSearchAddWPKey));
  for (int c = 0; c < maplib::kPlaceColumnCount; ++c) {
    const int width = ini_->ReadInteger(maplib::kSecPlaceSearch,
                                        std::string(maplib::kPlaceSearchColumnPrefix) + std::to_string(c), 0);
    // A missing or non-positive width keeps the width that MakeList set.
    if (width <= 0) continue;
    simpleList_->setColumnWidth(c, width);
    advancedList_->setColumnWidth(c, width);
  }
  RunSimpleSearch();
}

void PlaceSearchWindow::WriteSettings() {
  // Nothing is written before ReadSettings has run, so a window that was never shown cannot
  // overwrite stored settings with built-in defaults.
  if (!ini_ || !settingsRead_) return;
  WriteWindowBounds(*ini_, maplib::kSecPlaceSearch, geometry());
  maplib::WriteKey(*ini_, maplib::kPlaceSearchSimpleKey, FromQt(simpleText_->text()));
  maplib::WriteKey(*ini_, maplib::kPlaceSearchAdvancedKey, FromQt(advancedText_->text()));
  maplib::WriteKey(*ini_, maplib::kPlaceSearchAddWPKey, addWaypoint_->isChecked());
  for (int c = 0; c < maplib::kPlaceColumnCount; ++c)
    ini_->WriteInteger(maplib::kSecPlaceSearch, std::string(maplib::kPlaceSearchColumnPrefix) + std::to_string(c),
                       simpleList_->columnWidth(c));
}

void PlaceSearchWindow::RunSimpleSearch() {
  const std::string text = FromQt(simpleText_->text());
  if (hooks_.log) hooks_.log("Looking for \"" + text + "\"");
  selectedIndex_ = set_.FindNearest(text);
  if (set_.Count() == 0) {
    found_.reset();
    SetStatus("");
    return;
  }
  const QModelIndex index = simpleModel_->index(static_cast<int>(selectedIndex_), 0);
  // Scrolled so that the place stands in the middle only when it is out of sight.
  const QRect shown = simpleList_->viewport()->rect();
  // A row counts as visible only if its whole rectangle lies inside the viewport, so a partly
  // hidden row is centred too.
  const bool visible = shown.contains(simpleList_->visualRect(index));
  simpleList_->selectRow(index.row());
  if (!visible) simpleList_->scrollTo(index, QAbstractItemView::PositionAtCenter);
  UpdateFound(set_.Record(selectedIndex_), text);
}

void PlaceSearchWindow::UpdateFound(const maplib::PlaceNameRecord& r, const std::string& lookFor) {
  // found_ is cleared first, so a place that reaches no map leaves nothing to display and an empty
  // status.
  found_.reset();
  SetStatus("");
  geodesy::LatLon ll{};
  const bool parsed = geodesy::ParsePackedDMS(r.LatLon, ll);
  std::string onMap = parsed && hooks_.mapAt ? hooks_.mapAt(ll) : std::string();
  // A row of the advanced search whose position finds no map: the centre of the map it
  // names.
  if (onMap.empty() && tabs_->currentIndex() == 1 && hooks_.mapCentre) {
    if (const auto centre = hooks_.mapCentre(r.TopoMap)) {
      ll = *centre;
      onMap = hooks_.mapAt ? hooks_.mapAt(ll) : std::string();
    }
  }
  if (onMap.empty()) return;
  found_ = Found{r.Name, lookFor, ll};
  SetStatus("'" + r.Name + "'" + " found on " + onMap);
}

bool PlaceSearchWindow::DisplaySelectedPlace() {
  if (!found_ || !hooks_.showPlace) return false;
  // Returns whatever showPlace returns, or false when nothing is found or the hook is missing.
  return hooks_.showPlace(found_->position, AnnotationTextOf(found_->name), " Find Place: '" + found_->lookFor + "'",
                          addWaypoint_->isChecked());
}

void PlaceSearchWindow::SubmitAdvancedSearch() {
  // Submit stays disabled until FinishAdvancedSearch, so only one scan runs at a time. Clearing
  // stopRequested_ discards a stop left over from earlier typing.
  submit_->setEnabled(false);
  stopRequested_ = false;
  advancedMatches_.clear();
  advancedModel_->Reset();
  found_.reset();
  advanced_.emplace(set_, FromQt(advancedText_->text()));
  SetStatus(maplib::SubstringSearchProgressText(0, set_.LastIndex(), 0));
  advancedTimer_.start();
}

void PlaceSearchWindow::AdvancedStep() {
  if (!advanced_) return advancedTimer_.stop();
  if (stopRequested_) return FinishAdvancedSearch("Advanced search aborted by user");
  const bool more = advanced_->Step(maplib::PlaceNameSubstringSearch::kProgressInterval);
  const size_t before = advancedMatches_.size();
  const auto& matches = advanced_->Matches();
  // Matches() holds every match found so far, and only those past the count already copied are
  // appended. For example, with 3 copied and 5 held, two are appended and announced as rows 3 and
  // 4.
  advancedMatches_.insert(advancedMatches_.end(), matches.begin() + static_cast<std::ptrdiff_t>(before), matches.end());
  advancedModel_->RowsAdded(before);
  // The last slice ends the scan and reports the match count; otherwise the status shows the
  // records scanned against LastIndex.
  if (!more) return FinishAdvancedSearch(maplib::SubstringSearchDoneText(advancedMatches_.size()));
  SetStatus(maplib::SubstringSearchProgressText(advanced_->Scanned(), set_.LastIndex(), advancedMatches_.size()));
}

void PlaceSearchWindow::FinishAdvancedSearch(const std::string& status) {
  advancedTimer_.stop();
  advanced_.reset();
  submit_->setEnabled(true);
  SetStatus(status);
}

size_t PlaceSearchWindow::PlacesToMap() {
  stopRequested_ = false;
  // Without an extent for the shown map or an annotation hook, nothing is added and 0 is returned.
  const auto extent = hooks_.shownMapExtent ? hooks_.shownMapExtent() : std::nullopt;
  if (!extent || !hooks_.addAnnotation) return 0;
  const auto [south, north, west, east] = *extent;
  size_t added = 0, parsed = 0;
  std::string block;
  constexpr size_t kBlock = maplib::PlaceNameSubstringSearch::kProgressInterval;
  // The file is read in blocks of kProgressInterval records; a block that cannot be read ends the
  // scan, keeping what was added so far.
  for (size_t first = 0; first < set_.Count() && !stopRequested_; first += kBlock) {
    const size_t n = std::min(kBlock, set_.Count() - first);
    if (!set_.ReadRaw(first, n, block)) break;
    for (size_t i = 0; i < n && !stopRequested_; ++i) {
      const auto r =
          maplib::DecodePlaceName(reinterpret_cast<const uint8_t*>(block.data()) + i * maplib::kPlaceNameRecordSize);
      geodesy::LatLon ll{};
      if (!geodesy::ParsePackedDMS(r.LatLon, ll)) continue;
      // Every kBlock-th parsed record shows progress and lets the event loop run. These are the
      // only moments input is handled during the scan, so a stop takes effect only here.
      if (++parsed % kBlock == 0) {
        SetStatus("Searching @" + std::to_string(first + i) + "/" + std::to_string(set_.LastIndex()));
        QCoreApplication::processEvents();
      }
      // The bounds are inclusive on all sides, so a place exactly on the north edge is added.
      if (ll.Y < south || ll.Y > north || ll.X < west || ll.X > east) continue;
      SetStatus(("Adding " + r.Name).substr(0, 77));
      hooks_.addAnnotation(ll, r.Name, " coordinate from Find by Name");
      ++added;
    }
  }
  SetStatus("Added " + std::to_string(added) + " placenames as annotations.");
  // The map is redrawn once after all additions, not once per place.
  if (hooks_.redraw) hooks_.redraw();
  return added;
}

QString PlaceSearchWindow::StatusText() const { return status_->text(); }

void PlaceSearchWindow::SetStatus(const std::string& text) { status_->setText(ToQt(text)); }

void PlaceSearchWindow::closeEvent(QCloseEvent* e) {
  // Closing stops any scan and saves settings; hiding (Escape included) only stops, leaving the
  // saving to close or the destructor.
  RequestStop();
  WriteSettings();
  QWidget::closeEvent(e);
}

void PlaceSearchWindow::hideEvent(QHideEvent* e) {
  RequestStop();
  QWidget::hideEvent(e);
}

void PlaceSearchWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace viewer
