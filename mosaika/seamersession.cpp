/*
 * Starts the seamer from its program path and configuration, then loads the map table. Source maps
 * are supplied to a seaming run by finding each one through the map cache and reading it as an
 * 8-bit bitmap.
 */
#include "mosaika/seamersession.h"

#include "geodesy/numberformat.h"
#include "maplib/mapsets.h"
#include "maplib/mapsettable.h"
#include "maplib/startup.h"
#include "maplib/volumes.h"

namespace mosaika {

namespace fs = std::filesystem;

fs::path SeamerSession::SettingsFile() const {
  fs::path p = programFile;
  // A program file named seamer gives seamer.ini in the same folder.
  p.replace_extension(".ini");
  return p;
}

bool SeamerSession::Load(const fs::path& program, const fs::path& iniFile, maplib::UserInterface& ui) {
  programFile = program;
  maplib::SeamerStartup start = maplib::StartSeamer(program.parent_path(), maplib::MountedVolumes(), ui, iniFile);
  config = std::move(start.Config);
  ini = std::move(start.Ini);
  seamerDir = config.MosaikaDir;
  std::error_code ec;
  // The error code is not examined, so whether the folder exists does not affect Load's result.
  fs::create_directories(seamerDir, ec);
  // Cleared first so a repeated Load does not keep the previous table's records.
  table.Clear();
  return maplib::LoadSeamerMapTable(config.DBDir, table, maplib::KnownMapSets(), ui);
}

CacheSourceLoader::CacheSourceLoader(const SeamerSession& session, maplib::UserInterface& ui)
    : session_(session), ui_(ui), compressor_(ui) {}

bool CacheSourceLoader::Load(int index, fs::path& file, maplib::PaletteImage& image, std::string& error) {
  const maplib::AppConfig& cfg = session_.config;
  maplib::PrepareRequest base;
  base.cacheDir = cfg.CacheDir;
  base.search = {cfg.DataDir, cfg.DiskPathList, session_.table[index].MapSetCodeField};
  base.callerId = cfg.CvmCallerId;
  base.cacheSizeCode = cfg.CacheSizeCode;
  maplib::PrepareHooks hooks;
  hooks.expandContainer = maplib::CompressorExpander(compressor_);
  if (!cache_.GetMapInCache(session_.table.Records(), index, true, base, ui_, hooks, file)) {
    error = "The map " + session_.table[index].MapName + " could not be found or unpacked.";
    return false;
  }
  if (!maplib::ReadBmp8(file, image, error)) {
    // The bitmap reader's message is prefixed with the file it was reading.
    error = file.string() + ": " + error;
    return false;
  }
  return true;
}

std::string MapCountText(size_t maps) {
  // The remaining space is 40000 minus the count: 12,345 maps leave space for 27655, and more than
  // 40000 give a negative number.
  return geodesy::FormatGrouped(0, 0, 0, static_cast<long double>(maps)) + " maps loaded, space for " +
         std::to_string(40000 - static_cast<long long>(maps)) + " additional maps.";
}

}  // namespace mosaika
