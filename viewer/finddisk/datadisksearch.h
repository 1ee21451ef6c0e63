#pragma once
// Asking for the disc of a map whose compressed file was found nowhere: the dialog shows
// where the map lies, the user inserts a disc and picks its volume, and the volume's
// MAPDATA folder becomes the data folder. The loop is headless; the dialog and the
// user interface come in through small interfaces so that tests can drive it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "maplib/appconfig.h"
#include "maplib/mapinfo.h"
#include "maplib/userinterface.h"
#include "maplib/volumes.h"

namespace maplib {
class MapTable;
class MapSetTable;
}  // namespace maplib

namespace viewer {

// What the loop needs from the "Map File Not Found" dialog.
class DataDiskChooser {
 public:
  virtual ~DataDiskChooser() = default;
  // Shows `text` modally with the volume holding `dataDir` preselected (none when it is
  // empty or on no listed volume); the volume chosen with OK, or nothing on Cancel.
  virtual std::optional<maplib::Volume> Choose(const std::string& text, const std::filesystem::path& dataDir) = 0;
};

struct DataDiskSearch {
  std::string MapName, Filename;
  std::string DiskList;           // DiskListText of the map: which discs hold it
  std::string MapSetCode;         // the map set in use; a volume label holding it is trusted
  std::filesystem::path DataDir;  // the data folder in force (preselects its volume)
  // The seamer's variant: its own text, and the first existing file is taken without
  // looking at the volume label.
  bool Seamer = false;
};

struct DataDiskResult {
  std::optional<std::filesystem::path> File;  // nothing: the user cancelled
  // The MAPDATA folder of the volume last chosen with OK, also when the user cancelled
  // afterwards; nothing when OK was never pressed. It stays the data folder for the rest
  // of the run and is written back at shut-down.
  std::optional<std::filesystem::path> DataDir;
};

// The volume's "MAPDATA" folder in the disc's own spelling, else "<mount>/MAPDATA/".
std::filesystem::path DataFolderOf(const maplib::Volume& volume);

// Shows the dialog until a file is taken or the user cancels. For ".CV3" then ".CVM":
// status "Checking path '...'"; an existing file is taken when the volume label holds the
// map-set code, else only when the user answers Yes to the wrong-volume question.
DataDiskResult FindTheFileOnDisk(const DataDiskSearch& search, DataDiskChooser& chooser, maplib::UserInterface& ui);

// The map-loading hook that runs the loop for `record` when the search failed: asks with
// the map's disc list (computed only then), and makes a newly chosen folder the data
// folder of `config`. `chooser`, `config`, `table`, `mapSets` and `ui` must outlive it.
std::function<std::optional<std::filesystem::path>()> MakeAskForFile(
    DataDiskChooser& chooser, maplib::AppConfig& config, const maplib::MapTable& table,
    const maplib::MapSetTable& mapSets, const maplib::MapInfoRecord& record, const std::string& mapSetCode,
    maplib::UserInterface& ui, bool seamer = false);

}  // namespace viewer
