/*
 * Tests the byte-level codecs: fixed-width little-endian integers and floats, the 10-byte extended
 * real, and length-prefixed short strings. Each test writes a value into a raw buffer and checks
 * the bytes, the decoded value, or both. The extended-real tests take their reference bytes from
 * three places: literal tables, a pattern built with frexp and ldexp, and the host's own long
 * double on x86. Separate checks cover special values and malformed patterns.
 */
#include "common/binary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using common::ReadExtended;
using common::WriteExtended;

// Narrows each int to uint8_t, so table entries can be written as plain hex literals.
std::vector<uint8_t> Bytes(std::initializer_list<int> b) { return std::vector<uint8_t>(b.begin(), b.end()); }

TEST(LittleEndian, IntegersAndFloatsRoundTrip) {
  uint8_t buf[8];
  // Little-endian puts the low byte first: 0x12345678 is stored as 78 56 34 12.
  common::WriteU32LE(buf, 0x12345678u);
  EXPECT_EQ(buf[0], 0x78);
  EXPECT_EQ(buf[3], 0x12);
  EXPECT_EQ(common::ReadU32LE(buf), 0x12345678u);
  common::WriteI16LE(buf, -2);
  EXPECT_EQ(common::ReadI16LE(buf), -2);
  // The same two bytes read as unsigned give the two's-complement pattern of -2, which is 0xFFFE.
  EXPECT_EQ(common::ReadU16LE(buf), 0xFFFE);
  common::WriteI64LE(buf, -1234567890123456789LL);
  EXPECT_EQ(common::ReadI64LE(buf), -1234567890123456789LL);
  common::WriteF64LE(buf, -0.1);
  // Exact equality is the right check here, because a correct codec returns the same bits and so
  // the same inexact -0.1.
  EXPECT_EQ(common::ReadF64LE(buf), -0.1);
  common::WriteF32LE(buf, 3.5f);
  EXPECT_EQ(common::ReadF32LE(buf), 3.5f);
}

// Reference bit patterns of the 80-bit format (as an x87 FPU stores them).
TEST(Extended, KnownBitPatterns) {
  struct Case {
    long double value;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {1.0L, Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})},
      {-2.0L, Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0})},
      {0.0L, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {-111.5L, Bytes({0, 0, 0, 0, 0, 0, 0, 0xDF, 0x05, 0xC0})},
      {6378206.4L, Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},  // filled below
  };
  // 6378206.4 = 0x615369.666... : compute its pattern independently from the integer
  // and fraction bits rather than trusting the encoder.
  {
    // The expected bytes are built from the value itself. frexp gives m in [0.5, 1); ldexp(m, 64)
    // moves the leading 1 bit to bit 63 of a 64-bit mantissa. The stored exponent is e - 1 plus
    // the bias 16383, because the format's mantissa is in [1, 2).
    long double v = 6378206.4L;
    int e;
    long double m = std::frexp(v, &e);
    uint64_t mant = static_cast<uint64_t>(std::ldexp(m, 64));
    uint16_t se = static_cast<uint16_t>(e - 1 + 16383);
    for (int i = 0; i < 8; ++i) cases[4].bytes[i] = static_cast<uint8_t>(mant >> (8 * i));
    cases[4].bytes[8] = static_cast<uint8_t>(se);
    cases[4].bytes[9] = static_cast<uint8_t>(se >> 8);
  }
  for (const auto& c : cases) {
    uint8_t out[10];
    WriteExtended(out, c.value);
    // The value is streamed as double only to label a failure message.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 10), c.bytes) << static_cast<double>(c.value);
    EXPECT_EQ(ReadExtended(c.bytes.data()), c.value);
  }
}

TEST(Extended, MatchesTheHostFormatOnX86) {
#if defined(__x86_64__) || defined(__i386__)
  // A fixed seed keeps the 2000 samples the same on every run. Dividing by 3 fills all 64 mantissa
  // bits.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> dist(-1e7, 1e7);
  for (int i = 0; i < 2000; ++i) {
    long double v = static_cast<long double>(dist(rng)) / 3.0L;
    // host is 16 bytes and zeroed, since a long double may take 12 or 16 bytes in memory. Only the
    // first 10 bytes hold the value and are compared.
    uint8_t ours[10], host[16] = {};
    WriteExtended(ours, v);
    std::memcpy(host, &v, 10);
    ASSERT_EQ(std::memcmp(ours, host, 10), 0) << static_cast<double>(v);
    ASSERT_EQ(ReadExtended(host), v);
  }
#else
  GTEST_SKIP() << "host long double is not the 80-bit format";
#endif
}

TEST(Extended, SpecialValues) {
  uint8_t b[10];
  for (long double v : {std::numeric_limits<long double>::infinity(), -std::numeric_limits<long double>::infinity(),
                        std::numeric_limits<long double>::denorm_min(), std::numeric_limits<long double>::min(),
                        std::numeric_limits<long double>::max(), -0.0L}) {
    WriteExtended(b, v);
    long double back = ReadExtended(b);
    EXPECT_EQ(back, v);
    // -0.0 equals +0.0 under ==, so the sign bit needs its own check.
    EXPECT_EQ(std::signbit(back), std::signbit(v));
  }
  // NaN never compares equal, so only NaN-ness is checked.
  WriteExtended(b, std::numeric_limits<long double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(ReadExtended(b)));
  // Any pattern decodes to something without trapping, including unnormals.
  const auto unnormal = Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x40});
  EXPECT_TRUE(std::isfinite(ReadExtended(unnormal.data())));
}

TEST(ShortString, ReadsAndWritesLengthPrefixedSlots) {
  uint8_t slot[1 + 8];
  // Filling the slot with 0xAA shows whether the writer clears the unused bytes after the text.
  std::memset(slot, 0xAA, sizeof slot);
  common::WriteShortString(slot, 8, "Provo");
  EXPECT_EQ(slot[0], 5);
  EXPECT_EQ(slot[6], 0);  // the rest of the slot is cleared
  EXPECT_EQ(common::ReadShortString(slot, 8), "Provo");
  common::WriteShortString(slot, 8, "Salt Lake City");
  // Text longer than the slot is cut to its 8 bytes.
  EXPECT_EQ(common::ReadShortString(slot, 8), "Salt Lak");
  slot[0] = 200;  // damaged length byte: clamped to the slot
  EXPECT_EQ(common::ReadShortString(slot, 8).size(), 8u);
}

}  // namespace
