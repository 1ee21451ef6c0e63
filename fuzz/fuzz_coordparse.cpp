// The free-form coordinate parser on arbitrary text, with and without a last position
// and a map extent, followed by formatting of whatever it returns.
#include <cstddef>
#include <cstdint>
#include <string>

#include "geodesy/coordformat.h"
#include "geodesy/coordparse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  geodesy::ParserState state;
  geodesy::LatLon ll;
  std::string comment, cleaned;
  geodesy::ParseCoordinate(text, ll, comment, cleaned, state);
  state.Extent = geodesy::MapExtent{-114, -109, 37, 42};
  state.ReferenceRotation = size % 360;
  geodesy::ParseCoordinate(text, ll, comment, cleaned, state);  // LastUTM may now be set
  geodesy::ParseCoordinate("@ " + text, ll, comment, cleaned, state);
  for (int f = 0; f < geodesy::kCoordinateFormatCount; ++f) geodesy::FormatCoordinate(f, ll, f % 2 == 0);
  return 0;
}
