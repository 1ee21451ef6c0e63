// The cache companion: the ".mi" written beside a map in the cache (and beside a
// Mosaika map), read back as the viewer does before it shows the map. Any bytes give a
// record or the "Exception in ReadMI" message, never more.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/scratch.h"
#include "maplib/mapcache.h"
#include "maplib/mapinfo.h"
#include "maplib/userinterface.h"

using fuzzsupport::Scratch;
using fuzzsupport::WriteInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace maplib;
  const auto info = WriteInput("K40111G8.mi", data, size);
  RecordingUserInterface ui;
  MapInfoRecord record;
  const bool read = ReadMapRecord(Scratch() / "K40111G8.bmp", record, ui);
  if (read != (size >= kMapInfoRecordSize)) __builtin_trap();
  if (read != ui.messages.empty()) __builtin_trap();
  if (read) {
    PixelToUTM(record, 100, 100, record.WUTM, record.NUTM);
    UTMToPixel(record, record.WUTM, record.NUTM);
    MosaikaIndexOf(record);
  }
  IsValidMosaikaCache(Scratch() / "K40111G8.bmp", info, info);
  return 0;
}
