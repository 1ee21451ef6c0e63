/*
 * Reads and writes the compressed map format: a 64-byte header, then three bytes (red, green,
 * blue) per palette entry, then one zlib stream of the top-down pixel indexes. ReadCvm checks the
 * header (magic, its own CRC, version, compression, publisher id, sizes) against the file's real
 * length before reading the whole file. It then checks the stream's CRC, inflates the rows into a
 * PaletteImage and checks the pixels' CRC. DLL_ExtractMap turns a map into an 8-bit bitmap through
 * a safe file, and WriteCvm builds the same layout from an image.
 */
#include "maplib/cvmfile.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "common/binary.h"
#include "maplib/readfile.h"
#include "maplib/safewrite.h"

namespace maplib {
namespace {

constexpr uint8_t kMagic[4] = {'C', 'V', 'M', 0x1A};
// Header fields: 4 version, 6 header size, 8 width, 12 height, 16 palette entries, 18 compression
// (16-bit values), 20 packed size, 24 pixel CRC, 28 stream CRC, 32 publisher id, 36 CRC of bytes
// 0..35.
constexpr size_t kHeaderSize = 64;
constexpr uint16_t kCompressionZlib = 1;
// Larger than any scanned map (a 1:24,000 sheet is about 26 megapixels); keeps a damaged
// header from asking for absurd memory.
constexpr uint64_t kMaxPixels = 1ull << 31;
// Deflate spends at least two bits on a copy of 258 bytes, so no zlib stream unpacks to
// more than 1032 times its own size.
constexpr uint64_t kMaxInflateRatio = 1032;

// zlib's CRC-32, already complemented when returned; the buffer is fed in slices of at most 2^30
// bytes because zlib takes 32-bit lengths.
uint32_t Crc(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    const uInt chunk = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc = crc32(crc, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace

// An unknown code, kExtractOk among them, gives an empty text.
std::string ExtractCodeText(int32_t code) {
  switch (code) {
    case kExtractBadCode: return "Extract Error: BadCode (-1)";
    case kExtractNotFound: return "Compressed map not found (-2)";
    case kExtractCannotCreate: return "Unabled to create uncomressed map (-3)";
    case kExtractBadData: return "Error decompressing map (-4)";
    case kExtractCannotFinish: return "Error freeing allocated streams (-5)";
    case kExtractWrongVersion: return "CVM Extraction Helper (CRVDeCmp.DLL) wrong version (-999)";
    default: return "";
  }
}

// Returns a kExtract code. `image` is only replaced on success, and `reason`, when given, is the
// path followed by why.
int32_t ReadCvm(const std::filesystem::path& source, uint32_t callerId, PaletteImage& image, std::string* reason) {
  auto refuse = [&](int32_t code, const std::string& why) {
    if (reason) *reason = source.string() + " " + why;
    return code;
  };
  // The header first: what it claims is checked against the file's real size before
  // anything of that size is read or allocated.
  const FileBytes head = ReadRegularFile(source, kHeaderSize, OverLimit::ReadFirstPart);
  if (!head.ok()) return refuse(kExtractNotFound, head.problem);
  const auto* h = reinterpret_cast<const uint8_t*>(head.bytes.data());
  if (head.bytes.size() < kHeaderSize || std::memcmp(h, kMagic, 4) != 0)
    return refuse(kExtractBadData, "is no compressed map");
  if (common::ReadU32LE(h + 36) != Crc(h, 36)) return refuse(kExtractBadData, "has a damaged header");
  if (common::ReadU16LE(h + 4) > kCvmVersion || common::ReadU16LE(h + 18) != kCompressionZlib)
    return refuse(kExtractWrongVersion, "is of a newer format version");
  if (common::ReadU32LE(h + 32) != callerId) return refuse(kExtractBadCode, "is for another publisher");
  const uint32_t headerSize = common::ReadU16LE(h + 6);
  const uint32_t width = common::ReadU32LE(h + 8), height = common::ReadU32LE(h + 12);
  const uint32_t entries = common::ReadU16LE(h + 16), packed = common::ReadU32LE(h + 20);
  const uint64_t pixels = static_cast<uint64_t>(width) * height;
  const std::string claim = "claims " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (headerSize < kHeaderSize || width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
      entries == 0 || entries > 256)
    return refuse(kExtractBadData, "has a damaged header");
  if (pixels > kMaxPixels) return refuse(kExtractBadData, claim + ", more than any map");
  // For example, a 64-byte header with 256 entries and 1,000,000 packed bytes must make a file of
  // exactly 64 + 768 + 1,000,000 = 1,000,832 bytes. A larger header is accepted; its extra bytes
  // are skipped.
  if (headerSize + 3ull * entries + packed != head.fileSize)
    return refuse(kExtractBadData, "is " + std::to_string(head.fileSize) + " bytes long, not the " +
                                       std::to_string(headerSize + 3ull * entries + packed) + " its header gives");
  // For example, 1,000 packed bytes may claim at most 1,032,000 pixels.
  if (pixels > static_cast<uint64_t>(packed) * kMaxInflateRatio)
    return refuse(kExtractBadData, claim + " but holds only " + std::to_string(packed) + " bytes of packed rows");

  const FileBytes file = ReadRegularFile(source);
  if (!file.ok()) return refuse(kExtractNotFound, file.problem);
  // The file is read a second time. Comparing its length and first 64 bytes makes sure the header
  // just checked is the one describing these bytes.
  if (file.bytes.size() != head.fileSize || file.bytes.compare(0, kHeaderSize, head.bytes) != 0)
    return refuse(kExtractBadData, "changed while it was read");
  // The palette starts at the header size the file gives, not at 64.
  const auto* pal = reinterpret_cast<const uint8_t*>(file.bytes.data()) + headerSize;
  const uint8_t* stream = pal + 3 * entries;
  if (Crc(stream, packed) != common::ReadU32LE(h + 28)) return refuse(kExtractBadData, "has damaged packed rows");

  PaletteImage out;
  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(height);
  for (uint32_t i = 0; i < entries; ++i) out.palette.push_back({pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]});
  out.pixels.resize(pixels);

  z_stream z{};
  if (inflateInit(&z) != Z_OK) return refuse(kExtractBadData, "cannot be unpacked");
  size_t inDone = 0, outDone = 0;
  int rc = Z_OK;
  // Each pass offers at most 2^30 bytes of input and of output space, and the counters move by
  // what inflate took and gave.
  while (rc == Z_OK) {
    // zlib counts in 32-bit units; feed it in slices.
    const size_t inChunk = std::min<size_t>(packed - inDone, 1u << 30);
    const size_t outChunk = std::min<size_t>(out.pixels.size() - outDone, 1u << 30);
    z.next_in = const_cast<uint8_t*>(stream) + inDone;
    z.avail_in = static_cast<uInt>(inChunk);
    z.next_out = out.pixels.data() + outDone;
    z.avail_out = static_cast<uInt>(outChunk);
    rc = inflate(&z, Z_NO_FLUSH);
    inDone += inChunk - z.avail_in;
    outDone += outChunk - z.avail_out;
    // A pass that takes and gives nothing would loop forever, so it is ended as an error.
    if (rc == Z_OK && inChunk == z.avail_in && outChunk == z.avail_out) rc = Z_BUF_ERROR;  // no progress
  }
  inflateEnd(&z);
  // The stream must end, fill every pixel and use every packed byte; bytes after its end fail too.
  if (rc != Z_STREAM_END || outDone != out.pixels.size() || inDone != packed)
    return refuse(kExtractBadData, "has damaged packed rows");
  if (Crc(out.pixels.data(), out.pixels.size()) != common::ReadU32LE(h + 24))
    return refuse(kExtractBadData, "has damaged packed rows");
  image = std::move(out);
  return kExtractOk;
}

// Returns ReadCvm's code on its failure, kExtractCannotCreate when the output cannot be opened,
// and kExtractCannotFinish when the bitmap cannot be written.
int32_t DLL_ExtractMap(const std::filesystem::path& source, const std::filesystem::path& output, uint32_t callerId,
                       std::string* reason) {
  PaletteImage image;
  const int32_t code = ReadCvm(source, callerId, image, reason);
  if (code != kExtractOk) return code;
  // The output is checked (a folder, a device, a read-only file) before the bitmap is
  // written, and only a complete bitmap replaces it.
  SafeFile out;
  std::string why;
  if (!out.Open(output, &why)) {
    if (reason) *reason = why;
    return kExtractCannotCreate;
  }
  if (WriteBmp8(out, image, why)) return kExtractOk;
  if (reason) *reason = why;
  return kExtractCannotFinish;
}

// `level` goes to zlib's compress2. The image is refused unless its sizes, palette length (1..256)
// and pixel count agree.
bool WriteCvm(const std::filesystem::path& target, const PaletteImage& image, uint32_t publisherId, std::string& error,
              int level) {
  if (image.width <= 0 || image.height <= 0 || image.palette.empty() || image.palette.size() > 256 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    error = "invalid image";
    return false;
  }
  // compressBound is the worst case; compress2 then sets `bound` to the size it used.
  uLongf bound = compressBound(static_cast<uLong>(image.pixels.size()));
  std::vector<uint8_t> stream(bound);
  if (compress2(stream.data(), &bound, image.pixels.data(), static_cast<uLong>(image.pixels.size()), level) != Z_OK) {
    error = "compression failed";
    return false;
  }
  stream.resize(bound);
  // The packed size must fit the 32-bit field at offset 20.
  if (stream.size() > std::numeric_limits<uint32_t>::max()) {
    error = "map too large";
    return false;
  }
  uint8_t h[kHeaderSize] = {};
  std::memcpy(h, kMagic, 4);
  common::WriteU16LE(h + 4, kCvmVersion);
  // The header size is always 64 here, so the palette follows the header directly.
  common::WriteU16LE(h + 6, kHeaderSize);
  common::WriteU32LE(h + 8, static_cast<uint32_t>(image.width));
  common::WriteU32LE(h + 12, static_cast<uint32_t>(image.height));
  common::WriteU16LE(h + 16, static_cast<uint16_t>(image.palette.size()));
  common::WriteU16LE(h + 18, kCompressionZlib);
  common::WriteU32LE(h + 20, static_cast<uint32_t>(stream.size()));
  common::WriteU32LE(h + 24, Crc(image.pixels.data(), image.pixels.size()));
  common::WriteU32LE(h + 28, Crc(stream.data(), stream.size()));
  common::WriteU32LE(h + 32, publisherId);
  // The header CRC is computed last, over bytes 0..35, once every field before it is set.
  common::WriteU32LE(h + 36, Crc(h, 36));
  std::vector<uint8_t> pal;
  for (const Rgb& c : image.palette) pal.insert(pal.end(), {c.r, c.g, c.b});

  std::string bytes(reinterpret_cast<const char*>(h), kHeaderSize);
  bytes.append(reinterpret_cast<const char*>(pal.data()), pal.size());
  bytes.append(reinterpret_cast<const char*>(stream.data()), stream.size());
  // The whole file is built in memory and handed over in one safe write.
  return WriteFileSafely(target, bytes, &error);
}

}  // namespace maplib
