// Explode on arbitrary bytes, and implode/explode round trips of the same bytes in every
// mode and dictionary size (a mismatch aborts).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "maplib/pkimplode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace maplib;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string out;
  ExplodeBytes(in, out);
  const int mode = size > 0 ? data[0] % 2 : 0;
  const int dict = 1024 << (size > 1 ? data[1] % 3 : 0);
  std::string packed, back;
  if (ImplodeBytes(in, mode, dict, packed) != kImplodeOk) std::abort();
  if (ExplodeBytes(packed, back) != kImplodeOk || back != in) std::abort();
  return 0;
}
