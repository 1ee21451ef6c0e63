#pragma once
// The elevation tile store: finds ".idz" tiles by name on the data places, copies them
// from the data disks into the cache folder and keeps the five most recently requested
// tiles unpacked in memory. Names found nowhere are remembered for the rest of the run
// and not looked for again.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace maplib {

// Where tiles are looked for; the caller fills it from its settings before a lookup.
struct IDZSearchPlaces {
  // The tile cache folder (IDZCacheDir): looked in first, and tiles found on the search
  // list are copied here. Empty: search-list tiles are used where they lie.
  std::filesystem::path cacheDir;
  // DataDir, then each folder of DiskPaths, in that order.
  std::vector<std::filesystem::path> searchList;
  // IDZBasePath: a folder per latitude degree ("40/40112F1.idz"), used in place. Empty:
  // not used.
  std::filesystem::path basePath;
};

// One open tile.
struct IdzCacheFile {
  std::filesystem::path path;
  std::string name;
  std::vector<int32_t> values;  // 450 x 450, row * 450 + column, tenths of a metre
  bool changed = false;         // never set by the viewer: tiles are read-only there
  uint64_t stamp = 0;           // request counter at the last use
};

class IDZTileStore {
 public:
  static constexpr int kSlots = 5;

  void SetPlaces(IDZSearchPlaces places) { places_ = std::move(places); }
  const IDZSearchPlaces& Places() const { return places_; }

  // The slot holding tile `name` (seven characters, no extension), opening it when
  // needed; -1 when the tile cannot be had. A tile that exists but does not unpack or
  // decode counts as missing. `create` is accepted for the callers' sake; the viewer
  // always passes false and nothing here creates tiles.
  int GetFileInCache(const std::string& name, bool create = false);

  // The values of an open slot (from GetFileInCache).
  const std::vector<int32_t>& Values(int slot) const { return slots_.at(static_cast<size_t>(slot)).values; }
  const IdzCacheFile& Slot(int slot) const { return slots_.at(static_cast<size_t>(slot)); }
  int SlotCount() const { return static_cast<int>(slots_.size()); }
  bool IsMissing(const std::string& name) const { return missing_.count(name) != 0; }

  // Receives "Unable to find IDZ datafile: ...", "Closing (n) ...", "Open ... as file n".
  // The viewer leaves it unset.
  std::function<void(const std::string&)> onMessage;

 private:
  void Say(const std::string& text) const {
    if (onMessage) onMessage(text);
  }
  std::filesystem::path Locate(const std::string& name);

  IDZSearchPlaces places_;
  std::vector<IdzCacheFile> slots_;
  std::unordered_set<std::string> missing_;
  uint64_t counter_ = 0;
};

}  // namespace maplib
