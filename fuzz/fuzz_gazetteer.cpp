// The place-name converter's readers: any bytes as a gazetteer text file (one state kept)
// and as a dBase table; what reads is turned into place-name records and encoded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "pnfbuild/gazetteer.h"

using fuzzsupport::WriteInput;

namespace {

void Encode(const std::vector<pnfbuild::GazetteerRow>& rows) {
  uint8_t bytes[maplib::kPlaceNameRecordSize];
  for (const auto& row : rows) {
    const maplib::PlaceNameRecord r = pnfbuild::PlaceFromRow(row);
    if (r.LatLon.size() > 15) __builtin_trap();  // a packed position or nothing
    maplib::EncodePlaceName(r, bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<pnfbuild::GazetteerRow> rows;
  std::string error;
  if (pnfbuild::ReadGazetteerText(WriteInput("names.txt", data, size), "TN", rows, error)) Encode(rows);
  rows.clear();
  if (pnfbuild::ReadDbfTable(WriteInput("TNNAMES.dbf", data, size), rows, error)) Encode(rows);
  return 0;
}
