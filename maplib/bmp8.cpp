/*
 * Reads and writes uncompressed 8-bit palette bitmaps. Bmp8Header fills the fixed headers and
 * colour table for a writer. WriteBmp8 streams rows bottom-up through SafeFile and commits only at
 * the end, so a failed write leaves any earlier file in place. ParseBmp8Layout checks a header
 * against the file size and yields the geometry and palette, which ReadBmp8 uses to copy rows into
 * a top-down PaletteImage.
 */
#include "maplib/bmp8.h"

#include <algorithm>
#include <fstream>
#include <limits>

#include "common/binary.h"
#include "maplib/readfile.h"
#include "maplib/safewrite.h"

namespace maplib {
namespace {
constexpr size_t kFileHeader = 14, kInfoHeader = 40;
// Rows are padded to a multiple of four bytes: width 5 gives 8, width 8 stays 8.
size_t RowStride(int32_t width) { return (static_cast<size_t>(width) + 3) & ~size_t{3}; }
}  // namespace

bool WriteBmp8(const std::filesystem::path& path, const PaletteImage& image, std::string& error) {
  SafeFile out;
  // If Open fails, the write is skipped and Open's error is returned.
  return out.Open(path, &error) && WriteBmp8(out, image, error);
}

bool Bmp8Header(int32_t width, int32_t height, bool topDown, const std::vector<Rgb>& palette, uint8_t* h,
                std::string& error) {
  // The colour table must hold 1..256 entries, and both sides must be positive.
  if (width <= 0 || height <= 0 || palette.empty() || palette.size() > 256) {
    error = "invalid image";
    return false;
  }
  const uint64_t imageBytes = static_cast<uint64_t>(RowStride(width)) * static_cast<uint64_t>(height);
  // The file size field is 32-bit, so the headers plus all padded rows must fit in it.
  if (imageBytes + kBmp8HeaderSize > std::numeric_limits<uint32_t>::max()) {
    error = "image too large for a bitmap";
    return false;
  }
  // Zero-filling leaves the compression field, the reserved bytes and each entry's fourth byte at
  // zero.
  std::fill_n(h, kBmp8HeaderSize, uint8_t{0});
  h[0] = 'B';
  h[1] = 'M';
  common::WriteU32LE(h + 2, static_cast<uint32_t>(kBmp8HeaderSize + imageBytes));
  common::WriteU32LE(h + 10, static_cast<uint32_t>(kBmp8HeaderSize));
  common::WriteU32LE(h + 14, kInfoHeader);
  common::WriteI32LE(h + 18, width);
  // A negative height in the header marks top-down rows.
  common::WriteI32LE(h + 22, topDown ? -height : height);
  common::WriteU16LE(h + 26, 1);
  common::WriteU16LE(h + 28, 8);
  common::WriteU32LE(h + 34, static_cast<uint32_t>(imageBytes));
  common::WriteI32LE(h + 38, 3780);  // 96 dpi
  common::WriteI32LE(h + 42, 3780);
  common::WriteU32LE(h + 46, static_cast<uint32_t>(palette.size()));  // colours used
  common::WriteU32LE(h + 50, static_cast<uint32_t>(palette.size()));  // important colours
  for (size_t i = 0; i < palette.size(); ++i) {
    uint8_t* q = h + kFileHeader + kInfoHeader + 4 * i;
    q[0] = palette[i].b;
    q[1] = palette[i].g;
    q[2] = palette[i].r;
  }
  return true;
}

bool WriteBmp8(SafeFile& out, const PaletteImage& im, std::string& error) {
  // The pixel count must equal width times height; negative sides count as zero here and are then
  // rejected by Bmp8Header.
  if (im.pixels.size() != static_cast<size_t>(std::max(im.width, 0)) * static_cast<size_t>(std::max(im.height, 0))) {
    error = "invalid image";
    return false;
  }
  uint8_t h[kBmp8HeaderSize];
  // Bottom-up layout, so the rows go out from the last image row to the first.
  if (!Bmp8Header(im.width, im.height, false, im.palette, h, error)) return false;
  const size_t stride = RowStride(im.width);
  // Row by row into the safe write: a map image is tens of megabytes, and a failure
  // (a full disk) leaves the file that was there.
  out.Write(h, sizeof h);
  // Only the first width bytes of row are overwritten, so the padding bytes stay zero.
  std::vector<char> row(stride, 0);
  // Stops once SafeFile records an error; Commit then reports that error.
  for (int32_t y = im.height - 1; y >= 0 && out.Error().empty(); --y) {
    std::copy_n(im.pixels.data() + static_cast<size_t>(y) * im.width, im.width, row.begin());
    out.Write(row.data(), stride);
  }
  return out.Commit(&error);
}

bool ParseBmp8Layout(const uint8_t* h, size_t headSize, uint64_t fileSize, Bmp8Layout& layout, std::string& error) {
  // The bytes given must cover both headers before any field is read.
  if (headSize < kFileHeader + kInfoHeader || h[0] != 'B' || h[1] != 'M') {
    error = "not a bitmap";
    return false;
  }
  const uint32_t dataOffset = common::ReadU32LE(h + 10);
  const uint32_t infoSize = common::ReadU32LE(h + 14);
  const int32_t width = common::ReadI32LE(h + 18);
  const int32_t rawHeight = common::ReadI32LE(h + 22);
  const uint16_t bits = common::ReadU16LE(h + 28);
  const uint32_t compression = common::ReadU32LE(h + 30);
  uint32_t colours = common::ReadU32LE(h + 46);
  if (infoSize < kInfoHeader || bits != 8 || compression != 0 || width <= 0 || rawHeight == 0 ||
      rawHeight == std::numeric_limits<int32_t>::min()) {
    error = "only uncompressed 8-bit bitmaps are read";
    return false;
  }
  const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > (1ull << 32)) {
    error = "bitmap too large";
    return false;
  }
  // A count of 0, or more than 256, means a full 256-entry table.
  if (colours == 0 || colours > 256) colours = 256;
  const uint64_t paletteStart = kFileHeader + static_cast<uint64_t>(infoSize);
  // The table is clipped to what fits before the pixel data. With infoSize 40, paletteStart is 54:
  // a dataOffset of 1078 allows 256 entries, one of 118 allows 16.
  if (paletteStart + 4ull * colours > dataOffset)
    colours = static_cast<uint32_t>((dataOffset - std::min<uint64_t>(dataOffset, paletteStart)) / 4);
  if (colours == 0) {
    error = "bitmap without palette";
    return false;
  }
  // The table must lie inside both the file and the bytes actually passed in.
  if (paletteStart + 4ull * colours > std::min<uint64_t>(fileSize, headSize)) {
    error = "truncated palette";
    return false;
  }
  const size_t stride = RowStride(width);
  // Never allocate for pixels the file does not hold (a damaged header could ask for
  // gigabytes): the rows must lie inside the file.
  if (dataOffset > fileSize || static_cast<uint64_t>(stride) * height > fileSize - dataOffset) {
    error = "claims " + std::to_string(width) + " x " + std::to_string(height) + " pixels but holds only " +
            std::to_string(fileSize - std::min<uint64_t>(dataOffset, fileSize)) +
            " bytes of rows (truncated pixel data)";
    return false;
  }
  Bmp8Layout out;
  out.width = width;
  out.height = height;
  // A positive height in the file means the rows are stored bottom-up.
  out.bottomUp = rawHeight > 0;
  out.dataOffset = dataOffset;
  out.stride = stride;
  const uint8_t* pal = h + paletteStart;
  // Entries are stored blue, green, red and a fourth byte, which is ignored.
  for (uint32_t i = 0; i < colours; ++i) out.palette.push_back({pal[4 * i + 2], pal[4 * i + 1], pal[4 * i]});
  layout = std::move(out);
  return true;
}

bool ReadBmp8(const std::filesystem::path& path, PaletteImage& im, std::string& error) {
  const FileBytes file = ReadRegularFile(path);
  if (!file.ok()) {
    error = file.status == FileReadStatus::Missing ? "cannot open " + path.string() : file.Reason();
    return false;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.bytes.data());
  Bmp8Layout layout;
  if (!ParseBmp8Layout(bytes, file.bytes.size(), file.bytes.size(), layout, error)) {
    // Only the "claims ..." message gets the path in front of it.
    if (error.starts_with("claims ")) error = path.string() + " " + error;
    return false;
  }
  PaletteImage out;
  out.width = layout.width;
  out.height = layout.height;
  out.palette = std::move(layout.palette);
  // This allocation is bounded, because ParseBmp8Layout has already checked that the rows lie
  // inside the file.
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int32_t r = 0; r < out.height; ++r) {
    const uint8_t* row = bytes + layout.dataOffset + static_cast<size_t>(r) * layout.stride;
    // For bottom-up files, file row r lands at image row height-1-r: with height 3, file row 0
    // becomes row 2.
    const int32_t y = layout.bottomUp ? out.height - 1 - r : r;
    std::copy_n(row, out.width, out.pixels.begin() + static_cast<size_t>(y) * out.width);
  }
  im = std::move(out);
  return true;
}

}  // namespace maplib
