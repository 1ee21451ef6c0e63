// The land-survey reader: a ".plx" data file and a ".pln" index of any bytes, opened,
// searched and opened again. Short inputs patch two valid townships (so that every field
// of a record, the corner grid included, is reached); inputs longer than a record are
// the data file itself. The same bytes are then read as the index beside the two
// townships. Opening succeeds exactly when the data file holds a whole record, the index
// never names a record outside the file, and a second open finds the same index.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/binary.h"
#include "fuzz/scratch.h"
#include "maplib/landsurveyfile.h"

namespace {

using fuzzsupport::WriteInput;
using geodesy::kPlsRecordSize;

// Two townships side by side on a regular grid (unscrambled records).
const std::string& Template() {
  static const std::string bytes = [] {
    std::string b(2 * kPlsRecordSize, '\0');
    for (int n = 0; n < 2; ++n) {
      geodesy::PlsTownship t;
      t.inUse = true;
      t.id = {1, false, n == 0 ? -1 : 1, false, 26};
      const long double w = -112 + n * 24 * 0.0048L;
      for (int e = 0; e < geodesy::kPlsGridSize; ++e)
        for (int f = 0; f < geodesy::kPlsGridSize; ++f) t.At(e, f) = {1, 40.5L + f * 0.0036L, w + e * 0.0048L, 1};
      t.box = {40000, true, 40.5L + 24 * 0.0036L, 40.5L, w + 24 * 0.0048L, w};
      geodesy::EncodePlsTownship(t, reinterpret_cast<uint8_t*>(b.data()) + n * kPlsRecordSize);
    }
    return b;
  }();
  return bytes;
}

std::string Scrambled(std::string plain) {
  for (size_t n = 0; n < plain.size() / kPlsRecordSize; ++n)
    geodesy::PlsScramble(reinterpret_cast<uint8_t*>(plain.data()) + n * kPlsRecordSize, static_cast<uint32_t>(n));
  return plain;
}

void Exercise(maplib::LandSurvey& pls) {
  for (int i = 0; i < 8; ++i) pls.Lookup(-112.01L + i * 0.04L, 40.49L + i * 0.012L);
  for (const auto& e : pls.Index()) {
    pls.Lookup((e.box.east + e.box.west) / 2, (e.box.north + e.box.south) / 2);
    for (int s : {1, 18, 36}) pls.SectionPosition(e.id, s);
  }
  pls.Text(geodesy::MakeLatLon(40.55L, -111.95L), 6);
}

void Check(const std::filesystem::path& plx, uint64_t size) {
  maplib::LandSurvey pls;
  const bool opened = pls.Open(plx);
  const uint64_t records = size / kPlsRecordSize;
  if (opened != (records > 0)) __builtin_trap();
  if (!opened) return;
  for (const auto& e : pls.Index())
    if (e.recordNumber >= records) __builtin_trap();
  Exercise(pls);
  maplib::LandSurvey again;
  if (!again.Open(plx) || again.Index().size() != pls.Index().size()) __builtin_trap();
  for (size_t i = 0; i < pls.Index().size(); ++i)
    if (again.Index()[i].recordNumber != pls.Index()[i].recordNumber) __builtin_trap();
  Exercise(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = fuzzsupport::Scratch();
  fs::remove(dir / "UT.pln", ec);
  fs::remove(dir / "UT.ml", ec);

  // The data file: the input itself, or the template patched by (offset, value) pairs
  // with the last byte, when odd, cutting the file short.
  std::string plx;
  if (size > kPlsRecordSize) {
    plx.assign(reinterpret_cast<const char*>(data), size);
  } else {
    std::string plain = Template();
    for (size_t i = 0; i + 3 <= size; i += 3)
      plain[common::ReadU16LE(data + i) % plain.size()] = static_cast<char>(data[i + 2]);
    if (size % 3 == 1) plain.resize(plain.size() - data[size - 1] * 97u % plain.size());
    plx = Scrambled(plain);
  }
  const fs::path file = WriteInput("UT.plx", reinterpret_cast<const uint8_t*>(plx.data()), plx.size());
  Check(file, plx.size());

  // The index: the input beside the two townships, newer than they are.
  const std::string good = Scrambled(Template());
  WriteInput("UT.plx", reinterpret_cast<const uint8_t*>(good.data()), good.size());
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1), ec);
  WriteInput("UT.pln", data, size);
  WriteInput("UT.ml", reinterpret_cast<const uint8_t*>("Salt Lake; PM26\t\r\n"), 18);
  Check(file, good.size());
  return 0;
}
