// The place-name converter on a national-size gazetteer text file (CARTAVO_GAZETTEER_BENCH_N
// rows, 500,000 unless set; 2,700,000 is the whole country), one state kept: read, turned
// into records, sorted and written safely. Beside it, the shell's tools filtering and
// sorting the same rows (awk and sort, run as a child process). The peak memory of the
// process is printed after the table.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "maplib/placenames.h"
#include "pnfbuild/gazetteer.h"
#include "ratio.h"
#include "tools/mkdemo/namesstress.h"

namespace {

namespace fs = std::filesystem;

size_t RowCount() {
  const char* n = std::getenv("CARTAVO_GAZETTEER_BENCH_N");
  return n && std::atoll(n) > 0 ? static_cast<size_t>(std::atoll(n)) : 500000;
}

const fs::path& Dir() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / "cartavo-gazetteer-bench";
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// The gazetteer's national text file: realistic names, states in turn (Tennessee one row
// in 50, as its share of the country's names).
const fs::path& TextFile() {
  static const fs::path path = [] {
    const size_t n = RowCount();
    const fs::path file = Dir() / ("National" + std::to_string(n) + ".txt");
    if (!fs::exists(file)) {
      const auto gazetteer = mkdemo::LoadGazetteer(CARTAVO_DATA_DIR, mkdemo::GeoBox{17, 72, -180, -60});
      const auto records = mkdemo::MakeStressPlaceNames(gazetteer, n, 1);
      static const char* const kStates[] = {
          "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL", "IN", "IA", "KS", "KY",
          "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND",
          "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY"};
      std::ofstream out(file, std::ios::binary);
      out << "\xEF\xBB\xBF"
             "FEATURE_ID|FEATURE_NAME|FEATURE_CLASS|STATE_ALPHA|STATE_NUMERIC|COUNTY_NAME|"
             "PRIM_LAT_DMS|PRIM_LONG_DMS|ELEV_IN_FT|MAP_NAME\n";
      for (size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        out << i + 1 << '|' << r.Name << '|' << r.Type << '|' << kStates[i % 50] << "|47|" << r.County << '|'
            << r.LatLon.substr(0, 7) << '|' << r.LatLon.substr(7) << '|' << r.Elevation << '|' << r.TopoMap << '\n';
      }
    }
    return file;
  }();
  return path;
}

void BM_Convert_Ours(benchmark::State& state) {
  const fs::path& text = TextFile();
  size_t kept = 0;
  for (auto _ : state) {
    std::vector<pnfbuild::GazetteerRow> rows;
    std::string error;
    if (!pnfbuild::ReadGazetteerText(text, "TN", rows, error)) std::abort();
    if (!pnfbuild::WritePlaceNames(rows, Dir() / "TNNAMES.PNF", error)) std::abort();
    kept = rows.size();
  }
  state.counters["kept"] = static_cast<double>(kept);
}

void BM_Convert_AwkSort(benchmark::State& state) {
  const fs::path& text = TextFile();
  const std::string command =
      "awk -F'|' '$4==\"TN\"' '" + text.string() + "' | sort -t'|' -k2,2 > '" + (Dir() / "tn.txt").string() + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) std::abort();
}

BENCHMARK(BM_Convert_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Convert_AwkSort)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

const bool kDeclared = [] {
  benchratio::Declare({"BM_Convert_Ours/iterations:3/real_time", "BM_Convert_AwkSort/iterations:3/real_time",
                       "one state from the national text vs awk | sort"});
  return true;
}();

// The peak memory, after the table.
const struct PeakMemory {
  ~PeakMemory() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("peak memory of the process: %ld MB\n", u.ru_maxrss / 1024);
  }
} kPeak;

}  // namespace
