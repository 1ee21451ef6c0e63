// DXF drawings come from anyone's disc and are named in annotation files. Each input is
// scanned twice: as raw text, and as a token sequence (every byte picks a DXF line or a
// number from a table of troublesome ones) so that the fuzzer reaches long polylines with
// bulges without first having to guess the words. Each drawing is then placed with
// sound and extreme scales, rotations and pixel sizes. Beyond the sanitizers, the
// placement must keep its promises: finite points only, every piece ending on its
// segment's end, arcs within their piece limit, the drawing within its point budget.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "annotations/dxf.h"

namespace {

using namespace annotations;

const char* const kLines[] = {
    "  0\nPOLYLINE\n",
    "  0\nVERTEX\n",
    "  0\nSEQEND\n",
    "  0\npolyline\r\n",
    "  0\r\nVertex\r\n",
    "  0\nLWPOLYLINE\n",
    "  8\n0\n",
    " 66\n1\n",
    "\n",
    "\r",
};
const char* const kNumbers[] = {
    "0",
    "1",
    "-1",
    "0.5",
    "2.5",
    "-3",
    "1e-5",
    "0.0001",
    "0.00009",
    "1e308",
    "-1e308",
    "1e10",
    "1e-300",
    "nan",
    "1e999",
    "abc",
    "-0",
    "100.0",
    "  7.25 ",
    "4e2",
    "1.7976931348623157e308",
    "-2.2250738585072014e-308",
    ".5",
    "5.",
    "+",
    "",
};
constexpr size_t kLineCount = sizeof kLines / sizeof kLines[0];
constexpr size_t kNumberCount = sizeof kNumbers / sizeof kNumbers[0];

std::string Tokens(const uint8_t* data, size_t size) {
  std::string t;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    const uint8_t kind = b % 16;
    const char* number = kNumbers[(b / 16 + (i + 1 < size ? data[i + 1] : 0)) % kNumberCount];
    switch (kind) {
      case 0:
      case 1:
        t += std::string(" 10\n") + number + "\n";
        ++i;
        break;
      case 2:
      case 3:
        t += std::string(" 20\n") + number + "\n";
        ++i;
        break;
      case 4:
        t += std::string(" 42\n") + number + "\n";
        ++i;
        break;
      default: t += kLines[(b / 16 + kind) % kLineCount]; break;
    }
  }
  return t;
}

struct Placement {
  double px, py, scale, rotation, mpp;
};
const Placement kPlacements[] = {
    {500, 400, 1, 0, 0.05}, {0, 0, 1e6, 33, 1e-3},  {-1e9, 1e9, 1e-300, -1e9, 1e300},
    {0, 0, 1e300, 90, 1},   {0, 0, -2.5, 405, 0.5}, {0, 0, 1, 0, 0},
};

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void PlaceAndCheck(const DxfDrawing& d) {
  Check(d.segments.size() <= kDxfMaxSegments);
  for (const Placement& p : kPlacements) {
    const auto lines = PlaceDxf(d, p.px, p.py, p.scale, p.rotation, p.mpp);
    Check(lines.size() <= d.segments.size());
    size_t total = 0;
    for (const DxfPolyline& l : lines) {
      Check(l.size() >= 2 && l.size() <= static_cast<size_t>(kDxfMaxArcPieces) + 1);
      for (const DxfPoint& q : l) Check(std::isfinite(q.first) && std::isfinite(q.second));
      total += l.size();
    }
    // At most 17 points for each arc once the budget is spent, and its first point.
    Check(total <= kDxfMaxPlacedPoints + 18 * lines.size());
  }
  // Placed without rotation at one pixel per unit, a segment's polyline runs from its
  // start to its end exactly.
  const auto lines = PlaceDxf(d, 0, 0, 1, 0, 1);
  size_t j = 0;
  for (const DxfSegment& s : d.segments) {
    if (!std::isfinite(s.x0) || !std::isfinite(s.y0) || !std::isfinite(s.x1) || !std::isfinite(s.y1)) continue;
    Check(j < lines.size());
    Check(lines[j].front() == DxfPoint(s.x0, s.y0) && lines[j].back() == DxfPoint(s.x1, s.y1));
    ++j;
  }
  Check(j == lines.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  PlaceAndCheck(ParseDxf(raw, false));
  PlaceAndCheck(ParseDxf(raw, true));
  const std::string tokens = Tokens(data, size);
  PlaceAndCheck(ParseDxf(tokens, false));
  PlaceAndCheck(ParseDxf(tokens, true));
  return 0;
}
