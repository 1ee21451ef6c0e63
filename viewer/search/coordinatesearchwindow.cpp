/*
 * Implements the coordinate search dialog as a Qt window over the window-free helpers. The
 * constructor reads the stored keys, builds all six tabs from them, and gives each tab a
 * single-shot timer. Typing restarts that timer; when it fires, on a tab change, or on Open,
 * ReadTab turns the tab's fields into parser text. UpDateAll then parses that text into
 * `entered_`, finds a map containing it, writes the result line and enables or disables the two
 * action buttons. Those buttons act only through the optional callbacks showPosition, markFound
 * and addWaypoint. The configuration is written only by SaveSettings.
 */
#include "viewer/search/coordinatesearchwindow.h"

#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/text1252.h"
#include "geodesy/coordformat.h"
#include "geodesy/coordparse.h"
#include "geodesy/utm.h"
#include "viewer/qtext.h"

namespace viewer {

namespace {

// This is how long the window waits after the last change to a tab's fields before rereading that
// tab.
constexpr int kChangePauseMs = 700;

// `width` caps the field's maximum width in pixels, 50 unless given.
QLineEdit* Field(QWidget* parent, const char* name, const std::string& text, int width = 50) {
  auto* e = new QLineEdit(ToQt(text), parent);
  e->setObjectName(name);
  e->setMaximumWidth(width);
  return e;
}

QComboBox* Choice(QWidget* parent, const char* name, const QStringList& items, int index) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems(items);
  // A stored index outside the list falls back to the first item.
  c->setCurrentIndex(index >= 0 && index < items.size() ? index : 0);
  return c;
}

std::string Text(const QLineEdit* e) { return FromQt(e->text()); }
std::string Text(const QComboBox* c) { return FromQt(c->currentText()); }

}  // namespace

CoordinateSearchWindow::CoordinateSearchWindow(maplib::Session& session, maplib::MapTable& table, maplib::IniFile& ini,
                                               QWidget* parent)
    : QDialog(parent), session_(session), table_(table), ini_(ini) {
  setObjectName("FindCoor");
  setWindowTitle("Search for a Coordinate");
  settings_.Read(ini_);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("Tabs");
  for (int t = 0; t < kCoordinateTabCount; ++t) {
    const auto tab = static_cast<CoordinateTab>(t);
    pages_[t] = BuildTab(tab);
    tabs_->addTab(pages_[t], CoordinateTabTitle(tab));
    timers_[t] = new QTimer(this);
    timers_[t]->setSingleShot(true);
    timers_[t]->setInterval(kChangePauseMs);
    // Each tab has its own timer, and that timer rereads only its own tab.
    connect(timers_[t], &QTimer::timeout, this, [this, tab] { ReadTab(tab); });
    // Every change of a field of the tab restarts its timer.
    for (QLineEdit* e : pages_[t]->findChildren<QLineEdit*>())
      connect(e, &QLineEdit::textEdited, timers_[t], qOverload<>(&QTimer::start));
    // Combo boxes also signal on programmatic changes. That is why ReadTab and Open block signals
    // while they set eSection_ and eMeridians_. Line edits are wired to textEdited, which fires
    // only for user edits, so setText does not restart a timer.
    for (QComboBox* c : pages_[t]->findChildren<QComboBox*>())
      connect(c, &QComboBox::currentTextChanged, timers_[t], qOverload<>(&QTimer::start));
  }
  // The free form tab parses nothing until the user has typed in its box. Opening the tab
  // therefore does not parse the stored text.
  connect(eFF_, &QLineEdit::textEdited, this, [this] { freeFormChanged_ = true; });
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    // The left tab's pending timer is stopped so that a late timeout cannot replace the new tab's
    // result. The new tab is then read at once.
    if (lastTab_ >= 0 && lastTab_ != index) timers_[lastTab_]->stop();
    lastTab_ = index;
    if (index >= 0) ReadTab(static_cast<CoordinateTab>(index));
  });

  edComments_ = Field(this, "edComments", settings_.Comments, QWIDGETSIZE_MAX);
  notes_ = new QLabel(this);
  notes_->setObjectName("CoorNotes");
  notes_->setWordWrap(true);
  show_ = new QPushButton("&Show Location", this);
  show_->setObjectName("ShowLocation");
  add_ = new QPushButton("&Add as Waypoint and Show Location", this);
  add_->setObjectName("AddWaypoint");
  auto* clip = new QPushButton("Load coordinate from Clipboard", this);
  clip->setObjectName("LoadFromClipboard");
  auto* close = new QPushButton("&Close", this);
  connect(show_, &QPushButton::clicked, this, &CoordinateSearchWindow::ShowLocation);
  connect(add_, &QPushButton::clicked, this, &CoordinateSearchWindow::AddAsWaypointAndShow);
  connect(clip, &QPushButton::clicked, this, &CoordinateSearchWindow::LoadFromClipboard);
  connect(close, &QPushButton::clicked, this, &QDialog::hide);

  auto* comments = new QHBoxLayout;
  comments->addWidget(new QLabel("Comments:", this));
  comments->addWidget(edComments_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(show_);
  buttons->addWidget(add_);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* all = new QVBoxLayout(this);
  all->addWidget(tabs_);
  all->addWidget(clip, 0, Qt::AlignLeft);
  all->addLayout(comments);
  all->addWidget(notes_);
  all->addLayout(buttons);
  // Both action buttons start disabled until a coordinate has been found.
  Found(false);

  // A place off the screen moves to its bottom-right corner.
  move(settings_.Left, settings_.Top);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->availableGeometry();
    // A stored position counts as off screen if either coordinate is negative or lies within 12
    // pixels of the available area's bottom or right edge. The window then sits 10 pixels in from
    // that corner.
    if (settings_.Top < 0 || settings_.Top > s.bottom() - 12 || settings_.Left < 0 || settings_.Left > s.right() - 12)
      move(s.right() - 10 - sizeHint().width(), s.bottom() - 10 - sizeHint().height());
  }
}

CoordinateSearchWindow::~CoordinateSearchWindow() = default;

// Only the given tab's widgets are created here. The constructor builds all six before any read,
// because ReadTab and SaveSettings use every field.
QWidget* CoordinateSearchWindow::BuildTab(CoordinateTab tab) {
  auto* page = new QWidget(this);
  auto* g = new QGridLayout(page);
  const QStringList ns{"N", "S"}, ew{"W", "E"};
  const CoordinateSearchSettings& s = settings_;
  // The label goes in column 0 and the widgets in columns 1 onward. The column after the last
  // widget stretches, keeping the fields packed to the left.
  auto row = [&](int r, const char* label, std::initializer_list<QWidget*> widgets) {
    g->addWidget(new QLabel(label, page), r, 0);
    int c = 1;
    for (QWidget* w : widgets) g->addWidget(w, r, c++);
    g->setColumnStretch(c, 1);
  };
  switch (tab) {
    case CoordinateTab::Dms:
      dmsDns_ = Field(page, "dmsDns", s.DmsLatD);
      dmsMns_ = Field(page, "dmsMns", s.DmsLatM);
      dmsSns_ = Field(page, "dmsSns", s.DmsLatS, 70);
      dmsNS_ = Choice(page, "dmsNS", ns, s.DmsNS);
      dmsDew_ = Field(page, "dmsDew", s.DmsLonD);
      dmsMew_ = Field(page, "dmsMew", s.DmsLonM);
      dmsSew_ = Field(page, "dmsSew", s.DmsLonS, 70);
      dmsEW_ = Choice(page, "dmsEW", ew, s.DmsEW);
      row(0, "Latitude", {dmsDns_, dmsMns_, dmsSns_, dmsNS_});
      row(1, "Longitude", {dmsDew_, dmsMew_, dmsSew_, dmsEW_});
      break;
    case CoordinateTab::DMm:
      dmDns_ = Field(page, "dmDns", s.DMmLatD);
      dmMns_ = Field(page, "dmMns", s.DMmLatM, 80);
      dmNS_ = Choice(page, "dmNS", ns, s.DMmNS);
      dmDew_ = Field(page, "dmDew", s.DMmLonD);
      dmMew_ = Field(page, "dmMew", s.DMmLonM, 80);
      dmEW_ = Choice(page, "dmEW", ew, s.DMmEW);
      row(0, "Latitude", {dmDns_, dmMns_, dmNS_});
      row(1, "Longitude", {dmDew_, dmMew_, dmEW_});
      break;
    case CoordinateTab::Dd:
      dDns_ = Field(page, "dDns", s.DdLat, 110);
      dNS_ = Choice(page, "dNS", ns, s.DdNS);
      dDew_ = Field(page, "dDew", s.DdLon, 110);
      dEW_ = Choice(page, "dEW", ew, s.DdEW);
      row(0, "Latitude", {dDns_, dNS_});
      row(1, "Longitude", {dDew_, dEW_});
      break;
    case CoordinateTab::Utm: {
      QStringList zones;
      // Index 0 is zone 8, so the default stored index 2 shows zone 10.
      for (int z = 8; z <= 20; ++z) zones << QString::number(z);
      utmX_ = Field(page, "utmX", s.UtmX, 110);
      utmY_ = Field(page, "utmY", s.UtmY, 110);
      utmNS_ = Choice(page, "utmNS", ns, s.UtmNS);
      utmZone_ = Choice(page, "utmZone", zones, s.UtmZone);
      row(0, "Easting (m)", {utmX_});
      row(1, "Northing (m)", {utmY_, utmNS_});
      row(2, "Zone", {utmZone_});
      g->addWidget(new QLabel("NAD27", page), 3, 1);
      break;
    }
    case CoordinateTab::FreeForm:
      eFF_ = Field(page, "eFF", s.FreeForm, QWIDGETSIZE_MAX);
      row(0, "Coordinate", {eFF_});
      // On this tab the one field takes the stretch, and the stretch that `row` put on column 2 is
      // removed.
      g->setColumnStretch(1, 1);
      g->setColumnStretch(2, 0);
      break;
    case CoordinateTab::Pls: {
      QStringList sections;
      // Sections run 0 to 36, so an item's index equals its number. The editable box then shows
      // the stored text even when it is not in the list.
      for (int n = 0; n <= 36; ++n) sections << QString::number(n);
      eTWN_ = Field(page, "eTWN", s.Pls.Township);
      eTWN_->setMaxLength(3);
      eTwnNS_ = Field(page, "eTwnNS", s.Pls.TownshipNS, 30);
      eTwnH_ = Field(page, "eTwnH", s.Pls.TownshipHalf, 30);
      eRange_ = Field(page, "eRange", s.Pls.Range);
      eRangeEW_ = Field(page, "eRangeEW", s.Pls.RangeEW, 30);
      eRangeH_ = Field(page, "eRangeH", s.Pls.RangeHalf, 30);
      eSection_ = Choice(page, "eSection", sections, 1);
      eSection_->setEditable(true);
      eSection_->setCurrentText(ToQt(s.Pls.Section));
      // The meridian list is filled in Open, from the survey data, each time the window opens.
      eMeridians_ = new QComboBox(page);
      eMeridians_->setObjectName("eMeridians");
      row(0, "Township", {eTWN_, eTwnNS_, eTwnH_});
      row(1, "Range", {eRange_, eRangeEW_, eRangeH_});
      row(2, "Section", {eSection_});
      g->addWidget(new QLabel("Meridian", page), 3, 0);
      g->addWidget(eMeridians_, 3, 1, 1, 4);
      break;
    }
  }
  return page;
}

void CoordinateSearchWindow::Open() {
  const bool survey = session_.Survey.Active();
  const int plsIndex = static_cast<int>(CoordinateTab::Pls);
  {
    // The tab to show first: the stored one, or D M S for the township tab of a map set
    // without land-survey data. Read once, below.
    const QSignalBlocker quiet(tabs_);
    // The stored tab is applied only while `lastTab_` is negative, before a tab has been recorded.
    // With no survey data, a stored PLS tab (the default 0) falls back to D M S and the PLS tab is
    // hidden.
    if (lastTab_ < 0) tabs_->setCurrentIndex(static_cast<int>(TabOfSetting(settings_.Tab)));
    if (!survey && tabs_->currentIndex() == plsIndex) tabs_->setCurrentIndex(static_cast<int>(CoordinateTab::Dms));
    tabs_->setTabVisible(plsIndex, survey);
    lastTab_ = tabs_->currentIndex();
  }
  if (survey) {
    // The current choice survives reopening. The first time, the stored meridian text is used
    // instead. The list is tab-separated with empty parts skipped, and a stored text not found in
    // it selects the first entry.
    const QString stored = eMeridians_->count() > 0 ? eMeridians_->currentText() : ToQt(settings_.Pls.Meridian);
    const QSignalBlocker quiet(eMeridians_);
    eMeridians_->clear();
    for (const QString& m : ToQt(session_.Survey.MeridianList()).split('\t', Qt::SkipEmptyParts))
      eMeridians_->addItem(m);
    const int at = eMeridians_->findText(stored);
    eMeridians_->setCurrentIndex(at >= 0 ? at : 0);
  }
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  ReadTab(ActiveTab());
}

CoordinateTab CoordinateSearchWindow::ActiveTab() const { return static_cast<CoordinateTab>(tabs_->currentIndex()); }

void CoordinateSearchWindow::SelectTab(CoordinateTab tab) { tabs_->setCurrentIndex(static_cast<int>(tab)); }

QString CoordinateSearchWindow::Notes() const { return notes_->text(); }

void CoordinateSearchWindow::ReadTab(CoordinateTab tab) {
  // Stopping the timer keeps a pending timeout from repeating the read done here.
  timers_[static_cast<int>(tab)]->stop();
  switch (tab) {
    case CoordinateTab::Dms:
      UpDateAll(DmsEntryText(Text(dmsDns_), Text(dmsMns_), Text(dmsSns_), Text(dmsNS_), Text(dmsDew_), Text(dmsMew_),
                             Text(dmsSew_), Text(dmsEW_)));
      break;
    case CoordinateTab::DMm:
      UpDateAll(DMmEntryText(Text(dmDns_), Text(dmMns_), Text(dmNS_), Text(dmDew_), Text(dmMew_), Text(dmEW_)));
      break;
    case CoordinateTab::Dd: UpDateAll(DdEntryText(Text(dDns_), Text(dNS_), Text(dDew_), Text(dEW_))); break;
    case CoordinateTab::Utm: UpDateAll(UtmEntryText(Text(utmX_), Text(utmY_), Text(utmNS_), Text(utmZone_))); break;
    case CoordinateTab::FreeForm:
      if (freeFormChanged_) UpDateAll(Text(eFF_));
      break;
    case CoordinateTab::Pls: {
      PlsFields f{Text(eTWN_),     Text(eTwnNS_),  Text(eTwnH_),    Text(eRange_),
                  Text(eRangeEW_), Text(eRangeH_), Text(eSection_), Text(eMeridians_)};
      const PlsEntry e = ReadPlsFields(f);
      // The normalised texts are written back. setText does not emit textEdited, so this does not
      // restart the timer.
      eTwnNS_->setText(ToQt(f.TownshipNS));
      eTwnH_->setText(ToQt(f.TownshipHalf));
      eRangeEW_->setText(ToQt(f.RangeEW));
      eRangeH_->setText(ToQt(f.RangeHalf));
      {
        const QSignalBlocker quiet(eSection_);
        eSection_->setCurrentText(ToQt(f.Section));
      }
      // Without a meridian or a known section, the old result is cleared and a message is shown
      // without parsing.
      if (!e.HasMeridian) {
        found_ = false;
        entered_ = {};
        notes_->setText(kPlsNoMeridian);
        Found(false);
        return;
      }
      const auto at = session_.Survey.SectionPosition(e.Township, e.Section);
      if (!at) {
        found_ = false;
        entered_ = {};
        notes_->setText(kPlsNoSection);
        Found(false);
        return;
      }
      // The section's position goes through the same parser as typed coordinates.
      UpDateAll(SectionPositionText(*at));
      break;
    }
  }
}

void CoordinateSearchWindow::UpDateAll(const std::string& text) {
  std::string comment, cleaned;
  // The session's parser state is passed in. LoadFromClipboard passes a copy when it only probes.
  if (!geodesy::ParseCoordinate(text, entered_, comment, cleaned, session_.Parser)) {
    notes_->setText(kCoordinateNotParsed);
    Found(false);
    return;
  }
  // A negative index means no map in the table holds the point.
  const int index = table_.FindMapAt(entered_, maplib::kMapUnknown, 0.0125L);
  if (index < 0) {
    notes_->setText(kCoordinateOnNoMap);
    Found(false);
    return;
  }
  const maplib::MapInfoRecord& map = table_[index];
  // The UTM position is taken in the found map's zone. If the conversion fails, it is set to {0,
  // 0, -1}.
  if (!geodesy::TryLatLonToUTM(entered_, geodesy::kNAD27, map.UTMZone, enteredUtm_)) enteredUtm_ = {0, 0, -1};
  // Without a disksOf callback, the result line ends with nothing after "on the ".
  notes_->setText(ToQt(LocationFoundNotes(map.MapName, disksOf ? disksOf(map.Filename) : "")));
  Found(true);
}

// This is the one place that keeps `found_` and the enabled state of both action buttons in step.
void CoordinateSearchWindow::Found(bool found) {
  found_ = found;
  show_->setEnabled(found);
  add_->setEnabled(found);
}

void CoordinateSearchWindow::ShowLocation() {
  // Nothing happens unless a position was found and showPosition exists and returns true. Only
  // then is the point marked.
  if (!found_ || !showPosition || !showPosition(entered_)) return;
  if (markFound) markFound(entered_);
}

void CoordinateSearchWindow::AddAsWaypointAndShow() {
  if (!found_ || !showPosition || !showPosition(entered_)) return;
  // The waypoint gets the trimmed comment text, and only after the position was shown.
  if (addWaypoint) addWaypoint(entered_, common::Trim(Text(edComments_)));
}

void CoordinateSearchWindow::LoadFromClipboard() {
  const std::string clip = FromQt(QGuiApplication::clipboard()->text());
  if (clip.empty()) return;
  geodesy::LatLon ll;
  std::string comment, cleaned;
  // Probing on a copy leaves the session's parser state as it was if the clipboard does not parse.
  // UpDateAll then parses the clipboard again with the real state.
  geodesy::ParserState probe = session_.Parser;  // the box's text, not yet an entry
  if (!geodesy::ParseCoordinate(clip, ll, comment, cleaned, probe)) return;
  // The free form box receives the position in D M S. setText neither restarts the timer nor sets
  // `freeFormChanged_`.
  eFF_->setText(ToQt(geodesy::PairText(geodesy::kFormatDMS, ll, true)));
  UpDateAll(clip);
}

void CoordinateSearchWindow::SaveSettings() {
  CoordinateSearchSettings& s = settings_;
  // Top comes from y and Left from x, matching move(Left, Top) in the constructor.
  s.Top = y();
  s.Left = x();
  s.Comments = Text(edComments_);
  s.DmsLatD = Text(dmsDns_);
  s.DmsLatM = Text(dmsMns_);
  s.DmsLatS = Text(dmsSns_);
  s.DmsLonD = Text(dmsDew_);
  s.DmsLonM = Text(dmsMew_);
  s.DmsLonS = Text(dmsSew_);
  s.DmsNS = dmsNS_->currentIndex();
  s.DmsEW = dmsEW_->currentIndex();
  s.DMmLatD = Text(dmDns_);
  s.DMmLatM = Text(dmMns_);
  s.DMmLonD = Text(dmDew_);
  s.DMmLonM = Text(dmMew_);
  s.DMmNS = dmNS_->currentIndex();
  s.DMmEW = dmEW_->currentIndex();
  s.DdLat = Text(dDns_);
  s.DdLon = Text(dDew_);
  s.DdNS = dNS_->currentIndex();
  s.DdEW = dEW_->currentIndex();
  s.UtmX = Text(utmX_);
  s.UtmY = Text(utmY_);
  s.UtmNS = utmNS_->currentIndex();
  s.UtmZone = utmZone_->currentIndex();
  s.FreeForm = Text(eFF_);
  s.Pls = {
      Text(eTWN_),     Text(eTwnNS_),  Text(eTwnH_),    Text(eRange_),
      Text(eRangeEW_), Text(eRangeH_), Text(eSection_), eMeridians_->count() > 0 ? Text(eMeridians_) : s.Pls.Meridian};
  s.Tab = SettingOfTab(ActiveTab());
  // The keys are read once, in the constructor, and reach the configuration only through this
  // call.
  s.Write(ini_);
}

}  // namespace viewer
