/*
 * Encodes a QImage into the bytes of a BMP, PCX, EPS, GIF, PNG or TIFF file in memory, then writes
 * them in one piece with maplib::WriteFileSafely. WriteImageFile picks the encoder by format. Each
 * encoder first brings the picture to 8-bit palette or RGB888 rows (GIF always to palette) and
 * returns an ImageErrorCode value. BMP, PCX and EPS are laid out byte by byte here. GIF goes
 * through giflib with a callback that appends to a string, PNG through Qt's writer, and TIFF
 * through GDAL into an in-memory file whose buffer is then taken over.
 */
#include "imagefiles/imagewriters.h"

#include <QBuffer>
#include <QImageWriter>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gif_lib.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "imagefiles/imageerrors.h"
#include "mapimport/nad27frame.h"
#include "maplib/safewrite.h"

namespace imagefiles {

namespace {

bool Indexed(const QImage& image) { return image.format() == QImage::Format_Indexed8; }

// The picture as 8-bit palette pixels or as RGB888 rows.
QImage Normalised(const QImage& image) {
  // Palette and RGB888 pictures pass unchanged. Every other format, those with alpha included, is
  // converted to RGB888, which has no alpha channel.
  if (Indexed(image) || image.format() == QImage::Format_RGB888) return image;
  return image.convertToFormat(QImage::Format_RGB888);
}

// 256 palette entries (missing ones black).
QList<QRgb> Palette256(const QImage& image) {
  QList<QRgb> table = image.colorTable();
  // Shorter colour tables are padded with black, so the encoders can always write exactly 256
  // entries.
  table.resize(256, qRgb(0, 0, 0));
  return table;
}

// Little-endian store into a string that must already be long enough; only the low 16 bits of v
// are kept.
void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  // Low half first, so the 32-bit value is little-endian too.
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

// Inches to metres: 300 dpi gives 300 / 0.0254 = 11811.02, rounded to 11811; 96 dpi gives 3780.
int PixelsPerMetre(int dpi) { return static_cast<int>(std::lround(dpi / 0.0254)); }

// One row of 8-bit pixels in the run-length coding of BMP files: runs of equal pixels as
// (count, value), stretches without runs as literal groups (0, count, pixels, pad to a
// 16-bit boundary), the row ended by (0, 0).
void Rle8Row(const uchar* p, int n, std::string& out) {
  int i = 0;
  while (i < n) {
    int run = 1;
    while (i + run < n && run < 255 && p[i + run] == p[i]) ++run;
    // Runs stop at 255 because the count is one byte. Even a pair of equal pixels goes as a run.
    // For example, 5 5 5 7 8 becomes (3,5); then 7 and 8, too few for a literal group, go as (1,7)
    // (1,8); and the row ends with (0,0).
    if (run >= 2) {
      out += static_cast<char>(run);
      out += static_cast<char>(p[i]);
      i += run;
      continue;
    }
    // Literal pixels up to the next run of 3 or more (or 255 pixels).
    int len = 1;
    while (i + len < n && len < 255) {
      // A literal stretch stops where three equal pixels begin, so those are coded as a run on the
      // next pass. Pairs stay inside the literal.
      if (i + len + 2 < n && p[i + len] == p[i + len + 1] && p[i + len] == p[i + len + 2]) break;
      ++len;
    }
    if (len < 3) {  // a literal group needs 3 pixels; shorter ones go as runs of 1
      for (int k = 0; k < len; ++k) {
        out += static_cast<char>(1);
        out += static_cast<char>(p[i + k]);
      }
    } else {
      out += static_cast<char>(0);
      out += static_cast<char>(len);
      out.append(reinterpret_cast<const char*>(p + i), static_cast<size_t>(len));
      // An odd-length literal group gets one zero byte, so the next code starts on a 16-bit
      // boundary.
      if (len & 1) out += static_cast<char>(0);
    }
    i += len;
  }
  out += static_cast<char>(0);
  out += static_cast<char>(0);
}

// ASCII85 lines of at most 72 characters, ended by "~>".
void Ascii85(const uchar* data, size_t size, std::string& out) {
  size_t column = 0;
  auto put = [&](char c) {
    out += c;
    if (++column == 72) {
      out += '\n';
      column = 0;
    }
  };
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    // Four bytes are read as one big-endian number and written as five base-85 digits, most
    // significant first, each offset from '!'.
    const uint32_t v = (uint32_t(data[i]) << 24) | (uint32_t(data[i + 1]) << 16) | (uint32_t(data[i + 2]) << 8) |
                       uint32_t(data[i + 3]);
    // An all-zero group is shortened to the single character 'z'.
    if (v == 0) {
      put('z');
      continue;
    }
    char g[5];
    uint32_t x = v;
    for (int k = 4; k >= 0; --k) {
      g[k] = static_cast<char>('!' + x % 85);
      x /= 85;
    }
    for (char c : g) put(c);
  }
  // A final group of 1 to 3 bytes is padded with zeros, and only rest + 1 digits are kept: 2
  // leftover bytes give 3 characters. This padded group is never shortened to 'z'.
  if (const size_t rest = size - i) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | (k < rest ? data[i + k] : 0);
    char g[5];
    for (int k = 4; k >= 0; --k) {
      g[k] = static_cast<char>('!' + v % 85);
      v /= 85;
    }
    for (size_t k = 0; k <= rest; ++k) put(g[k]);
  }
  // Appended directly rather than through put, so the end marker does not count towards the
  // 72-character line.
  out += "~>\n";
}

// GDAL reports through a handler; the export states its own one-line reasons.
void RegisterGdal() {
  // GDALAllRegister and the handler change affect the whole process. call_once runs them a single
  // time even when exports run on several threads. The quiet handler keeps GDAL from printing its
  // own messages.
  static std::once_flag once;
  std::call_once(once, [] {
    GDALAllRegister();
    CPLSetErrorHandler(CPLQuietErrorHandler);
  });
}

// giflib's output callback. UserData is the std::string given to EGifOpen, and returning size
// reports every byte as written.
int GifWrite(GifFileType* gif, const GifByteType* data, int size) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
  return size;
}

}  // namespace

ImageFileFormat ImageFormatOfName(const std::string& name) {
  // Only an extension after the last slash or backslash counts, so "maps.v2/sheet" is Unknown. The
  // comparison is done in upper case: "a.tif" and "A.TIF" are both Tif, while ".tiff" and ".jpg"
  // give Unknown.
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return ImageFileFormat::Unknown;
  std::string ext = name.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (ext == ".BMP") return ImageFileFormat::Bmp;
  if (ext == ".EPS") return ImageFileFormat::Eps;
  if (ext == ".GIF") return ImageFileFormat::Gif;
  if (ext == ".PCX") return ImageFileFormat::Pcx;
  if (ext == ".PNG") return ImageFileFormat::Png;
  if (ext == ".TIF") return ImageFileFormat::Tif;
  return ImageFileFormat::Unknown;
}

int EncodeBmp(const QImage& source, bool runLength, int dpi, std::string& out) {
  const QImage image = Normalised(source);
  const int w = image.width(), h = image.height();
  if (w <= 0 || h <= 0) return kImageBadRange;
  const bool indexed = Indexed(image);
  // Run-length coding exists only for 8-bit BMPs here; an RGB picture is written uncompressed even
  // when runLength is set.
  const bool rle = runLength && indexed;
  // A 14-byte file header and a 40-byte info header, followed for palette pictures by 256
  // four-byte colour entries.
  const uint32_t headers = 14 + 40 + (indexed ? 1024 : 0);
  // BMP rows are padded to multiples of 4 bytes: 5 palette pixels take 8 bytes, and 5 RGB pixels
  // take 15 bytes rounded up to 16. The padding bytes of row are zero from its creation and are
  // never written.
  const size_t stride = indexed ? (size_t(w) + 3) / 4 * 4 : (size_t(w) * 3 + 3) / 4 * 4;
  out.assign(headers, '\0');
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 10, headers);
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<uint32_t>(w));
  Put32(out, 22, static_cast<uint32_t>(h));  // positive: rows bottom-up
  Put16(out, 26, 1);
  Put16(out, 28, indexed ? 8 : 24);
  // Compression 1 marks 8-bit run-length coding; 0 marks plain rows.
  Put32(out, 30, rle ? 1 : 0);
  if (indexed) {
    // The count of colours used is always stated as 256, matching the padded palette.
    Put32(out, 46, 256);
    const QList<QRgb> palette = Palette256(image);
    for (int i = 0; i < 256; ++i) {
      // Each entry is stored blue, green, red. The fourth byte stays zero from the assign above.
      out[54 + i * 4] = static_cast<char>(qBlue(palette[i]));
      out[54 + i * 4 + 1] = static_cast<char>(qGreen(palette[i]));
      out[54 + i * 4 + 2] = static_cast<char>(qRed(palette[i]));
    }
  }
  try {
    // The final size is known only for plain rows; coded rows grow as they are appended.
    if (!rle) out.reserve(headers + stride * size_t(h));
    std::string row(stride, '\0');
    // Rows go from the last to the first, because the positive height in the header means
    // bottom-up.
    for (int y = h - 1; y >= 0; --y) {
      const uchar* line = image.constScanLine(y);
      if (rle) {
        Rle8Row(line, w, out);
      } else if (indexed) {
        std::memcpy(row.data(), line, size_t(w));
        out += row;
      } else {
        for (int x = 0; x < w; ++x) {
          // Qt's RGB888 keeps red, green, blue in memory, while BMP wants blue, green, red.
          row[size_t(x) * 3] = static_cast<char>(line[x * 3 + 2]);
          row[size_t(x) * 3 + 1] = static_cast<char>(line[x * 3 + 1]);
          row[size_t(x) * 3 + 2] = static_cast<char>(line[x * 3]);
        }
        out += row;
      }
    }
    if (rle) {  // end of the picture
      out += static_cast<char>(0);
      out += static_cast<char>(1);
    }
  } catch (const std::bad_alloc&) {
    return kImageNoMemory;
  }
  // The size fields have 32 bits, so larger output is refused.
  if (out.size() > 0xFFFFFFFFu) return kImageBadRange;
  // The sizes are filled in only now: offset 2 holds the whole file, and offset 34 the pixel data
  // after the headers.
  Put32(out, 2, static_cast<uint32_t>(out.size()));
  Put32(out, 34, static_cast<uint32_t>(out.size() - headers));
  // The resolution fields at offsets 38 and 42 stay zero when dpi is 0 or less.
  if (dpi > 0) SetBmpResolution(out, dpi, dpi);
  return kImageOk;
}

void SetBmpResolution(std::string& bytes, int xDpi, int yDpi) {
  // Anything shorter than the two headers, or not starting with "BM", is left untouched.
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return;
  Put32(bytes, 38, static_cast<uint32_t>(PixelsPerMetre(xDpi)));
  Put32(bytes, 42, static_cast<uint32_t>(PixelsPerMetre(yDpi)));
}

int EncodePcx(const QImage& source, int dpi, std::string& out) {
  const QImage image = Normalised(source);
  const int w = image.width(), h = image.height();
  if (w <= 0 || h <= 0) return kImageBadRange;
  // The header stores the last column and row in 16-bit fields, so sides above 65535 are refused.
  if (w > 65535 || h > 65535) return kImageBadRange;
  const bool indexed = Indexed(image);
  const int planes = indexed ? 1 : 3;
  // A width of 5 gives 6 bytes per line, the sixth a zero pad.
  const int bytesPerLine = (w + 1) / 2 * 2;  // even, as readers expect
  out.assign(128, '\0');
  out[0] = 10;  // ZSoft
  out[1] = 5;   // version 3.0 with a 256-colour palette
  out[2] = 1;   // run-length coded
  out[3] = 8;   // bits per pixel and plane
  Put16(out, 8, static_cast<uint32_t>(w - 1));
  Put16(out, 10, static_cast<uint32_t>(h - 1));
  // The dpi fields are 16 bits: negative values become 0 and larger ones 65535.
  Put16(out, 12, static_cast<uint32_t>(std::clamp(dpi, 0, 65535)));
  Put16(out, 14, static_cast<uint32_t>(std::clamp(dpi, 0, 65535)));
  out[65] = static_cast<char>(planes);
  Put16(out, 66, static_cast<uint32_t>(bytesPerLine));
  Put16(out, 68, 1);  // colour
  try {
    std::vector<uchar> plane(static_cast<size_t>(bytesPerLine));
    for (int y = 0; y < h; ++y) {
      const uchar* line = image.constScanLine(y);
      // RGB rows are split into three planes written one after another: red, then green, then
      // blue. Each plane is padded with zeros to bytesPerLine before coding.
      for (int k = 0; k < planes; ++k) {
        for (int x = 0; x < bytesPerLine; ++x) plane[size_t(x)] = x < w ? (indexed ? line[x] : line[x * 3 + k]) : 0;
        // Runs of up to 63; a single byte below 0xC0 goes as itself.
        for (int x = 0; x < bytesPerLine;) {
          int run = 1;
          while (x + run < bytesPerLine && run < 63 && plane[size_t(x + run)] == plane[size_t(x)]) ++run;
          // A count byte has its two top bits set and the run in its low six bits, so a run is at
          // most 63. A single byte of 0xC0 or more would read as a count, so it also gets a
          // prefix. For example, 0xC5 alone becomes C1 C5, and three zeros become C3 00.
          if (run > 1 || plane[size_t(x)] >= 0xC0) out += static_cast<char>(0xC0 | run);
          out += static_cast<char>(plane[size_t(x)]);
          x += run;
        }
      }
    }
    if (indexed) {
      // The palette follows the pixels after a byte of 12, with three bytes per entry in red,
      // green, blue order.
      out += static_cast<char>(12);
      for (QRgb c : Palette256(image)) {
        out += static_cast<char>(qRed(c));
        out += static_cast<char>(qGreen(c));
        out += static_cast<char>(qBlue(c));
      }
    }
  } catch (const std::bad_alloc&) {
    return kImageNoMemory;
  }
  return kImageOk;
}

int EncodeEps(const QImage& source, std::string& out) {
  const QImage image = Normalised(source);
  const int w = image.width(), h = image.height();
  if (w <= 0 || h <= 0) return kImageBadRange;
  const bool indexed = Indexed(image);
  const std::string W = std::to_string(w), H = std::to_string(h);
  // One point per pixel: the picture's size in points is its size in pixels.
  out = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Cartavo\n%%BoundingBox: 0 0 " + W + " " + H +
        "\n%%LanguageLevel: 2\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\ngsave\n" + W + " " + H + " scale\n";
  // The palette goes inline as one hex string, six digits per colour, with a line break after
  // every 12 colours (72 characters).
  if (indexed) {
    out += "[/Indexed /DeviceRGB 255 <";
    int n = 0;
    for (QRgb c : Palette256(image)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X%02X%02X", qRed(c), qGreen(c), qBlue(c));
      out += hex;
      if (++n % 12 == 0) out += '\n';
    }
    out += ">] setcolorspace\n";
  } else {
    out += "/DeviceRGB setcolorspace\n";
  }
  // The image matrix [w 0 0 -h 0 h] maps the data so that its first row is drawn at the top. For
  // palette data, Decode 0 255 makes each sample an index into the 256 colours; RGB samples map to
  // 0..1 per component.
  out += "<< /ImageType 1 /Width " + W + " /Height " + H + " /BitsPerComponent 8 /Decode [" +
         (indexed ? "0 255" : "0 1 0 1 0 1") + "] /ImageMatrix [" + W + " 0 0 -" + H + " 0 " + H +
         "] /DataSource currentfile /ASCII85Decode filter >> image\n";
  try {
    const size_t rowBytes = size_t(w) * (indexed ? 1 : 3);
    // QImage rows can carry padding, so the pixels are first copied into one packed buffer.
    std::vector<uchar> pixels(rowBytes * size_t(h));
    for (int y = 0; y < h; ++y) std::memcpy(pixels.data() + rowBytes * size_t(y), image.constScanLine(y), rowBytes);
    // ASCII85 turns 4 bytes into at most 5 characters, plus one newline per 72 characters; the
    // extra 64 leave room for the end marker.
    out.reserve(out.size() + pixels.size() * 5 / 4 + pixels.size() / 72 + 64);
    Ascii85(pixels.data(), pixels.size(), out);
  } catch (const std::bad_alloc&) {
    return kImageNoMemory;
  }
  out += "grestore\nshowpage\n%%EOF\n";
  return kImageOk;
}

int EncodeGif(const QImage& source, std::string& out) {
  QImage image = source;
  // GIF holds only palette pictures, so other formats are reduced to 256 colours, using threshold
  // dithering.
  if (!Indexed(image)) image = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
  const int w = image.width(), h = image.height();
  // GIF stores the width and height in 16 bits.
  if (w <= 0 || h <= 0 || w > 65535 || h > 65535) return kImageBadRange;
  out.clear();
  int error = 0;
  // Output goes to out through GifWrite rather than to a file, so the bytes can later be written
  // in one piece.
  GifFileType* gif = EGifOpen(&out, GifWrite, &error);
  if (!gif) return kImageNoMemory;
  const QList<QRgb> palette = Palette256(image);
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  if (!map) {
    EGifCloseFile(gif, &error);
    return kImageNoMemory;
  }
  for (int i = 0; i < 256; ++i) {
    map->Colors[i].Red = static_cast<GifByteType>(qRed(palette[i]));
    map->Colors[i].Green = static_cast<GifByteType>(qGreen(palette[i]));
    map->Colors[i].Blue = static_cast<GifByteType>(qBlue(palette[i]));
  }
  // Colour resolution is 8 bits, the background index 0, and the 256 colours form the global map.
  // The single image covers the whole screen, is not interlaced and has no local map.
  bool ok =
      EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
  // Stops at the first row giflib rejects.
  for (int y = 0; ok && y < h; ++y)
    ok = EGifPutLine(gif, const_cast<GifPixelType*>(image.constScanLine(y)), w) == GIF_OK;
  GifFreeMapObject(map);
  // The file is closed even after a failure, and any failure is reported as kImageBadRange.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  return ok ? kImageOk : kImageBadRange;
}

int EncodePng(const QImage& source, bool compress, int dpi, std::string& out) {
  QImage image = Normalised(source);
  // An empty picture is refused before anything is encoded.
  if (image.isNull()) return kImageBadRange;
  if (dpi > 0) {
    image.setDotsPerMeterX(PixelsPerMetre(dpi));
    image.setDotsPerMeterY(PixelsPerMetre(dpi));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  // Qt's PNG quality runs against the zlib level: 0 the strongest, 80 a quick one.
  writer.setQuality(compress ? 0 : 80);
  if (!writer.write(image)) return kImagePngError;
  out.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
  return kImageOk;
}

int EncodeTif(const QImage& source, bool compress, int dpi, const PictureGeoreference* g, std::string& out) {
  const QImage image = Normalised(source);
  const int w = image.width(), h = image.height();
  if (w <= 0 || h <= 0) return kImageBadRange;
  RegisterGdal();
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  if (!driver) return kImageNotAvailable;
  static std::atomic<int> serial{0};
  // Every call gets its own in-memory file name from the counter, so exports running at the same
  // time never share a file.
  const std::string name = "/vsimem/cartavo-export-" + std::to_string(++serial) + ".tif";
  const bool indexed = Indexed(image);
  const int bands = indexed ? 1 : 3;
  char** options = nullptr;
  // LZW when compress is set, otherwise none. Pixel interleaving keeps a pixel's R, G and B
  // together, as in the Qt rows.
  options = CSLSetNameValue(options, "COMPRESS", compress ? "LZW" : "NONE");
  if (!indexed) options = CSLSetNameValue(options, "PHOTOMETRIC", "RGB");
  options = CSLSetNameValue(options, "INTERLEAVE", "PIXEL");
  // Pictures past 4 GB need the large form.
  options = CSLSetNameValue(options, "BIGTIFF", "IF_SAFER");
  GDALDatasetH ds = GDALCreate(driver, name.c_str(), w, h, bands, GDT_Byte, options);
  CSLDestroy(options);
  if (!ds) return kImageCannotCreate;
  bool ok = true;
  if (indexed) {
    // The palette goes to band 1 with opaque alpha 255. GDAL copies the table it is given, so the
    // table is destroyed right after.
    GDALColorTableH table = GDALCreateColorTable(GPI_RGB);
    const QList<QRgb> palette = Palette256(image);
    for (int i = 0; i < 256; ++i) {
      const GDALColorEntry e{static_cast<short>(qRed(palette[i])), static_cast<short>(qGreen(palette[i])),
                             static_cast<short>(qBlue(palette[i])), 255};
      GDALSetColorEntry(table, i, &e);
    }
    ok = GDALSetRasterColorTable(GDALGetRasterBand(ds, 1), table) == CE_None;
    GDALDestroyColorTable(table);
  }
  if (dpi > 0) {
    const std::string d = std::to_string(dpi);
    GDALSetMetadataItem(ds, "TIFFTAG_XRESOLUTION", d.c_str(), nullptr);
    GDALSetMetadataItem(ds, "TIFFTAG_YRESOLUTION", d.c_str(), nullptr);
    GDALSetMetadataItem(ds, "TIFFTAG_RESOLUTIONUNIT", "2", nullptr);  // inches
  }
  GDALSetMetadataItem(ds, "TIFFTAG_SOFTWARE", "Cartavo", nullptr);
  // A zone of 0 means no placement, so the TIFF then carries no geotransform and no projection.
  if (g && g->zone > 0) {
    // The geotransform's origin is the outer corner of the top-left pixel (GeoTIFF's
    // default "pixel is area").
    double transform[6] = {
        static_cast<double>(g->west),  static_cast<double>(g->pixelX), 0, static_cast<double>(g->north), 0,
        static_cast<double>(g->pixelY)};
    ok = ok && GDALSetGeoTransform(ds, transform) == CE_None;
    // An empty WKT leaves the projection unset but keeps the transform.
    const std::string wkt = mapimport::Nad27UtmWkt(g->zone);
    if (!wkt.empty()) ok = ok && GDALSetProjection(ds, wkt.c_str()) == CE_None;
  }
  const int pixelBytes = indexed ? 1 : 3;
  // Writes one row per call straight from the Qt scan line, stopping at the first failure. Pixel
  // spacing is 1 or 3 bytes, and band spacing 1 makes band k read the k-th byte of each pixel.
  for (int y = 0; ok && y < h; ++y)
    ok = GDALDatasetRasterIO(ds, GF_Write, 0, y, w, 1, const_cast<uchar*>(image.constScanLine(y)), w, 1, GDT_Byte,
                             bands, nullptr, pixelBytes, 0, 1) == CE_None;
  // Closing flushes the TIFF into the in-memory file; its bytes are complete only after this.
  GDALClose(ds);
  vsi_l_offset length = 0;
  // TRUE hands the buffer to this code and unlinks the file, so the buffer has to be released with
  // VSIFree below on every path.
  GByte* bytes = VSIGetMemFileBuffer(name.c_str(), &length, TRUE);
  if (ok && bytes) {
    try {
      out.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  VSIFree(bytes);
  VSIUnlink(name.c_str());
  // A missing buffer or any earlier failure becomes kImageCannotCreate.
  return ok && bytes ? kImageOk : kImageCannotCreate;
}

int WriteImageFile(const QImage& image, const std::string& path, ImageFileFormat format,
                   const ImageWriteOptions& options, std::string* detail) {
  std::string bytes;
  // The Unknown format leaves this value, so such a call returns kImageUnknownFormat without
  // touching the file.
  int code = kImageUnknownFormat;
  switch (format) {
    case ImageFileFormat::Bmp: code = EncodeBmp(image, options.compress, options.dpi, bytes); break;
    case ImageFileFormat::Eps: code = EncodeEps(image, bytes); break;
    case ImageFileFormat::Gif: code = EncodeGif(image, bytes); break;
    case ImageFileFormat::Pcx: code = EncodePcx(image, options.dpi, bytes); break;
    case ImageFileFormat::Png: code = EncodePng(image, options.compress, options.dpi, bytes); break;
    case ImageFileFormat::Tif:
      code = EncodeTif(image, options.compress, options.dpi, options.georeference, bytes);
      break;
    case ImageFileFormat::Unknown: break;
  }
  if (code != kImageOk) return code;
  std::string error;
  // Reached only after encoding succeeded, so a failed encode never writes the file.
  if (!maplib::WriteFileSafely(path, bytes, &error)) {
    if (detail) *detail = error;
    // A full disk is recognised by the system's ENOSPC text inside the error message; every other
    // failure counts as cannot-create. detail is set only for write failures.
    return error.find(std::strerror(ENOSPC)) != std::string::npos ? kImageDiskFull : kImageCannotCreate;
  }
  return kImageOk;
}

std::string SaveAction(ImageFileFormat format, const std::string& path) {
  const char* kinds[] = {"bitmap", "EPS", "GIF", "PCX", "PNG", "TIF"};
  const char* calls[] = {"vic_SaveBMP", "vic_SaveEPS", "vic_SaveGIF", "vic_SavePCX", "vic_SavePNG", "vic_SaveTIF"};
  // The format's enum value indexes both tables; values above 5 share the last entry.
  const int i = std::min(static_cast<int>(format), 5);
  return std::string(" saving output ") + kinds[i] + " file to " + path + " (" + calls[i] + ")";
}

std::string ImageWritersVersionText() {
  const int gdal = std::atoi(GDALVersionInfo("VERSION_NUM"));  // 3060200 for 3.6.2
  // With 3060200, dividing by 1000000 gives 3, and dividing by 10000 then taking % 100 gives 6, so
  // GDAL shows as 3.6 and the patch level is dropped.
  return "Ver " + std::to_string(gdal / 1000000) + "." + std::to_string(gdal / 10000 % 100) + "; xVer giflib " +
         std::to_string(GIFLIB_MAJOR) + "." + std::to_string(GIFLIB_MINOR) + "; (Qt " + qVersion() + ")";
}

}  // namespace imagefiles
