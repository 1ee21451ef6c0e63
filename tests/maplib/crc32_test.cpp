// CRC-32 against the published check value and, where the library is present, zlib.
#include "maplib/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace {

TEST(Crc32, KnownValues) {
  struct Case {
    std::string in;
    uint32_t crc;
  } cases[] = {
      {"", 0x00000000u},
      {"123456789", 0xCBF43926u},  // the standard check value
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(1, '\0'), 0xD202EF8Du},
  };
  for (const auto& c : cases) EXPECT_EQ(maplib::Crc32Of(c.in), c.crc) << c.in;
}

TEST(Crc32, StreamingEqualsOneShotAndMatchesZlib) {
  std::mt19937 rng(7);
  std::string data(100003, '\0');
  for (auto& ch : data) ch = static_cast<char>(rng());
  // Pieces of every awkward size, so the eight-byte loop meets every tail length.
  for (size_t piece : {1u, 3u, 7u, 8u, 9u, 4096u, 65537u}) {
    uint32_t crc = maplib::kCrc32Start;
    for (size_t at = 0; at < data.size(); at += piece)
      crc = maplib::crc32(data.data() + at, std::min(piece, data.size() - at), crc);
    const uint32_t zl =
        static_cast<uint32_t>(::crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    EXPECT_EQ(maplib::Crc32Final(crc), zl) << "piece " << piece;
  }
}

}  // namespace
