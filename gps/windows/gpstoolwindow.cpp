/*
 * Runs the GPS tool's main window by wiring its working objects to Qt controls. The constructor
 * builds the serial driver, the operation context and its operations, the NMEA sentence map, the
 * live tracker and the position poll, and routes their status and prompt callbacks back here
 * before building the controls. Settings go from the configuration file into settings_, then into
 * the controls through ApplySettingsToControls, and back through TakeSettingsFromControls, which
 * also passes them to the tracker, the poll and the context. A single-shot timer finishes
 * start-up, then a repeating tracking timer and a self-restarting update timer drive the window.
 * Lock and Unlock count nested transfers.
 */
#include "gps/windows/gpstoolwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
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
#include "maplib/appconfig.h"
#include "maplib/winpath.h"

namespace gps {

namespace {

// Period of the repeating tracking timer: each tick polls the driver when unlocked, advances the
// tracker and the position poll, and redraws the lamps and texts.
constexpr int kTrackingTickMs = 100;
constexpr int kMinWidth = 435, kMinHeight = 458;

// The tracker and the poll receive this function as their clock, so their timings use the steady
// clock, which wall-clock changes do not move.
std::chrono::milliseconds SteadyNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// The Lamp value indexes the three-entry colour table directly, so only values 0 to 2 are valid
// here.
void SetLamp(QLabel* lamp, Lamp colour) {
  static const char* const kColours[] = {"#d01010", "#e0c000", "#10b010"};
  lamp->setStyleSheet(QString("background:%1; border:1px solid #404040;").arg(kColours[static_cast<int>(colour)]));
}

}  // namespace

// Hands on to the Setup constructor with only the tag and the program folder filled in, so every
// other Setup field keeps its default: real dialogs, a real port and the mounted volumes.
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
      usbRoots_(std::move(setup.UsbRoots)),
      viewerSaveWait_(setup.ViewerSaveWait) {
  // Injected dialogs take precedence; otherwise the Qt dialogs parented to this window are made.
  if (!dialogs_) dialogs_ = std::make_unique<QtToolDialogs>(this);
  // Settings are read before any control exists, and ApplySettingsToControls copies them into the
  // controls once BuildPages has run.
  ini_ = std::make_unique<maplib::IniFile>(SettingsFile());
  settings_.Read(*ini_);
  // The viewer's user folder, from its configuration file beside this program.
  {
    const maplib::IniFile viewer(maplib::ConfigFilePath(programFolder_));
    // With no key the default relative path is resolved against the program folder, and if
    // resolving yields nothing the program folder itself is used.
    const std::string user = viewer.ReadString("DIRECTORIES", "UserDirectory", "..\\USER\\");
    userFolder_ =
        maplib::ResolveSettingPath(user, programFolder_, maplib::DriveMap::FromIni(viewer)).value_or(programFolder_);
  }
  // The driver owns the port, which is either the one from Setup or a new DevicePort.
  driver_ = std::make_unique<GpsDriver>(setup.Port ? std::move(setup.Port) : std::make_unique<DevicePort>());
  context_ = std::make_unique<OperationContext>(*driver_);
  // These callbacks send operation progress to the status line and yes/cancel questions to the
  // dialogs, so operations need no window of their own.
  context_->Status = [this](const std::string& text) { SetStatus(text); };
  context_->AskYesCancel = [this](const std::string& text) { return dialogs_->YesCancel(text); };
  operations_ = std::make_unique<GpsOperations>(*context_);

  sentenceMap_ = std::make_unique<NmeaSentenceMap>(NmeaSentenceMap::BuiltIn());
  std::string error;
  // The load error is discarded, and on failure the built-in map constructed just above stays in
  // use.
  sentenceMap_->Load(programFolder_ / NmeaSentenceMap::kFileName, error);  // without it the built-in map serves
  viewer_ = std::make_unique<ViewerLink>();
  // If construction throws, beacon_ stays null, and UpdateCommands then treats the viewer as not
  // alive.
  try {
    beacon_ = std::make_unique<ipc::ViewerBeacon>();
  } catch (const std::exception&) {
    // Without the heartbeat block the viewer reads as not running.
  }
  // The tracker is built after the map and viewer link it refers to, and before the driver hook
  // that calls it.
  tracker_ = std::make_unique<LiveTracker>(*sentenceMap_, *viewer_, SteadyNow);
  driver_->NmeaMatcher = [this](const std::string& sentence) { tracker_->Match(sentence); };
  positionProtocol_ = std::make_unique<GarminProtocol>(*driver_);
  GarminPositionPoll::Hooks hooks;
  // Asking is allowed only for this brand, only while no lock is held and only with the port open,
  // so polling cannot interleave with a transfer.
  hooks.CanAsk = [this] {
    return settings_.Brand == static_cast<int>(Brand::Garmin) && !IsLocked() && driver_->IsOpen();
  };
  hooks.GetPosition = [this](geodesy::LatLon& ll) { return positionProtocol_->GetPosition(ll); };
  hooks.AskRetry = [this](const std::string& text) { return dialogs_->RetryCancel(text); };
  // A failed poll unchecks both tracking options before the error message appears.
  hooks.ShowError = [this](const std::string& text) {
    autoCenter_->setChecked(false);
    displayPosition_->setChecked(false);
    dialogs_->Error(text);
  };
  hooks.Status = [this](const std::string& text) { SetStatus(text); };
  // The poll takes the window lock while it talks to the receiver, and because the lock counts,
  // this nests with a transfer's lock.
  hooks.Lock = [this](bool on) { on ? Lock() : Unlock(); };
  poll_ = std::make_unique<GarminPositionPoll>(*tracker_, hooks, SteadyNow);

  setWindowTitle(QString("GPS Tool   (Ver: %1)").arg(common::kProgramVersion));
  BuildPages();
  BuildMenus();
  // Must exist before the Status hook below is replaced, because the replacement captures whatever
  // callback the driver holds at that moment and calls it first.
  debug_ = new CommDebugWindow(*driver_, *ini_, this);
  // The link's status texts (progress, and the code of a failed transaction) go to the
  // debug window's status bar and to this window's status line.
  driver_->Status = [this, toDebug = driver_->Status](const std::string& text) {
    if (toDebug) toDebug(text);
    SetStatus(text);
  };
  // The RT window's center button calls the tracker directly.
  rt_ = new RtControlWindow([this] { tracker_->CenterNow(); }, this);
  // This also runs TakeSettingsFromControls, which pushes the tracking settings into the tracker
  // and the poll for the first time.
  ApplySettingsToControls();

  setMinimumSize(kMinWidth, kMinHeight);
  // Without a primary screen, placement assumes a 1024 by 768 area.
  const QRect screen =
      QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
  const WindowPlace& p = settings_.Main;
  // A stored size below the minimum is raised to it.
  resize(std::max(p.Width, kMinWidth), std::max(p.Height, kMinHeight));
  // A negative stored left means no saved position, so the window goes against the right edge with
  // a 10-pixel margin: a 1024-wide screen and a 435-wide window give x = 579.
  move(p.Left < 0 ? screen.width() - width() - 10 : p.Left, p.Top);
  // The RT window follows the same rule with a 2-pixel margin.
  rt_->move(settings_.RtLeft < 0 ? screen.width() - rt_->width() - 2 : settings_.RtLeft, settings_.RtTop);
  // Focus requests are handled only when a tag exists, and UpdateTick drives the handler.
  if (tag_) focus_ = std::make_unique<ipc::FocusRequestHandler>(*tag_, [this] { ComeToFront(); });

  // The rest of the start-up runs once the window is up.
  centralWidget()->setEnabled(false);
  // Until StartUp runs, the controls stay disabled and starting_ stays true, which keeps
  // BrandChosen from opening notes while settings are applied.
  startTimer_.setSingleShot(true);
  connect(&startTimer_, &QTimer::timeout, this, &GpsToolWindow::StartUp);
  startTimer_.start(kStartUpMs);
  updateTimer_.setSingleShot(true);
  connect(&updateTimer_, &QTimer::timeout, this, &GpsToolWindow::UpdateTick);
  // The tracking timer is connected here but started only in StartUp.
  connect(&trackTimer_, &QTimer::timeout, this, &GpsToolWindow::TrackingTick);
}

GpsToolWindow::~GpsToolWindow() {
  // The windows that hold the link and the settings go first, while both are there.
  delete debug_;
  delete rt_;
  // Clearing the hooks that capture this stops callbacks into a window being destroyed, for
  // example a status text sent while the port closes.
  driver_->NmeaMatcher = nullptr;
  driver_->Status = nullptr;
  driver_->COMClose();
}

// With the default ProgramName the file is crvgps.ini in the program folder.
std::filesystem::path GpsToolWindow::SettingsFile() const { return programFolder_ / (programName_ + ".ini"); }

// Runs once from the start timer: it opens the port, enables the controls and clears starting_,
// then starts the poll and both timers, and shows the RT window only if it was visible at the last
// save.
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

// Matches the exact displayed text, ampersand mnemonics included, and returns null when nothing
// matches, so callers rely on the texts set in BuildMenus.
QAction* GpsToolWindow::Action(const QString& text) const {
  for (QAction* a : findChildren<QAction*>())
    if (a->text() == text) return a;
  return nullptr;
}

QPushButton* GpsToolWindow::Button(const QString& name) const { return findChild<QPushButton*>(name); }

void GpsToolWindow::ApplySettingsToControls() {
  // The three tracking boxes are set with their signals blocked, so their handlers do not run on
  // half-applied settings.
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
  // Reading back makes settings_ hold what the controls actually show and passes it on to the
  // tracker, the poll and the context.
  TakeSettingsFromControls();
}

void GpsToolWindow::TakeSettingsFromControls() {
  settings_.Brand = brand_->currentIndex();
  // An empty selection (-1) becomes the first entry for the port fields, but Brand and
  // UpdateInterval are taken as they are and can be -1.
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
  // The whole tracking block then replaces the tracker's settings, with the datum kept from the
  // line above.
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
  // When the COM settings name no usable port, the port is closed without any message.
  if (!settings_.Com.ToPortSettings(port)) {
    driver_->COMClose();
    return;
  }
  std::string error;
  if (!driver_->COMOpen(port, error)) {
    // After a failed open, the port choice is reset to the first entry in both the control and
    // settings_, so the next save does not store the failing port.
    comPort_->setCurrentIndex(0);
    settings_.Com.ComPort = 0;
    driver_->COMClose();
    dialogs_->Error(
        "Error Opening Communication Port!\r\n\r\nThe specified COM port has been closed and deselected. Check the "
        "connection, then use the 'GSP Setup' tab to reselect the proper COM port.");
  }
}

// Resets the port settings to the brand's defaults and the receiver datum to WGS84, reapplies
// everything and reopens the port, then shows the brand's notes file. Notes are skipped during
// start-up, for out-of-range indexes, and for index 3, which has no file.
void GpsToolWindow::BrandChosen(int index) {
  settings_.Com.SetDefaults(BrandCaption(index));
  settings_.Brand = index;
  tracker_->Settings.Datum = ReceiverDatum::Wgs84;
  ApplySettingsToControls();
  ApplyPortSettings();
  static const char* const kNotes[] = {"LSI.rtf", "GARMIN.rtf", "MAGELLAN.rtf", nullptr, "BRUNTON.rtf"};
  if (starting_ || index < 0 || index >= kBrandCount || !kNotes[index]) return;
  const std::filesystem::path file = programFolder_ / kNotes[index];
  // Looking the window up by object name means repeated choices reuse one notes window.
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
  // If the file cannot be read, a message is shown in the window instead.
  notes->setPlainText(f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll())
                                                  : ToQString("Unable to load GPS information from " + file.string()));
  notes->show();
}

// Each call adds one level, and Unlock re-enables only at zero, so nested locks from a transfer
// and the position poll cannot re-enable controls early.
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
  // An extra Unlock stops at zero rather than going negative.
  lockCount_ = std::max(0, lockCount_ - 1);
  if (lockCount_ > 0) return;
  listPage_->setEnabled(true);
  brand_->setEnabled(true);
  portGroup_->setEnabled(true);
  erase_->setEnabled(true);
  helpMenu_->setEnabled(true);
  for (QAction* a : fileMenu_->actions()) a->setEnabled(true);
  // Enabling every File action also enables ones the state forbids, so command states are
  // recomputed at once.
  UpdateCommands();
}

void GpsToolWindow::UpdateCommands() {
  // While locked, the states stay as Lock left them.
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
  // The widget's selection is copied into the model before the center command checks for exactly
  // one selected waypoint.
  TakeSelection();
  findChild<QAction*>("center")->setEnabled(list_.SelectedCount() == 1 && s.LoadFromViewer);
}

void GpsToolWindow::UpdateTick() {
  if (focus_) focus_->Tick();
  UpdateCommands();
  // Restarted after each run, so ticks come kUpdateMs after the previous one finishes rather than
  // at a fixed rate.
  updateTimer_.start(kUpdateMs);
}

void GpsToolWindow::TrackingTick() {
  // Only when no transfer holds the lock does this tick poll the driver and clear the input queue.
  if (!IsLocked()) {
    driver_->Poll(0);
    driver_->InputQueue().clear();  // no transfer reads it now
  }
  // The tracker and the poll advance on every tick, locked or not.
  tracker_->Tick();
  poll_->Tick();
  ShowTracking();
}

void GpsToolWindow::ShowTracking() {
  SetLamp(sentenceLamp_, tracker_->SentenceLamp());
  SetLamp(positionLamp_, tracker_->PositionLamp());
  fromGps_->setText(ToQString(tracker_->SentenceText()));
  preamble_->setText(ToQString(tracker_->PreambleText()));
  position_->setText(ToQString(tracker_->PositionText()));
}

void GpsToolWindow::ComeToFront() {
  // Events are processed between the steps so the restore and show take effect before the modal
  // focus dialog runs; the counter and the signal let callers see that a request was served.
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
  // Repainting and processing events make the new text visible at once, even from inside a long
  // operation.
  status_->setText(ToQString(common::Trim(text)));
  status_->repaint();
  QApplication::processEvents();
}

QString GpsToolWindow::StatusText() const { return status_->text(); }

// A remembered "points.txt" becomes the same name in userFolder_, while "dir/points.txt" is
// returned unchanged.
std::string GpsToolWindow::DialogStart(const std::string& remembered) const {
  const std::filesystem::path file(remembered);
  return (file.has_parent_path() ? file : userFolder_ / file).string();
}

void GpsToolWindow::ShowComDebug() {
  debug_->show();
  debug_->raise();
}

void GpsToolWindow::ShowRealTimeController() { rt_->ShowOnScreen(); }

// Controls are read first so the file holds what is on screen, and the errors from writing the
// configuration file and the sentence map are discarded.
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

// Every close saves the settings and hides both tool windows before the base class handles the
// event.
void GpsToolWindow::closeEvent(QCloseEvent* e) {
  SaveSettings();
  debug_->hide();
  rt_->hide();
  QMainWindow::closeEvent(e);
}

}  // namespace gps
