#pragma once
// 8-bit palette Windows bitmaps: the form of every map image in the cache. Written
// bottom-up with a full 256-entry palette, so the file header, information header and
// palette always take the first 1078 bytes (the palette repair relies on that).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace maplib {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct PaletteImage {
  int32_t width = 0, height = 0;
  std::vector<Rgb> palette;     // 1..256 entries; the colours in use
  std::vector<uint8_t> pixels;  // top-down rows of `width` palette indexes
  uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool operator==(const PaletteImage&) const = default;
};

class SafeFile;

inline constexpr size_t kBmp8HeaderSize = 1078;  // 14 + 40 + 256 * 4

// The 1078 bytes before the rows of a bitmap of `width` x `height` 8-bit pixels, with the
// palette (1..256 entries, the rest zero) and rows stored from the bottom up, or from
// the top down when `topDown` (for a picture written a strip at a time from the top).
// False with `error` for a size a bitmap cannot hold.
bool Bmp8Header(int32_t width, int32_t height, bool topDown, const std::vector<Rgb>& palette, uint8_t* header,
                std::string& error);

// Both set `error` and return false on failure; nothing is thrown. The write is safe
// (maplib/safewrite.h): on failure the file at `path` is as it was.
bool WriteBmp8(const std::filesystem::path& path, const PaletteImage& image, std::string& error);
// The same into a safe file its caller opened (and so could tell refusal from failure);
// committed on success.
bool WriteBmp8(SafeFile& out, const PaletteImage& image, std::string& error);
// Where the parts of an uncompressed 8-bit bitmap lie.
struct Bmp8Layout {
  int32_t width = 0, height = 0;
  bool bottomUp = true;     // rows stored from the bottom up (the usual order)
  uint64_t dataOffset = 0;  // first byte of the first stored row
  size_t stride = 0;        // bytes per stored row (four-byte aligned)
  std::vector<Rgb> palette;
};
// From the file's first `headSize` bytes (at least up to the end of the palette) and
// its size; the rows must lie inside the file. False with `error` set otherwise.
bool ParseBmp8Layout(const uint8_t* head, size_t headSize, uint64_t fileSize, Bmp8Layout& layout, std::string& error);
// Reads uncompressed 8-bit bitmaps (bottom-up or top-down, any palette length).
bool ReadBmp8(const std::filesystem::path& path, PaletteImage& image, std::string& error);

}  // namespace maplib
