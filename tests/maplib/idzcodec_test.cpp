// The elevation tile codec: byte forms worked out by hand, the two uniform tiles, round
// trips with holes and extremes, and damaged input.
#include "maplib/idzcodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "maplib/pkimplode.h"

namespace {

using namespace maplib;

std::vector<int32_t> Tile(int32_t fill) { return std::vector<int32_t>(kIdzValues, fill); }

std::string Hex(std::string_view s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

TEST(IdzCodec, RowBytesWorkedByHand) {
  auto v = Tile(kIdzNoData);
  // value: prediction -> residual -> bytes
  const int32_t row0[] = {
      100,         // none -> 100 -> 64
      103,         // v0 = 100 -> 3 -> 03
      200,         // 2*103-100 = 106 -> 94 -> 5E
      40000,       // 2*200-103 = 297 -> 39703 -> 80 00 00 9B 17
      kIdzNoData,  // 2*40000-200 = 79800 -> 2147403847 -> 80 7F FE C8 47 (reads back as no data)
      7,           // left neighbour has no data -> 7 -> 07
      -200,        // two back has no data -> -200 -> 81 FF 38
      -190,        // 2*-200-7 = -407 -> 217 -> 81 00 D9
      -305,        // 2*-190+200 = -180 -> -125 -> 83
      kIdzNoData,  // 2*-305+190 = -420 -> wraps to -2147483229 -> 80 80 00 01 A3
      kIdzNoData,  // no prediction -> 82
  };
  std::copy(std::begin(row0), std::end(row0), v.begin());
  // Row 1, first values: column prediction only at j = 0, then the mean of both.
  v[450] = 101;  // column: v[0][0] = 100 -> 1 -> 01
  v[451] = 100;  // row: 101, column: 103 -> (101+103)/2 = 102 -> -2 -> FE
  v[452] = 40;   // row: 2*100-101 = 99, column: 200 -> 299/2 = 149 -> -109 -> 93
  std::string bytes;
  ASSERT_TRUE(EncodeIdzResiduals(v, bytes));
  EXPECT_EQ(Hex(bytes.substr(0, 30)),
            "64 03 5E 80 00 00 9B 17 80 7F FE C8 47 07 81 FF 38 81 00 D9 83 80 80 00 01 A3 82 82 82 82 ");
  // Row 0 takes 27 bytes for its first 11 values and one 82 for each of the other 439.
  const size_t row1 = 27 + 439;
  EXPECT_EQ(Hex(bytes.substr(row1, 3)), "01 FE 93 ");
  std::vector<int32_t> back;
  ASSERT_TRUE(DecodeIdzResiduals(bytes, back));
  EXPECT_EQ(back, v);
}

TEST(IdzCodec, NegativeMeanTruncatesTowardZero) {
  auto v = Tile(kIdzNoData);
  v[0] = -3;    // -3 -> FD
  v[1] = -3;    // row -3 -> 0
  v[450] = -4;  // column -3 -> -1 -> FF
  v[451] = 0;   // row -4, column -3: (-7)/2 = -3 (not -4) -> 3 -> 03
  std::string bytes;
  ASSERT_TRUE(EncodeIdzResiduals(v, bytes));
  // Row 0: FD 00, five bytes for the no-data value after them (predicted -3), 447 x 82.
  EXPECT_EQ(Hex(bytes.substr(454, 2)), "FF 03 ");
}

TEST(IdzCodec, UniformTiles) {
  std::string bytes;
  // Equal values: the first needs three bytes, every other one is a single 00.
  ASSERT_TRUE(EncodeIdzResiduals(Tile(1234), bytes));
  ASSERT_EQ(bytes.size(), static_cast<size_t>(kIdzValues) + 2);
  EXPECT_EQ(Hex(bytes.substr(0, 3)), "81 04 D2 ");
  EXPECT_EQ(bytes.find_first_not_of('\0', 3), std::string::npos);
  // No data anywhere: 82 throughout.
  ASSERT_TRUE(EncodeIdzResiduals(Tile(kIdzNoData), bytes));
  EXPECT_EQ(bytes, std::string(kIdzValues, '\x82'));
}

TEST(IdzCodec, RoundTripsTerrainWithHolesAndExtremes) {
  std::vector<int32_t> v(kIdzValues);
  std::mt19937 rng(5);
  for (int i = 0; i < kIdzSize; ++i)
    for (int j = 0; j < kIdzSize; ++j)
      v[i * kIdzSize + j] = static_cast<int32_t>(15000 + 3000 * std::sin(i / 40.0) * std::cos(j / 55.0)) +
                            static_cast<int32_t>(rng() % 7);
  for (int k = 0; k < 3000; ++k) v[rng() % kIdzValues] = kIdzNoData;
  for (int j = 100; j < 200; ++j) v[300 * kIdzSize + j] = kIdzNoData;  // a strip of holes
  v[1000] = INT32_MIN;
  v[1001] = INT32_MAX - 1;
  v[5000] = -32768;
  v[6000] = 32767;
  std::string file;
  ASSERT_TRUE(EncodeIdz(v, file));
  EXPECT_LT(file.size(), v.size());  // well under a byte a value for smooth ground
  std::vector<int32_t> back;
  ASSERT_TRUE(DecodeIdz(file, back));
  EXPECT_EQ(back, v);
}

TEST(IdzCodec, RefusesWhatItCannotCarry) {
  std::string bytes;
  EXPECT_FALSE(EncodeIdzResiduals(std::vector<int32_t>(100, 0), bytes));
  auto v = Tile(0);
  v[0] = -1;
  v[1] = 2147483646;  // predicted -1: the difference is exactly the no-data code
  EXPECT_FALSE(EncodeIdzResiduals(v, bytes));
}

TEST(IdzCodec, DamagedInputIsAnError) {
  auto v = Tile(0);
  for (int k = 0; k < kIdzValues; k += 7) v[k] = k * 13;
  std::string bytes, file;
  ASSERT_TRUE(EncodeIdzResiduals(v, bytes));
  std::vector<int32_t> back;
  // Short by any amount, including inside a multi-byte value.
  for (size_t cut : {size_t(0), size_t(1), bytes.size() / 2, bytes.size() - 1, bytes.size() - 2})
    EXPECT_FALSE(DecodeIdzResiduals(std::string_view(bytes).substr(0, cut), back)) << cut;
  EXPECT_TRUE(back.empty());
  EXPECT_FALSE(DecodeIdzResiduals(std::string(3, '\x80'), back));
  EXPECT_FALSE(DecodeIdzResiduals(std::string(1, '\x81'), back));
  // Not an imploded stream, a cut imploded stream, and a stream of too few bytes.
  EXPECT_FALSE(DecodeIdz("plain text", back));
  ASSERT_TRUE(EncodeIdz(v, file));
  EXPECT_FALSE(DecodeIdz(std::string_view(file).substr(0, file.size() / 2), back));
  std::string shortTile;
  ASSERT_EQ(ImplodeBytes(std::string(1000, '\0'), kImplodeBinary, 4096, shortTile), kImplodeOk);
  EXPECT_FALSE(DecodeIdz(shortTile, back));
}

}  // namespace
