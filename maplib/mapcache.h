#pragma once
// The map cache: unpacked map images (".bmp") with their companions (".mi", ".TXT"),
// the search for a map's compressed file, the palette repair, and the cleanup that keeps
// the folder within the size the user chose, least recently used first. A cached
// image's file date is the time it was last shown.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "maplib/bmp8.h"
#include "maplib/mapinfo.h"
#include "maplib/userinterface.h"

namespace maplib {

// CacheSizeCode 0..6; any other value is the default (1, 40 MB).
uint64_t CacheSizeLimit(int code);
std::string CacheSizeText(int code);
inline constexpr int kCacheSizeCodeCount = 7;

// A cached image is valid when it is a bitmap whose header is whole and whose file holds
// every row the header claims (a cache file cut short or overwritten is made again from
// its map, never shown); a cached Mosaika image also needs its cached ".MI" with the
// same file date as the source's.
bool IsValidCacheImage(const std::filesystem::path& image);
bool IsValidMosaikaCache(const std::filesystem::path& image, const std::filesystem::path& cachedInfo,
                         const std::filesystem::path& sourceInfo);
// Sets the file date to now; false when that fails.
bool TouchFile(const std::filesystem::path& path);

// Makes the palette entry nearest to white (within distance 120, the sum of the channel
// differences) exactly white and the one nearest to black exactly black, among the
// bitmap's important colours. 0, or -1 on any failure.
int FixPalette(const std::filesystem::path& bitmap);
// Appends `colour` as a new important colour unless one lies within distance 10;
// refuses bitmaps with more than 15 important colours. 0, or -1.
int AddPaletteColor(const std::filesystem::path& bitmap, Rgb colour);

// Deletes the least recently used files matching `pattern` (e.g. "*.bmp",
// case-insensitive) until their total is below `limit`; files dated in the future are
// never deleted. With `deleteCompanions` every file of the same base name goes too.
// Stops with `message` set when a file cannot be deleted. Returns the number deleted.
int CleanCache(const std::filesystem::path& folder, const std::string& pattern, uint64_t limit, std::string& message,
               bool deleteCompanions);

// CleanCache of "*.bmp" with companions at the limit of `cacheSizeCode`. The first
// message of a program run is shown (error box); later ones are not.
class CacheCleaner {
 public:
  void AutoCacheCleanup(const std::filesystem::path& cacheDir, int cacheSizeCode, UserInterface& ui);

 private:
  bool reported_ = false;
};

// Deletes every "*.bmp" of the cache (companions stay) and says how it went.
bool EmptyCache(const std::filesystem::path& cacheDir, UserInterface& ui);

// Where the compressed maps may lie.
struct MapFileSearch {
  std::filesystem::path dataDir;                 // empty: none
  std::vector<std::filesystem::path> diskPaths;  // the further map locations, in order
  std::string stateCode;                         // the map set in use
};

// ".CV3" before ".CVM"; for each: the data folder, then the disk paths whose path holds a
// folder named like the map set (e.g. ".../UT/"), then every disk path in order.
// `viewerOrder` false gives the seamer's order (no map-set folder step).
std::optional<std::filesystem::path> FindMapFile(const std::string& filename, const MapFileSearch& where,
                                                 UserInterface& ui, bool viewerOrder = true);

// Texts of the "Map File Not Found" dialog and its volume check.
std::string MapNotFoundText(const std::string& mapName, const std::string& diskList);
std::string SeamerMapNotFoundText(const std::string& mapName, const std::string& diskList);
// The volume label text "[label]" holds the map-set code (case-insensitively).
bool VolumeHoldsMapSet(const std::string& labelText, const std::string& stateCode);
std::string WrongVolumeQuestion(const std::string& labelText);

// Expands a ".CV3" container into `target`: 0, or a code whose text goes to `errorText`.
using ContainerExpander = std::function<int(const std::filesystem::path& source, const std::filesystem::path& target,
                                            std::string& errorText)>;

class Compressor;
// The expander that unpacks with the system's own container.
ContainerExpander CompressorExpander(Compressor& compressor);

// Unpacking a map of the map table into the cache, as loading a map does before it is
// shown: cache check, cleanup, search, extraction or expansion, palette repair and the
// companions. The windows add the dialog (`askForFile`, called when the search fails,
// returns a file or nothing on Cancel) and the message window around `extracting`.
struct PrepareRequest {
  MapInfoRecord record;
  std::filesystem::path cacheDir;
  MapFileSearch search;
  uint32_t callerId = 0;
  int cacheSizeCode = 1;
  bool cleanup = true;  // run the cache cleanup before unpacking
  // The seamer's variant: its search order, no ".TXT"/".mi" companions, and a ".CV3"
  // counts as unpacked only when the palette repair succeeds.
  bool seamer = false;
};
enum class PrepareOutcome { Cached, Unpacked, NotFound, Failed };
struct PrepareResult {
  PrepareOutcome outcome = PrepareOutcome::NotFound;
  std::filesystem::path image;   // the cache image
  std::filesystem::path source;  // the compressed file used
  int32_t code = 0;              // extraction or expansion code
  std::string text;              // what went wrong
};
struct PrepareHooks {
  ContainerExpander expandContainer;
  std::function<std::optional<std::filesystem::path>()> askForFile;
  std::function<void(const std::filesystem::path& source, bool starting)> extracting;  // around the slow step
};
PrepareResult PrepareMapImage(const PrepareRequest& request, CacheCleaner& cleaner, UserInterface& ui,
                              const PrepareHooks& hooks);

// Unpacking a Mosaika map (".CV3" or ".CVM" with its ".MI" beside it) into the cache as
// "MK_" + base name + ".bmp" with a copy of the ".MI" that keeps the source's file date,
// unless the cached copy is still valid.
PrepareResult PrepareMosaikaImage(const std::filesystem::path& path, const std::filesystem::path& cacheDir,
                                  uint32_t callerId, int cacheSizeCode, CacheCleaner& cleaner, UserInterface& ui,
                                  const PrepareHooks& hooks);
// The pseudo-index of a Mosaika map: made from 1:63,360 maps when its pixels are
// 6.437376 m (within 0.5), else from 1:24,000 maps.
int MosaikaIndexOf(const MapInfoRecord& record);

// The seamer's load operation: refuses to run while a previous call is still running
// (a hook may let events run), reports an index outside the table, and unpacks the map
// into the cache without companions. True with `image` set when the image is there.
class SeamerMapCache {
 public:
  bool GetMapInCache(const std::vector<MapInfoRecord>& table, int index, bool cleanup, const PrepareRequest& base,
                     UserInterface& ui, const PrepareHooks& hooks, std::filesystem::path& image);
  bool Busy() const { return busy_; }

 private:
  bool busy_ = false;
  CacheCleaner cleaner_;
};

}  // namespace maplib
