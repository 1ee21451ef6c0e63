// Implode and explode beside zlib's deflate and inflate on two realistic inputs: an 8-bit
// palette map image (long runs, contour lines, lettering) and a text file. Items are
// input bytes; the "packed%" counter is the compressed size in percent of the input.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>

#include "maplib/pkimplode.h"
#include "ratio.h"

namespace {

// 1024 x 1024 palette indices: areas of a few colours in long runs, contour lines every
// few rows that wander, scattered lettering and grid lines.
const std::string& MapImage() {
  static const std::string img = [] {
    const int w = 1024, h = 1024;
    std::string s(size_t(w) * h, '\0');
    std::mt19937 rng(42);
    int offset = 0;
    for (int y = 0; y < h; ++y) {
      // Each row shifts the bands by -1, 0 or +1, so over many rows the bands and contours drift
      // sideways.
      offset += static_cast<int>(rng() % 3) - 1;
      for (int x = 0; x < w; ++x) {
        // Bands 200 pixels wide and 300 rows tall alternate between indices 1 and 2: at x + offset
        // = 450 and y = 310, the sum is 2 + 1 = 3, which is odd, so the pixel gets 1.
        uint8_t c = ((x + offset) / 200 + y / 300) % 2 ? 1 : 2;  // woodland / clearing
        if ((x + y + offset) % 37 == 0) c = 5;                   // contour line
        // The grid is assigned after the contour, so where they cross the grid index 9 wins.
        if (x % 256 == 0 || y % 256 == 0) c = 9;                 // grid
        s[size_t(y) * w + x] = static_cast<char>(c);
      }
      // About one row in eight gets lettering, applied after the row's base pixels so it
      // overwrites them.
      if (rng() % 8 == 0) {  // a line of lettering
        // x0 is at most w - 81, so the 80-pixel run always ends inside the same row.
        const int x0 = static_cast<int>(rng() % (w - 80));
        for (int x = x0; x < x0 + 80; ++x)
          if (rng() % 3 == 0) s[size_t(y) * w + x] = 0;
      }
    }
    return s;
  }();
  return img;
}

const std::string& TextFile() {
  static const std::string text = [] {
    static const char* words[] = {"Waypoint", "Trailhead",  "Creek",   "Peak",  "Spring", "Ranger Station",
                                  "Canyon",   "N 40",       "W 111",   "elev.", "ft",     "Utah",
                                  "road",     "campground", "1:24,000"};
    std::mt19937 rng(9);
    std::string s;
    // The text grows in whole word-and-number pieces, so it ends slightly past 1 MiB.
    while (s.size() < (1u << 20)) {
      s += words[rng() % 15];
      s += rng() % 6 == 0 ? "\r\n" : " ";
      s += std::to_string(rng() % 10000);
      s += rng() % 4 == 0 ? ",\t" : " ";
    }
    return s;
  }();
  return text;
}

// Any argument other than 0 selects the text file; ModeOf uses the same test, so the input and the
// mode always match.
const std::string& Input(int which) { return which == 0 ? MapImage() : TextFile(); }
int ModeOf(int which) { return which == 0 ? maplib::kImplodeBinary : maplib::kImplodeAscii; }

std::string Deflated(const std::string& in) {
  // compressBound gives the worst-case packed size, so compress2 has room whatever the input.
  uLongf n = compressBound(static_cast<uLong>(in.size()));
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(in.data()),
            static_cast<uLong>(in.size()), Z_DEFAULT_COMPRESSION);
  // compress2 sets n to the bytes it actually wrote; this trims the buffer to the compressed
  // length.
  out.resize(n);
  return out;
}

void BM_Implode_Ours(benchmark::State& state) {
  const std::string& in = Input(static_cast<int>(state.range(0)));
  std::string out;
  for (auto _ : state) {
    maplib::ImplodeBytes(in, ModeOf(static_cast<int>(state.range(0))), 4096, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
  // The ratio comes from the last iteration's output: 100,000 packed bytes from a 1,048,576-byte
  // input would show about 9.5.
  state.counters["packed%"] = 100.0 * double(out.size()) / double(in.size());
}

void BM_Implode_ZlibDeflate(benchmark::State& state) {
  const std::string& in = Input(static_cast<int>(state.range(0)));
  std::string out;
  for (auto _ : state) {
    out = Deflated(in);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
  state.counters["packed%"] = 100.0 * double(out.size()) / double(in.size());
}

void BM_Explode_Ours(benchmark::State& state) {
  const std::string& in = Input(static_cast<int>(state.range(0)));
  std::string packed, out;
  // Packing happens once before the timed loop, so only explode is measured.
  maplib::ImplodeBytes(in, ModeOf(static_cast<int>(state.range(0))), 4096, packed);
  out.reserve(in.size());
  for (auto _ : state) {
    // An iteration counts as good when the status is ok and the length equals the input's; the
    // bytes themselves are not compared.
    if (maplib::ExplodeBytes(packed, out) != maplib::kImplodeOk || out.size() != in.size())
      state.SkipWithError("explode failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}

void BM_Explode_ZlibInflate(benchmark::State& state) {
  const std::string& in = Input(static_cast<int>(state.range(0)));
  const std::string packed = Deflated(in);
  // The buffer has exactly the input's length, so inflating the packed copy fills it completely.
  std::string out(in.size(), '\0');
  for (auto _ : state) {
    // n is reset each pass because uncompress overwrites it with the number of bytes it produced.
    uLongf n = static_cast<uLongf>(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) != Z_OK)
      state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}

// Argument 0: the map image, 1: the text file.
BENCHMARK(BM_Implode_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Implode_ZlibDeflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Explode_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Explode_ZlibInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Runs during static initialization; the "/0" and "/1" suffixes match the names the benchmark
// library gives each Arg.
const bool kDeclared = [] {
  benchratio::Declare({"BM_Implode_Ours/0", "BM_Implode_ZlibDeflate/0", "map image: implode vs zlib deflate"});
  benchratio::Declare({"BM_Explode_Ours/0", "BM_Explode_ZlibInflate/0", "map image: explode vs zlib inflate"});
  benchratio::Declare({"BM_Implode_Ours/1", "BM_Implode_ZlibDeflate/1", "text: implode (ASCII) vs zlib deflate"});
  benchratio::Declare({"BM_Explode_Ours/1", "BM_Explode_ZlibInflate/1", "text: explode (ASCII) vs zlib inflate"});
  return true;
}();

}  // namespace
