// Reading a map-information file and making the detailed map information of every record,
// as `cartavo-tool mi` does: 3,000, 10,000 and 30,000 records. Items are records, so the
// time per item must stay flat as the file grows (it once grew with the file: each
// record's "Found on disks" line looked through the whole table). There is no outside
// program for this format and so no peer; the timings are printed on their own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "maplib/mapinfo.h"
#include "maplib/mapinfotext.h"
#include "maplib/maptable.h"

namespace {

namespace fs = std::filesystem;

// A map-set file of `count` records, one map on one disk each, written once per size.
fs::path MapSetFile(int count) {
  static const fs::path dir = [] {
    std::string templ = (fs::temp_directory_path() / "cartavo-mibench-XXXXXX").string();
    const fs::path made = mkdtemp(templ.data());
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(dir, ec);
    });
    return made;
  }();
  const fs::path file = dir / ("UT" + std::to_string(count) + ".MI");
  if (fs::exists(file)) return file;
  std::vector<maplib::MapInfoRecord> records(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    maplib::MapInfoRecord& r = records[static_cast<size_t>(i)];
    r.Filename = "K" + std::to_string(1000000 + i);
    r.MapName = "Quad " + std::to_string(i) + "; UT";
    r.DiskNumbers = static_cast<uint8_t>(1u << (i % 8));
    r.NorthLat = 40 + i * 0.125L / 64;
    r.SouthLat = r.NorthLat - 0.125L;
    r.WestLon = -112 + (i % 64) * 0.125L;
    r.EastLon = r.WestLon + 0.125L;
    r.UTMZone = 12;
    r.UTMScaleX = 2.4L;
  }
  maplib::WriteMapInfoFile(file, records);
  return file;
}

void BM_ReadAndDescribeEveryRecord(benchmark::State& state) {
  const fs::path file = MapSetFile(static_cast<int>(state.range(0)));
  auto nameOf = [](const std::string& code) { return code; };
  size_t chars = 0;
  for (auto _ : state) {
    maplib::MapTable table;
    table.Load(file, false, {});
    for (size_t i = 0; i < table.Count(); ++i) chars += maplib::MapInfoText(table[i], table, nameOf).size();
    benchmark::DoNotOptimize(chars);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadAndDescribeEveryRecord)->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
