#include "gps/windows/gpstoolwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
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
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <chrono>

#include "common/text1252.h"
#include "common/version.h"
#include "gps/deviceport.h"
#include "gps/garmin.h"
#include "gps/garminpositionpoll.h"
#include "gps/livetracking.h"
#include "gps/nmeasentencemap.h"
#include "gps/viewerlink.h"
#include "gps/windows/commdebugwindow.h"
#include "gps/windows/focuswindow.h"
#include "gps/windows/rtcontrolwindow.h"
#include "gps/windows/tooldialogs.h"
#include "ipc/viewerbeacon.h"

namespace gps {

namespace {

constexpr int kTrackingTickMs = 100;
constexpr int kMinWidth = 435, kMinHeight = 458;

std::chrono::milliseconds SteadyNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void SetLamp(QLabel* lamp, Lamp colour) {
  static const char* const kColours[] = {"#d01010", "#e0c000", "#10b010"};
  lamp->setStyleSheet(QString("background:%1; border:1px solid #404040;").arg(kColours[static_cast<int>(colour)]));
}

QComboBox* Choice(QWidget* parent, std::initializer_list<const char*> items) {
  auto* box = new QComboBox(parent);
  for (const char* item : items) box->addItem(item);
  return box;
}

template <size_t N>
QComboBox* Choice(QWidget* parent, const std::array<const char*, N>& items) {
  auto* box = new QComboBox(parent);
  for (const char* item : items) box->addItem(item);
  return box;
}

}  // namespace

GpsToolWindow::GpsToolWindow(std::unique_ptr<ipc::RunningProgramTag> tag, QWidget* parent)
    : GpsToolWindow(
          [&tag] {
            Setup s;
            s.Tag = std::move(tag);
            s.ProgramFolder = QCoreApplication::applicationDirPath().toStdString();
            return s;
          }(),
          parent) {}

GpsToolWindow::GpsToolWindow(Setup setup, QWidget* parent)
    : QMainWindow(parent),
      programFolder_(setup.ProgramFolder),
      programName_(setup.ProgramName),
      tag_(std::move(setup.Tag)),
      dialogs_(std::move(setup.Dialogs)),
      usbRoots_(std::move(setup.UsbRoots)) {
  if (!dialogs_) dialogs_ = std::make_unique<QtToolDialogs>(this);
  ini_ = std::make_unique<maplib::IniFile>(SettingsFile());
  settings_.Read(*ini_);
  driver_ = std::make_unique<GpsDriver>(setup.Port ? std::move(setup.Port) : std::make_unique<DevicePort>());
  driver_->Status = [this](const std::string& text) { SetStatus(text); };
  context_ = std::make_unique<OperationContext>(*driver_);
  context_->Status = [this](const std::string& text) { SetStatus(text); };
  context_->AskYesCancel = [this](const std::string& text) { return dialogs_->YesCancel(text); };
  operations_ = std::make_unique<GpsOperations>(*context_);

  sentenceMap_ = std::make_unique<NmeaSentenceMap>(NmeaSentenceMap::BuiltIn());
  std::string error;
  sentenceMap_->Load(programFolder_ / NmeaSentenceMap::kFileName, error);  // without it the built-in map serves
  viewer_ = std::make_unique<ViewerLink>();
  try {
    beacon_ = std::make_unique<ipc::ViewerBeacon>();
  } catch (const std::exception&) {
    // Without the heartbeat block the viewer reads as not running.
  }
  tracker_ = std::make_unique<LiveTracker>(*sentenceMap_, *viewer_, SteadyNow);
  driver_->NmeaMatcher = [this](const std::string& sentence) { tracker_->Match(sentence); };
  positionProtocol_ = std::make_unique<GarminProtocol>(*driver_);
  GarminPositionPoll::Hooks hooks;
  hooks.CanAsk = [this] {
    return settings_.Brand == static_cast<int>(Brand::Garmin) && !IsLocked() && driver_->IsOpen();
  };
  hooks.GetPosition = [this](geodesy::LatLon& ll) { return positionProtocol_->GetPosition(ll); };
  hooks.AskRetry = [this](const std::string& text) { return dialogs_->RetryCancel(text); };
  hooks.ShowError = [this](const std::string& text) {
    autoCenter_->setChecked(false);
    displayPosition_->setChecked(false);
    dialogs_->Error(text);
  };
  hooks.Status = [this](const std::string& text) { SetStatus(text); };
  hooks.Lock = [this](bool on) { on ? Lock() : Unlock(); };
  poll_ = std::make_unique<GarminPositionPoll>(*tracker_, hooks, SteadyNow);

  setWindowTitle(QString("GPS Tool   (Ver: %1)").arg(common::kProgramVersion));
  BuildPages();
  BuildMenus();
  debug_ = new CommDebugWindow(*driver_, *ini_, this);
  rt_ = new RtControlWindow([this] { tracker_->CenterNow(); }, this);
  ApplySettingsToControls();

  setMinimumSize(kMinWidth, kMinHeight);
  const QRect screen =
      QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
  const WindowPlace& p = settings_.Main;
  resize(std::max(p.Width, kMinWidth), std::max(p.Height, kMinHeight));
  move(p.Left < 0 ? screen.width() - width() - 10 : p.Left, p.Top);
  rt_->move(settings_.RtLeft < 0 ? screen.width() - rt_->width() - 2 : settings_.RtLeft, settings_.RtTop);
  if (tag_) focus_ = std::make_unique<ipc::FocusRequestHandler>(*tag_, [this] { ComeToFront(); });

  // The rest of the start-up runs once the window is up.
  centralWidget()->setEnabled(false);
  startTimer_.setSingleShot(true);
  connect(&startTimer_, &QTimer::timeout, this, &GpsToolWindow::StartUp);
  startTimer_.start(kStartUpMs);
  updateTimer_.setSingleShot(true);
  connect(&updateTimer_, &QTimer::timeout, this, &GpsToolWindow::UpdateTick);
  connect(&trackTimer_, &QTimer::timeout, this, &GpsToolWindow::TrackingTick);
}

GpsToolWindow::~GpsToolWindow() {
  driver_->NmeaMatcher = nullptr;
  driver_->Status = nullptr;
  driver_->COMClose();
}

std::filesystem::path GpsToolWindow::SettingsFile() const { return programFolder_ / (programName_ + ".ini"); }

void GpsToolWindow::StartUp() {
  driver_->Log("IPC Com Block Size: 976");
  ApplyPortSettings();
  centralWidget()->setEnabled(true);
  starting_ = false;
  poll_->Start();
  trackTimer_.start(kTrackingTickMs);
  updateTimer_.start(kFirstUpdateMs);
  if (settings_.RtVisible) rt_->ShowOnScreen();
}

void GpsToolWindow::BuildPages() {
  pages_ = new QTabWidget(this);
  setCentralWidget(pages_);
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

  // The coordinate list.
  listPage_ = new QWidget(pages_);
  auto* listLayout = new QVBoxLayout(listPage_);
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
  append_ = new QCheckBox("Append new coordinates to existing", load);
  loadLayout->addWidget(append_);
  auto* edit = new QGroupBox("2. Edit and Select Coordinates to Save", listPage_);
  auto* editLayout = new QVBoxLayout(edit);
  listWidget_ = new QListWidget(edit);
  listWidget_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  listWidget_->setFont(fixed);
  listWidget_->setContextMenuPolicy(Qt::ActionsContextMenu);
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
  pages_->addTab(listPage_, "&Coordinate List");

  // The receiver set-up.
  auto* setup = new QWidget(pages_);
  auto* setupLayout = new QVBoxLayout(setup);
  auto* brandRow = new QFormLayout;
  brand_ = new QComboBox(setup);
  for (int b = 0; b < kBrandCount; ++b) brand_->addItem(QString::fromStdString(BrandCaption(b)));
  brandRow->addRow("GPS Brand", brand_);
  setupLayout->addLayout(brandRow);
  portGroup_ = new QGroupBox("COM Port Settings", setup);
  auto* portGrid = new QGridLayout(portGroup_);
  comPort_ = Choice(portGroup_, kComPortChoices);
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
  for (const auto& entry : sentenceMap_->Entries()) {
    auto* item = new QListWidgetItem(ToQString(entry.Line), sentences);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(entry.Checked ? Qt::Checked : Qt::Unchecked);
  }
  connect(sentences, &QListWidget::itemChanged, this, [this, sentences](QListWidgetItem* item) {
    const int row = sentences->row(item);
    if (row < 0 || static_cast<size_t>(row) >= sentenceMap_->Entries().size()) return;
    const bool checked = item->checkState() == Qt::Checked;
    if (checked == sentenceMap_->Entries()[static_cast<size_t>(row)].Checked) return;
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
  auto lampRow = [&](const char* caption, QLabel*& lamp, QLabel*& text) {
    auto* row = new QHBoxLayout;
    lamp = new QLabel(nmea);
    lamp->setFixedSize(14, 14);
    SetLamp(lamp, Lamp::Red);
    text = new QLabel(nmea);
    text->setFont(fixed);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(lamp);
    row->addWidget(text, 1);
    form->addRow(caption, row);
  };
  lampRow("From GPS", sentenceLamp_, fromGps_);
  lampRow("Position", positionLamp_, position_);
  preamble_ = new QLabel(nmea);
  form->addRow("Preamble", preamble_);
  nmeaLayout->addLayout(form);
  nmeaLayout->addStretch();
  pages_->addTab(nmea, "NMEA && Tracking Setup");

  status_ = new QLabel(this);
  statusBar()->addWidget(status_, 1);

  connect(brand_, &QComboBox::activated, this, &GpsToolWindow::BrandChosen);
  for (QComboBox* box : {comPort_, baud_, dataBits_, parity_})
    connect(box, &QComboBox::activated, this, [this] { ApplyPortSettings(); });
  connect(defaults, &QPushButton::clicked, this, [this] {
    settings_.Com.SetDefaults(BrandCaption(brand_->currentIndex()));
    ApplySettingsToControls();
    ApplyPortSettings();
  });
  connect(conversion_, &QComboBox::activated, this, [this] { TakeSettingsFromControls(); });
  connect(interval_, &QComboBox::activated, this, [this] {
    TakeSettingsFromControls();
    poll_->RunNow();
  });
}

void GpsToolWindow::BuildMenus() {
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
  connect(setupAction, &QAction::triggered, this, [this] { pages_->setCurrentIndex(1); });
  QAction* nmeaAction = fileMenu_->addAction("&NMEA Message Setup");
  nmeaAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
  connect(nmeaAction, &QAction::triggered, this, [this] { pages_->setCurrentIndex(2); });
  QAction* abort =
      add(fileMenu_, "&Abort Transaction", QKeySequence(Qt::ALT | Qt::Key_A), &GpsToolWindow::AbortTransaction);
  abort->setObjectName("abort");
  QAction* exitAction = fileMenu_->addAction("E&xit");
  exitAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
  connect(exitAction, &QAction::triggered, this, &QWidget::close);

  QMenu* view = menuBar()->addMenu("&View");
  add(view, "Show COM Debug", {}, &GpsToolWindow::ShowComDebug);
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

  // The list's pop-up menu.
  auto popup = [this](const QString& text, const QKeySequence& key, void (GpsToolWindow::*run)()) {
    auto* a = new QAction(text, listWidget_);
    if (!key.isEmpty()) a->setShortcut(key);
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

QAction* GpsToolWindow::Action(const QString& text) const {
  for (QAction* a : findChildren<QAction*>())
    if (a->text() == text) return a;
  return nullptr;
}

QPushButton* GpsToolWindow::Button(const QString& name) const { return findChild<QPushButton*>(name); }

void GpsToolWindow::ApplySettingsToControls() {
  QSignalBlocker b1(checksum_), b2(autoCenter_), b3(displayPosition_);
  brand_->setCurrentIndex(settings_.Brand);
  comPort_->setCurrentIndex(settings_.Com.ComPort);
  baud_->setCurrentIndex(settings_.Com.BaudRate);
  dataBits_->setCurrentIndex(settings_.Com.DataBits);
  parity_->setCurrentIndex(settings_.Com.Parity);
  conversion_->setCurrentIndex(static_cast<int>(settings_.Conversion));
  defaultIcon_->setText(ToQString(settings_.DefaultIcon));
  checksum_->setChecked(settings_.Tracking.RequireChecksum);
  autoCenter_->setChecked(settings_.Tracking.AutoCenter);
  displayPosition_->setChecked(settings_.Tracking.DisplayPosition);
  interval_->setCurrentIndex(settings_.UpdateInterval);
  nextName_->setText(ToQString(settings_.AutoWPName));
  TakeSettingsFromControls();
}

void GpsToolWindow::TakeSettingsFromControls() {
  settings_.Brand = brand_->currentIndex();
  settings_.Com.ComPort = std::max(0, comPort_->currentIndex());
  settings_.Com.BaudRate = std::max(0, baud_->currentIndex());
  settings_.Com.DataBits = std::max(0, dataBits_->currentIndex());
  settings_.Com.Parity = std::max(0, parity_->currentIndex());
  settings_.Conversion = static_cast<geodesy::Nad27Region>(std::max(0, conversion_->currentIndex()));
  settings_.DefaultIcon = FromQString(defaultIcon_->text());
  settings_.Tracking.RequireChecksum = checksum_->isChecked();
  settings_.Tracking.AutoCenter = autoCenter_->isChecked();
  settings_.Tracking.DisplayPosition = displayPosition_->isChecked();
  settings_.Tracking.Conversion = settings_.Conversion;
  settings_.UpdateInterval = interval_->currentIndex();
  settings_.AutoWPName = FromQString(nextName_->text());
  // The receiver's datum is the tracker's: a $PGRMM sentence may have changed it.
  if (tracker_) settings_.Tracking.Datum = tracker_->Settings.Datum;
  if (tracker_) tracker_->Settings = settings_.Tracking;
  if (poll_) poll_->IntervalIndex = settings_.UpdateInterval;
  ContextSettings();
}

void GpsToolWindow::ContextSettings() {
  context_->Settings.Conversion = settings_.Conversion;
  context_->Settings.DefaultIcon = settings_.DefaultIconNumber();
}

void GpsToolWindow::ApplyPortSettings() {
  TakeSettingsFromControls();
  PortSettings port;
  if (!settings_.Com.ToPortSettings(port)) {
    driver_->COMClose();
    return;
  }
  std::string error;
  if (!driver_->COMOpen(port, error)) {
    comPort_->setCurrentIndex(0);
    settings_.Com.ComPort = 0;
    driver_->COMClose();
    dialogs_->Error(
        "Error Opening Communication Port!\r\n\r\nThe specified COM port has been closed and deselected. Check the "
        "connection, then use the 'GSP Setup' tab to reselect the proper COM port.");
  }
}

void GpsToolWindow::BrandChosen(int index) {
  settings_.Com.SetDefaults(BrandCaption(index));
  settings_.Brand = index;
  tracker_->Settings.Datum = ReceiverDatum::Wgs84;
  ApplySettingsToControls();
  ApplyPortSettings();
  static const char* const kNotes[] = {"LSI.rtf", "GARMIN.rtf", "MAGELLAN.rtf", nullptr, "BRUNTON.rtf"};
  if (starting_ || index < 0 || index >= kBrandCount || !kNotes[index]) return;
  const std::filesystem::path file = programFolder_ / kNotes[index];
  auto* notes = findChild<QPlainTextEdit*>("setupNotes");
  if (!notes) {
    notes = new QPlainTextEdit(this);
    notes->setObjectName("setupNotes");
    notes->setWindowFlags(Qt::Window);
    notes->setReadOnly(true);
    notes->resize(520, 400);
  }
  notes->setWindowTitle(QString::fromStdString(file.string()));
  QFile f(QString::fromStdString(file.string()));
  notes->setPlainText(f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll())
                                                  : ToQString("Unable to load GPS information from " + file.string()));
  notes->show();
}

void GpsToolWindow::Lock() {
  ++lockCount_;
  listPage_->setEnabled(false);
  brand_->setEnabled(false);
  portGroup_->setEnabled(false);
  erase_->setEnabled(false);
  helpMenu_->setEnabled(false);
  // "Abort Transaction" stays: it is there for the transfer that holds the lock.
  for (QAction* a : fileMenu_->actions())
    if (a->objectName() != "abort") a->setEnabled(false);
}

void GpsToolWindow::Unlock() {
  lockCount_ = std::max(0, lockCount_ - 1);
  if (lockCount_ > 0) return;
  listPage_->setEnabled(true);
  brand_->setEnabled(true);
  portGroup_->setEnabled(true);
  erase_->setEnabled(true);
  helpMenu_->setEnabled(true);
  for (QAction* a : fileMenu_->actions()) a->setEnabled(true);
  UpdateCommands();
}

void GpsToolWindow::UpdateCommands() {
  if (IsLocked()) return;
  const CommandStates s = CommandStatesFor(beacon_ && beacon_->IsViewerAlive(), list_.Empty(), settings_.Brand);
  Button("loadViewer")->setEnabled(s.LoadFromViewer);
  Action("Load From &Cartavo")->setEnabled(s.LoadFromViewer);
  Button("saveViewer")->setEnabled(s.SaveToViewer);
  Action("Save To Cartavo")->setEnabled(s.SaveToViewer);
  append_->setEnabled(s.AppendBox);
  Button("saveFile")->setEnabled(s.SaveToFile);
  Action("Save To Waypoint File")->setEnabled(s.SaveToFile);
  Button("saveGps")->setEnabled(s.SaveToGps);
  Action("Save To GPS")->setEnabled(s.SaveToGps);
  erase_->setVisible(s.EraseVisible);
  iconGroup_->setVisible(s.IconGroupVisible);
  TakeSelection();
  findChild<QAction*>("center")->setEnabled(list_.SelectedCount() == 1 && s.LoadFromViewer);
}

void GpsToolWindow::UpdateTick() {
  if (focus_) focus_->Tick();
  UpdateCommands();
  updateTimer_.start(kUpdateMs);
}

void GpsToolWindow::TrackingTick() {
  if (!IsLocked()) {
    driver_->Poll(0);
    driver_->InputQueue().clear();  // no transfer reads it now
  }
  tracker_->Tick();
  poll_->Tick();
  SetLamp(sentenceLamp_, tracker_->SentenceLamp());
  SetLamp(positionLamp_, tracker_->PositionLamp());
  fromGps_->setText(ToQString(tracker_->SentenceText()));
  preamble_->setText(ToQString(tracker_->PreambleText()));
  position_->setText(ToQString(tracker_->PositionText()));
}

void GpsToolWindow::ComeToFront() {
  if (isMinimized()) showNormal();
  QApplication::processEvents();
  show();
  QApplication::processEvents();
  FocusWindow focus("GPS Tool!", this);
  focus.exec();
  show();
  ++broughtForward_;
  emit BroughtForward();
}

void GpsToolWindow::SetStatus(const std::string& text) {
  status_->setText(ToQString(common::Trim(text)));
  status_->repaint();
  QApplication::processEvents();
}

QString GpsToolWindow::StatusText() const { return status_->text(); }

void GpsToolWindow::ShowComDebug() {
  debug_->show();
  debug_->raise();
}

void GpsToolWindow::ShowRealTimeController() { rt_->ShowOnScreen(); }

void GpsToolWindow::SaveSettings() {
  TakeSettingsFromControls();
  settings_.Main = WindowPlace{y(), x(), width(), height()};
  settings_.RtTop = rt_->y();
  settings_.RtLeft = rt_->x();
  settings_.RtVisible = rt_->isVisible();
  settings_.Write(*ini_);
  debug_->WriteSettings();
  std::string error;
  ini_->UpdateFile(&error);
  sentenceMap_->Save(programFolder_ / NmeaSentenceMap::kFileName, error);
}

void GpsToolWindow::closeEvent(QCloseEvent* e) {
  SaveSettings();
  debug_->hide();
  rt_->hide();
  QMainWindow::closeEvent(e);
}

}  // namespace gps
