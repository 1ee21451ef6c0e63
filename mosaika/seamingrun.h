#pragma once
// A seaming run: checks the job, lays out the output (map area and collars), finds the
// source maps by a sparse scan of the unfilled output, loads each, turns it onto the
// output's grid when it lies in another UTM zone, matches its palette, copies its
// neatline area, draws the collar and writes the files. The output is built a band of
// rows at a time when it does not fit in the memory allowed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "maplib/bmp8.h"
#include "maplib/userinterface.h"
#include "mosaika/corners.h"
#include "mosaika/job.h"

namespace maplib {
class MapTable;
}

namespace mosaika {

// A run refuses to use more source maps than this.
inline constexpr size_t kMaxSourceMaps = 3001;

// Where the source maps' pixels come from: the map cache in the program, pictures made
// on the spot in tests.
class SourceLoader {
 public:
  virtual ~SourceLoader() = default;
  // Puts map `index` of the table into `image`, naming the bitmap it came from in `file`.
  virtual bool Load(int index, std::filesystem::path& file, maplib::PaletteImage& image, std::string& error) = 0;
};

struct RunOptions {
  bool autoRun = false;              // unattended: overwrite without asking, never ask anything
  uint64_t memoryLimit = 0;          // bytes the output may take in memory; 0 no limit
  std::filesystem::path cacheDir;    // where the ".CV3"'s bitmap is made
  std::filesystem::path programDir;  // where the logo lies
};

struct RunProgress {
  std::string mapName;  // the map being copied; empty while scanning
  int64_t mapRowsDone = 0, mapRows = 0;
  uint64_t filled = 0, total = 0;  // pixels copied (overlaps count twice) and the map area
  int64_t bandsDone = 0, bands = 1;
};

struct RunHooks {
  std::function<bool()> stopRequested;  // polled between samples and rows
  std::function<void(const RunProgress&)> progress;
};

enum class RunResult { Done, Failed, Stopped, Declined };

struct RunReport {
  RunResult result = RunResult::Failed;
  std::string usedMaps;  // "  NAME" per map used, in the order of use
  uint64_t filled = 0, total = 0;
  Collars collars;                // the collars the run used (they stay in force for the size estimate)
  std::filesystem::path written;  // the picture or map written
  int64_t width = 0, height = 0, bands = 0;
};

// The memory a run's output may take unless told otherwise: half the machine's memory.
uint64_t DefaultMemoryLimit();

// "---%" for an empty area, else "P% (done/total)" with grouped digits.
std::string PercentText(uint64_t total, uint64_t done);

RunReport RunSeaming(maplib::MapTable& table, const MosaikaJob& job, const RunOptions& options, SourceLoader& loader,
                     maplib::UserInterface& ui, const RunHooks& hooks = {});

}  // namespace mosaika
