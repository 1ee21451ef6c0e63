/*
 * Loads a map into the view and brings the rest of the window in line with it. ShowMap and
 * LoadMosaika both autosave the annotations first. They then ask maplib to prepare a cache image,
 * with hooks for the file dialog, progress and expansion. Next they clear the old map and hand the
 * image to the view. Last they update the session, scale button, scale bar, caption and
 * annotations. In the shared Session, a CurrentMapIndex of -1 means no map is shown, and the
 * navigator and the cursor test for that. The cleaner_ member is passed to every preparation.
 */
#include "viewer/mapwindow/maploader.h"

#include <QFileDialog>

#include <cmath>
#include <sstream>
#include <string>

#include "maplib/compressor.h"
#include "maplib/mapsettable.h"
#include "maplib/readfile.h"
#include "viewer/finddisk/datadisksearch.h"
#include "viewer/finddisk/extractingwindow.h"
#include "viewer/finddisk/finddiskdialog.h"
#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/annotationdocument.h"
#include "viewer/mapwindow/scalebuttons.h"
#include "viewer/mapwindow/statuspanels.h"
#include "viewer/qtext.h"

namespace viewer {

// All arguments are held as references and must outlive the loader. `unattended` is a reference
// too, so each ShowMap reads its current value.
MapLoader::MapLoader(QWidget& window, MapView& view, maplib::Session& session, const maplib::MapTable& table,
                     const maplib::ViewerOptions& options, maplib::UserInterface& ui, AnnotationDocument& annotations,
                     StatusPanels& panels, ScaleButtons& scales, FindDiskDialog& findDisk, ExtractingWindow& extracting,
                     const bool& unattended)
    : window_(window),
      view_(view),
      session_(session),
      table_(table),
      options_(options),
      ui_(ui),
      annotations_(annotations),
      panels_(panels),
      scales_(scales),
      findDisk_(findDisk),
      extracting_(extracting),
      unattended_(unattended) {}

// After this the session reads as "no map": a default record and an index of -1.
void MapLoader::ClearMap() {
  session_.CurrentMap = maplib::MapInfoRecord{};
  session_.CurrentMapIndex = -1;
  view_.Clear();
}

bool MapLoader::ShowMap(int index) {
  // The same index returns true straight away: no autosave, no reload, only the status line is
  // cleared.
  if (index == session_.CurrentMapIndex) {
    ui_.Status("");
    return true;
  }
  // Autosaves before the range check and the load. The result is handed to
  // AnnotationsAfterMapChange once the new map is up.
  const bool saved = annotations_.AutoSaveAnnotations("before another map");
  ui_.Status("Loading new map...");
  // Negative indexes are ruled out before the cast to size_t, so the unsigned comparison only sees
  // valid values.
  if (index < 0 || static_cast<size_t>(index) >= table_.Count()) {
    ui_.Status("Location not found in available map sets; index = " + std::to_string(index));
    return false;
  }
  maplib::PrepareRequest req;
  req.record = table_[index];
  req.cacheDir = session_.Config.CacheDir;
  req.search = {session_.Config.DataDir, session_.Config.DiskPathList, session_.MapSetCode};
  req.callerId = session_.Config.CvmCallerId;
  req.cacheSizeCode = options_.CacheSizeCode;
  maplib::PrepareHooks hooks;
  // The "file not found" dialog hook is set only when someone can answer it.
  if (!unattended_)
    hooks.askForFile = MakeAskForFile(findDisk_, session_.Config, table_, maplib::KnownMapSets(), table_[index],
                                      session_.MapSetCode, ui_);
  hooks.extracting = MakeExtractingHook(extracting_, table_[index].MapName);
  maplib::Compressor compressor(ui_);
  const maplib::ContainerExpander expand = maplib::CompressorExpander(compressor);
  // Captures `expand` and `window_` by reference. This holds because PrepareMapImage runs, and
  // returns, within this call.
  hooks.expandContainer = [&](const std::filesystem::path& src, const std::filesystem::path& dst, std::string& text) {
    window_.setEnabled(false);  // no second load while the container unpacks
    const int code = expand(src, dst, text);
    window_.setEnabled(true);
    return code;
  };
  const maplib::PrepareResult r = maplib::PrepareMapImage(req, cleaner_, ui_, hooks);
  // On NotFound the current map is left as it was. In unattended mode the error goes through
  // ui_.Message, which MapWindow logs and may report as a failure.
  if (r.outcome == maplib::PrepareOutcome::NotFound) {
    if (unattended_)
      ui_.Message(maplib::MessageKind::Error, "Map file " + table_[index].Filename + " of " + table_[index].MapName +
                                                  " not found in " + session_.Config.DataDir.string());
    return false;
  }
  if (r.outcome == maplib::PrepareOutcome::Failed) {
    // Marking no current map means that a later ShowMap of the same index loads again instead of
    // returning early.
    session_.CurrentMapIndex = -1;
    return false;
  }

  ClearMap();
  // MapDrawn stays false until MapCursor::MoveTo sees the mouse over the new map. DoubleClickAt
  // refuses to change maps until then.
  session_.MapDrawn = false;
  ShowImage(r.image);
  // The companion's record when it is there and reads, else the table's.
  const auto info = session_.Config.CacheDir / (table_[index].Filename + ".mi");
  session_.CurrentMap = table_[index];
  // ReadMapRecord writes into CurrentMap, so on a failed read the table's record is copied in
  // again.
  if (std::filesystem::exists(info) && !maplib::ReadMapRecord(info, session_.CurrentMap, ui_))
    session_.CurrentMap = table_[index];
  session_.CurrentMapName = session_.CurrentMap.MapName;
  // The index is set only after the record, so the scale button, scale bar and annotations below
  // read a consistent map.
  session_.CurrentMapIndex = index;
  scales_.SetMapScale();
  panels_.DrawScale();
  annotations_.AnnotationsAfterMapChange(saved, session_.CurrentMap.Filename);
  annotations_.UpdateCaption();
  // The text companion is looked for in the cache directory under the map's file name with ".TXT".
  MoreInfo(session_.Config.CacheDir / (table_[index].Filename + ".TXT"));
  if (options_.CornerTicks) PlaceCornerTicks();
  maplib::TouchFile(r.image);
  ui_.Status("");
  return true;
}

void MapLoader::ShowImage(const std::filesystem::path& image) {
  QString error;
  // A view that cannot open the image is only logged, and ShowMap still goes on to update the
  // session.
  if (!view_.SetFileName(QString::fromStdString(image.string()), &error))
    ui_.Log("Unable to show " + image.string() + ": " + FromQt(error));
}

void MapLoader::MoreInfo(const std::filesystem::path& path) {
  // A few lines about the map; a larger file is shown in part.
  constexpr uint64_t kMaxInfoBytes = 64 * 1024;
  // Reads at most 64 KiB. A larger file yields only its first part rather than an error.
  const maplib::FileBytes file = maplib::ReadRegularFile(path, kMaxInfoBytes, maplib::OverLimit::ReadFirstPart);
  if (!file.ok()) {
    // A missing companion is normal and says nothing. Any other read failure is logged.
    if (file.status != maplib::FileReadStatus::Missing) ui_.Log("Unable to show " + file.Reason());
    return;
  }
  std::istringstream in(file.bytes);
  std::string text, line;
  while (std::getline(in, line)) {
    // Drops the CR of CRLF line ends, so the separators added below are not doubled.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Each line is prefixed with "\n\r"; for example, "A\r\nB" becomes "\n\rA\n\rB".
    text += "\n\r" + line;
  }
  ui_.Message(maplib::MessageKind::Information, text);
}

// Unlike ShowMap, there is no file dialog hook here, and the window stays enabled while a
// container expands.
bool MapLoader::LoadMosaika(const std::filesystem::path& path) {
  ui_.Status("Loading Mosaika map...");
  const bool saved = annotations_.AutoSaveAnnotations("before another map");
  maplib::Compressor compressor(ui_);
  maplib::PrepareHooks hooks;
  hooks.expandContainer = maplib::CompressorExpander(compressor);
  hooks.extracting = MakeExtractingHook(extracting_, path.stem().string());
  const maplib::PrepareResult r = maplib::PrepareMosaikaImage(
      path, session_.Config.CacheDir, session_.Config.CvmCallerId, options_.CacheSizeCode, cleaner_, ui_, hooks);
  // Either failure returns before ClearMap, so the map on screen stays.
  if (r.outcome == maplib::PrepareOutcome::NotFound || r.outcome == maplib::PrepareOutcome::Failed) return false;
  const std::string base = path.stem().string();
  ui_.Status("Erasing current map");
  ClearMap();
  maplib::MapInfoRecord record;
  // The record is read from the chosen file itself rather than from the map table.
  maplib::ReadMapRecord(path, record, ui_);
  ui_.Status("Drawing map " + base + "...");
  ShowImage(r.image);
  maplib::TouchFile(r.image);
  session_.CurrentMapName = path.string();
  session_.CurrentMap = record;
  // The index comes from MosaikaIndexOf(record), not from a position in table_.
  session_.CurrentMapIndex = maplib::MosaikaIndexOf(record);
  session_.MapDrawn = false;
  panels_.DrawScale();
  annotations_.UpdateCaption();
  annotations_.AnnotationsAfterMapChange(saved, base);
  ui_.Status("");
  window_.show();
  return true;
}

void MapLoader::OpenMosaikaDialog() {
  const QString path = QFileDialog::getOpenFileName(&window_, "Open Mosaika Map",
                                                    QString::fromStdString(session_.Config.MosaikaDir.string()),
                                                    "Cartavo Map Files (*.cv* *.CV*);;All Files (*)");
  // A cancelled dialog returns an empty path, and nothing is loaded.
  if (!path.isEmpty()) LoadMosaika(path.toStdString());
}

void MapLoader::PlaceCornerTicks() {
  const maplib::MapInfoRecord& m = session_.CurrentMap;
  // Moves each corner 0.00001 degrees inward, so that every tick lies strictly inside the bounds
  // rather than on them.
  constexpr long double kIn = 0.00001L;
  // Corners in the order NW, SW, SE, NE, matching kHelp.
  const geodesy::LatLon corners[4] = {
      geodesy::MakeLatLon(m.NorthLat - kIn, m.WestLon + kIn), geodesy::MakeLatLon(m.SouthLat + kIn, m.WestLon + kIn),
      geodesy::MakeLatLon(m.SouthLat + kIn, m.EastLon - kIn), geodesy::MakeLatLon(m.NorthLat - kIn, m.EastLon - kIn)};
  static const char* kHelp[4] = {" the NW Corner Tick", " the SW Corner Tick", " the SE Corner Tick",
                                 " the NE Corner Tick"};
  // Rounds to the nearest eighth of a degree: 39.87 * 8 = 318.96, which rounds to 319, giving
  // 39.875.
  auto eighth = [](long double v) { return std::nearbyint(v * 8) / 8; };
  annotations::AnnotationSet& set = annotations_.Set();
  for (int i = 0; i < 4; ++i) {
    // Slots kSlotFirstCornerTick to +3 hold the exact corners, and +4 to +7 hold the same corners
    // rounded to eighths.
    int slot = annotations::kSlotFirstCornerTick + i;
    set.AddAnnotation(slot, "", "", annotations::kKindCornerTick, corners[i], kHelp[i], annotations::FactoryStyle(),
                      "");
    slot = annotations::kSlotFirstCornerTick + 4 + i;
    // MakeLatLon takes latitude (Y) first; a corner at 40.49999 moves to 40.5.
    set.AddAnnotation(slot, "", "", annotations::kKindCornerTick,
                      geodesy::MakeLatLon(eighth(corners[i].Y), eighth(corners[i].X)), kHelp[i],
                      annotations::FactoryStyle(), "");
  }
}

}  // namespace viewer
