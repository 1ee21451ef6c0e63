/*
 * Writes PNG files with zlib. Be32 and Chunk build length-prefixed chunks with a CRC-32, and
 * WritePng deflates the filtered rows and writes the header, palette, data and end chunks. The
 * public writers prepare those rows from an RGB buffer, from a box-averaged reduction of a palette
 * image, or from an indexed crop of one.
 */
#include "tools/mkdemo/png.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>

namespace mkdemo {

namespace {
// Appends `v` most significant byte first, as PNG requires.
void Be32(std::string& s, uint32_t v) {
  for (int k = 3; k >= 0; --k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
}
// The length covers only `data`, while the CRC covers the type and data together.
void Chunk(std::string& out, const char* type, const std::string& data) {
  Be32(out, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  Be32(out,
       static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}
// Packs the filtered rows and writes the file: IHDR for 8-bit samples of `colourType`
// (2 RGB, 3 palette), PLTE when given, IDAT, IEND.
bool WritePng(const std::filesystem::path& path, int width, int height, char colourType, const std::string& plte,
              const std::string& raw, std::string& error) {
  // Deflates at level 9 into a worst-case buffer, then trims it to the actual size.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 9) != Z_OK)
    return error = "compression failed", false;
  packed.resize(packedSize);
  std::string out("\x89PNG\r\n\x1A\n", 8), ihdr;
  Be32(ihdr, static_cast<uint32_t>(width));
  Be32(ihdr, static_cast<uint32_t>(height));
  // Writes bit depth 8 and the colour type, followed by compression, filter and interlace methods
  // of 0.
  ihdr += std::string{'\x08', colourType, '\0', '\0', '\0'};
  Chunk(out, "IHDR", ihdr);
  if (!plte.empty()) Chunk(out, "PLTE", plte);
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", "");
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(out.data(), static_cast<std::streamsize>(out.size()));
  // A failure to open or write the file shows up in the stream state after the write.
  if (!f) return error = "cannot write " + path.string(), false;
  return true;
}
}  // namespace

// Each row gets a leading filter byte of 0. `rgb` must hold width × height × 3 bytes.
bool WritePngRgb(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgb,
                 std::string& error) {
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // filter: none
    raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<size_t>(y) * width * 3,
               static_cast<size_t>(width) * 3);
  }
  return WritePng(path, width, height, '\x02', "", raw, error);
}

bool WritePngReduced(const std::filesystem::path& path, const maplib::PaletteImage& img, int factor,
                     std::string& error) {
  // Integer division drops the leftover pixels at the right and bottom, so a width of 1001 with
  // factor 4 gives 250. Each output pixel is the truncated mean of factor² palette colours.
  const int w = img.width / factor, h = img.height / factor;
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned r = 0, g = 0, b = 0;
      for (int dy = 0; dy < factor; ++dy)
        for (int dx = 0; dx < factor; ++dx) {
          const maplib::Rgb& c = img.palette[img.at(x * factor + dx, y * factor + dy)];
          r += c.r, g += c.g, b += c.b;
        }
      const unsigned n = static_cast<unsigned>(factor * factor);
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<uint8_t>(r / n), p[1] = static_cast<uint8_t>(g / n), p[2] = static_cast<uint8_t>(b / n);
    }
  return WritePngRgb(path, w, h, rgb, error);
}

bool WritePngCrop(const std::filesystem::path& path, const maplib::PaletteImage& img, int cx, int cy, int w, int h,
                  std::string& error) {
  // Indexed colour with the map's own palette: a third of the size of RGB.
  w = std::min(w, img.width), h = std::min(h, img.height);
  // The crop window is centred on cx, cy and clamped inside the image. For example, a width of
  // 1000 with w = 400 and cx = 950 gives x0 = 600.
  const int x0 = std::clamp(cx - w / 2, 0, img.width - w), y0 = std::clamp(cy - h / 2, 0, img.height - h);
  std::string raw;
  raw.reserve(static_cast<size_t>(h) * (w + 1));
  for (int y = 0; y < h; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(&img.pixels[static_cast<size_t>(y0 + y) * img.width + x0]),
               static_cast<size_t>(w));
  }
  std::string plte;
  // Writes three bytes per palette entry. The pixels are single-byte indices into this palette.
  for (const maplib::Rgb& c : img.palette)
    plte += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  return WritePng(path, w, h, '\x03', plte, raw, error);
}

}  // namespace mkdemo
