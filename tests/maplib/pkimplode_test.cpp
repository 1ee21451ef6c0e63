// Implode/explode: the format's public sample stream, round trips over every mode and
// dictionary size, streaming through small reads, and damaged or cut streams.
#include "maplib/pkimplode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace maplib;

// Each int is cast to char, so values 0x80 to 0xFF keep their bit pattern; this lets the tests
// spell packed streams byte by byte.
std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

// A fixed seed gives the same bytes on every run, so a failing case reproduces. Each byte is the
// low eight bits of one 32-bit draw.
std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// Words are appended until the text holds at least n bytes, then it is cut to exactly n, so the
// last word may end partway. The CRLF, tab and digits put non-letters into the text that ASCII
// mode must also code.
std::string Text(size_t n) {
  static const char* words[] = {"the ",     "map ",           "of ",
                                "Utah ",    "quadrangle ",    "elevation ",
                                "contour ", "1:24,000 ",      "Salt Lake City\r\n",
                                "NAD27 ",   "\tsection 12, ", "river "};
  std::mt19937 rng(3);
  std::string s;
  while (s.size() < n) s += words[rng() % 12];
  s.resize(n);
  return s;
}

// Rows of a palette image: long runs of a few colours, a grid line every 64 rows.
std::string MapLike(size_t n) {
  std::string s(n, '\0');
  std::mt19937 rng(11);
  uint8_t colour = 0;
  for (size_t i = 0; i < n; ++i) {
    // About one byte in 40 switches to one of six colours, so the colour holds for runs that
    // average around 40 bytes.
    if (rng() % 40 == 0) colour = static_cast<uint8_t>(rng() % 6);
    // The first 1000 bytes of every 64,000 are 9, whatever the colour. For example, i = 64,500
    // gives 64500 / 1000 = 64, and 64 % 64 = 0, so that byte is 9.
    s[i] = static_cast<char>((i / 1000) % 64 == 0 ? 9 : colour);
  }
  return s;
}

TEST(Explode, PublishedSampleStream) {
  std::string out;
  // ASSERT stops the test if decoding fails, before the output is compared.
  ASSERT_EQ(ExplodeBytes(Bytes({0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F}), out), kImplodeOk);
  EXPECT_EQ(out, "AIAIAIAIAIAIA");
}

TEST(Implode, SampleTextGivesTheSampleStream) {
  // Literal A, literal I, then one copy of 11 bytes 2 back: the shortest coding.
  std::string packed;
  // Binary mode with the smallest dictionary; the packed bytes must match the sample exactly, not
  // just decode to the same text.
  ASSERT_EQ(ImplodeBytes("AIAIAIAIAIAIA", kImplodeBinary, 1024, packed), kImplodeOk);
  EXPECT_EQ(packed, Bytes({0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F}));
}

TEST(Implode, AsciiBlankIsTheOneFourBitLiteral) {
  // ASCII mode: the blank is the only literal of the shortest length (4 bits), so its
  // canonical code is 0000, sent complemented as 1111: flag 0, 1111, then the end code.
  const std::string stream = Bytes({0x01, 0x06, 0x3E, 0xE0, 0x1F});
  std::string out, packed;
  ASSERT_EQ(ExplodeBytes(stream, out), kImplodeOk);
  EXPECT_EQ(out, " ");
  // Packing the blank in ASCII mode must give the same five bytes, so encoder and decoder share
  // their literal tables.
  ASSERT_EQ(ImplodeBytes(" ", kImplodeAscii, 4096, packed), kImplodeOk);
  EXPECT_EQ(packed, stream);
}

TEST(Implode, EndsWithTheEndCodeAndHeader) {
  struct Case {
    int mode, dict, headerDict;
  } cases[] = {{kImplodeBinary, 1024, 4}, {kImplodeBinary, 2048, 5}, {kImplodeAscii, 4096, 6}};
  for (const auto& c : cases) {
    std::string packed;
    // Empty input still yields the two header bytes and the end code, four bytes in all.
    ASSERT_EQ(ImplodeBytes("", c.mode, c.dict, packed), kImplodeOk);
    // Flag bit 1, the seven-bit length code of symbol 15 (all zeros), eight ones.
    EXPECT_EQ(packed, Bytes({c.mode, c.headerDict, 0x01, 0xFF}));
  }
}

TEST(Implode, RoundTripsEveryModeAndDictionary) {
  const std::vector<std::pair<std::string, std::string>> inputs = {
      {"empty", ""},
      {"one byte", "x"},
      {"two bytes", "\xff\x00"},
      {"text", Text(50000)},
      {"random", RandomBytes(70000, 1)},
      {"runs", std::string(100000, 'a') + std::string(3, 'b') + std::string(1000, '\0')},
      {"map-like", MapLike(300000)},
      // Repeats farther back than the small dictionaries reach.
      {"long period",
       [] {
         const std::string unit = RandomBytes(3000, 9);
         return unit + unit + unit + Text(5000) + unit;
       }()},
      {"all bytes",
       [] {
         std::string s;
         for (int r = 0; r < 40; ++r)
           for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(r % 2 ? 255 - b : b));
         return s;
       }()},
  };
  // 2 modes × 3 dictionary sizes × 9 inputs: 54 round trips.
  for (int mode : {kImplodeBinary, kImplodeAscii})
    for (int dict : {1024, 2048, 4096})
      for (const auto& [name, data] : inputs) {
        std::string packed, back;
        ASSERT_EQ(ImplodeBytes(data, mode, dict, packed), kImplodeOk) << name;
        // The first header byte is the mode value itself, as the damaged-stream cases also rely
        // on.
        ASSERT_EQ(static_cast<uint8_t>(packed[0]), mode);
        ASSERT_EQ(ExplodeBytes(packed, back), kImplodeOk) << name << " mode " << mode << " dict " << dict;
        // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch prints only the names and not strings
        // of up to 300,000 bytes.
        EXPECT_TRUE(back == data) << name << " mode " << mode << " dict " << dict;
      }
}

TEST(Implode, CompressesWhatIsCompressible) {
  struct Case {
    std::string name, data;
    int mode;
    // Strict upper bound. For "runs", 200,000 bytes must pack into fewer than 2,000.
    double maxRatio;  // packed / original
  } cases[] = {
      {"runs", std::string(200000, 'z'), kImplodeBinary, 0.01},
      {"map-like", MapLike(300000), kImplodeBinary, 0.25},
      {"text", Text(100000), kImplodeAscii, 0.25},
      // Random bytes cannot shrink; binary literals cost 9 bits.
      {"random", RandomBytes(100000, 4), kImplodeBinary, 1.13},
  };
  for (const auto& c : cases) {
    std::string packed;
    // Every case uses the largest dictionary, 4096.
    ASSERT_EQ(ImplodeBytes(c.data, c.mode, 4096, packed), kImplodeOk);
    EXPECT_LT(double(packed.size()) / double(c.data.size()), c.maxRatio) << c.name;
  }
  // ASCII mode pays off on text, binary mode on other data.
  std::string text = Text(100000), asAscii, asBinary;
  // The return codes are not checked here; only the two sizes are compared.
  ImplodeBytes(text, kImplodeAscii, 4096, asAscii);
  ImplodeBytes(text, kImplodeBinary, 4096, asBinary);
  EXPECT_LT(asAscii.size(), asBinary.size());
}

TEST(Implode, RejectsBadParameters) {
  std::string out;
  // Sizes below, between and above the three that round-trip are refused with their own code.
  for (int dict : {0, 512, 1000, 8192})
    EXPECT_EQ(ImplodeBytes("abc", kImplodeBinary, dict, out), kImplodeInvalidDictSize);
  // Only the two mode values 0 and 1 seen in headers are valid; -1, 2 and 7 each give
  // kImplodeInvalidMode.
  for (int mode : {-1, 2, 7}) EXPECT_EQ(ImplodeBytes("abc", mode, 4096, out), kImplodeInvalidMode);
}

TEST(Implode, StreamsThroughTinyReadsAndCountsEveryByte) {
  const std::string data = Text(40000) + MapLike(40000);
  size_t at = 0, readCalls = 0;
  std::string packed;
  // Hands over at most 97 bytes per call, whatever size is asked for, and 0 once the data is used
  // up. Implode therefore has to keep reading after short reads.
  auto reader = [&](uint8_t* buf, size_t size) -> size_t {
    ++readCalls;
    const size_t n = std::min<size_t>({size, 97, data.size() - at});
    std::memcpy(buf, data.data() + at, n);
    at += n;
    return n;
  };
  auto writer = [&](const uint8_t* buf, size_t size) {
    packed.append(reinterpret_cast<const char*>(buf), size);
    return true;
  };
  ASSERT_EQ(implode(reader, writer, kImplodeAscii, 2048), kImplodeOk);
  EXPECT_EQ(at, data.size());
  // 80,000 bytes at 97 per call take 825 calls that carry data (824 × 97 = 79,928, plus 72). The
  // count must exceed 80000 / 97 = 824.
  EXPECT_GT(readCalls, data.size() / 97);
  // And back, one input byte per read.
  size_t in = 0;
  std::string back;
  auto byteReader = [&](uint8_t* buf, size_t size) -> size_t {
    // One byte per call; 0 at the end of the packed stream or when no room is offered.
    if (in == packed.size() || size == 0) return 0;
    buf[0] = static_cast<uint8_t>(packed[in++]);
    return 1;
  };
  auto backWriter = [&](const uint8_t* buf, size_t size) {
    back.append(reinterpret_cast<const char*>(buf), size);
    return true;
  };
  // Decoding must come out the same when every read supplies a single byte.
  ASSERT_EQ(explode(byteReader, backWriter), kImplodeOk);
  EXPECT_TRUE(back == data);
}

TEST(Implode, WriterCanStopTheRun) {
  std::string packed;
  // n goes up before the memset, so calls 1 to 101 fill the whole buffer with the values 1 to 101,
  // and the 102nd call returns 0.
  auto reader = [n = 0](uint8_t* buf, size_t size) mutable -> size_t {
    if (n++ > 100) return 0;
    std::memset(buf, n, size);
    return size;
  };
  // The writer refuses every write, which implode must report as kImplodeAbort.
  EXPECT_EQ(implode(
                reader, [](const uint8_t*, size_t) { return false; }, kImplodeBinary, 4096),
            kImplodeAbort);
  // 200,000 random bytes give explode plenty of output to write, which the refusing writer then
  // stops.
  ASSERT_EQ(ImplodeBytes(RandomBytes(200000, 2), kImplodeBinary, 4096, packed), kImplodeOk);
  size_t at = 0;
  // Serves as much of the packed stream as is asked for, then 0 at its end.
  auto fromPacked = [&](uint8_t* buf, size_t size) {
    const size_t n = std::min(size, packed.size() - at);
    std::memcpy(buf, packed.data() + at, n);
    at += n;
    return n;
  };
  EXPECT_EQ(explode(fromPacked, [](const uint8_t*, size_t) { return false; }), kImplodeAbort);
}

// A header byte out of range, or a copy with nothing before it, gives kImplodeBadData. Input that
// ends before the end code gives kImplodeAbort.
TEST(Explode, DamagedStreams) {
  struct Case {
    const char* name;
    std::string stream;
    int result;
  } cases[] = {
      {"empty", "", kImplodeBadData},
      {"header only half", Bytes({0x00}), kImplodeBadData},
      {"mode 2", Bytes({0x02, 0x04, 0x01, 0xFF}), kImplodeBadData},
      {"dictionary 3", Bytes({0x00, 0x03, 0x01, 0xFF}), kImplodeBadData},
      {"dictionary 7", Bytes({0x00, 0x07, 0x01, 0xFF}), kImplodeBadData},
      {"no data after header", Bytes({0x00, 0x06}), kImplodeAbort},
      // A copy as the very first item: nothing to copy from.
      {"copy before any byte", Bytes({0x00, 0x04, 0x03, 0x00, 0x00}), kImplodeBadData},
      // The sample with its end code cut off.
      {"sample cut", Bytes({0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80}), kImplodeAbort},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(ExplodeBytes(c.stream, out), c.result) << c.name;
  }
}

TEST(Explode, EveryCutOfARealStreamFailsCleanly) {
  for (int mode : {kImplodeBinary, kImplodeAscii}) {
    std::string packed, out;
    ASSERT_EQ(ImplodeBytes(Text(3000) + MapLike(3000), mode, 1024, packed), kImplodeOk);
    // Prefix lengths run from 0 to size − 2, which covers an empty input, a cut header and cuts
    // inside the codes.
    for (size_t cut = 0; cut + 1 < packed.size(); ++cut) {
      const int r = ExplodeBytes(std::string_view(packed).substr(0, cut), out);
      // Either failure code is accepted, depending on where the cut lands; the stream must never
      // be reported as complete, and no other code may appear.
      EXPECT_TRUE(r == kImplodeAbort || r == kImplodeBadData) << "cut " << cut << " gave " << r;
    }
  }
}

TEST(Explode, IgnoresBytesAfterTheEndCode) {
  std::string out;
  // The two bytes after the end code must not show in the output, nor change the result.
  ASSERT_EQ(ExplodeBytes(Bytes({0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F, 0x12, 0x34}), out), kImplodeOk);
  EXPECT_EQ(out, "AIAIAIAIAIAIA");
}

}  // namespace
