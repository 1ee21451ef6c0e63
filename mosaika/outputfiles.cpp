/*
 * Builds what a run leaves on disk: the output record, its information and world-file texts, and
 * the MosaicWriter that writes the image. Banded kinds (the ".CV3" map and uncompressed BMP)
 * stream into a SafeFile. Begin writes a header with the palette known so far, WriteBand appends
 * each band, and Finish rewrites the header with the final palette, commits it, and for the ".CV3"
 * packs the cached bitmap into the output and deletes it. Other kinds ignore Begin and WriteBand
 * and are written whole from the image given to Finish. Every failure goes through Impl::Fail,
 * which logs, shows the error and discards the partial bitmap.
 */
#include "mosaika/outputfiles.h"

#include <QImage>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "common/numtext.h"
#include "common/version.h"
#include "geodesy/coordformat.h"
#include "geodesy/distance.h"
#include "geodesy/numberformat.h"
#include "geodesy/utm.h"
#include "imagefiles/georeffiles.h"
#include "imagefiles/imageerrors.h"
#include "imagefiles/imagewriters.h"
#include "maplib/bmp8.h"
#include "maplib/compressor.h"
#include "maplib/mapinfotext.h"
#include "maplib/safewrite.h"
#include "mosaika/sourcemap.h"

namespace mosaika {

namespace fs = std::filesystem;
using geodesy::FormatGrouped;

namespace {

constexpr const char* kMakerAddress = "(https://cartavo.example.org)";

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

imagefiles::PictureGeoreference GeoreferenceOf(const maplib::MapInfoRecord& r) {
  // The record's origin is the outer corner of pixel (0, 0), as for every map; the world
  // file states the pixel's centre (imagefiles/georeffiles.h).
  return {r.UTMZone, r.UTMOriginX, r.UTMOriginY, r.UTMScaleX, r.UTMScaleY};
}

// The band as a palette picture for the picture writers, without copying its pixels.
QImage BandPicture(const MosaicImage& band) {
  // The QImage wraps band.pixels with the band's stride instead of copying them, so it is valid
  // only while that buffer is neither freed nor reallocated.
  QImage picture(band.pixels.data(), static_cast<int>(band.width), static_cast<int>(band.rows),
                 static_cast<qsizetype>(band.stride), QImage::Format_Indexed8);
  QList<QRgb> table;
  // FullPalette always yields 256 entries, so every index, the background 255 included, has a
  // colour.
  for (const maplib::Rgb& c : band.FullPalette()) table.push_back(qRgb(c.r, c.g, c.b));
  picture.setColorTable(table);
  return picture;
}

}  // namespace

// The lines are joined with CR LF, and `what` appears twice, before and after the error text.
std::string ImageFailureText(const std::string& what, const std::string& errorText) {
  return "Fatal error while processing image! While " + what + "\r\n" + " this error \"" + errorText + "\" occured." +
         "\r\n" + " while " + what + "\r\n" + " Image processing unable to complete, aborting map generation.";
}

maplib::MapInfoRecord OutputRecord(const maplib::MapInfoRecord& base, const CornerGeometry& g,
                                   const geodesy::LatLon& northWest, const geodesy::LatLon& southEast,
                                   int64_t areaWidth, int64_t areaHeight, const Collars& c, long double genDate,
                                   const std::string& outputName) {
  // Starting from a copy of the base record keeps its zone, its pixel size and every field not set
  // below.
  maplib::MapInfoRecord r = base;
  r.Ack = "USGS source";
  r.MapSetCodeField = "**";
  r.DiskNumbers = 0;
  r.XDiskNumbers = 0;
  r.Filename.clear();
  // Names longer than the record's capacity are cut short, not refused.
  r.MapName = outputName.substr(0, maplib::kMapNameCapacity);
  // Height and width include the collars: a 4000-row area with a 50-pixel top and a 125-pixel
  // bottom collar gives 4175.
  r.Height = static_cast<int32_t>(areaHeight + c.top + c.bottom);
  r.Width = static_cast<int32_t>(areaWidth + c.left + c.right);
  r.GenDate = genDate;
  r.WestLon = northWest.X, r.NorthLat = northWest.Y;
  r.EastLon = southEast.X, r.SouthLat = southEast.Y;
  r.WUTM = g.northWest.Easting, r.NUTM = g.northWest.Northing;
  r.EUTM = g.southEast.Easting, r.SUTM = g.southEast.Northing;
  // The origin is moved out past the collars. With a north-west easting of 500000, a left collar
  // of 110 and a pixel size of 2.4, UTMOriginX is 500000 - 264 = 499736. The same subtraction for
  // Y moves the origin north when UTMScaleY is negative.
  r.UTMOriginX = g.northWest.Easting - c.left * base.UTMScaleX;
  r.UTMOriginY = g.northWest.Northing - c.top * base.UTMScaleY;
  return r;
}

std::string MosaikaWorldFileText(const maplib::MapInfoRecord& r) {
  return imagefiles::WorldFileText(GeoreferenceOf(r));
}

std::string MosaikaInfoText(const maplib::MapInfoRecord& r, const std::string& usedMaps) {
  using geodesy::kFeetPerMetre;
  using geodesy::kMilesPerMetre;
  std::string out;
  const auto line = [&out](const std::string& s) { out += s + "\r\n"; };
  const auto position = [](long double lat, long double lon) {
    return geodesy::PairText(geodesy::kFormatDMS, geodesy::LatLon{lon, lat, geodesy::kNAD27}, true);
  };
  const auto utm = [&r](long double e, long double n) {
    return geodesy::FormatUTM(geodesy::UtmCoord{e, n, r.UTMZone, geodesy::kNAD27}, true);
  };
  // Width and height in metres come from the neatline corners, so they leave out the collars,
  // which the "Image Size Pixels" line counts.
  const long double w = r.EUTM - r.WUTM, h = r.NUTM - r.SUTM;
  char pixel[32];
  // %3.3Lf prints three decimals: a pixel size of 2.4 gives "2.400".
  std::snprintf(pixel, sizeof pixel, "%3.3Lf", r.UTMScaleX);
  line(std::string("; Mosaika Map Information. ") + kMakerAddress);
  line("[MR]");
  line(std::string("Pixel=") + pixel);
  line("[HR]");
  line(std::string("Mosaika Version = ") + common::kProgramVersion);
  line("Mosaika Mapname = " + r.MapName);
  line("BuildDate = " + maplib::DateTimeText(r.GenDate));
  line("Datum = NAD27");
  line("; Image size includes map collars (borders).");
  line("Image Size Pixels = " + FormatGrouped(0, 0, 0, r.Width) + "  " + std::to_string(r.Height));
  line("Image Size Meters = " + FormatGrouped(1, 1, 4, w) + "  " + FormatGrouped(1, 1, 4, h));
  line("Image Size Feet = " + FormatGrouped(1, 1, 4, w * kFeetPerMetre) + "  " +
       FormatGrouped(1, 1, 4, h * kFeetPerMetre));
  line("Image Size Miles = " + FormatGrouped(1, 3, 4, w * kMilesPerMetre) + "  " +
       FormatGrouped(1, 3, 4, h * kMilesPerMetre));
  line("Image Scale 1 Pixel = " + FormatGrouped(1, 1, 1, r.UTMScaleX) + " Meters; " +
       FormatGrouped(1, 1, 1, r.UTMScaleX * kFeetPerMetre) + " Feet");
  line("; NorthWest and SouthEast Corner locations at neatline intersections:");
  line("North West Corner = " + position(r.NorthLat, r.WestLon) + "; " + utm(r.WUTM, r.NUTM));
  line("South East Corner = " + position(r.SouthLat, r.EastLon) + "; " + utm(r.EUTM, r.SUTM));
  line("; CAD base insertion and scale include map collars (entire image).");
  // The insertion point uses the origin's easting and the northing of the whole image's last row,
  // Height - 1 row steps from the origin.
  line("CAD Insertion Point (SW Corner) = " + utm(r.UTMOriginX, (r.Height - 1) * r.UTMScaleY + r.UTMOriginY) +
       " (UTM Meters)");
  // Width times the negated row step: with a row step of -2.4 and 8000 columns this is 19200.
  const long double cad = r.Width * -r.UTMScaleY;
  line("CAD Horz Scale = " + FormatGrouped(2, 3, 4, cad) + " (Meters); " + FormatGrouped(1, 3, 4, cad * kFeetPerMetre) +
       " (Feet) ");
  line("Included Maps = " + usedMaps);
  return out;
}

OutputKind OutputKindOf(const fs::path& path) {
  // Matching ignores case: ".png" and ".PNG" both give Png, while ".tiff" and ".jpg" are
  // Unsupported.
  const std::string x = Upper(path.extension().string());
  if (x == ".CV3") return OutputKind::MapForViewer;
  if (x == ".BMP") return OutputKind::Bmp;
  if (x == ".EPS") return OutputKind::Eps;
  if (x == ".GIF") return OutputKind::Gif;
  if (x == ".PCX") return OutputKind::Pcx;
  if (x == ".PNG") return OutputKind::Png;
  if (x == ".TIF") return OutputKind::Tif;
  return OutputKind::Unsupported;
}

bool WritesInBands(OutputKind kind, bool compress) {
  // Compressed BMP, like every other picture kind, is made whole in Finish instead.
  return kind == OutputKind::MapForViewer || (kind == OutputKind::Bmp && !compress);
}

struct MosaicWriter::Impl {
  fs::path path;
  OutputKind kind;
  SaveSettings settings;
  maplib::UserInterface& ui;
  maplib::SafeFile bitmap;  // BMP and the ".CV3"'s bitmap, written a band at a time
  fs::path bitmapPath;
  bool banded = false;

  // Returns false so that callers can end with return m.Fail(...); the partial bitmap is discarded
  // before returning.
  bool Fail(const std::string& what, const std::string& errorText) {
    const std::string text = ImageFailureText(what, errorText);
    ui.Log(text);
    ui.Message(maplib::MessageKind::Error, text);
    bitmap.Discard();
    return false;
  }
};

// banded stays false until Begin sets it from the kind and the compress setting.
MosaicWriter::MosaicWriter(const fs::path& path, OutputKind kind, const SaveSettings& settings,
                           maplib::UserInterface& ui)
    : impl_(new Impl{path, kind, settings, ui, {}, {}, false}) {}

// Destruction discards as well, so a writer dropped before Finish is treated as stopped.
MosaicWriter::~MosaicWriter() { Discard(); }

void MosaicWriter::Discard() { impl_->bitmap.Discard(); }

bool MosaicWriter::Begin(const MosaicImage& image) {
  Impl& m = *impl_;
  // Begin must come first, because WriteBand and Finish go by the banded flag it sets.
  m.banded = WritesInBands(m.kind, m.settings.compress);
  if (!m.banded) return true;
  // For the ".CV3", the bitmap is made in the cache folder under the output's stem (west.CV3 gives
  // cacheDir/west.bmp) and is packed into the output only in Finish. A BMP is written straight to
  // its path.
  m.bitmapPath = m.kind == OutputKind::MapForViewer ? m.settings.cacheDir / (m.path.stem().string() + ".bmp") : m.path;
  std::string error;
  uint8_t header[maplib::kBmp8HeaderSize];
  // The header's palette is rewritten at the end, when every colour is known; a picture
  // made of several bands is stored from the top down.
  if (!maplib::Bmp8Header(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), !image.WholeImage(),
                          image.FullPalette(), header, error) ||
      !m.bitmap.Open(m.bitmapPath, &error) || !m.bitmap.Write(header, sizeof header))
    return m.Fail(" saving output bitmap file using vic_SaveBMP", error.empty() ? m.bitmap.Error() : error);
  return true;
}

bool MosaicWriter::WriteBand(const MosaicImage& band) {
  Impl& m = *impl_;
  if (!m.banded) return true;
  // Rows on disk use the same four-byte padding as the band's stride, so each row can be written
  // straight from memory.
  const size_t rowBytes = (static_cast<size_t>(band.width) + 3) / 4 * 4;
  if (band.WholeImage()) {
    // A whole image has a bottom-up header, so its rows go out from the last to the first. The
    // loop stops at the first failed write, and the error is checked once, after it.
    for (int64_t y = band.height - 1; y >= 0; --y)
      if (!m.bitmap.Write(band.Row(y), rowBytes)) break;
  } else {
    // A strip is written in one block, top row first, matching the top-down header that Begin
    // wrote for an image held in several bands.
    m.bitmap.Write(band.pixels.data(), rowBytes * static_cast<size_t>(band.rows));
  }
  if (!m.bitmap.Error().empty()) return m.Fail(" saving output bitmap file using vic_SaveBMP", m.bitmap.Error());
  return true;
}

bool MosaicWriter::Finish(const MosaicImage& image) {
  Impl& m = *impl_;
  std::string error;
  if (m.banded) {
    uint8_t header[maplib::kBmp8HeaderSize];
    // The header is made again with the palette now complete and written over the one at offset 0
    // before the file is committed.
    maplib::Bmp8Header(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), !image.WholeImage(),
                       image.FullPalette(), header, error);
    if (!m.bitmap.WriteAt(0, header, sizeof header) || !m.bitmap.Commit(&error))
      return m.Fail(" saving output bitmap file using vic_SaveBMP", error);
    if (m.kind != OutputKind::MapForViewer) return true;
    m.ui.Status("Saving Mosaika image to " + m.path.string() + " as Cartavo Map.");
    maplib::Compressor compressor(m.ui);
    // The list item runs the other way from the compressor's level: item 0 (maximum) gives level
    // 2, and item 2 (low) gives 0. Values out of range are clamped first.
    const int level = 2 - std::clamp(m.settings.cv3Compression, 0, 2);
    const int code = compressor.Compress(m.bitmapPath, m.path, level, false);
    std::error_code ec;
    // The cached bitmap is removed whether or not packing succeeded, and a failed removal is
    // ignored.
    fs::remove(m.bitmapPath, ec);
    if (code != maplib::kCompressOk)
      return m.Fail(" packing the map into " + m.path.string(), maplib::CompressorErrorText(code));
    return true;
  }
  // The pictures that are made whole: the band is the whole image.
  const QImage picture = BandPicture(image);
  imagefiles::ImageWriteOptions options;
  options.compress = m.settings.compress;
  imagefiles::ImageFileFormat format = imagefiles::ImageFileFormat::Bmp;
  // The georeference is declared here because options keeps only its address, which must stay
  // valid through WriteImageFile.
  const imagefiles::PictureGeoreference georeference = GeoreferenceOf(image.record);
  switch (m.kind) {
    case OutputKind::Eps: format = imagefiles::ImageFileFormat::Eps; break;
    case OutputKind::Gif: format = imagefiles::ImageFileFormat::Gif; break;
    case OutputKind::Pcx: format = imagefiles::ImageFileFormat::Pcx; break;
    case OutputKind::Png: format = imagefiles::ImageFileFormat::Png; break;
    case OutputKind::Tif:
      format = imagefiles::ImageFileFormat::Tif;
      // Only TIF gets a resolution and the georeference; the other formats are written from the
      // pixels and palette alone.
      options.dpi = 160;
      options.georeference = &georeference;
      break;
    default: break;
  }
  std::string detail;
  const int code = imagefiles::WriteImageFile(picture, m.path.string(), format, options, &detail);
  if (code != imagefiles::kImageOk) {
    // The names are indexed by the format's enum value to complete the text of the failing step.
    const std::string names[] = {"BMP", "EPS", "GIF", "PCX", "PNG", "TIF", ""};
    return m.Fail(" saving output bitmap file using vic_Save" + names[static_cast<int>(format)],
                  imagefiles::ImageErrorText(code) + (detail.empty() ? "" : ": " + detail));
  }
  return true;
}

}  // namespace mosaika
