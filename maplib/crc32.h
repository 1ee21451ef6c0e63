#pragma once
// The CRC-32 of zip archives and of the compression library the container grew up with
// (reflected polynomial EDB88320). The register starts all ones and the final value is
// its complement; the update function works on the running register so that a caller
// can feed a stream piece by piece.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace maplib {

constexpr uint32_t kCrc32Start = 0xFFFFFFFFu;

// Advances the running register `crc` over `size` bytes and returns it (not complemented).
uint32_t crc32(const void* data, size_t size, uint32_t crc);

// The finished CRC of a running register.
inline uint32_t Crc32Final(uint32_t crc) { return ~crc; }

// One-shot CRC of a whole buffer (start, update, complement).
inline uint32_t Crc32Of(std::string_view bytes) { return Crc32Final(crc32(bytes.data(), bytes.size(), kCrc32Start)); }

}  // namespace maplib
