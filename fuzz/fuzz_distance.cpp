// The distance readers on arbitrary text, and the texts of what they read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "geodesy/area.h"
#include "geodesy/distance.h"

// Feeds the input text to each distance reader, then formats what they read in every unit; nothing
// checks a result, so only a crash or sanitizer report fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace geodesy;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The input's length picks the fallback's unit, so inputs of different lengths cover every unit.
  const Distance fallback = MakeDistance(static_cast<DistanceUnit>(size % kDistUnitCount), 12.5L);
  Distance d;
  std::string shown;
  ParseAndFormatDistance(text, fallback, d, shown);
  DistanceUnit u = kFeet;
  UnitFromText(text, u);
  UnitFromPrefix(text, u);
  JoinUnitSuffixes(text);
  // The sum is what the metre and area texts below format.
  const long double m = ParseDistanceToMetres(text, u, 1) + ParseLengthToMetres(text, u, 2);
  for (int units = 0; units < kDistUnitCount; ++units) {
    DistUnitText(d, units, -1, true);
    MetresText(units, m);
  }
  AreaToStr(static_cast<int>(size % 6), m);
  return 0;
}
