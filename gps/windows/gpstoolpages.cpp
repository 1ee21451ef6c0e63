// The main window's pages and menus: which controls it has and what each one runs.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/version.h"
#include "gps/comsetup.h"
#include "gps/garminpositionpoll.h"
#include "gps/nmeasentencemap.h"
#include "gps/windows/gpstoolwindow.h"
#include "gps/windows/tooldialogs.h"

namespace gps {

namespace {

// Fills a combo box in the given order, so an item's index is its position in the list.
QComboBox* Choice(QWidget* parent, std::initializer_list<const char*> items) {
  auto* box = new QComboBox(parent);
  for (const char* item : items) box->addItem(item);
  return box;
}

// The same for the std::array choice tables.
template <size_t N>
QComboBox* Choice(QWidget* parent, const std::array<const char*, N>& items) {
  auto* box = new QComboBox(parent);
  for (const char* item : items) box->addItem(item);
  return box;
}

}  // namespace

// Tabs are added in the order list, setup, tracking, giving the indices 0, 1 and 2 that ShowList,
// RequireBrand and the menu actions select; BuildMenus reads listWidget_, displayPosition_ and
// autoCenter_, so this must run first.
void GpsToolWindow::BuildPages() {
  pages_ = new QTabWidget(this);
  setCentralWidget(pages_);
  // One fixed-width font for the list, the sentence map and the lamp texts.
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

  // The coordinate list.
  listPage_ = new QWidget(pages_);
  auto* listLayout = new QVBoxLayout(listPage_);
  // Connects a click to a member function and gives the button an object name.
  auto button = [this](const QString& caption, const QString& name, QWidget* parent, void (GpsToolWindow::*run)()) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    connect(b, &QPushButton::clicked, this, run);
    return b;
  };
  auto* load = new QGroupBox("1. Load Coordinates From", listPage_);
  auto* loadLayout = new QVBoxLayout(load);
  auto* loadRow = new QHBoxLayout;
  loadLayout->addLayout(loadRow);
  loadRow->addWidget(button("Cartavo", "loadViewer", load, &GpsToolWindow::LoadFromViewer));
  loadRow->addWidget(button("Waypoint File", "loadFile", load, &GpsToolWindow::LoadFromFile));
  loadRow->addWidget(button("GPS Receiver", "loadGps", load, &GpsToolWindow::LoadFromGps));
  // MergeLoaded passes this checkbox's state to list_.Merge.
  append_ = new QCheckBox("Append new coordinates to existing", load);
  loadLayout->addWidget(append_);
  auto* edit = new QGroupBox("2. Edit and Select Coordinates to Save", listPage_);
  auto* editLayout = new QVBoxLayout(edit);
  listWidget_ = new QListWidget(edit);
  // Several rows can be selected; TakeSelection copies them into list_.
  listWidget_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  listWidget_->setFont(fixed);
  // The actions BuildMenus adds to listWidget_ become its right-click menu.
  listWidget_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Double-click edits the current row.
  connect(listWidget_, &QListWidget::itemDoubleClicked, this, [this] { EditWaypoint(); });
  editLayout->addWidget(listWidget_);
  auto* save = new QGroupBox("3. Save Selected Coordinates To", listPage_);
  auto* saveRow = new QHBoxLayout(save);
  saveRow->addWidget(button("Cartavo", "saveViewer", save, &GpsToolWindow::SaveToViewer));
  saveRow->addWidget(button("Waypoint File", "saveFile", save, &GpsToolWindow::SaveToFile));
  saveRow->addWidget(button("GPS Receiver", "saveGps", save, &GpsToolWindow::SaveToGps));
  listLayout->addWidget(load);
  listLayout->addWidget(edit, 1);
  listLayout->addWidget(save);
  // The & makes Alt+C select this tab.
  pages_->addTab(listPage_, "&Coordinate List");

  // The receiver set-up.
  auto* setup = new QWidget(pages_);
  auto* setupLayout = new QVBoxLayout(setup);
  auto* brandRow = new QFormLayout;
  brand_ = new QComboBox(setup);
  // An item's index equals its brand number, which the Defaults button reads back through
  // currentIndex.
  for (int b = 0; b < kBrandCount; ++b) brand_->addItem(QString::fromStdString(BrandCaption(b)));
  brandRow->addRow("GPS Brand", brand_);
  setupLayout->addLayout(brandRow);
  portGroup_ = new QGroupBox("COM Port Settings", setup);
  auto* portGrid = new QGridLayout(portGroup_);
  comPort_ = Choice(portGroup_, kComPortChoices);
  comPort_->setObjectName("comPort");
  baud_ = Choice(portGroup_, kBaudChoices);
  dataBits_ = Choice(portGroup_, kDataBitsChoices);
  parity_ = Choice(portGroup_, kParityChoices);
  portGrid->addWidget(new QLabel("Com Port", portGroup_), 0, 0);
  portGrid->addWidget(comPort_, 0, 1);
  portGrid->addWidget(new QLabel("Baud Rate", portGroup_), 0, 2);
  portGrid->addWidget(baud_, 0, 3);
  portGrid->addWidget(new QLabel("Data Bits", portGroup_), 1, 0);
  portGrid->addWidget(dataBits_, 1, 1);
  portGrid->addWidget(new QLabel("Parity", portGroup_), 1, 2);
  portGrid->addWidget(parity_, 1, 3);
  auto* defaults = new QPushButton("&Defaults", portGroup_);
  portGrid->addWidget(defaults, 2, 3);
  setupLayout->addWidget(portGroup_);
  auto* test = new QGroupBox("GPS Communication Test", setup);
  auto* testLayout = new QGridLayout(test);
  testResult_ = new QPlainTextEdit(test);
  testResult_->setObjectName("testResult");
  testResult_->setReadOnly(true);
  testResult_->setMaximumHeight(52);
  testLayout->addWidget(button("Test GPS Link", "testLink", test, &GpsToolWindow::TestLink), 0, 0);
  testLayout->addWidget(button("COM Debug", "comDebug", test, &GpsToolWindow::ShowComDebug), 1, 0);
  // The result box spans both button rows.
  testLayout->addWidget(testResult_, 0, 1, 2, 1);
  setupLayout->addWidget(test);
  auto* datum = new QGroupBox("Datum Conversion (set to match Datum selected in GPS)", setup);
  auto* datumRow = new QHBoxLayout(datum);
  conversion_ = Choice(datum, {"NAD27-CONUS default", "NAD27-Alaska", "NAD27-Canada"});
  datumRow->addWidget(conversion_);
  iconGroup_ = new QGroupBox("Default GPS Icon", setup);
  auto* iconRow = new QHBoxLayout(iconGroup_);
  defaultIcon_ = new QLineEdit(iconGroup_);
  defaultIcon_->setMaximumWidth(80);
  iconRow->addWidget(defaultIcon_);
  setupLayout->addWidget(datum);
  auto* bottom = new QHBoxLayout;
  erase_ = button("Erase All Waypoints in GPS", "erase", setup, &GpsToolWindow::EraseAllWaypoints);
  bottom->addWidget(iconGroup_);
  bottom->addWidget(erase_, 0, Qt::AlignBottom);
  bottom->addStretch();
  // Done returns to the coordinate list.
  bottom->addWidget(button("&Done", "done", setup, &GpsToolWindow::ShowList), 0, Qt::AlignBottom);
  setupLayout->addLayout(bottom);
  setupLayout->addStretch();
  pages_->addTab(setup, "GPS Setup");

  // Live tracking.
  auto* nmea = new QWidget(pages_);
  auto* nmeaLayout = new QVBoxLayout(nmea);
  auto* mapGroup = new QGroupBox("NMEA Sentence Selection for Real Time Tracking", nmea);
  mapGroup->setToolTip("Select the NMEA messages to use for current coordinates");
  auto* mapLayout = new QVBoxLayout(mapGroup);
  auto* sentences = new QListWidget(mapGroup);
  sentences->setObjectName("sentenceMap");
  sentences->setFont(fixed);
  sentences->setMaximumHeight(90);
  // One checkable row per entry, in entry order, so row i is entry i.
  for (const auto& entry : sentenceMap_->Entries()) {
    auto* item = new QListWidgetItem(ToQString(entry.Line), sentences);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(entry.Checked ? Qt::Checked : Qt::Unchecked);
  }
  connect(sentences, &QListWidget::itemChanged, this, [this, sentences](QListWidgetItem* item) {
    const int row = sentences->row(item);
    // Ignores rows outside the map and changes that leave the check state as the entry already has
    // it, such as text edits.
    if (row < 0 || static_cast<size_t>(row) >= sentenceMap_->Entries().size()) return;
    const bool checked = item->checkState() == Qt::Checked;
    if (checked == sentenceMap_->Entries()[static_cast<size_t>(row)].Checked) return;
    // Every row's text is then rewritten from the map, with signals blocked so the rewrites do not
    // re-enter this handler.
    sentenceMap_->SetChecked(static_cast<size_t>(row), checked);
    QSignalBlocker block(sentences);
    for (int i = 0; i < sentences->count(); ++i)
      sentences->item(i)->setText(ToQString(sentenceMap_->Entries()[static_cast<size_t>(i)].Line));
  });
  mapLayout->addWidget(sentences);
  nmeaLayout->addWidget(mapGroup);
  checksum_ = new QCheckBox("Require Checksum on NMEA Sentences", nmea);
  autoCenter_ = new QCheckBox("Automatically center map over GPS position (Shift-F10)", nmea);
  displayPosition_ = new QCheckBox("Display current GPS position in Cartavo (Shift+F9)", nmea);
  // Each toggle copies all controls into the settings.
  for (QCheckBox* box : {checksum_, autoCenter_, displayPosition_}) {
    nmeaLayout->addWidget(box);
    connect(box, &QCheckBox::toggled, this, [this] { TakeSettingsFromControls(); });
  }
  auto* form = new QFormLayout;
  interval_ = Choice(nmea, {"5 seconds", "10 seconds", "15 seconds", "30 seconds", "45 seconds", "1 minute"});
  form->addRow("Position Update Interval", interval_);
  auto* nameRow = new QHBoxLayout;
  nextName_ = new QLineEdit(nmea);
  nextName_->setMaxLength(6);
  nameRow->addWidget(nextName_);
  nameRow->addWidget(button("Add WP Now (F9)", "addNow", nmea, &GpsToolWindow::QuickAdd));
  form->addRow("Next WPName", nameRow);
  // Builds a 14 px lamp label and a selectable fixed-font text label, handing both back through
  // the reference arguments.
  auto lampRow = [&](const char* caption, QLabel*& lamp, QLabel*& text) {
    auto* row = new QHBoxLayout;
    lamp = new QLabel(nmea);
    lamp->setFixedSize(14, 14);
    text = new QLabel(nmea);
    text->setFont(fixed);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(lamp);
    row->addWidget(text, 1);
    form->addRow(caption, row);
  };
  lampRow("From GPS", sentenceLamp_, fromGps_);
  lampRow("Position", positionLamp_, position_);
  position_->setObjectName("position");
  preamble_ = new QLabel(nmea);
  form->addRow("Preamble", preamble_);
  nmeaLayout->addLayout(form);
  nmeaLayout->addStretch();
  // && shows a literal ampersand in the tab caption.
  pages_->addTab(nmea, "NMEA && Tracking Setup");

  ShowTracking();
  status_ = new QLabel(this);
  statusBar()->addWidget(status_, 1);

  // activated fires only on a user's choice, not on a programmatic setCurrentIndex, so
  // ApplySettingsToControls does not re-trigger these handlers.
  connect(brand_, &QComboBox::activated, this, &GpsToolWindow::BrandChosen);
  // A change to any one port field applies all port settings at once.
  for (QComboBox* box : {comPort_, baud_, dataBits_, parity_})
    connect(box, &QComboBox::activated, this, [this] { ApplyPortSettings(); });
  // Resets the port settings for the chosen brand's caption, shows them in the controls, then
  // applies them.
  connect(defaults, &QPushButton::clicked, this, [this] {
    settings_.Com.SetDefaults(BrandCaption(brand_->currentIndex()));
    ApplySettingsToControls();
    ApplyPortSettings();
  });
  connect(conversion_, &QComboBox::activated, this, [this] { TakeSettingsFromControls(); });
  // Besides storing the interval, runs one poll at once.
  connect(interval_, &QComboBox::activated, this, [this] {
    TakeSettingsFromControls();
    poll_->RunNow();
  });
}

void GpsToolWindow::BuildMenus() {
  // Adds a menu action; an empty key sequence sets no shortcut.
  auto add = [this](QMenu* menu, const QString& text, const QKeySequence& key, void (GpsToolWindow::*run)()) {
    QAction* a = menu->addAction(text);
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, run);
    return a;
  };
  fileMenu_ = menuBar()->addMenu("&File");
  add(fileMenu_, "Load From &Cartavo", Qt::Key_F2, &GpsToolWindow::LoadFromViewer);
  add(fileMenu_, "&Load From &Waypoint File", Qt::Key_F3, &GpsToolWindow::LoadFromFile);
  add(fileMenu_, "Load From &GPS", Qt::Key_F4, &GpsToolWindow::LoadFromGps);
  add(fileMenu_, "Load From USB Receiver (GPX)", {}, &GpsToolWindow::LoadFromUsbReceiver);
  add(fileMenu_, "Import GPX File...", {}, &GpsToolWindow::ImportGpx);
  fileMenu_->addSeparator();
  add(fileMenu_, "Save To Cartavo", Qt::Key_F6, &GpsToolWindow::SaveToViewer);
  add(fileMenu_, "Save To Waypoint File", Qt::Key_F7, &GpsToolWindow::SaveToFile);
  add(fileMenu_, "Save To GPS", Qt::Key_F8, &GpsToolWindow::SaveToGps);
  add(fileMenu_, "Save To USB Receiver (GPX)", {}, &GpsToolWindow::SaveToUsbReceiver);
  add(fileMenu_, "Export Selected Coordinates to File...", {}, &GpsToolWindow::ExportSelected);
  add(fileMenu_, "Export Selected Coordinates to GPX File...", {}, &GpsToolWindow::ExportGpx);
  fileMenu_->addSeparator();
  QAction* setupAction = fileMenu_->addAction("GPS S&etup");
  setupAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_E));
  // Setup and NMEA pages are chosen by tab index, which BuildPages fixes.
  connect(setupAction, &QAction::triggered, this, [this] { pages_->setCurrentIndex(1); });
  QAction* nmeaAction = fileMenu_->addAction("&NMEA Message Setup");
  nmeaAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
  connect(nmeaAction, &QAction::triggered, this, [this] { pages_->setCurrentIndex(2); });
  QAction* abort =
      add(fileMenu_, "&Abort Transaction", QKeySequence(Qt::ALT | Qt::Key_A), &GpsToolWindow::AbortTransaction);
  abort->setObjectName("abort");
  QAction* exitAction = fileMenu_->addAction("E&xit");
  exitAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
  // Goes through QWidget::close, so the window's closeEvent runs.
  connect(exitAction, &QAction::triggered, this, &QWidget::close);

  QMenu* view = menuBar()->addMenu("&View");
  add(view, "Show COM Debug", {}, &GpsToolWindow::ShowComDebug);
  // Hidden, and with no shortcut, so nothing in the menus offers it.
  add(view, "Show Real-Time Controller", {}, &GpsToolWindow::ShowRealTimeController)->setVisible(false);
  add(view, "Add Current Position to WPList", Qt::Key_F9, &GpsToolWindow::QuickAdd);

  helpMenu_ = menuBar()->addMenu("&Help");
  QAction* contents = helpMenu_->addAction("&Contents");
  connect(contents, &QAction::triggered, this, [this] {
    dialogs_->Information("The GPS tool's help is in the README beside the program: " +
                          (programFolder_ / "README.md").string());
  });
  QAction* about = helpMenu_->addAction("&About Cartavo: GPS");
  connect(about, &QAction::triggered, this, [this] {
    dialogs_->Information(std::string("Cartavo: GPS\r\nVersion ") + common::kProgramVersion +
                          "\r\n\r\nWaypoints, routes and tracks between GPS receivers, waypoint files and the viewer.");
  });

  // The keys the tracking switches name in their captions.
  for (auto [box, key] : {std::pair{displayPosition_, QKeySequence(Qt::SHIFT | Qt::Key_F9)},
                          std::pair{autoCenter_, QKeySequence(Qt::SHIFT | Qt::Key_F10)}}) {
    // Window-level actions, so Shift+F9 and Shift+F10 work on any tab; toggle() flips the box, and
    // its toggled signal stores the settings.
    auto* toggle = new QAction(box->text(), this);
    toggle->setShortcut(key);
    connect(toggle, &QAction::triggered, box, &QCheckBox::toggle);
    addAction(toggle);
  }

  // The list's pop-up menu.
  auto popup = [this](const QString& text, const QKeySequence& key, void (GpsToolWindow::*run)()) {
    auto* a = new QAction(text, listWidget_);
    if (!key.isEmpty()) a->setShortcut(key);
    // Limits these keys to when the list has focus, so Ctrl+C, Ctrl+V and Delete in text fields
    // are left to those fields.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, run);
    listWidget_->addAction(a);
    return a;
  };
  popup("Center Map Over Waypoint", {}, &GpsToolWindow::CenterMapOverWaypoint)->setObjectName("center");
  popup("Edit Waypoint", QKeySequence(Qt::CTRL | Qt::Key_E), &GpsToolWindow::EditWaypoint);
  popup("Cut", QKeySequence(Qt::CTRL | Qt::Key_X), &GpsToolWindow::Cut);
  popup("Copy", QKeySequence(Qt::CTRL | Qt::Key_C), &GpsToolWindow::Copy);
  popup("Paste", QKeySequence(Qt::CTRL | Qt::Key_V), &GpsToolWindow::Paste);
  popup("Delete", QKeySequence(Qt::Key_Delete), &GpsToolWindow::DeleteSelected);
  popup("Select All", QKeySequence(Qt::CTRL | Qt::Key_A), &GpsToolWindow::SelectAll);
  popup("Resolve WP Names", QKeySequence(Qt::CTRL | Qt::Key_R), &GpsToolWindow::ResolveWaypointNames);
}

}  // namespace gps
