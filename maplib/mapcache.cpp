/*
 * Keeps extracted map bitmaps in a cache folder and finds or builds the image for a requested map.
 * PrepareMapImage and PrepareMosaikaImage first accept a valid cached image. Otherwise they clean
 * the cache through CacheCleaner and locate the source. ".CVM" files are extracted with
 * DLL_ExtractMap, and ".CV3" files go through the expandContainer hook. Afterwards the palette is
 * snapped with FixPalette and an info file is left beside the image. CleanCache removes the oldest
 * matching files until the total size drops below a limit chosen by a size code. SeamerMapCache
 * wraps PrepareMapImage with an index check and a guard against re-entry.
 */
#include "maplib/mapcache.h"

#include <fnmatch.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>

#include "common/binary.h"
#include "common/text1252.h"
#include "geodesy/numberformat.h"
#include "maplib/compressor.h"
#include "maplib/cvmfile.h"
#include "maplib/maptable.h"
#include "maplib/readfile.h"
#include "maplib/safewrite.h"
#include "maplib/winpath.h"

namespace fs = std::filesystem;

namespace maplib {
namespace {

// Indexed by cache size code, in the same order as kLimitTexts.
constexpr uint64_t kLimits[kCacheSizeCodeCount] = {20000000ull,  40000000ull,   100000000ull, 200000000ull,
                                                   500000000ull, 1000000000ull, 2000000000ull};
const char* const kLimitTexts[kCacheSizeCodeCount] = {
    "  20 MBytes (space saving)", "  40 MBytes (default)",     "100 MBytes (medium)", "200 MBytes (pretty big)",
    "500 MBytes (big)",           "    1 GBytes (really big)", "    2 GBytes (huge)"};

// Any code outside the table becomes 1, the 40 MB default; for example, 9 or -1 both give 1.
int CodeOrDefault(int code) { return code >= 0 && code < kCacheSizeCodeCount ? code : 1; }

std::string Grouped(uint64_t n) { return geodesy::FormatGrouped(0, static_cast<long double>(n)); }

// Palette entry i of a 1078-byte bitmap head: blue, green, red, reserved.
uint8_t* Entry(uint8_t* head, uint32_t i) { return head + 54 + 4 * i; }
// Sum of absolute channel differences in the stored blue, green, red order, from 0 to 765. For
// example, entry (250,250,240) is 25 from white.
int Distance(const uint8_t* e, int r, int g, int b) {
  return std::abs(e[0] - b) + std::abs(e[1] - g) + std::abs(e[2] - r);
}

bool ReadHead(const fs::path& path, uint8_t* head) {
  // Only the header and palette are read; the pixels are never loaded.
  const FileBytes file = ReadRegularFile(path, kBmp8HeaderSize, OverLimit::ReadFirstPart);
  if (!file.ok() || file.bytes.size() < kBmp8HeaderSize) return false;
  std::memcpy(head, file.bytes.data(), kBmp8HeaderSize);
  return head[0] == 'B' && head[1] == 'M';
}

bool WriteHead(const fs::path& path, const uint8_t* head) {
  // Opened for reading and writing so that the file is not truncated; only the first
  // kBmp8HeaderSize bytes are overwritten and the pixels stay as they are.
  std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!io) return false;
  io.write(reinterpret_cast<const char*>(head), kBmp8HeaderSize);
  // Closing first lets a failed flush or close show in the stream state that is returned.
  io.close();
  return static_cast<bool>(io);
}

// The important-colours count, where 0 means all 256 as in every bitmap reader.
uint32_t ImportantColours(const uint8_t* head) {
  // Offset 50 is the important-colours field of the bitmap info header.
  const uint32_t n = common::ReadU32LE(head + 50);
  return n == 0 ? 256 : n;
}

struct CacheFile {
  fs::path path;
  uint64_t size;
  fs::file_time_type time;
};

std::vector<CacheFile> ListMatching(const fs::path& folder, const std::string& pattern) {
  std::vector<CacheFile> files;
  std::error_code ec;
  // Not recursive; a folder that cannot be listed gives an empty list, and entries that are not
  // regular files are skipped.
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    std::error_code fe;
    if (!e.is_regular_file(fe)) continue;
    // FNM_CASEFOLD matches "*.bmp" against ".BMP" too; FNM_NOESCAPE treats a backslash as a plain
    // character.
    if (fnmatch(pattern.c_str(), e.path().filename().c_str(), FNM_CASEFOLD | FNM_NOESCAPE) != 0) continue;
    files.push_back({e.path(), e.file_size(fe), e.last_write_time(fe)});
  }
  // Sorted by path so that callers see the same order on every run.
  std::sort(files.begin(), files.end(), [](const CacheFile& a, const CacheFile& b) { return a.path < b.path; });
  return files;
}

// A listed extraction error fails the load with its text in the status line, the log and
// a message; any other code counts as success (without the ".mi" companion).
// A map that did not extract whole is never shown (nor left in the cache): the code's
// words, then what exactly was wrong with which file.
void ReportExtractionError(PrepareResult& result, const std::string& reason, UserInterface& ui) {
  result.outcome = PrepareOutcome::Failed;
  result.text = ExtractCodeText(result.code);
  // Codes without a known text still get a message that carries the number.
  if (result.text.empty()) result.text = "Error extracting map (" + std::to_string(result.code) + ")";
  ui.Status(result.text);
  if (!reason.empty()) ui.Log(reason);  // what exactly, before the code's own words
  ui.Log(result.text);
  // The reason is converted from UTF-8 to Windows-1252 to match the rest of the message text.
  ui.Message(MessageKind::Error, reason.empty() ? result.text : result.text + "\r\n" + common::Cp1252FromUtf8(reason));
}

void CopyTextCompanion(const fs::path& source, const fs::path& cacheDir, const std::string& filename) {
  const auto txt = FindNoCase(source.parent_path(), source.stem().string() + ".TXT");
  // A missing text file is not an error, and a failed copy is ignored too.
  if (!txt) return;
  CopyFileSafely(*txt, cacheDir / (filename + ".TXT"), nullptr);
}

}  // namespace

uint64_t CacheSizeLimit(int code) { return kLimits[CodeOrDefault(code)]; }
std::string CacheSizeText(int code) { return kLimitTexts[CodeOrDefault(code)]; }

bool IsValidCacheImage(const fs::path& image) {
  const FileBytes head = ReadRegularFile(image, 54, OverLimit::ReadFirstPart);
  if (!head.ok() || head.bytes.size() < 54 || head.bytes[0] != 'B' || head.bytes[1] != 'M') return false;
  const auto* h = reinterpret_cast<const uint8_t*>(head.bytes.data());
  const uint32_t offset = common::ReadU32LE(h + 10);
  // Bitmap header fields: data offset at 10, width at 18, height at 22, bit depth at 28 and
  // compression at 30. A negative height marks a top-down bitmap, hence the absolute value.
  const int64_t width = common::ReadI32LE(h + 18);
  const int64_t height = std::abs(static_cast<int64_t>(common::ReadI32LE(h + 22)));
  const uint16_t bits = common::ReadU16LE(h + 28);
  const uint32_t compression = common::ReadU32LE(h + 30);
  if (offset < 54 || width <= 0 || height == 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) return false;
  std::error_code ec;
  const uint64_t size = fs::file_size(image, ec);
  if (ec) return false;
  // Packed rows have no size to check; plain rows are four-byte aligned.
  const uint64_t rows = compression == 0 ? static_cast<uint64_t>((width * bits + 31) / 32 * 4) * height : 1;
  return size >= offset + rows;
}

bool IsValidMosaikaCache(const fs::path& image, const fs::path& cachedInfo, const fs::path& sourceInfo) {
  if (!IsValidCacheImage(image)) return false;
  std::error_code a, b;
  const auto cached = fs::last_write_time(cachedInfo, a);
  const auto source = fs::last_write_time(sourceInfo, b);
  // Requires exact equality; keepInfo in PrepareMosaikaImage copies the source time onto the
  // cached info file for this check.
  return !a && !b && cached == source;
}

bool TouchFile(const fs::path& path) {
  std::error_code ec;
  // A touched file becomes the newest for CleanCache, which deletes by last write time.
  fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
  return !ec;
}

int FixPalette(const fs::path& bitmap) {
  uint8_t head[kBmp8HeaderSize];
  if (!ReadHead(bitmap, head)) return -1;
  const uint32_t count = ImportantColours(head);
  // Fails only on a counted palette larger than 256 entries.
  if (count > 256) return -1;
  // A candidate must be closer than 120 to pure white or pure black. Since the two distances of
  // one entry add up to 765, no entry can qualify for both.
  int white = -1, black = -1, bestWhite = 120, bestBlack = 120;
  for (uint32_t i = 0; i < count; ++i) {
    const int dw = Distance(Entry(head, i), 255, 255, 255), db = Distance(Entry(head, i), 0, 0, 0);
    if (dw < bestWhite) {
      bestWhite = dw;
      white = static_cast<int>(i);
    }
    if (db < bestBlack) {
      bestBlack = db;
      black = static_cast<int>(i);
    }
  }
  // Only the nearest entry is set to exact white or black; with no candidate the header is still
  // rewritten and 0 returned.
  if (white >= 0) std::fill_n(Entry(head, white), 3, 255);
  if (black >= 0) std::fill_n(Entry(head, black), 3, 0);
  return WriteHead(bitmap, head) ? 0 : -1;
}

int AddPaletteColor(const fs::path& bitmap, Rgb colour) {
  uint8_t head[kBmp8HeaderSize];
  if (!ReadHead(bitmap, head)) return -1;
  // Reads the raw count, so here 0 means an empty palette and not 256.
  const uint32_t count = common::ReadU32LE(head + 50);
  // Keeps the palette at 16 entries or fewer after the addition.
  if (count > 15) return -1;
  for (uint32_t i = 0; i < count; ++i)
    if (Distance(Entry(head, i), colour.r, colour.g, colour.b) < 10) return 0;
  uint8_t* e = Entry(head, count);
  e[0] = colour.b;
  e[1] = colour.g;
  e[2] = colour.r;
  e[3] = 0;
  // Offsets 46 and 50 are the colours-used and important-colours counts, and both grow by one.
  common::WriteU32LE(head + 46, count + 1);
  common::WriteU32LE(head + 50, count + 1);
  return WriteHead(bitmap, head) ? 0 : -1;
}

int CleanCache(const fs::path& folder, const std::string& pattern, uint64_t limit, std::string& message,
               bool deleteCompanions) {
  message.clear();
  int deleted = 0;
  // Lists the folder again on each pass, so files removed or added in between are seen.
  for (;;) {
    const auto files = ListMatching(folder, pattern);
    uint64_t total = 0;
    for (const auto& f : files) total += f.size;
    const auto now = fs::file_time_type::clock::now();
    const CacheFile* oldest = nullptr;
    for (const auto& f : files)
      if (f.time < now && (!oldest || f.time < oldest->time)) oldest = &f;
    // Stops as soon as the total is below the limit. With a limit of 40,000,000 and three files of
    // 15,000,000 bytes, one deletion brings the total to 30,000,000 and ends the loop.
    if (total < limit || !oldest) return deleted;
    std::error_code ec;
    if (!fs::remove(oldest->path, ec) || ec) {
      // Here total is at least limit, so total - limit cannot wrap around.
      message = "A read-only file in the map cache (" + FolderText(folder) + oldest->path.filename().string() + ") " +
                "is preventing the automatic deletion of cached maps. Currently the " + "map cache occupies " +
                Grouped(total) + " bytes, " + Grouped(total - limit) + " bytes more than allocated.";
      return deleted;
    }
    ++deleted;
    // Removes every file whose stem matches the deleted one, ignoring case, for example its info
    // and text files; these are not counted in the result.
    if (deleteCompanions) {
      const std::string stem = common::UpperAscii(oldest->path.stem().string());
      for (const auto& e : fs::directory_iterator(folder, ec))
        if (common::UpperAscii(e.path().stem().string()) == stem) fs::remove(e.path(), ec);
    }
  }
}

void CacheCleaner::AutoCacheCleanup(const fs::path& cacheDir, int cacheSizeCode, UserInterface& ui) {
  std::string message;
  CleanCache(cacheDir, "*.bmp", CacheSizeLimit(cacheSizeCode), message, true);
  // Each cleaner shows the failure message only once, however many later cleanups fail.
  if (!message.empty() && !reported_) {
    reported_ = true;
    ui.Message(MessageKind::Error, message);
  }
}

bool EmptyCache(const fs::path& cacheDir, UserInterface& ui) {
  bool failed = false;
  // Only bitmaps are removed; info and text files stay.
  for (const auto& f : ListMatching(cacheDir, "*.bmp")) {
    std::error_code ec;
    if (fs::remove(f.path, ec) && !ec) continue;
    // Only the first failure gets its own message; the summary warning follows after the loop.
    if (!failed)
      ui.Message(MessageKind::Error,
                 "A read-only file: " + FolderText(cacheDir) + f.path.filename().string() + " could not be deleted!");
    failed = true;
  }
  if (failed)
    ui.Message(MessageKind::Warning,
               "There was a problem clearing the cache (" + FolderText(cacheDir) + "), files may persist.");
  else
    ui.Message(MessageKind::Information, "Map Cache (" + FolderText(cacheDir) + ") Cleared.");
  return !failed;
}

std::optional<fs::path> FindMapFile(const std::string& filename, const MapFileSearch& where, UserInterface& ui,
                                    bool viewerOrder) {
  const std::string setFolder = "/" + common::UpperAscii(where.stateCode) + "/";
  // Each extension is searched in every place before the next one, so a ".CV3" anywhere wins over
  // a ".CVM" in the data folder.
  for (const char* ext : {".CV3", ".CVM"}) {
    const std::string name = filename + ext;
    ui.Status("Looking for file '" + filename + "'");
    if (!where.dataDir.empty())
      if (auto p = FindNoCase(where.dataDir, name)) {
        ui.Status("Found map in: '" + p->string() + "'");
        return p;
      }
    // In viewer order, disk folders whose path contains "/<STATE>/" (for example "/UT/" for "ut")
    // are tried before all the others.
    if (viewerOrder && !where.stateCode.empty())
      for (const auto& entry : where.diskPaths)
        if (common::UpperAscii(FolderText(entry)).find(setFolder) != std::string::npos)
          if (auto p = FindNoCase(entry, name)) return p;
    for (const auto& entry : where.diskPaths)
      if (auto p = FindNoCase(entry, name)) return p;
  }
  return std::nullopt;
}

std::string MapNotFoundText(const std::string& mapName, const std::string& diskList) {
  return "The map '" + mapName + "' can not be found on the current disk." + "\r\n" + "\r\n" +
         "This map can be found on: " + diskList + "\r\n" + "\r\n" +
         "Please check the CD-ROM drive letter below (it may be incorrect), " + "or exchange CD disks, then press OK.";
}

std::string SeamerMapNotFoundText(const std::string& mapName, const std::string& diskList) {
  return "The map '" + mapName + "'" + "\r\n" + "can not be found on the current disk." + "\r\n" + "\r\n" +
         "This map can be found on: " + diskList + "\r\n" + "\r\n" +
         "Please check the CD-ROM drive letter below (it may be incorrect), " + "or exchange CD disks, then press OK.";
}

bool VolumeHoldsMapSet(const std::string& labelText, const std::string& stateCode) {
  // Case-insensitive substring test; an empty state code never matches.
  return !stateCode.empty() && common::UpperAscii(labelText).find(common::UpperAscii(stateCode)) != std::string::npos;
}

std::string WrongVolumeQuestion(const std::string& labelText) {
  return "The volume '" + labelText + "' does not appear to hold the correct " +
         "Cartavo data disk. The current disk may be from another state set" +
         " Would you like to use this volume anyway?";
}

ContainerExpander CompressorExpander(Compressor& compressor) {
  // Captures the compressor by reference, so it must outlive the returned function.
  return [&compressor](const fs::path& source, const fs::path& target, std::string& errorText) {
    const int code = compressor.Explode(source, target);
    errorText = CompressorErrorText(code);
    return code;
  };
}

PrepareResult PrepareMapImage(const PrepareRequest& req, CacheCleaner& cleaner, UserInterface& ui,
                              const PrepareHooks& hooks) {
  const MapInfoRecord& rec = req.record;
  PrepareResult result;
  // Checked before anything else, since the name becomes a path inside the cache folder.
  if (!IsPlainName(rec.Filename)) {  // a file name from the map set must not leave the cache folder
    result.text = "Unable to find the requested map.";
    ui.Status(result.text);
    return result;
  }
  result.image = req.cacheDir / (rec.Filename + ".bmp");
  // A valid cached image skips cleanup, the search and extraction.
  if (IsValidCacheImage(result.image)) {
    result.outcome = PrepareOutcome::Cached;
    return result;
  }
  // Cleanup runs before extraction, so it never considers the image about to be made.
  if (req.cleanup) {
    ui.Status("Cleaning cache directory...");
    cleaner.AutoCacheCleanup(req.cacheDir, req.cacheSizeCode, ui);
  }

  // Seamer requests skip the state folder preference.
  std::optional<fs::path> found = FindMapFile(rec.Filename, req.search, ui, !req.seamer);
  if (!found && hooks.askForFile) found = hooks.askForFile();
  if (!found) {
    result.text = "Unable to find the requested map.";
    ui.Status(result.text);
    ui.Log("Unable to find file: " + rec.MapName + " (" + rec.Filename + ")...");
    return result;
  }
  result.source = *found;
  ui.Status("Extracting map " + rec.MapName + " from " + found->string() + "...");
  const std::string ext = common::UpperAscii(found->extension().string());
  const fs::path info = req.cacheDir / (rec.Filename + ".mi");
  result.outcome = PrepareOutcome::Unpacked;

  if (ext == ".CVM") {
    if (!req.seamer) CopyTextCompanion(*found, req.cacheDir, rec.Filename);
    // The hook is called with true before extraction and false after it, whatever the result.
    if (hooks.extracting) hooks.extracting(*found, true);
    std::string reason;
    result.code = DLL_ExtractMap(*found, result.image, req.callerId, &reason);
    if (hooks.extracting) hooks.extracting(*found, false);
    if (result.code == kExtractOk) {
      // The result of FixPalette is ignored here; only the seamer container path below fails on
      // it.
      FixPalette(result.image);
      if (!req.seamer) WriteMapInfoFile(info, {rec});
    } else {
      ReportExtractionError(result, reason, ui);
    }
  } else if (ext == ".CV3") {
    if (!req.seamer) CopyTextCompanion(*found, req.cacheDir, rec.Filename);
    std::string errorText = "no expander";
    // Without an expander hook the code is -1 and the text is "no expander".
    result.code = hooks.expandContainer ? hooks.expandContainer(*found, result.image, errorText) : -1;
    if (result.code != 0) {
      // A container that fails its checks is never shown: its image is not in the cache.
      result.outcome = PrepareOutcome::Failed;
      result.text = "Error exploading " + common::Cp1252FromUtf8(found->string()) + ": " + errorText;
      ui.Log(result.text);
      ui.Message(MessageKind::Error, result.text);
    } else if (req.seamer) {
      if (FixPalette(result.image) != 0) result.outcome = PrepareOutcome::Failed;
    } else {
      FixPalette(result.image);
      WriteMapInfoFile(info, {rec});
    }
  }
  return result;
}

PrepareResult PrepareMosaikaImage(const fs::path& path, const fs::path& cacheDir, uint32_t callerId, int cacheSizeCode,
                                  CacheCleaner& cleaner, UserInterface& ui, const PrepareHooks& hooks) {
  PrepareResult result;
  const std::string base = path.stem().string();
  // The "MK_" prefix keeps these images apart from those named by map records.
  result.image = cacheDir / ("MK_" + base + ".bmp");
  result.source = path;
  fs::path sourceInfo = path;
  sourceInfo.replace_extension(".MI");
  // Uses the real spelling of the source ".MI" file when one exists beside the source.
  if (auto found = FindNoCase(sourceInfo.parent_path(), sourceInfo.filename().string())) sourceInfo = *found;
  fs::path cachedInfo = result.image;
  cachedInfo.replace_extension(".MI");
  if (IsValidMosaikaCache(result.image, cachedInfo, sourceInfo)) {
    result.outcome = PrepareOutcome::Cached;
    return result;
  }
  // Unlike PrepareMapImage, the cleanup here always runs.
  ui.Status("Cleaning cache directory...");
  cleaner.AutoCacheCleanup(cacheDir, cacheSizeCode, ui);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    result.text = "Unable to find the requested map.";
    ui.Status(result.text);
    ui.Log("Unable to find file: " + path.string() + "...");
    return result;
  }
  ui.Status("Extracting map " + base + " (" + base + ")...");
  auto keepInfo = [&] {
    // Copies the source time onto the copy so that IsValidMosaikaCache accepts the image next
    // time. When the copy fails the info file is missing and the image is built again.
    if (CopyFileSafely(sourceInfo, cachedInfo, nullptr))
      fs::last_write_time(cachedInfo, fs::last_write_time(sourceInfo, ec), ec);
  };
  result.outcome = PrepareOutcome::Unpacked;
  const std::string ext = common::UpperAscii(path.extension().string());
  if (ext == ".CV3") {
    std::string errorText = "no expander";
    result.code = hooks.expandContainer ? hooks.expandContainer(path, result.image, errorText) : -1;
    if (result.code != 0) {
      result.outcome = PrepareOutcome::Failed;
      result.text = "Error exploding " + path.string() + ": " + errorText;
      ui.Log(result.text);
      return result;
    }
    FixPalette(result.image);
    keepInfo();
    return result;
  }
  // Anything other than ".CV3" goes to DLL_ExtractMap.
  if (hooks.extracting) hooks.extracting(path, true);
  std::string reason;
  result.code = DLL_ExtractMap(path, result.image, callerId, &reason);
  if (hooks.extracting) hooks.extracting(path, false);
  if (result.code == kExtractOk) {
    FixPalette(result.image);
    keepInfo();
  } else {
    ReportExtractionError(result, reason, ui);
  }
  return result;
}

int MosaikaIndexOf(const MapInfoRecord& record) {
  // A UTMScaleX within 0.5 of 6.437376 selects the 63K series; anything else gives 24K.
  return std::fabs(record.UTMScaleX - 6.437376L) < 0.5L ? kMosaika63K : kMosaika24K;
}

bool SeamerMapCache::GetMapInCache(const std::vector<MapInfoRecord>& table, int index, bool cleanup,
                                   const PrepareRequest& base, UserInterface& ui, const PrepareHooks& hooks,
                                   fs::path& image) {
  // A call made while an extraction is running returns false with no message.
  if (busy_) return false;
  if (index < 0 || static_cast<size_t>(index) >= table.size()) {
    ui.Message(MessageKind::Error,
               "The map containing the requested location does not exist in this Cartavo set. This error is not "
               "disk media related and will not be solved by reloading or retrying...  (Map Index Out of Range).");
    ui.Status("Needed location not found on available map set.");
    return false;
  }
  busy_ = true;
  PrepareRequest req = base;
  req.record = table[static_cast<size_t>(index)];
  req.cleanup = cleanup;
  req.seamer = true;
  const PrepareResult r = PrepareMapImage(req, cleaner_, ui, hooks);
  // Cleared on every return from PrepareMapImage, whatever its outcome.
  busy_ = false;
  // The image path is set even on failure; only the returned value tells whether it can be used.
  image = r.image;
  return r.outcome == PrepareOutcome::Cached || r.outcome == PrepareOutcome::Unpacked;
}

}  // namespace maplib
