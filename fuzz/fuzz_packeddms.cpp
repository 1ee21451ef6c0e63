// Packed degrees-minutes-seconds of place-name data, and the keyed-value reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "geodesy/coordparse.h"
#include "geodesy/mgrs.h"
#include "geodesy/utm.h"

// Both parsers read the same text and their results are dropped, so only a crash counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  geodesy::LatLon ll;
  if (geodesy::ParsePackedDMS(text, ll)) {
    geodesy::UtmCoord utm;
    // MGRS text is made only for a value that parsed and that the NAD27 projection accepted.
    if (geodesy::TryLatLonToUTM(ll, geodesy::kNAD27, -1, utm)) geodesy::MGRSText(ll, utm, 3);
  }
  long double v;
  geodesy::ParseKeyedValue(text, "X=", v);
  return 0;
}
