// Reading and saving a full annotation file: 39,951 waypoints, every general slot of
// the pool, with a change of style every twenty or so waypoints, names, descriptions,
// notes and relative "@ X= Y=" lines. Ours is the viewer's own reader and writer; the
// goal is under 100 ms each way. Items are waypoints, so the ratio table is in ns per
// waypoint; the table above it gives the milliseconds for the whole file.
//
// There is no outside program for this format, so the peer is a plain baseline doing
// comparable work on the same waypoints kept as GPX 1.1 text: reading is std::getline
// with find and strtod into a vector, writing is fprintf to a temporary file that is
// synced and renamed over the old one, as our save does. The peer parses no metatags,
// keeps no styles and no pool, and escapes nothing, so it is a floor rather than a rival.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "annotations/annotationreader.h"
#include "annotations/annotationwriter.h"
#include "ratio.h"

namespace {

namespace fs = std::filesystem;
using namespace annotations;

constexpr int kWaypoints = kGeneralSlotCount;  // 39,951

// The folder of the generated files; removed when the program ends.
class BenchFolder {
 public:
  BenchFolder() {
    std::string templ = (fs::temp_directory_path() / "cartavo-annobench-XXXXXX").string();
    if (!::mkdtemp(templ.data())) std::abort();
    path_ = templ;
  }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const BenchFolder& Folder() {
  static const BenchFolder folder;
  return folder;
}

// A hand-written-looking annotation file around Salt Lake City: decimal and degree-
// minute-second positions with hemisphere letters, relative steps, and a block of
// style metatags before about every twentieth waypoint.
std::string HandWrittenFile() {
  static const char* kPlaces[] = {"Trailhead", "Spring", "Peak",     "Saddle",   "Creek crossing", "Campsite",
                                  "Mine",      "Lake",   "Junction", "Overlook", "Cabin",          "Gate"};
  static const char* kStyles[] = {
      "<Font Bold Red 14 \"Arial\">",
      "<Line ON Dash 3 Green>",
      "<Symbol Circle X=100 ft Y=50 Red _Yellow>",
      "<+> <Font Italic Navy 10 \"Times New Roman\" brClear>",
      "<->",
      "<Pos NE 6>",
      "<Symbol Triangle Y=30 me W=2 M=3>",
      "<Line OFF>",
      "<@ SetDef>",
      "<D>",
      "<Font NORM Blue 11 _White \"Arial\"> <Symbol None>",
      "<Line AFTER ON Solid 2 Color=3366CC>",
  };
  std::mt19937 rng(1234);
  std::string s = "; Waypoints of the Wasatch front, collected over many trips\r\n\r\n";
  s.reserve(4u << 20);
  double lat = 40.5, lon = -111.9;
  for (int i = 0; i < kWaypoints; ++i) {
    if (i % 20 == 0) {
      s += kStyles[(i / 20) % 12];
      s += "\r\n";
      if ((i / 20) % 5 == 0) s += "<Font " + std::to_string(9 + static_cast<int>(rng() % 8)) + ">\r\n";
    }
    const std::string name = std::string(kPlaces[rng() % 12]) + " " + std::to_string(i);
    std::string desc = "elev. " + std::to_string(4200 + rng() % 7000) + " ft, " +
                       (rng() % 3 == 0 ? "water in season" : "trail " + std::to_string(rng() % 900));
    char pos[96];
    if (i % 7 == 3) {
      // A step from the previous waypoint, in feet east and north.
      std::snprintf(pos, sizeof pos, "@ X=%d Y=%d", static_cast<int>(rng() % 400) - 200,
                    static_cast<int>(rng() % 400) - 200);
    } else {
      lat = 40.0 + (rng() % 1000000) / 1e6 * 1.5;
      lon = -112.5 + (rng() % 1000000) / 1e6 * 1.5;
      if (i % 5 == 1) {
        const int ad = static_cast<int>(lat), am = static_cast<int>((lat - ad) * 60);
        const double as = ((lat - ad) * 60 - am) * 60;
        const double o = -lon;
        const int od = static_cast<int>(o), om = static_cast<int>((o - od) * 60);
        const double os = ((o - od) * 60 - om) * 60;
        std::snprintf(pos, sizeof pos, "N %d\xB0 %d' %.3f\", W %d\xB0 %d' %.3f\"", ad, am, as, od, om, os);
      } else {
        std::snprintf(pos, sizeof pos, "N %.6f W %.6f", lat, -lon);
      }
    }
    s += pos;
    s += "; " + name + "; " + desc;
    if (i % 9 == 0) s += "; note " + std::to_string(i);
    s += "\r\n";
  }
  return s;
}

struct Environment {
  geodesy::ParserState parser;
  AnnotationEnvironment env;
  Environment() {
    parser.Extent = geodesy::MapExtent{-180, -64, 17, 72};
    env.Parser = &parser;
    env.Now = [] { return std::time_t(1700000000); };
  }
};

// An annotation set with the benchmark file read into it, for the saving benchmarks.
struct LoadedSet {
  AnnotationSet set;
  Environment e;
  explicit LoadedSet(const fs::path& file) {
    AnnotationReader reader(set, e.env);
    reader.LoadAnnotations(file, {}, {}, false, kKindUser);
  }
};

struct Waypoint {
  double lat = 0, lon = 0;
  std::string name, desc;
};

// Files written once: the hand-written annotation file, and the same waypoints (as our
// reader placed them) as a GPX file and as a vector for the peer's writer.
struct Inputs {
  fs::path hwp, gpx;
  size_t hwpBytes = 0, gpxBytes = 0;
  std::vector<Waypoint> waypoints;
};

std::string GpxText(const std::vector<Waypoint>& w);

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

const Inputs& Files() {
  static const Inputs in = [] {
    Inputs r;
    r.hwp = Folder().path() / "Wasatch.hwp";
    r.gpx = Folder().path() / "Wasatch.gpx";
    const std::string text = HandWrittenFile();
    WriteFile(r.hwp, text);
    r.hwpBytes = text.size();
    AnnotationSet set;
    Environment e;
    AnnotationReader reader(set, e.env);
    reader.LoadAnnotations(r.hwp, {}, {}, false, kKindUser);
    if (set.UsedGeneralCount() != kWaypoints) {
      std::fprintf(stderr, "generated file read as %d waypoints, not %d\n", set.UsedGeneralCount(), kWaypoints);
      std::abort();
    }
    for (int i = kFirstGeneralSlot; i <= kLastSlot; ++i) {
      const Annotation& a = set.Annotations[i];
      r.waypoints.push_back({static_cast<double>(a.Position.Y), static_cast<double>(a.Position.X), a.Name, a.Desc});
    }
    const std::string gpx = GpxText(r.waypoints);
    WriteFile(r.gpx, gpx);
    r.gpxBytes = gpx.size();
    std::printf("annotation file: %d waypoints, %zu bytes; GPX of the same waypoints: %zu bytes\n", kWaypoints,
                r.hwpBytes, r.gpxBytes);
    std::printf(
        "peer: GPX read with std::getline + strtod into a vector; GPX written with fprintf, synced, "
        "renamed\n\n");
    return r;
  }();
  return in;
}

// --- ours ------------------------------------------------------------------------

void BM_Read_Ours(benchmark::State& state) {
  const Inputs& in = Files();
  AnnotationSet set;  // one set for the whole run, as in the viewer: each load clears it
  Environment e;
  AnnotationReader reader(set, e.env);
  for (auto _ : state) {
    reader.LoadAnnotations(in.hwp, {}, {}, false, kKindUser);
    if (set.UsedGeneralCount() != kWaypoints) state.SkipWithError("waypoints lost");
  }
  state.SetItemsProcessed(state.iterations() * kWaypoints);
  state.SetBytesProcessed(state.iterations() * int64_t(in.hwpBytes));
}

// The save the viewer does: the file text, a synced temporary, the backup link and the
// rename, and the folder synced.
void BM_Write_Ours(benchmark::State& state) {
  LoadedSet loaded(Files().hwp);
  AnnotationSet& set = loaded.set;
  const Environment& e = loaded.e;
  const fs::path out = Folder().path() / "Saved.hwp";
  size_t bytes = 0;
  for (auto _ : state) {
    if (!WriteAnnotationsToHWPFile(set, out, e.env)) state.SkipWithError("save failed");
  }
  bytes = fs::file_size(out);
  state.SetItemsProcessed(state.iterations() * kWaypoints);
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

// The text alone, without the disk.
void BM_WriteText_Ours(benchmark::State& state) {
  LoadedSet loaded(Files().hwp);
  AnnotationSet& set = loaded.set;
  const Environment& e = loaded.e;
  const fs::path out = Folder().path() / "Saved.hwp";
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = AnnotationFileText(set, out, e.env);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * kWaypoints);
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

// --- the plain GPX peer -------------------------------------------------------------

void AppendWaypoint(std::string& s, const Waypoint& w) {
  char buf[512];
  const int n = std::snprintf(buf, sizeof buf,
                              "  <wpt lat=\"%.6f\" lon=\"%.6f\">\n    <name>%s</name>\n    <desc>%s</desc>\n  </wpt>\n",
                              w.lat, w.lon, w.name.c_str(), w.desc.c_str());
  s.append(buf, static_cast<size_t>(n));
}

constexpr const char* kGpxHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"annotation_bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
constexpr const char* kGpxTail = "</gpx>\n";

std::string GpxText(const std::vector<Waypoint>& w) {
  std::string s = kGpxHead;
  s.reserve(w.size() * 128);
  for (const Waypoint& p : w) AppendWaypoint(s, p);
  s += kGpxTail;
  return s;
}

// The text between `open` and `close` on the line, if both are there.
bool Element(const std::string& line, const char* open, const char* close, std::string& out) {
  const size_t a = line.find(open);
  if (a == std::string::npos) return false;
  const size_t from = a + std::char_traits<char>::length(open);
  const size_t b = line.find(close, from);
  if (b == std::string::npos) return false;
  out.assign(line, from, b - from);
  return true;
}

void BM_Read_GpxPlain(benchmark::State& state) {
  const Inputs& in = Files();
  std::vector<Waypoint> got;
  for (auto _ : state) {
    got.clear();
    std::ifstream f(in.gpx, std::ios::binary);
    std::string line;
    while (std::getline(f, line)) {
      if (const size_t p = line.find("<wpt lat=\""); p != std::string::npos) {
        Waypoint w;
        const char* s = line.c_str() + p + 10;
        char* end = nullptr;
        w.lat = std::strtod(s, &end);
        const char* lon = std::strstr(end, "lon=\"");
        if (lon) w.lon = std::strtod(lon + 5, nullptr);
        got.push_back(std::move(w));
      } else if (!got.empty()) {
        if (!Element(line, "<name>", "</name>", got.back().name)) Element(line, "<desc>", "</desc>", got.back().desc);
      }
    }
    if (got.size() != size_t(kWaypoints)) state.SkipWithError("waypoints lost");
    benchmark::DoNotOptimize(got.data());
  }
  state.SetItemsProcessed(state.iterations() * kWaypoints);
  state.SetBytesProcessed(state.iterations() * int64_t(in.gpxBytes));
}

void BM_Write_GpxFprintf(benchmark::State& state) {
  const Inputs& in = Files();
  const fs::path out = Folder().path() / "Saved.gpx";
  fs::path temp = out;
  temp.replace_extension(".~");
  for (auto _ : state) {
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
      state.SkipWithError("cannot write");
      break;
    }
    std::fputs(kGpxHead, f);
    for (const Waypoint& w : in.waypoints)
      std::fprintf(f, "  <wpt lat=\"%.6f\" lon=\"%.6f\">\n    <name>%s</name>\n    <desc>%s</desc>\n  </wpt>\n", w.lat,
                   w.lon, w.name.c_str(), w.desc.c_str());
    std::fputs(kGpxTail, f);
    std::fflush(f);
    ::fsync(fileno(f));
    std::fclose(f);
    if (std::rename(temp.c_str(), out.c_str()) != 0) state.SkipWithError("rename failed");
    if (const int dfd = ::open(Folder().path().c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
  state.SetItemsProcessed(state.iterations() * kWaypoints);
  state.SetBytesProcessed(state.iterations() * int64_t(fs::file_size(out)));
}

void BM_WriteText_GpxSnprintf(benchmark::State& state) {
  const Inputs& in = Files();
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = GpxText(in.waypoints);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * kWaypoints);
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

BENCHMARK(BM_Read_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_GpxPlain)->Unit(benchmark::kMillisecond);
// The saves wait for the disk: wall time, not processor time, is what the user waits.
BENCHMARK(BM_Write_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Write_GpxFprintf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteText_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteText_GpxSnprintf)->Unit(benchmark::kMillisecond);

const bool kDeclared = [] {
  benchratio::Declare({"BM_Read_Ours", "BM_Read_GpxPlain", "read 39,951 wpts: .hwp vs GPX getline+strtod"});
  benchratio::Declare(
      {"BM_Write_Ours/real_time", "BM_Write_GpxFprintf/real_time", "save 39,951 wpts: .hwp vs GPX fprintf+fsync"});
  benchratio::Declare({"BM_WriteText_Ours", "BM_WriteText_GpxSnprintf", "file text only: .hwp vs GPX snprintf"});
  return true;
}();

}  // namespace
