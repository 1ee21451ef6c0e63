#pragma once
// What the seamer holds from its start: the configuration shared with the viewer, its
// own folder for outputs and job files, and the map table of every map-information
// file; and the loader that brings source maps through the map cache.
#include <cstdint>
#include <filesystem>
#include <string>

#include "maplib/appconfig.h"
#include "maplib/compressor.h"
#include "maplib/inifile.h"
#include "maplib/mapcache.h"
#include "maplib/maptable.h"
#include "maplib/userinterface.h"
#include "mosaika/seamingrun.h"

namespace mosaika {

struct SeamerSession {
  std::filesystem::path programFile;  // the running program
  std::filesystem::path seamerDir;    // outputs and job files by default (created)
  maplib::AppConfig config;
  maplib::IniFile ini;  // Cartavo.ini as read
  maplib::MapTable table;
  uint64_t memoryLimit = 0;  // bytes an output may take in memory (--memory-mb); 0: half of it

  // The program's own settings file: its name with ".ini", beside it.
  std::filesystem::path SettingsFile() const;

  // Reads the configuration (`iniFile`, or Cartavo.ini beside the program) and every
  // map-information file of its map folder. False when the maps could not be read.
  bool Load(const std::filesystem::path& program, const std::filesystem::path& iniFile, maplib::UserInterface& ui);
};

// Source maps through the map cache: found in the data folder or the further map
// locations, unpacked into the cache, read as bitmaps.
class CacheSourceLoader : public SourceLoader {
 public:
  CacheSourceLoader(const SeamerSession& session, maplib::UserInterface& ui);
  bool Load(int index, std::filesystem::path& file, maplib::PaletteImage& image, std::string& error) override;

 private:
  const SeamerSession& session_;
  maplib::UserInterface& ui_;
  maplib::Compressor compressor_;
  maplib::SeamerMapCache cache_;
};

// "Mosaika initialized in ..." and the map count lines of the start.
std::string MapCountText(size_t maps);

}  // namespace mosaika
