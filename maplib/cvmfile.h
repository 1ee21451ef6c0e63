#pragma once
// The ".CVM" compressed map file and its extraction into a cache bitmap.
//
// Layout (little-endian), version 1:
//   0   4  magic "CVM\x1A"
//   4   2  format version (1)
//   6   2  header size in bytes (64)
//   8   4  image width, pixels
//  12   4  image height, pixels
//  16   2  palette entries (1..256)
//  18   2  compression: 1 = zlib stream of the top-down rows
//  20   4  compressed stream size, bytes
//  24   4  CRC-32 of the unpacked rows (width * height bytes)
//  28   4  CRC-32 of the compressed stream
//  32   4  publisher identification: extraction refuses callers that do not present it
//  36   4  CRC-32 of bytes 0..35
//  40  24  reserved, 0
//  64   3 * entries  palette, red, green, blue
//  ...     the compressed stream
// A damaged file is reported by its checksums before anything is written.
#include <cstdint>
#include <filesystem>
#include <string>

#include "maplib/bmp8.h"

namespace maplib {

inline constexpr uint16_t kCvmVersion = 1;

// The identification a map publisher stamps into its files and every caller of the
// extraction presents; the viewer and the seamer take theirs from the configuration
// (this is the default of that setting).
inline constexpr uint32_t kDefaultCvmCallerId = 0x43525644u;

// Extraction result codes and their status texts.
enum ExtractCode : int32_t {
  kExtractOk = 0,
  kExtractBadCode = -1,         // the caller's identification does not match the file's
  kExtractNotFound = -2,        // the compressed map does not exist or cannot be opened
  kExtractCannotCreate = -3,    // the output bitmap cannot be created
  kExtractBadData = -4,         // damaged or truncated compressed map
  kExtractCannotFinish = -5,    // the output could not be completed (write or close failed)
  kExtractWrongVersion = -999,  // a format version newer than this program reads
};
// The listed codes' texts; empty for any other value.
std::string ExtractCodeText(int32_t code);

// Unpacks the map file `source` into the bitmap `output`, by way of the safe write: a
// failure leaves `output` as it was, and `reason` (when given) says in plain words what
// was wrong, naming the file (a damaged map; kExtractCannotCreate: refused before
// writing; kExtractCannotFinish: the write).
int32_t DLL_ExtractMap(const std::filesystem::path& source, const std::filesystem::path& output, uint32_t callerId,
                       std::string* reason = nullptr);

// Reads a ".CVM" into memory (same codes). Sizes the header claims are checked against
// the file's real size before anything is allocated for them: the image may be at most
// as large as its packed rows can unpack to (zlib's 1032:1) and at most 2^31 pixels.
int32_t ReadCvm(const std::filesystem::path& source, uint32_t callerId, PaletteImage& image,
                std::string* reason = nullptr);

// Packs an image; false with `error` on failure. `level` is the zlib level 1..9.
bool WriteCvm(const std::filesystem::path& target, const PaletteImage& image, uint32_t publisherId, std::string& error,
              int level = 6);

}  // namespace maplib
