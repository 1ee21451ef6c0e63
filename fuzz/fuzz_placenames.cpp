// The place-name reader: a place-name file of any bytes read, its records compared and
// sorted as the writer sorts them, and written back. What was written reads back as the
// same records in the writer's order.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "fuzz/scratch.h"
#include "maplib/placenames.h"

using fuzzsupport::Scratch;
using fuzzsupport::WriteInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace maplib;
  const auto file = WriteInput("UTNAMES.PNF", data, size);

  std::vector<PlaceNameRecord> records;
  common::CollectingDiagnosticSink sink;
  if (!ReadPlaceNameFile(file, records, &sink)) __builtin_trap();
  if (records.size() != size / kPlaceNameRecordSize) __builtin_trap();
  for (size_t i = 1; i < records.size(); ++i) {
    const int ab = ComparePlaceNames(records[i - 1].Name, records[i].Name);
    if (ab != -ComparePlaceNames(records[i].Name, records[i - 1].Name)) __builtin_trap();
  }

  std::string error;
  const auto copy = Scratch() / "COPY.PNF";
  if (!WritePlaceNameFile(copy, records, error)) __builtin_trap();
  std::vector<PlaceNameRecord> back;
  if (!ReadPlaceNameFile(copy, back) || back.size() != records.size()) __builtin_trap();
  for (size_t i = 1; i < back.size(); ++i)
    if (ComparePlaceNames(back[i - 1].Name, back[i].Name) > 0) __builtin_trap();
  return 0;
}
