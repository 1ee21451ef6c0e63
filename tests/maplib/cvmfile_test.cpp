/*
 * Exercises the 8-bit palette bitmap writer and reader and the CVM compressed-map writer and
 * extractor. Each test writes a picture from Picture into a temporary directory and reads the
 * bytes back with Slurp. It then patches header fields at fixed offsets and writes the variants
 * with Spit. Every case ends in either an exact round trip or a refusal. The CVM tests also check
 * each extraction error code and that a failed extraction leaves no output file.
 */
#include "maplib/cvmfile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

#include "common/binary.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace {

using namespace maplib;

// A small map-like picture: white collar, a brown contour ring, a blue stream.
PaletteImage Picture(int w = 37, int h = 23) {
  // Every pixel starts as index 4. The loop then paints a 3-pixel border in 0, the points at
  // squared distance 25 from the centre in 2 and the diagonal x == y + 5 in 3, so every palette
  // entry is used.
  PaletteImage im;
  im.width = w;
  im.height = h;
  im.palette = {{254, 253, 255}, {2, 1, 3}, {153, 102, 51}, {0, 112, 255}, {200, 230, 190}};
  im.pixels.assign(static_cast<size_t>(w) * h, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3)
        im.at(x, y) = 0;
      else if ((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) == 25)
        im.at(x, y) = 2;
      else if (x == y + 5)
        im.at(x, y) = 3;
    }
  // Set after the loop, so the bottom-right corner is index 1 even though it lies in the border.
  im.at(w - 1, h - 1) = 1;
  return im;
}

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const std::filesystem::path& p, const std::string& bytes) {
  // Truncates, so each rewrite of one path holds only the new bytes; the failure loop rewrites
  // bad.cvm for every case.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(Bmp8, RoundTripWithRowPaddingAndAFixedHeader) {
  testsupport::TempDir dir;
  const PaletteImage im = Picture();
  std::string error;
  ASSERT_TRUE(WriteBmp8(dir / "a.bmp", im, error)) << error;
  const std::string bytes = Slurp(dir / "a.bmp");
  // A width of 37 forces row padding to a multiple of four bytes: 23 rows of 40 bytes follow the
  // header, and nothing comes after them.
  ASSERT_EQ(bytes.size(), kBmp8HeaderSize + 40u * 23);  // rows of 37 padded to 40
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(common::ReadU32LE(b + 10), kBmp8HeaderSize);
  EXPECT_EQ(common::ReadU32LE(b + 50), 5u);  // important colours = the palette in use
  PaletteImage back;
  ASSERT_TRUE(ReadBmp8(dir / "a.bmp", back, error)) << error;
  EXPECT_EQ(back, im);
}

TEST(Bmp8, ReadsTopDownAndRefusesWhatItCannotRead) {
  testsupport::TempDir dir;
  std::string error;
  // Eight pixels per row needs no padding, so each stored row is exactly 8 bytes and the rows can
  // be cut apart by plain slicing.
  PaletteImage im = Picture(8, 4);
  ASSERT_TRUE(WriteBmp8(dir / "a.bmp", im, error));
  std::string bytes = Slurp(dir / "a.bmp");
  // Turn it into a top-down bitmap: negative height, rows reversed.
  common::WriteI32LE(reinterpret_cast<uint8_t*>(bytes.data()) + 22, -4);
  // The writer stores rows bottom-up, so listing them last to first under a negative height
  // describes the same picture.
  std::string rows = bytes.substr(kBmp8HeaderSize);
  std::string reversed;
  for (int r = 3; r >= 0; --r) reversed += rows.substr(r * 8, 8);
  Spit(dir / "top.bmp", bytes.substr(0, kBmp8HeaderSize) + reversed);
  PaletteImage back;
  ASSERT_TRUE(ReadBmp8(dir / "top.bmp", back, error)) << error;
  EXPECT_EQ(back.pixels, im.pixels);

  // Truncated pixels, a header asking for gigabytes, and a 24-bit bitmap all fail cleanly.
  Spit(dir / "short.bmp", bytes.substr(0, kBmp8HeaderSize + 5));
  EXPECT_FALSE(ReadBmp8(dir / "short.bmp", back, error));
  std::string huge = bytes;
  // Offsets 18 and 22 hold width and height; 60000 by 60000 claims 3.6 billion pixels against the
  // 32 bytes present.
  common::WriteI32LE(reinterpret_cast<uint8_t*>(huge.data()) + 18, 60000);
  common::WriteI32LE(reinterpret_cast<uint8_t*>(huge.data()) + 22, 60000);
  Spit(dir / "huge.bmp", huge);
  EXPECT_FALSE(ReadBmp8(dir / "huge.bmp", back, error));
  std::string rgb = bytes;
  // Offset 28 holds bits per pixel; 24 marks a true-colour bitmap, which this reader refuses.
  common::WriteU16LE(reinterpret_cast<uint8_t*>(rgb.data()) + 28, 24);
  Spit(dir / "rgb.bmp", rgb);
  EXPECT_FALSE(ReadBmp8(dir / "rgb.bmp", back, error));
  EXPECT_FALSE(ReadBmp8(dir / "missing.bmp", back, error));
}

TEST(Bmp8, GdalReadsOurBitmaps) {
  if (!testsupport::HaveProgram("gdallocationinfo")) GTEST_SKIP() << "gdal-bin is not installed";
  testsupport::TempDir dir;
  std::string error;
  const PaletteImage im = Picture();
  ASSERT_TRUE(WriteBmp8(dir / "a.bmp", im, error));
  const auto info = testsupport::RunProgram({"gdalinfo", (dir / "a.bmp").string()});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("Size is 37, 23"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Palette"), std::string::npos) << info.out;
  // Pixel (x, y) = (10, 5) lies on the stream; (36, 22) is the black corner pixel.
  for (auto [x, y] : {std::pair{10, 5}, std::pair{36, 22}, std::pair{0, 0}}) {
    const auto r = testsupport::RunProgram(
        {"gdallocationinfo", "-valonly", (dir / "a.bmp").string(), std::to_string(x), std::to_string(y)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // With -valonly the tool prints only the band value, which for a paletted bitmap is the index.
    // (10, 5) is 3 and (0, 0) is 0. GDAL's y grows downward, so a matching bottom-right corner
    // confirms the bottom-up row order.
    EXPECT_EQ(std::stoi(r.out), im.at(x, y)) << x << "," << y;
  }
}

TEST(Cvm, ExtractsToTheSameBitmap) {
  testsupport::TempDir dir;
  std::string error;
  // Large enough for compression to pay off: 60000 pixels must fit in under 15000 bytes.
  const PaletteImage im = Picture(300, 200);
  ASSERT_TRUE(WriteCvm(dir / "K40111G8.CVM", im, kDefaultCvmCallerId, error)) << error;
  EXPECT_LT(std::filesystem::file_size(dir / "K40111G8.CVM"), 300u * 200 / 4);  // it does compress
  ASSERT_EQ(DLL_ExtractMap(dir / "K40111G8.CVM", dir / "K40111G8.bmp", kDefaultCvmCallerId), kExtractOk);
  PaletteImage back;
  ASSERT_TRUE(ReadBmp8(dir / "K40111G8.bmp", back, error)) << error;
  EXPECT_EQ(back, im);
}

TEST(Cvm, FailuresGiveTheirCodesAndLeaveNoOutput) {
  testsupport::TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteCvm(dir / "m.cvm", Picture(), kDefaultCvmCallerId, error));
  const std::string good = Slurp(dir / "m.cvm");

  auto withByte = [&](size_t offset, uint8_t value) {
    std::string b = good;
    b[offset] = static_cast<char>(value);
    return b;
  };
  auto resealHeader = [](std::string b) {  // a header change that keeps the header checksum right
    auto* p = reinterpret_cast<uint8_t*>(b.data());
    // The header checksum is the CRC-32 of the first 36 bytes, stored little-endian at offset 36.
    // That makes a 40-byte header, which is exactly where the "header only" case cuts.
    common::WriteU32LE(p + 36, static_cast<uint32_t>(crc32(0, p, 36)));
    return b;
  };
  std::string newer = good;
  // Offset 4 holds a 16-bit version. The header is resealed afterwards so the extractor gets past
  // the checksum and reports the version rather than bad data.
  common::WriteU16LE(reinterpret_cast<uint8_t*>(newer.data()) + 4, 2);

  // Byte 9 is changed without resealing, so the header checksum fails and the result is bad data.
  // A wrong caller id on an intact file gives the caller-code error instead.
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t caller;
    int32_t code;
  } cases[] = {
      {"wrong caller", good, 1234, kExtractBadCode},
      {"flipped data byte", withByte(good.size() - 3, static_cast<uint8_t>(good[good.size() - 3] ^ 0x55)),
       kDefaultCvmCallerId, kExtractBadData},
      {"truncated", good.substr(0, good.size() - 10), kDefaultCvmCallerId, kExtractBadData},
      {"header only", good.substr(0, 40), kDefaultCvmCallerId, kExtractBadData},
      {"damaged header", withByte(9, 0x7F), kDefaultCvmCallerId, kExtractBadData},
      {"not a map", std::string(200, 'x'), kDefaultCvmCallerId, kExtractBadData},
      {"newer version", resealHeader(newer), kDefaultCvmCallerId, kExtractWrongVersion},
  };
  for (const auto& c : cases) {
    Spit(dir / "bad.cvm", c.bytes);
    // Removed first so the existence check sees only what this case left behind.
    std::filesystem::remove(dir / "out.bmp");
    EXPECT_EQ(DLL_ExtractMap(dir / "bad.cvm", dir / "out.bmp", c.caller), c.code) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bmp")) << c.what;
  }
  EXPECT_EQ(DLL_ExtractMap(dir / "none.cvm", dir / "out.bmp", kDefaultCvmCallerId), kExtractNotFound);
  EXPECT_EQ(DLL_ExtractMap(dir / "m.cvm", dir / "no" / "such" / "out.bmp", kDefaultCvmCallerId), kExtractCannotCreate);
}

TEST(Cvm, CodeTexts) {
  struct Case {
    int32_t code;
    const char* text;
  } cases[] = {{-1, "Extract Error: BadCode (-1)"},
               {-2, "Compressed map not found (-2)"},
               {-3, "Unabled to create uncomressed map (-3)"},
               {-4, "Error decompressing map (-4)"},
               {-5, "Error freeing allocated streams (-5)"},
               {-999, "CVM Extraction Helper (CRVDeCmp.DLL) wrong version (-999)"},
               {0, ""},
               {7, ""}};
  // Each failure code maps to its fixed text with the code in brackets; 0 and codes outside the
  // list give an empty string.
  for (const auto& c : cases) EXPECT_EQ(ExtractCodeText(c.code), c.text) << c.code;
}

}  // namespace
