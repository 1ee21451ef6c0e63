// The main window's commands: loading into the coordinate list, saving its selected
// lines, the receiver operations and the list's editing commands.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>

#include "common/text1252.h"
#include "gps/garminpositionpoll.h"
#include "gps/gpserrors.h"
#include "gps/gpxfiles.h"
#include "gps/livetracking.h"
#include "gps/quickadd.h"
#include "gps/usbreceiver.h"
#include "gps/viewerlink.h"
#include "gps/waypointfiles.h"
#include "gps/windows/gpstoolwindow.h"
#include "gps/windows/tooldialogs.h"
#include "ipc/viewerbeacon.h"
#include "maplib/safewrite.h"

namespace gps {

namespace {

// Qt name filters, one per ";;"-separated entry.
const QString kWaypointFilters =
    "Text and WP Files (*.hwp *.wp *.txt);;WayPoint Files (*.hwp *.wp);;Text Files (*.txt);;All Files (*)";
// Order matters: ExportSelected maps filter 0 to export type 1 and any other filter to 2.
const QString kExportFilters = "WGS84 Waypoint+ Text Format  (*.txt);;WGS84 Tab Delimited (*.txt)";
const QString kGpxFilters = "GPX Files (*.gpx);;All Files (*)";
constexpr const char* kNoViewer = "Unable to communicate with Cartavo viewer";

// Local time as YYYYMMDD_HHMMSS, 15 characters, used to name the file written to a USB receiver.
std::string Stamp() {
  const common::CivilDateTime t = LocalNow();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

}  // namespace

void GpsToolWindow::ShowList() { pages_->setCurrentIndex(0); }

// Rebuilds every row from list_ with its selection; the blocker keeps the rebuild from emitting
// the widget's signals, and afterwards row i shows line i.
void GpsToolWindow::RefreshList() {
  QSignalBlocker block(listWidget_);
  listWidget_->clear();
  for (size_t i = 0; i < list_.Size(); ++i) {
    auto* item = new QListWidgetItem(ToQString(list_.Lines()[i]), listWidget_);
    item->setSelected(list_.IsSelected(i));
  }
}

// Copies the widget's selection into list_, which keeps its own flags; list operations that read
// the selection need this call first.
void GpsToolWindow::TakeSelection() {
  for (int i = 0; i < listWidget_->count() && static_cast<size_t>(i) < list_.Size(); ++i)
    list_.Select(static_cast<size_t>(i), listWidget_->item(i)->isSelected());
}

// A negative Brand means none is set up; the user is sent to the setup page's brand box.
bool GpsToolWindow::RequireBrand() {
  if (settings_.Brand >= 0) return true;
  pages_->setCurrentIndex(1);
  brand_->setFocus();
  dialogs_->Error(
      "Before communicating with your GPS,\r\nplease configure the brand and\r\ncommunication settings for your GPS.");
  return false;
}

bool GpsToolWindow::RequireCoordinates() {
  TakeSelection();
  // AskToSelectAll selects every line and redraws, so the list shows what will be sent.
  switch (CheckBeforeSave(list_)) {
    case SaveCheck::Go: return true;
    case SaveCheck::NothingToSave: dialogs_->Information("There are no coordinates to save."); return false;
    case SaveCheck::AskToSelectAll:
      if (!dialogs_->YesCancel("No coordinates are selected, select and transfer all coordinates?")) return false;
      list_.SelectAll();
      RefreshList();
      return true;
  }
  // Reached only if the check returns a value that no case names.
  return false;
}

// Each loading command calls Lock() and leaves the matching Unlock() on its success path to this
// method; name resolution then runs unlocked, reporting through the status line.
void GpsToolWindow::MergeLoaded(const CoordinateList& lines) {
  TakeSelection();
  list_.Merge(lines, append_->isChecked());
  Unlock();
  list_.ResolveAllNames([this](const std::string& s) { SetStatus(s); });
  RefreshList();
}

// kNoError shows nothing.
void GpsToolWindow::ShowResult(int32_t code) {
  if (code != kNoError) dialogs_->Error(ErrorToStr(code));
}

void GpsToolWindow::LoadFromFile() {
  ShowList();
  const auto chosen = dialogs_->OpenFile("Read a Waypoint File", DialogStart(settings_.WaypointFile), kWaypointFilters);
  if (!chosen) return;
  // Remembered only after a choice, as the start folder of the next dialog.
  settings_.WaypointFile = chosen->File;
  Lock();
  CoordinateList lines;
  std::string error;
  if (!ReadWaypointFileToList(
          chosen->File, lines, [this](const std::string& s) { SetStatus(s); }, error)) {
    // The failure path unlocks itself because MergeLoaded is not reached.
    Unlock();
    dialogs_->Error(error);
    return;
  }
  MergeLoaded(lines);
}

void GpsToolWindow::LoadFromViewer() {
  ShowList();
  Lock();
  SetStatus("Requesting waypoints from Cartavo...");
  // The callback pumps the event queue while the viewer is asked to save.
  const bool saved = viewer_->SaveAnnotationFileAndWait([] { QApplication::processEvents(); }, viewerSaveWait_);
  const std::string file = viewer_->AnnotationFile();
  // An empty annotation file name counts as no viewer too.
  if (!saved || file.empty()) {
    SetStatus(kNoViewer);
    Unlock();
    return;
  }
  SetStatus("Reading Cartavo waypoints...");
  CoordinateList lines;
  std::string error;
  if (!ReadWaypointFileToList(
          file, lines, [this](const std::string& s) { SetStatus(s); }, error)) {
    Unlock();
    dialogs_->Error(error);
    return;
  }
  SetStatus("");
  MergeLoaded(lines);
}

void GpsToolWindow::LoadFromGps() {
  ShowList();
  // Settings are taken from the controls first, so Brand matches the combo box.
  TakeSettingsFromControls();
  if (!RequireBrand()) return;
  const auto choice = dialogs_->AskLoadFromGps();
  if (!choice) return;
  Lock();
  // Cleared so an abort from an earlier transfer does not stop this one; AbortTransaction sets it.
  context_->AbortRequested = false;
  CoordinateList lines;
  int32_t code = kNoError;
  switch (choice->What) {
    case GpsLoadChoice::Waypoints:
      SetStatus("Reading waypoints from GPS");
      code = operations_->GPSGetWaypoints(settings_.Brand, lines);
      break;
    case GpsLoadChoice::Route:
      SetStatus("Reading route from GPS");
      code = operations_->GPSGetRoute(settings_.Brand, choice->Number, lines);
      break;
    case GpsLoadChoice::Track:
      SetStatus("Reading track from GPS");
      code = operations_->GPSGetTrack(settings_.Brand, choice->Number, lines);
      break;
  }
  ShowResult(code);
  // Whatever lines came back are merged even when the code was an error.
  MergeLoaded(lines);
}

void GpsToolWindow::SaveSelectedToFile(const std::filesystem::path& file) {
  std::error_code ec;
  // The error_code form makes a failed check yield false instead of throwing; the dialog is told
  // whether the file already exists.
  const auto how = dialogs_->AskSaveWaypoints(std::filesystem::is_regular_file(file, ec));
  if (!how) return;
  Lock();
  std::string error;
  if (!WriteListToWaypointFile(
          file, list_.SelectedLines(), how->AsRoute, how->Append, [this](const std::string& s) { SetStatus(s); },
          error))
    dialogs_->Error("Coordinates may not have been saved to '" + file.string() + "', error writing file.");
  // Unlocks whether or not the write succeeded.
  Unlock();
}

void GpsToolWindow::SaveToFile() {
  ShowList();
  if (!RequireCoordinates()) return;
  const auto chosen = dialogs_->SaveFile("Save Coordinates to Waypoint File", DialogStart(settings_.WaypointFile),
                                         kWaypointFilters, "hwp");
  if (!chosen) return;
  settings_.WaypointFile = chosen->File;
  SaveSelectedToFile(chosen->File);
}

void GpsToolWindow::SaveToViewer() {
  ShowList();
  if (!RequireCoordinates()) return;
  const std::string file = viewer_->AnnotationFile();
  if (file.empty()) {
    SetStatus(kNoViewer);
    return;
  }
  Lock();
  // Unless the viewer has saved its file, writing into it and having it load the file
  // again would drop the viewer's unsaved changes.
  if (!viewer_->SaveAnnotationFileAndWait([] { QApplication::processEvents(); }, viewerSaveWait_)) {
    SetStatus(kNoViewer);
    Unlock();
    return;
  }
  SetStatus("Writing Cartavo waypoints...");
  // The selected lines go into the viewer's own annotation file, which the viewer is then asked to
  // load.
  SaveSelectedToFile(file);
  SetStatus("Transfering waypoints to Cartavo...");
  if (!viewer_->LoadAnnotationFile(file))
    SetStatus(kNoViewer);
  else
    SetStatus("");
  Unlock();
}

void GpsToolWindow::SaveToGps() {
  ShowList();
  TakeSettingsFromControls();
  TakeSelection();
  // Names are resolved and shown before the checks, so what is sent carries the resolved names.
  list_.ResolveAllNames([this](const std::string& s) { SetStatus(s); });
  RefreshList();
  // Brand is checked first; RequireCoordinates runs only when a brand is set.
  if (!RequireBrand() || !RequireCoordinates()) return;
  const auto choice = dialogs_->AskSaveToGps();
  if (!choice) return;
  Lock();
  context_->AbortRequested = false;
  const CoordinateList selected = list_.SelectedLines();
  const int32_t code =
      choice->AsRoute ? operations_->GPSSendRoute(settings_.Brand, choice->RouteNumber, choice->RouteName, selected)
                      : operations_->GPSSendWaypoints(settings_.Brand, selected);
  ShowResult(code);
  Unlock();
}

void GpsToolWindow::ExportSelected() {
  ShowList();
  if (!RequireCoordinates()) return;
  const auto chosen = dialogs_->SaveFile("Export Selected Coordinates To...", DialogStart(settings_.ExportFilename),
                                         kExportFilters, "WPT");
  if (!chosen) return;
  settings_.ExportFilename = chosen->File;
  // Filter 0 gives 1 and any other gives 2; the value is then cast to ExportFormat.
  settings_.ExportFileType = chosen->Filter == 0 ? 1 : 2;
  const std::string text = "Exporting data to " + chosen->File;
  driver_->Log(text);
  std::string error;
  if (!ExportCoordinates(chosen->File, list_.SelectedLines(), static_cast<ExportFormat>(settings_.ExportFileType),
                         LocalNow(), settings_.Conversion, error))
    dialogs_->Error(error);
  else
    SetStatus(text);
}

void GpsToolWindow::ImportGpx() {
  ShowList();
  const auto chosen = dialogs_->OpenFile("Import a GPX File", userFolder_.string(), kGpxFilters);
  if (!chosen) return;
  Lock();
  CoordinateList lines;
  std::string error;
  const bool ok = ReadGpxToList(chosen->File, lines, context_->Settings, error);
  if (!ok) dialogs_->Error(error);  // the points read before the fault are kept
  SetStatus(std::to_string(lines.size()) + " waypoints read from '" + chosen->File + "'");
  MergeLoaded(lines);
}

void GpsToolWindow::ExportGpx() {
  ShowList();
  if (!RequireCoordinates()) return;
  const auto chosen =
      dialogs_->SaveFile("Export Selected Coordinates to GPX", userFolder_.string(), kGpxFilters, "gpx");
  if (!chosen) return;
  std::string error;
  if (!WriteListToGpx(chosen->File, list_.SelectedLines(), context_->Settings, error))
    dialogs_->Error("Coordinates may not have been saved to '" + chosen->File + "', " + error);
  else
    SetStatus("Exporting data to " + chosen->File);
}

std::optional<std::filesystem::path> GpsToolWindow::UsbReceiverFolder() {
  // A non-empty usbRoots_ is searched instead of the mounted volumes; the first folder found is
  // used.
  const auto folders = FindReceiverGpxFolders(usbRoots_.empty() ? MountedVolumeRoots() : usbRoots_);
  if (folders.empty()) {
    dialogs_->Error("No GPS receiver is mounted as USB storage (a volume with a Garmin/GPX folder).");
    return std::nullopt;
  }
  return folders.front();
}

void GpsToolWindow::LoadFromUsbReceiver() {
  ShowList();
  const auto folder = UsbReceiverFolder();
  if (!folder) return;
  Lock();
  CoordinateList lines;
  std::string error;
  // A read error is reported, but the points read are still counted and merged.
  if (!ReadReceiverFolder(*folder, lines, context_->Settings, error)) dialogs_->Error(error);
  SetStatus(std::to_string(lines.size()) + " waypoints read from '" + folder->string() + "'");
  MergeLoaded(lines);
}

void GpsToolWindow::SaveToUsbReceiver() {
  ShowList();
  if (!RequireCoordinates()) return;
  const auto folder = UsbReceiverFolder();
  if (!folder) return;
  std::string error;
  const auto file = WriteReceiverFolder(*folder, list_.SelectedLines(), Stamp(), context_->Settings, error);
  // An empty path means nothing was written.
  if (file.empty())
    dialogs_->Error("Coordinates may not have been saved to '" + folder->string() + "', " + error);
  else
    SetStatus(std::to_string(list_.SelectedCount()) + " waypoints written to '" + file.string() + "'");
}

void GpsToolWindow::TestLink() {
  TakeSettingsFromControls();
  if (!RequireBrand()) return;
  // Placeholder until the call returns, then replaced by the receiver's text.
  testResult_->setPlainText("Requesting data from GPS");
  Lock();
  std::string text;
  const int32_t code = operations_->GPSTestLink(settings_.Brand, text);
  testResult_->setPlainText(ToQString(text));
  ShowResult(code);
  Unlock();
}

void GpsToolWindow::EditWaypoint() {
  ShowList();
  TakeSelection();
  // Works on the current row, not on the selection.
  const int row = listWidget_->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= list_.Size()) return;
  const std::string old = list_.Lines()[static_cast<size_t>(row)];
  // A cancelled edit leaves the line unchanged and selects it.
  if (const auto edited = dialogs_->EditCoordinate(EditFieldsOf(old)))
    list_.Replace(static_cast<size_t>(row), EditedLine(old, *edited));
  else
    list_.Select(static_cast<size_t>(row), true);
  RefreshList();
  // NoUpdate restores the current row without disturbing the selection RefreshList set.
  listWidget_->setCurrentRow(row, QItemSelectionModel::NoUpdate);
}

void GpsToolWindow::Copy() {
  TakeSelection();
  QApplication::clipboard()->setText(ToQString(ClipboardTextOf(list_.SelectedLines())));
}

void GpsToolWindow::Cut() {
  // Copy runs first, since DeleteSelected removes the lines it reads.
  Copy();
  DeleteSelected();
}

void GpsToolWindow::DeleteSelected() {
  TakeSelection();
  list_.DeleteSelected();
  RefreshList();
}

void GpsToolWindow::Paste() {
  TakeSelection();
  const CoordinateList lines = LinesOfClipboardText(FromQString(QApplication::clipboard()->text()));
  const int row = listWidget_->currentRow();
  // Inserts at the current row, or at the end when there is none (row -1).
  list_.InsertSelected(row < 0 ? list_.Size() : static_cast<size_t>(row), lines);
  RefreshList();
}

void GpsToolWindow::SelectAll() {
  list_.SelectAll();
  RefreshList();
}

void GpsToolWindow::ResolveWaypointNames() {
  TakeSelection();
  list_.ResolveAllNames([this](const std::string& s) { SetStatus(s); });
  RefreshList();
}

void GpsToolWindow::CenterMapOverWaypoint() {
  TakeSelection();
  // Needs exactly one selected line, a beacon and a live viewer; an unreadable position field does
  // nothing.
  if (list_.SelectedCount() != 1 || !beacon_ || !beacon_->IsViewerAlive()) return;
  const CoordinateList selected = list_.SelectedLines();
  geodesy::LatLon ll;
  if (ReadPositionField(SplitLine(selected.front()).Position, ll)) viewer_->CenterMap(ll);
}

void GpsToolWindow::EraseAllWaypoints() {
  if (!dialogs_->YesCancel("Erase all waypoints in GPS?")) return;
  Lock();
  const int32_t code = operations_->GPSEraseAllWaypoints(settings_.Brand);
  Unlock();
  if (code == kNoError)
    SetStatus("GPS waypoints erased.");
  else
    ShowResult(code);
}

// Sets the flag that LoadFromGps and SaveToGps clear before each transfer.
void GpsToolWindow::AbortTransaction() { context_->AbortRequested = true; }

void GpsToolWindow::QuickAdd() {
  TakeSettingsFromControls();
  // QuickAdd is raised only around this one poll.
  poll_->QuickAdd = true;
  poll_->RunNow();
  poll_->QuickAdd = false;
  // The name is read before it is advanced below, so the added line carries the old name.
  const std::string name = settings_.AutoWPName;
  TakeSelection();
  list_.Append(QuickAddLine(tracker_->Position(), tracker_->Fix(), name, LocalDateTimeText(LocalNow())));
  RefreshList();
  listWidget_->scrollToBottom();
  ShowList();
  nextName_->setText(ToQString(NextWaypointName(name)));
  settings_.AutoWPName = NextWaypointName(name);
  std::string error;
  // Keeps the whole list as clipboard text beside the program in <programName_>.bak; the write's
  // error text is not reported.
  maplib::WriteFileSafely(programFolder_ / (programName_ + ".bak"), ClipboardTextOf(list_.Lines()), &error);
}

}  // namespace gps
