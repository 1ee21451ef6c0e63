#pragma once
// Little-endian codecs for the binary files and shared blocks, and the 10-byte 80-bit
// extended float ("extended") they store positions in. Fields are always read and
// written one by one through these; no struct is ever laid over file bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace common {

inline uint16_t ReadU16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32LE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t ReadU64LE(const uint8_t* p) {
  return static_cast<uint64_t>(ReadU32LE(p)) | (static_cast<uint64_t>(ReadU32LE(p + 4)) << 32);
}
inline int16_t ReadI16LE(const uint8_t* p) { return static_cast<int16_t>(ReadU16LE(p)); }
inline int32_t ReadI32LE(const uint8_t* p) { return static_cast<int32_t>(ReadU32LE(p)); }
inline int64_t ReadI64LE(const uint8_t* p) { return static_cast<int64_t>(ReadU64LE(p)); }
inline float ReadF32LE(const uint8_t* p) {
  uint32_t u = ReadU32LE(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
inline double ReadF64LE(const uint8_t* p) {
  uint64_t u = ReadU64LE(p);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

inline void WriteU16LE(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteU32LE(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void WriteU64LE(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void WriteI16LE(uint8_t* p, int16_t v) { WriteU16LE(p, static_cast<uint16_t>(v)); }
inline void WriteI32LE(uint8_t* p, int32_t v) { WriteU32LE(p, static_cast<uint32_t>(v)); }
inline void WriteI64LE(uint8_t* p, int64_t v) { WriteU64LE(p, static_cast<uint64_t>(v)); }
inline void WriteF32LE(uint8_t* p, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  WriteU32LE(p, u);
}
inline void WriteF64LE(uint8_t* p, double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  WriteU64LE(p, u);
}

// The 80-bit extended format: 64-bit significand with an explicit integer bit in bytes
// 0..7, then a 15-bit biased exponent (bias 16383) and the sign in bytes 8..9.
// Portable: built from frexp/ldexp, not from the host's own long double layout.
// Unnormal and pseudo-denormal patterns read as the value their bits describe;
// exponent 0x7FFF reads as infinity (zero fraction) or NaN.
constexpr size_t kExtendedSize = 10;
long double ReadExtended(const uint8_t* p);
void WriteExtended(uint8_t* p, long double v);

// Length-prefixed text field: one length byte, then the characters, in a slot of
// capacity + 1 bytes. A length byte above the capacity is clamped to it (damaged data
// never reads past the slot).
std::string ReadShortString(const uint8_t* p, size_t capacity);
// Writes at most `capacity` characters; the rest of the slot is zero-filled.
void WriteShortString(uint8_t* p, size_t capacity, std::string_view s);

}  // namespace common
