#pragma once
// The GPS tool's main window: the coordinate list with its commands (load from and save
// to the viewer, a waypoint file and the receiver; export, GPX, a receiver on USB
// storage; editing), the receiver set-up and the live-tracking set-up, the status line,
// and the windows it opens (Communication Debug, RT GPS). Its settings live in the
// tool's own configuration file. The work is done by the headless classes it holds;
// this class wires them to controls.
#include <QMainWindow>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "gps/gpsdriver.h"
#include "gps/listmodel.h"
#include "gps/operations.h"
#include "gps/toolsettings.h"
#include "ipc/programtag.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace ipc {
class ViewerBeacon;
}

namespace gps {

class CommDebugWindow;
class GarminPositionPoll;
class GarminProtocol;
class LiveTracker;
class NmeaSentenceMap;
class RtControlWindow;
class ToolDialogs;
class ViewerLink;

class GpsToolWindow : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr int kFirstUpdateMs = 250, kUpdateMs = 500, kStartUpMs = 500;

  struct Setup {
    // Registered for this program already (or not, when that failed); may be empty.
    std::unique_ptr<ipc::RunningProgramTag> Tag;
    // Where the configuration file, NEMADEF.TXT and the quick-add backup live.
    std::filesystem::path ProgramFolder;
    // The file name stem of those files ("crvgps").
    std::string ProgramName = "crvgps";
    // The port (tests give a simulated one); a real serial port when empty.
    std::unique_ptr<SerialPort> Port;
    // The dialogs (tests answer them); the real ones when empty.
    std::unique_ptr<ToolDialogs> Dialogs;
    // Where receivers on USB storage are looked for; the mounted volumes when empty.
    std::vector<std::filesystem::path> UsbRoots;
    // How long the viewer may take to save its annotation file when asked.
    std::chrono::milliseconds ViewerSaveWait{20000};
  };
  explicit GpsToolWindow(Setup setup, QWidget* parent = nullptr);
  // The frame with a tag alone, its files beside the program.
  explicit GpsToolWindow(std::unique_ptr<ipc::RunningProgramTag> tag, QWidget* parent = nullptr);
  ~GpsToolWindow() override;

  // How many times the window came to the front when asked.
  int TimesBroughtForward() const { return broughtForward_; }

  // The parts tests look at.
  CoordinateListModel& List() { return list_; }
  GpsOperations& Operations() { return *operations_; }
  GpsDriver& Driver() { return *driver_; }
  const ToolSettings& Settings() const { return settings_; }
  std::filesystem::path SettingsFile() const;
  const std::filesystem::path& UserFolder() const { return userFolder_; }
  QString StatusText() const;
  QListWidget* ListWidget() const { return listWidget_; }
  QTabWidget* Pages() const { return pages_; }
  QAction* Action(const QString& text) const;
  QPushButton* Button(const QString& name) const;
  QComboBox* BrandChoice() const { return brand_; }
  QCheckBox* AppendBox() const { return append_; }
  QGroupBox* IconGroup() const { return iconGroup_; }
  CommDebugWindow* DebugWindow() const { return debug_; }
  RtControlWindow* RealTimeWindow() const { return rt_; }
  bool IsLocked() const { return lockCount_ > 0; }
  void Lock();
  void Unlock();

  // The commands, as the menus and buttons run them.
  void LoadFromFile();
  void LoadFromViewer();
  void LoadFromGps();
  void SaveToFile();
  void SaveToViewer();
  void SaveToGps();
  void ExportSelected();
  void ImportGpx();
  void ExportGpx();
  void LoadFromUsbReceiver();
  void SaveToUsbReceiver();
  void TestLink();
  void EditWaypoint();
  void Cut();
  void Copy();
  void Paste();
  void DeleteSelected();
  void SelectAll();
  void ResolveWaypointNames();
  void CenterMapOverWaypoint();
  void EraseAllWaypoints();
  void AbortTransaction();
  void QuickAdd();
  void ShowComDebug();
  void ShowRealTimeController();
  // The update timer's work: enables and shows what the state allows.
  void UpdateCommands();
  // Writes the configuration file and NEMADEF.TXT (done at exit too).
  void SaveSettings();

 signals:
  void BroughtForward();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildPages();
  void BuildMenus();
  void ApplySettingsToControls();
  void TakeSettingsFromControls();
  void StartUp();
  void UpdateTick();
  void TrackingTick();
  // The lamps and texts of live tracking as the tracker has them.
  void ShowTracking();
  void ComeToFront();
  void SetStatus(const std::string& text);
  void ApplyPortSettings();
  void BrandChosen(int index);
  bool RequireBrand();
  bool RequireCoordinates();
  void ShowList();
  // The widget from the model, and the widget's selection into the model.
  void RefreshList();
  void TakeSelection();
  // Loaded lines into the list (replacing it unless "Append" is checked), then names
  // resolved.
  void MergeLoaded(const CoordinateList& lines);
  void SaveSelectedToFile(const std::filesystem::path& file);
  void ShowResult(int32_t code);
  std::optional<std::filesystem::path> UsbReceiverFolder();
  void ContextSettings();
  // Where a file dialog starts for a remembered file: the file itself, or the name in the
  // viewer's user folder when it names no folder.
  std::string DialogStart(const std::string& remembered) const;

  std::filesystem::path programFolder_;
  std::filesystem::path userFolder_;  // the viewer's [DIRECTORIES] UserDirectory
  std::string programName_;
  std::unique_ptr<ipc::RunningProgramTag> tag_;
  std::unique_ptr<ipc::FocusRequestHandler> focus_;
  std::unique_ptr<ToolDialogs> dialogs_;
  std::unique_ptr<maplib::IniFile> ini_;
  ToolSettings settings_;
  std::unique_ptr<GpsDriver> driver_;
  std::unique_ptr<OperationContext> context_;
  std::unique_ptr<GpsOperations> operations_;
  std::unique_ptr<NmeaSentenceMap> sentenceMap_;
  std::unique_ptr<ViewerLink> viewer_;
  std::unique_ptr<ipc::ViewerBeacon> beacon_;
  std::unique_ptr<LiveTracker> tracker_;
  std::unique_ptr<GarminProtocol> positionProtocol_;
  std::unique_ptr<GarminPositionPoll> poll_;
  std::vector<std::filesystem::path> usbRoots_;
  std::chrono::milliseconds viewerSaveWait_;
  CoordinateListModel list_;
  QTimer updateTimer_, startTimer_, trackTimer_;
  int lockCount_ = 0;
  bool starting_ = true;
  int broughtForward_ = 0;

  QTabWidget* pages_ = nullptr;
  QWidget* listPage_ = nullptr;
  QListWidget* listWidget_ = nullptr;
  QCheckBox* append_ = nullptr;
  QComboBox* brand_ = nullptr;
  QComboBox* comPort_ = nullptr;
  QComboBox* baud_ = nullptr;
  QComboBox* dataBits_ = nullptr;
  QComboBox* parity_ = nullptr;
  QGroupBox* portGroup_ = nullptr;
  QComboBox* conversion_ = nullptr;
  QGroupBox* iconGroup_ = nullptr;
  QLineEdit* defaultIcon_ = nullptr;
  QPushButton* erase_ = nullptr;
  QPlainTextEdit* testResult_ = nullptr;
  QCheckBox* checksum_ = nullptr;
  QCheckBox* autoCenter_ = nullptr;
  QCheckBox* displayPosition_ = nullptr;
  QComboBox* interval_ = nullptr;
  QLineEdit* nextName_ = nullptr;
  QLabel* fromGps_ = nullptr;
  QLabel* preamble_ = nullptr;
  QLabel* position_ = nullptr;
  QLabel* sentenceLamp_ = nullptr;
  QLabel* positionLamp_ = nullptr;
  QLabel* status_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  CommDebugWindow* debug_ = nullptr;
  RtControlWindow* rt_ = nullptr;
};

}  // namespace gps
