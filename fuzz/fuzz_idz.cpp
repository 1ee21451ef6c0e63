// The elevation tile decoders on arbitrary bytes: the residual bytes directly, repeated
// to tile length, and as an imploded tile file; and a tile built from the bytes must
// survive encode and decode unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "maplib/idzcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace maplib;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<int32_t> values;
  DecodeIdzResiduals(in, values);
  DecodeIdz(in, values);
  // Fuzz inputs are far shorter than a tile; repeated, they reach every row of the
  // decoder (and its end, when long values make the bytes run out).
  if (size > 0) {
    std::string repeated;
    repeated.reserve(kIdzValues + size);
    while (repeated.size() < static_cast<size_t>(kIdzValues)) repeated.append(in);
    DecodeIdzResiduals(repeated, values);
  }
  if (size >= 5 && data[0] == 0xA5) {  // one input in 256: encoding a whole tile is slow
    ++data;
    --size;
    std::vector<int32_t> tile(kIdzValues);
    const size_t words = size / 4;
    for (size_t k = 0; k < tile.size(); ++k) std::memcpy(&tile[k], data + 4 * (k % words), 4);
    std::string file;
    std::vector<int32_t> back;
    if (EncodeIdz(tile, file) && (!DecodeIdz(file, back) || back != tile)) std::abort();
  }
  return 0;
}
