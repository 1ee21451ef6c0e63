// The place-name search on a national-size file made by the demo maker's stress names
// (CARTAVO_NAMES_BENCH_N records, 500,000 unless set; 2,700,000 is the whole country):
// the prefix search the list runs as the user types, and the substring scan of the
// advanced search beside grep -F -i -c over the same file, run as a child process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "maplib/placenamesearch.h"
#include "ratio.h"
#include "tools/mkdemo/namesstress.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

size_t RecordCount() {
  const char* n = std::getenv("CARTAVO_NAMES_BENCH_N");
  return n && std::atoll(n) > 0 ? static_cast<size_t>(std::atoll(n)) : 500000;
}

const fs::path& NamesFile() {
  static const fs::path path = [] {
    const size_t n = RecordCount();
    const fs::path dir = fs::temp_directory_path() / "cartavo-names-bench";
    fs::create_directories(dir);
    const fs::path file = dir / ("US" + std::to_string(n) + "NAMES.PNF");
    std::error_code ec;
    if (fs::file_size(file, ec) != n * maplib::kPlaceNameRecordSize) {
      const auto gazetteer = mkdemo::LoadGazetteer(CARTAVO_DATA_DIR, mkdemo::GeoBox{17, 72, -180, -60});
      std::string error;
      if (!maplib::WritePlaceNameFile(file, mkdemo::MakeStressPlaceNames(gazetteer, n, 1), error)) std::abort();
    }
    return file;
  }();
  return path;
}

maplib::PlaceNameSet& Names() {
  static maplib::PlaceNameSet set;
  static const bool opened = set.Open(NamesFile());
  if (!opened) std::abort();
  return set;
}

const char* const kPattern = "bear cr";

// One typed text as the list sees it: prefixes of names in the file, of 1 to 8 letters.
void BM_PrefixSearch(benchmark::State& state) {
  auto& set = Names();
  std::mt19937_64 rng(5);
  std::vector<std::string> texts;
  for (int i = 0; i < 512; ++i) {
    const std::string name = set.Record(rng() % set.Count()).Name;
    texts.push_back(name.substr(0, 1 + rng() % 8));
  }
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(set.FindNearest(texts[i++ % texts.size()]));
  state.counters["records"] = static_cast<double>(set.Count());
}

void BM_Substring_Ours(benchmark::State& state) {
  auto& set = Names();
  size_t found = 0;
  for (auto _ : state) found = maplib::FindPlaceNamesContaining(set, kPattern).size();
  state.counters["matches"] = static_cast<double>(found);
}

void BM_Substring_GrepFI(benchmark::State& state) {
  const std::string file = NamesFile().string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Not /dev/null: GNU grep stops at the first match when its output goes nowhere.
  const std::string out = (NamesFile().parent_path() / "grep.out").string();
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const char* argv[] = {"grep", "-F", "-i", "-c", kPattern, file.c_str(), nullptr};
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawnp(&pid, "grep", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("grep cannot be run");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {  // 0: found, 1: none, 2: trouble
      state.SkipWithError("grep failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

BENCHMARK(BM_PrefixSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Substring_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Substring_GrepFI)->Unit(benchmark::kMillisecond);

const bool kDeclared = [] {
  benchratio::Declare({"BM_Substring_Ours", "BM_Substring_GrepFI", "substring search vs grep -F -i -c, same file"});
  return true;
}();

}  // namespace
