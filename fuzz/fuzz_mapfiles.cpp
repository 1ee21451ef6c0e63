// The readers of map files from a disc: a map-information record (and the texts built
// from it), an 8-bit bitmap and a compressed map. Each input is written to a temporary
// file first because the readers take paths.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/scratch.h"
#include "maplib/cvmfile.h"
#include "maplib/mapcache.h"
#include "maplib/mapinfo.h"
#include "maplib/mapinfotext.h"

using fuzzsupport::Scratch;
using fuzzsupport::WriteInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace maplib;
  if (size >= kMapInfoRecordSize) {
    const MapInfoRecord r = DecodeMapInfo(data);
    MapTable table;
    table.Add(r);
    MapInfoText(r, table, [](const std::string& c) { return c; });
    table.FindMapAnyScale(geodesy::MakeLatLon(40, -111), 0);
  }
  const auto file = WriteInput("input", data, size);
  PaletteImage image;
  std::string error;
  ReadBmp8(file, image, error);
  FixPalette(file);
  DLL_ExtractMap(file, Scratch() / "out.bmp", kDefaultCvmCallerId);
  return 0;
}
