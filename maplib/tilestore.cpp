#include "maplib/tilestore.h"

#include <system_error>

#include "common/text1252.h"
#include "maplib/idzcodec.h"
#include "maplib/readfile.h"
#include "maplib/safewrite.h"
#include "maplib/winpath.h"

namespace maplib {
namespace fs = std::filesystem;

namespace {

std::string PathText(const fs::path& p) { return common::Cp1252FromUtf8(p.string()); }

// False with the reason when the tile cannot be read or decoded.
bool ReadTile(const fs::path& path, std::vector<int32_t>& values, std::string& reason) {
  const FileBytes file = ReadRegularFile(path, kIdzMaxFileBytes);
  if (!file.ok()) {
    reason = PathText(path) + " " + file.problem;
    return false;
  }
  if (!DecodeIdz(file.bytes, values)) {
    reason = PathText(path) + " is damaged";
    return false;
  }
  // The format has no checksum; a damaged byte shows as heights no ground has (every
  // value after it in the row is off too), so such a tile is not used at all.
  for (const int32_t v : values)
    if (v != kIdzNoData && (v < kIdzLowestTenths || v > kIdzHighestTenths)) {
      reason = PathText(path) + " is damaged: it holds an elevation of " + std::to_string(v / 10) + " m";
      return false;
    }
  return true;
}

}  // namespace

// The file to open for `name`, or an empty path when it is nowhere (reported and
// remembered as missing).
fs::path IDZTileStore::Locate(const std::string& name) {
  const std::string file = name + ".idz";
  const fs::path candidate = places_.cacheDir.empty() ? fs::path(file) : places_.cacheDir / file;
  if (!places_.cacheDir.empty())
    if (auto c = FindNoCase(places_.cacheDir, file)) return *c;
  if (!places_.basePath.empty())
    if (auto degree = FindNoCase(places_.basePath, name.substr(0, 2)))
      if (auto b = FindNoCase(*degree, file)) return *b;
  for (const auto& folder : places_.searchList) {
    auto found = FindNoCase(folder, file);
    if (!found) continue;
    if (places_.cacheDir.empty()) return *found;
    // A copy cut short (no room in the cache) never takes the tile's name: it would be
    // found there next time. The copy is the user's new file (the umask decides), not
    // the CD's read-only one, so the cache cleanup can delete it.
    if (!CopyFileSafely(*found, candidate, nullptr)) return *found;  // read it where it lies
    return candidate;
  }
  missing_.insert(name);
  Say("Unable to find IDZ datafile: " + PathText(candidate));
  return {};
}

int IDZTileStore::GetFileInCache(const std::string& name, bool /*create*/) {
  if (name.size() <= 6) return -1;
  const uint64_t stamp = ++counter_;
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].name == name) {
      slots_[i].stamp = stamp;
      return static_cast<int>(i);
    }
  if (missing_.count(name)) return -1;

  const fs::path path = Locate(name);
  if (path.empty()) return -1;
  std::error_code ec;
  fs::last_write_time(path, fs::file_time_type::clock::now(), ec);  // recently used, for the cache cleanup

  // An emptied slot first, then a new one, then the least recently requested.
  size_t slot = slots_.size();
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].name.empty()) {
      slot = i;
      break;
    }
  if (slot == slots_.size()) {
    if (slots_.size() < static_cast<size_t>(kSlots)) {
      slots_.emplace_back();
    } else {
      slot = 0;
      for (size_t i = 1; i < slots_.size(); ++i)
        if (slots_[i].stamp < slots_[slot].stamp) slot = i;
      Say("Closing (" + std::to_string(slot) + ") " + PathText(slots_[slot].path));
    }
  }
  IdzCacheFile& s = slots_[slot];
  s = IdzCacheFile{};
  Say("Open " + PathText(path) + " as file " + std::to_string(slot));
  std::string reason;
  if (!ReadTile(path, s.values, reason)) {
    // Damaged: the lookup treats it like a tile that is not there.
    Say("Unable to read IDZ datafile: " + reason);
    s = IdzCacheFile{};
    missing_.insert(name);
    return -1;
  }
  s.path = path;
  s.name = name;
  s.stamp = stamp;
  return static_cast<int>(slot);
}

}  // namespace maplib
