// The map-information reader: a map-set file of any bytes read through the file reader
// into a map table, every record described (its "Found on disks" line searches the
// table), searched for, and written back. Writing what was read and reading it again
// must give the same bytes as writing it once more.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "fuzz/scratch.h"
#include "maplib/mapinfo.h"
#include "maplib/mapinfotext.h"
#include "maplib/maptable.h"

namespace {

using fuzzsupport::WriteInput;

std::string Encoded(const std::vector<maplib::MapInfoRecord>& records) {
  std::string bytes(records.size() * maplib::kMapInfoRecordSize, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    maplib::EncodeMapInfo(records[i], reinterpret_cast<uint8_t*>(bytes.data()) + i * maplib::kMapInfoRecordSize);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace maplib;
  const auto file = WriteInput("UT.MI", data, size);

  std::vector<MapInfoRecord> records;
  common::CollectingDiagnosticSink sink;
  if (!ReadMapInfoFile(file, records, &sink)) __builtin_trap();  // a regular file always reads
  if (records.size() != size / kMapInfoRecordSize) __builtin_trap();
  if ((size % kMapInfoRecordSize != 0) != !sink.reported.empty()) __builtin_trap();

  MapTable table;
  table.Load(file, false, [](const std::string& base) { return base.substr(0, 2); });
  for (size_t i = 0; i < table.Count(); ++i) {
    MapInfoText(table[i], table, [](const std::string& code) { return code; });
    table.FindMapByNameAndSet(table[i].MapName, kMapUnknown);
  }
  table.FindMapAnyScale(geodesy::MakeLatLon(40, -111), kMapUnknown);
  table.FindMapAtUTMAnyScale(geodesy::MakeUTM(12, 450000, 4400000), kMapUnknown);

  const std::string once = Encoded(records);
  std::vector<MapInfoRecord> again;
  for (size_t i = 0; i < records.size(); ++i)
    again.push_back(DecodeMapInfo(reinterpret_cast<const uint8_t*>(once.data()) + i * kMapInfoRecordSize));
  if (Encoded(again) != once) __builtin_trap();
  return 0;
}
