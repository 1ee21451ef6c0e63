/*
 * Converts between long double and the 10-byte 80-bit extended layout, and fills or reads
 * length-prefixed text slots, going through the byte-order helpers so no host layout is assumed.
 * Reading scales the raw significand by a power of two. Writing splits the value with frexp,
 * rebuilds the significand and exponent, and carries any rounding overflow into the exponent.
 */
#include "common/binary.h"

#include <cmath>
#include <limits>

namespace common {

long double ReadExtended(const uint8_t* p) {
  const uint64_t mantissa = ReadU64LE(p);
  const uint16_t se = ReadU16LE(p + 8);
  const bool negative = (se & 0x8000) != 0;
  const int exponent = se & 0x7FFF;
  long double v;
  if (exponent == 0x7FFF) {
    // The integer bit is ignored; any fraction bit makes it a NaN.
    v = (mantissa << 1) == 0 ? std::numeric_limits<long double>::infinity()
                             : std::numeric_limits<long double>::quiet_NaN();
  } else {
    // value = mantissa * 2^(exponent - 16383 - 63); denormals use exponent 1.
    const int e = (exponent == 0 ? 1 : exponent) - 16383 - 63;
    // For 1.0 the field holds exponent 16383 and significand 0x8000000000000000 (2^63), so e is
    // -63 and ldexp gives 2^63 * 2^-63 = 1.
    v = std::ldexp(static_cast<long double>(mantissa), e);
  }
  return negative ? -v : v;
}

void WriteExtended(uint8_t* p, long double v) {
  uint64_t mantissa = 0;
  int exponent = 0;
  const bool negative = std::signbit(v);
  if (std::isnan(v)) {
    exponent = 0x7FFF;
    mantissa = 0xC000000000000000ull;
  } else if (std::isinf(v)) {
    exponent = 0x7FFF;
    mantissa = 0x8000000000000000ull;
  } else if (v != 0) {
    int e2;
    long double m = std::frexp(std::fabs(v), &e2);  // |v| = m * 2^e2, m in [0.5, 1)
    // frexp's m lies in [0.5, 1), so the stored exponent is one lower than e2. For v = 1, m = 0.5
    // and e2 = 1 give biased 16383, and ldexp(0.5, 64) = 2^63 sets exactly the integer bit.
    int biased = e2 - 1 + 16383;
    if (biased >= 0x7FFF) {
      exponent = 0x7FFF;
      mantissa = 0x8000000000000000ull;
    } else {
      int shift = 64;
      if (biased <= 0) {  // denormal: fixed exponent field 0, scale 2^(1-16383-63)
        // Each step below exponent 1 drops one significand bit: biased -2 gives shift 61.
        shift = 64 - (1 - biased);
        biased = 0;
      }
      long double scaled = std::nearbyint(std::ldexp(m, shift));
      if (scaled >= 18446744073709551616.0L) {  // rounding carried into a new bit
        scaled = std::ldexp(scaled, -1);
        ++biased;
      }
      mantissa = scaled <= 0 ? 0 : static_cast<uint64_t>(scaled);
      exponent = biased;
      if (exponent == 0 && (mantissa >> 63)) exponent = 1;  // rounded up to a normal
    }
  }
  WriteU64LE(p, mantissa);
  WriteU16LE(p + 8, static_cast<uint16_t>((negative ? 0x8000 : 0) | exponent));
}

std::string ReadShortString(const uint8_t* p, size_t capacity) {
  size_t n = p[0];
  if (n > capacity) n = capacity;
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}

void WriteShortString(uint8_t* p, size_t capacity, std::string_view s) {
  size_t n = s.size() < capacity ? s.size() : capacity;
  if (n > 255) n = 255;
  p[0] = static_cast<uint8_t>(n);
  std::memcpy(p + 1, s.data(), n);
  // Zeroing the unused tail means equal texts in equal capacities produce identical slot bytes.
  std::memset(p + 1 + n, 0, capacity - n);
}

}  // namespace common
