/*
 * Connects the viewer to other programs through a running-program tag, a beacon and two shared
 * blocks: one for the inter-program protocol and one for the outside API. The constructor opens
 * all of them. Attach ties them to a map window and starts a timer whose Tick polls the tag and
 * beacon, carries out both blocks' requests through a MapRequests, and republishes the current map
 * and annotation file. Cursor moves and key presses are published as they happen.
 */
#include "viewer/programlinks/programlinks.h"

#include <QApplication>
#include <QKeyEvent>

#include "annotations/nearest.h"
#include "viewer/mapwindow/mapcoords.h"
#include "viewer/mapwindow/mapwindow.h"
#include "viewer/mapwindow/mapwindowparts.h"
#include "viewer/programlinks/maprequests.h"
#include "viewer/programlinks/virtualkeys.h"

namespace viewer {

ProgramLinks::ProgramLinks(const std::filesystem::path& ownProgram) {
  tag_.Register(ownProgram);
  beacon_.emplace();
  ipcMemory_.emplace(ipc::kIpcBlockName, ipc::ipclayout::kSize);
  // Each block view is built over its shared memory's data, so the memory is emplaced first, and
  // the view is initialised before any use.
  ipc_.emplace(ipcMemory_->Data());
  ipc_->Initialise();
  apiMemory_.emplace(ipc::kApiBlockName, ipc::apilayout::kSize);
  api_.emplace(apiMemory_->Data());
  api_->Initialise();
}

ProgramLinks::~ProgramLinks() {
  // The timer is stopped and the window's key hook cleared first, so neither can call into this
  // object while it is torn down. Each block view is reset before the memory it points into.
  heartbeat_.stop();
  if (window_) window_->keyPressed = nullptr;
  beacon_.reset();
  ipc_.reset();
  ipcMemory_.reset();
  api_.reset();
  apiMemory_.reset();
  tag_.Close();
}

void ProgramLinks::Attach(MapWindow& window) {
  window_ = &window;
  requests_ = std::make_unique<MapRequests>(window);
  requests_->written = [this](const std::string& file) { PublishAnnotationFile(file); };
  // After the window's own handling, so that the readout is up to date.
  connect(&window.Parts().tools, &MouseTools::moved, this, [this] { PublishCursor(); });
  window.keyPressed = [this](const QKeyEvent& e) { RecordKey(e); };
  PublishChanges();
  heartbeat_.setInterval(500);
  connect(&heartbeat_, &QTimer::timeout, this, [this] { Tick(); });
  heartbeat_.start();
}

void ProgramLinks::ComeToFront() {
  window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void ProgramLinks::Tick() {
  if (!window_) return;
  // The timer is paused for the tick's work and restarted at the end, so the 500 ms are counted
  // from the end of each tick.
  heartbeat_.stop();
  if (tag_.Poll()) ComeToFront();
  if (beacon_->Beat()) ComeToFront();
  // File names in a block are used only while it is still this user's alone.
  try {
    ipc::ProcessIpcRequests(*ipc_, *requests_, ipcMemory_->Unshared().empty());
  } catch (const std::exception& e) {
    window_->Log(std::string("IPC requests stopped: ") + e.what());
  }
  try {
    ipc::ProcessApiRequests(*api_, *requests_, apiMemory_->Unshared().empty(), apiAnnounced_);
  } catch (const std::exception& e) {
    window_->Log(std::string("API requests stopped: ") + e.what());
  }
  PublishChanges();  // a map or annotation file the user or a request loaded
  heartbeat_.start();
}

void ProgramLinks::PublishCursor() {
  const MapWindowParts& p = window_->Parts();
  // Moves off the map publish nothing, so the blocks keep the last position that was on the map.
  if (!p.cursor.onMap) return;
  const geodesy::UtmCoord utm = PixelToUTM(p.session.CurrentMap, p.cursor.pixel.x, p.cursor.pixel.y);
  ipc_->PublishCursor(utm, p.cursor.latLon, window_->CurrentZoom());
  api_->PublishCursor(utm, p.cursor.latLon, window_->CurrentZoom());
}

// The map on screen and the annotation file, whenever they changed since the last look.
void ProgramLinks::PublishChanges() {
  const maplib::Session& s = window_->Parts().session;
  if (s.CurrentMapName != publishedMap_) {
    publishedMap_ = s.CurrentMapName;
    window_->Log("IPC_NewMap " + std::to_string(ipc::ipclayout::kSize));
    ipc_->PublishMap(publishedMap_);
    api_->PublishMap(publishedMap_);
  }
  // A file written by a request was already published through the written callback, which updated
  // publishedFile_, so it is not sent twice.
  if (s.Config.AnnotationFile.string() != publishedFile_) PublishAnnotationFile(s.Config.AnnotationFile.string());
}

void ProgramLinks::PublishAnnotationFile(const std::string& file) {
  publishedFile_ = file;
  ipc_->PublishAnnotationFile(file);
  api_->PublishAnnotationFile(file);
}

void ProgramLinks::RecordKey(const QKeyEvent& e) {
  if (!window_) return;
  MapWindowParts& p = window_->Parts();
  ipc::KeyRecord key;
  key.key = VirtualKeyOf(e.key(), e.modifiers());
  // The mask also carries the mouse buttons held when the key was pressed.
  key.modifiers = ModifierMaskOf(e.modifiers(), QApplication::mouseButtons());
  // Off the map the record keeps its default position.
  if (p.cursor.onMap) {
    key.utm = PixelToUTM(p.session.CurrentMap, p.cursor.pixel.x, p.cursor.pixel.y);
    key.latLon = p.cursor.latLon;
  }
  if (ipc::KeyNamesAnnotation(key.key)) {
    const annotations::AnnotationSet& set = p.annotations.Set();
    const int slot = annotations::NearestWaypoint(set, p.cursor.mouse.x(), p.cursor.mouse.y());
    // A negative slot means no waypoint was found; slots not in use are skipped as well.
    if (slot >= 0 && set.Annotations[slot].InUse) {
      key.name = set.Annotations[slot].Name;
      key.description = set.Annotations[slot].Desc;
      key.note = set.Annotations[slot].Note;
    }
  }
  api_->RecordKey(key);
}

}  // namespace viewer
