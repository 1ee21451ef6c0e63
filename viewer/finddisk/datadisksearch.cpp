/*
 * Asks the user for the disc of a missing map and looks for the map's compressed file in the
 * chosen volume's MAPDATA folder. MakeAskForFile wraps the loop in a callback for map loading: it
 * builds the search from the map record and the config, then writes any chosen folder back into
 * the config. Each pass of FindTheFileOnDisk asks the chooser for a volume and then tries each
 * extension in turn.
 */
#include "viewer/finddisk/datadisksearch.h"

#include "maplib/mapcache.h"
#include "maplib/mapsettable.h"
#include "maplib/maptable.h"
#include "maplib/winpath.h"

namespace viewer {

namespace fs = std::filesystem;

namespace {
// The container before the extraction library's format, as in the search on the data folder.
constexpr const char* kExtensions[] = {".CV3", ".CVM"};
}  // namespace

fs::path DataFolderOf(const maplib::Volume& volume) {
  // Discs without extended names show "mapdata" here; copies may spell it either way.
  return maplib::PathNoCase(volume.MountPoint, "MAPDATA") / "";
}

DataDiskResult FindTheFileOnDisk(const DataDiskSearch& search, DataDiskChooser& chooser, maplib::UserInterface& ui) {
  DataDiskResult result;
  const std::string text = search.Seamer ? maplib::SeamerMapNotFoundText(search.MapName, search.DiskList)
                                         : maplib::MapNotFoundText(search.MapName, search.DiskList);
  // The first dialog preselects the volume of the configured data folder; later passes preselect
  // the folder chosen last.
  fs::path current = search.DataDir;
  for (;;) {
    const std::optional<maplib::Volume> volume = chooser.Choose(text, current);
    if (!volume) {
      // Cancel returns with no File; DataDir keeps the folder from the last OK, if there was one.
      ui.Status("Requested map not found, use Search to choose another map...");
      return result;
    }
    current = DataFolderOf(*volume);
    // Recorded on every OK before the file is looked for, so a later Cancel still reports this
    // folder.
    result.DataDir = current;
    const std::string labelText = "[" + volume->Label + "]";
    for (const char* ext : kExtensions) {
      const std::string name = search.Filename + ext;
      const std::string shown = maplib::FolderText(current) + name;
      if (!search.Seamer) ui.Status("Checking path '" + shown + "'");
      const std::optional<fs::path> file = maplib::FindNoCase(current, name);
      if (!file) continue;
      // The seamer takes the first file found, .CV3 before .CVM, without checking the label.
      if (search.Seamer) {
        ui.Status("Found map at: '" + file->string() + "'");
        result.File = *file;
        return result;
      }
      // If the label lacks the map-set code and the user answers No, the next extension is tried;
      // after both, the dialog is shown again.
      if (maplib::VolumeHoldsMapSet(labelText, search.MapSetCode) ||
          ui.Confirm(maplib::WrongVolumeQuestion(labelText))) {
        result.File = *file;
        return result;
      }
    }
  }
}

std::function<std::optional<fs::path>()> MakeAskForFile(DataDiskChooser& chooser, maplib::AppConfig& config,
                                                        const maplib::MapTable& table,
                                                        const maplib::MapSetTable& mapSets,
                                                        const maplib::MapInfoRecord& record,
                                                        const std::string& mapSetCode, maplib::UserInterface& ui,
                                                        bool seamer) {
  // The record and the code are copied into the callback, and the rest is captured by reference;
  // the disc list is built only when the callback runs.
  return [&chooser, &config, &table, &mapSets, &ui, record, mapSetCode, seamer]() -> std::optional<fs::path> {
    DataDiskSearch search;
    search.MapName = record.MapName;
    search.Filename = record.Filename;
    search.DiskList =
        table.DiskListText(record.Filename, [&mapSets](const std::string& code) { return mapSets.MapSetNameOf(code); });
    search.MapSetCode = mapSetCode;
    search.DataDir = config.DataDir;
    search.Seamer = seamer;
    const DataDiskResult r = FindTheFileOnDisk(search, chooser, ui);
    // Any volume confirmed with OK becomes the data folder, even when no file was taken.
    if (r.DataDir) config.SetDataDir(*r.DataDir);
    return r.File;
  };
}

}  // namespace viewer
