/*
 * Turns one georeferenced raster into a palette map and its record, and adds such maps to a map
 * set. PrepareMap opens the raster with GDAL and finds its centre in NAD27 to pick a UTM zone. It
 * warps the raster into that zone unless it is already there, derives the series and neatline from
 * the data's corners, reads RGB pixels with a validity mask, optionally crops to the neatline, and
 * reduces to 256 colours. MapSetImporter::Open must come before Import. Open notes every folder it
 * creates and loads the record file; Import writes the map file first and the record file second,
 * and only then updates its copy of the records.
 */
#include "mapimport/mapimporter.h"

#include <gdal.h>
#include <gdal_alg.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

#include "common/daydate.h"
#include "geodesy/utm.h"
#include "mapimport/nad27frame.h"
#include "mapimport/palettereduce.h"
#include "maplib/appconfig.h"
#include "maplib/inifile.h"
#include "maplib/placenames.h"
#include "maplib/winpath.h"

namespace mapimport {

namespace fs = std::filesystem;

namespace {

// Checked twice, on the source raster and again on the picture left after the neatline crop.
constexpr int kMinimumSide = 8;                  // pixels; anything smaller is no map
// 2^31 pixels; the test uses >, so a picture of exactly 2147483648 pixels still passes.
constexpr long long kMaximumPixels = 1ll << 31;  // what the map file's size fields hold

// Registers the drivers once per process, even across threads. The quiet handler keeps GDAL from
// printing, while the last message stays available for GdalMessage.
void RegisterGdal() {
  static std::once_flag once;
  std::call_once(once, [] {
    GDALAllRegister();
    CPLSetErrorHandler(CPLQuietErrorHandler);
  });
}

// GDAL's last message, for a reason; `fallback` when it said nothing.
std::string GdalMessage(const std::string& fallback) {
  const char* m = CPLGetLastErrorMsg();
  return m && *m ? std::string(m) : fallback;
}

// The deleter lets every early return in PrepareMap close the datasets it opened.
struct DatasetCloser {
  void operator()(void* ds) const {
    if (ds) GDALClose(static_cast<GDALDatasetH>(ds));
  }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;
struct SrsFree {
  void operator()(void* s) const {
    if (s) OSRDestroySpatialReference(static_cast<OGRSpatialReferenceH>(s));
  }
};
using Srs = std::unique_ptr<void, SrsFree>;

// The spatial reference returned by NewNad27UtmSrs is held here and destroyed when the Srs goes
// out of scope.
Srs Nad27Utm(int zone) { return Srs(NewNad27UtmSrs(zone)); }

// The raster's centre in NAD27 degrees; false when it has no usable georeferencing.
bool CentreInNad27(GDALDatasetH ds, double& lat, double& lon, std::string& reason) {
  // The six affine terms: x = gt0 + col*gt1 + row*gt2 and y = gt3 + col*gt4 + row*gt5.
  double gt[6];
  OGRSpatialReferenceH srs = nullptr;
  // A transform of unit pixels with its origin at 0,0 counts as none, and control points are tried
  // instead.
  const bool hasTransform =
      GDALGetGeoTransform(ds, gt) == CE_None && !(gt[1] == 1 && gt[5] == 1 && gt[0] == 0 && gt[3] == 0);
  if (hasTransform) {
    srs = GDALGetSpatialRef(ds);
  } else if (GDALGetGCPCount(ds) >= 3 && GDALGCPsToGeoTransform(GDALGetGCPCount(ds), GDALGetGCPs(ds), gt, TRUE)) {
    srs = GDALGetGCPSpatialRef(ds);
  } else {
    reason = "it has no georeferencing (no geotransform or control points)";
    return false;
  }
  if (!srs) {
    reason = "it has no coordinate system";
    return false;
  }
  // The centre is half the pixel count along each axis, pushed through the affine terms. For a
  // 1000 x 800 raster with gt (500000, 2, 0, 4000000, 0, -2), the centre is (500, 400), which
  // gives x 501000 and y 3999200.
  const double cx = GDALGetRasterXSize(ds) / 2.0, cy = GDALGetRasterYSize(ds) / 2.0;
  double x = gt[0] + cx * gt[1] + cy * gt[2], y = gt[3] + cx * gt[4] + cy * gt[5];
  // EPSG 4267 is NAD27 geographic. The traditional GIS order on both systems makes x longitude and
  // y latitude, which is why lon takes x below.
  Srs source(OSRClone(srs)), nad27(OSRNewSpatialReference(nullptr));
  OSRImportFromEPSG(static_cast<OGRSpatialReferenceH>(nad27.get()), 4267);
  OSRSetAxisMappingStrategy(static_cast<OGRSpatialReferenceH>(source.get()), OAMS_TRADITIONAL_GIS_ORDER);
  OSRSetAxisMappingStrategy(static_cast<OGRSpatialReferenceH>(nad27.get()), OAMS_TRADITIONAL_GIS_ORDER);
  OGRCoordinateTransformationH ct = OCTNewCoordinateTransformation(static_cast<OGRSpatialReferenceH>(source.get()),
                                                                   static_cast<OGRSpatialReferenceH>(nad27.get()));
  const bool ok = ct && OCTTransform(ct, 1, &x, &y, nullptr);
  if (ct) OCTDestroyCoordinateTransformation(ct);
  if (!ok) {
    reason = "its centre cannot be brought to NAD27: " + GdalMessage("no transformation");
    return false;
  }
  lon = x, lat = y;
  return true;
}

// Reads bands 1..3 (or the palette / grey band) and the mask of `ds` as RGB pixels.
bool ReadRgb(GDALDatasetH ds, const GDALColorTableH sourceTable, std::vector<uint8_t>& rgb, std::vector<uint8_t>& valid,
             std::string& reason) {
  // The buffers are sized from the dataset itself, so after a warp they follow the warped size.
  const int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  GDALRasterBandH first = GDALGetRasterBand(ds, 1);
  // Alpha bands are left out of the count, so a warped RGB raster with its added alpha still
  // counts 3 bands and a warped palette raster counts 1.
  int bands = 0;
  for (int b = 1; b <= GDALGetRasterCount(ds); ++b)
    if (GDALGetRasterColorInterpretation(GDALGetRasterBand(ds, b)) != GCI_AlphaBand) ++bands;
  // Pixels start black and valid. The mask is read only when GDAL does not report every pixel as
  // valid; when an alpha band exists, the mask comes from it.
  rgb.assign(3 * n, 0);
  valid.assign(n, 255);
  CPLErrorReset();
  CPLErr err = CE_None;
  if (!(GDALGetMaskFlags(first) & GMF_ALL_VALID))
    err = GDALRasterIO(GDALGetMaskBand(first), GF_Read, 0, 0, w, h, valid.data(), w, h, GDT_Byte, 0, 0);
  if (err == CE_None && !sourceTable && GDALGetRasterDataType(first) != GDT_Byte) {
    // Deeper samples (16-bit colour or grey scans): the range the pixels with data use,
    // spread over 0..255, rather than every value above 255 cut to white.
    const int channels = bands >= 3 ? 3 : 1;
    // Samples are read pixel-interleaved as doubles: pixel spacing is channels doubles, line
    // spacing is w of those, and band spacing is one double.
    std::vector<double> samples(static_cast<size_t>(channels) * n);
    int map[3] = {1, 2, 3};
    const size_t step = static_cast<size_t>(channels) * sizeof(double);
    err = GDALDatasetRasterIO(ds, GF_Read, 0, 0, w, h, samples.data(), w, h, GDT_Float64, channels, map,
                              static_cast<GSpacing>(step), static_cast<GSpacing>(step * static_cast<size_t>(w)),
                              sizeof(double));
    double low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
    for (size_t i = 0; i < n; ++i)
      if (valid[i])
        for (int c = 0; c < channels; ++c) {
          low = std::min(low, samples[i * channels + c]);
          high = std::max(high, samples[i * channels + c]);
        }
    // For grey values spanning 1000..3000, scale is 255/2000 = 0.1275, so a sample of 2000 becomes
    // lround(127.5) = 128. When all valid samples are equal, or no pixel is valid, scale is 0 and
    // every pixel comes out black.
    const double scale = high > low ? 255.0 / (high - low) : 0;
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c)
        rgb[3 * i + c] = static_cast<uint8_t>(
            std::clamp(std::lround((samples[i * channels + (channels == 3 ? c : 0)] - low) * scale), 0L, 255L));
  } else if (err == CE_None && bands >= 3) {
    int map[3] = {1, 2, 3};
    // Bytes land straight in rgb, interleaved: pixel spacing 3, line spacing 3*w, band spacing 1.
    err = GDALDatasetRasterIO(ds, GF_Read, 0, 0, w, h, rgb.data(), w, h, GDT_Byte, 3, map, 3, 3 * w, 1);
  } else if (err == CE_None) {
    std::vector<uint8_t> index(n);
    err = GDALRasterIO(first, GF_Read, 0, 0, w, h, index.data(), w, h, GDT_Byte, 0, 0);
    // Each index starts as the grey of its own value and is replaced by its palette colour when
    // the table has that entry. So a grey band maps 1:1, and indexes past the table's end stay
    // grey.
    uint8_t lut[256][3];
    for (int i = 0; i < 256; ++i) {
      lut[i][0] = lut[i][1] = lut[i][2] = static_cast<uint8_t>(i);
      const GDALColorEntry* e =
          sourceTable && i < GDALGetColorEntryCount(sourceTable) ? GDALGetColorEntry(sourceTable, i) : nullptr;
      if (e)
        lut[i][0] = static_cast<uint8_t>(e->c1), lut[i][1] = static_cast<uint8_t>(e->c2),
        lut[i][2] = static_cast<uint8_t>(e->c3);
    }
    for (size_t i = 0; i < n; ++i) std::memcpy(&rgb[3 * i], lut[index[i]], 3);
  }
  if (err != CE_None) {
    reason = "its pixels cannot be read: " + GdalMessage("read error");
    return false;
  }
  return true;
}

// True only for a north-up raster with square pixels whose coordinate system is equivalent to
// `target`, ignoring axis order. Pixel sizes of 2 and -2 pass; 2 and -2.5 fail.
bool SameFrame(GDALDatasetH ds, OGRSpatialReferenceH target) {
  double gt[6];
  OGRSpatialReferenceH srs = GDALGetSpatialRef(ds);
  if (!srs || GDALGetGeoTransform(ds, gt) != CE_None) return false;
  if (gt[2] != 0 || gt[4] != 0 || gt[1] <= 0 || gt[5] >= 0) return false;
  if (std::fabs(gt[1] + gt[5]) > 1e-9 * gt[1]) return false;  // square pixels
  const char* options[] = {"IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=YES", "CRITERION=EQUIVALENT", nullptr};
  return OSRIsSameEx(srs, target, options) != 0;
}

}  // namespace

bool PrepareMap(const fs::path& file, const ImportOptions& options, PreparedMap& out, std::string& reason,
                const std::function<void(const std::string&)>& stage) {
  RegisterGdal();
  auto say = [&](const std::string& s) {
    if (stage) stage(s);
  };
  std::error_code ec;
  // The error_code overloads keep a missing or unreadable path from throwing.
  if (!fs::is_regular_file(file, ec)) {
    reason = fs::exists(file, ec) ? "it is not a file" : "no such file";
    return false;
  }
  say("reading");
  CPLErrorReset();
  Dataset src(GDALOpenEx(file.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  GDALDatasetH ds = static_cast<GDALDatasetH>(src.get());
  if (!ds) {
    reason = "it cannot be read as a raster: " + GdalMessage("no GDAL driver recognises it");
    return false;
  }
  const int sw = GDALGetRasterXSize(ds), sh = GDALGetRasterYSize(ds);
  if (GDALGetRasterCount(ds) < 1) {
    reason = "it holds no raster bands";
    return false;
  }
  if (sw < kMinimumSide || sh < kMinimumSide) {
    reason = "it is too small to be a map (" + std::to_string(sw) + " x " + std::to_string(sh) + " pixels)";
    return false;
  }
  double lat = 0, lon = 0;
  if (!CentreInNad27(ds, lat, lon, reason)) return false;
  // `reason` comes back empty when the zone is usable, so the check below relies on ZoneForCentre
  // having written it.
  const int zone = ZoneForCentre(lat, lon, reason);
  if (!reason.empty()) return false;

  GDALRasterBandH first = GDALGetRasterBand(ds, 1);
  const bool paletted = GDALGetRasterColorInterpretation(first) == GCI_PaletteIndex && GDALGetRasterColorTable(first);
  // The source's colour table is used to colour the pixels even after a warp. Nearest-neighbour
  // warping keeps the indexes, and the warped copy is read through this table.
  const GDALColorTableH sourceTable = paletted ? GDALGetRasterColorTable(first) : nullptr;

  // Into the frame: NAD27 UTM of the centre's zone. A raster already there is read as
  // it stands; any other goes through the warper (nearest neighbour for palette
  // indexes, bilinear for colours), with an alpha band marking where it has no data.
  Srs target = Nad27Utm(zone);
  // Even a raster that is already in the frame is read through `frame`, which then points at the
  // source dataset itself.
  out.resampled = !SameFrame(ds, static_cast<OGRSpatialReferenceH>(target.get()));
  Dataset warped;
  GDALDatasetH frame = ds;
  if (out.resampled) {
    say("warping into NAD27 UTM zone " + std::to_string(zone));
    const std::string srs = Nad27UtmWkt(zone);
    // Bilinear blending of palette indexes would produce indexes for unrelated colours, hence
    // "near" for paletted rasters. -et sets the approximate transformer's error limit in pixels,
    // and -dstalpha is where ReadRgb's validity mask comes from.
    const char* args[] = {"-of",       "MEM", "-t_srs", srs.c_str(), "-r", paletted ? "near" : "bilinear",
                          "-dstalpha", "-et", "0.125",  nullptr};
    GDALWarpAppOptions* wo = GDALWarpAppOptionsNew(const_cast<char**>(args), nullptr);
    int usageError = 0;
    CPLErrorReset();
    warped.reset(GDALWarp("", nullptr, 1, &ds, wo, &usageError));
    GDALWarpAppOptionsFree(wo);
    if (!warped) {
      reason =
          "it cannot be warped into NAD27 UTM zone " + std::to_string(zone) + ": " + GdalMessage("the warper failed");
      return false;
    }
    frame = static_cast<GDALDatasetH>(warped.get());
  }
  double gt[6];
  // Pixels are taken as square, so only gt[1] is kept, and northing falls by `pixel` for each row.
  GDALGetGeoTransform(frame, gt);
  const int fw = GDALGetRasterXSize(frame), fh = GDALGetRasterYSize(frame);
  if (static_cast<long long>(fw) * fh > kMaximumPixels) {
    reason = "it is too large for a map file (" + std::to_string(fw) + " x " + std::to_string(fh) + " pixels)";
    return false;
  }
  const double pixel = gt[1];

  // The data's own box in NAD27 degrees (the inner one of its corners), the series and
  // the neatline: the series' standard sheet at the centre when the data covers it,
  // else the data's box.
  auto corner = [&](double x, double y) {
    // Pixel edges become UTM easting and northing, then NAD27 degrees, with X as longitude and Y
    // as latitude.
    return geodesy::UTMToLatLon(geodesy::MakeUTM(zone, gt[0] + x * pixel, gt[3] - y * pixel), geodesy::kNAD27);
  };
  const geodesy::LatLon nw = corner(0, 0), ne = corner(fw, 0), sw0 = corner(0, fh), se = corner(fw, fh);
  GeoBox extent;
  // The UTM grid is turned against the meridians, so corners along one edge differ in degrees.
  // Taking the inner one of each pair keeps the box inside the data; for example, nw at 35.01 and
  // ne at 35.00 give a north of 35.00.
  extent.north = static_cast<double>(std::min(nw.Y, ne.Y));
  extent.south = static_cast<double>(std::max(sw0.Y, se.Y));
  extent.west = static_cast<double>(std::max(nw.X, sw0.X));
  extent.east = static_cast<double>(std::min(ne.X, se.X));
  out.series = options.series == MapSeries::Auto ? GuessSeries(extent) : options.series;
  // The neatline is chosen around the centre found in the source raster, not around the warped
  // picture's centre.
  const GeoBox neatline = ChooseNeatline(out.series, lat, lon, extent);

  say("reading pixels");
  std::vector<uint8_t> rgb, valid;
  if (!ReadRgb(frame, sourceTable, rgb, valid, reason)) return false;
  // Both datasets are closed only after ReadRgb, because sourceTable belongs to the source's band.
  // The pixels now live in rgb, so the warped copy's memory can go before the colour reduction.
  warped.reset();
  src.reset();

  // The collar: kept, or cut away down to the neatline's UTM box.
  int left = 0, top = 0, right = fw, bottom = fh;
  if (options.trimCollar) {
    const PixelBox box = NeatlineCrop(neatline, zone, gt[0], gt[3], pixel, fw, fh);
    left = box.left, top = box.top, right = box.right, bottom = box.bottom;
    if (right - left < kMinimumSide || bottom - top < kMinimumSide) {
      reason = "its neatline leaves too little of the picture";
      return false;
    }
    // The crop compacts the rows in place. Each row's destination never lies after its source, so
    // copying rows top to bottom never overwrites a row not yet moved. For example, with fw 1000,
    // left 10 and top 5, row 5 moves from index 5010 to 0.
    if (left != 0 || top != 0 || right != fw || bottom != fh) {
      const size_t cw = static_cast<size_t>(right - left);
      for (int y = top; y < bottom; ++y) {
        const size_t from = static_cast<size_t>(y) * static_cast<size_t>(fw) + static_cast<size_t>(left);
        const size_t to = static_cast<size_t>(y - top) * cw;
        std::memmove(&rgb[3 * to], &rgb[3 * from], 3 * cw);
        std::memmove(&valid[to], &valid[from], cw);
      }
      rgb.resize(3 * cw * static_cast<size_t>(bottom - top));
      valid.resize(cw * static_cast<size_t>(bottom - top));
    }
  }
  const int width = right - left, height = bottom - top;

  say("reducing colours");
  if (options.palette == PaletteMethod::Gdal) {
    // GDAL's own median cut and dithering, through an in-memory copy.
    GDALDriverH mem = GDALGetDriverByName("MEM");
    // The copy has four bands: 1 to 3 take the RGB pixels and band 4 receives the dithered palette
    // indexes.
    Dataset copy(GDALCreate(mem, "", width, height, 4, GDT_Byte, nullptr));
    GDALDatasetH c = static_cast<GDALDatasetH>(copy.get());
    int map[3] = {1, 2, 3};
    CPLErr err = GDALDatasetRasterIO(c, GF_Write, 0, 0, width, height, rgb.data(), width, height, GDT_Byte, 3, map, 3,
                                     3 * width, 1);
    GDALColorTableH table = GDALCreateColorTable(GPI_RGB);
    // Each step runs only when every earlier one succeeded, so the first error is the one carried
    // to the check below.
    err = err == CE_None ? static_cast<CPLErr>(GDALComputeMedianCutPCT(GDALGetRasterBand(c, 1), GDALGetRasterBand(c, 2),
                                                                       GDALGetRasterBand(c, 3), nullptr, 256, table,
                                                                       nullptr, nullptr))
                         : err;
    err = err == CE_None ? static_cast<CPLErr>(GDALDitherRGB2PCT(GDALGetRasterBand(c, 1), GDALGetRasterBand(c, 2),
                                                                 GDALGetRasterBand(c, 3), GDALGetRasterBand(c, 4),
                                                                 table, nullptr, nullptr))
                         : err;
    maplib::PaletteImage& image = out.image;
    image.width = width, image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (err == CE_None)
      err = GDALRasterIO(GDALGetRasterBand(c, 4), GF_Read, 0, 0, width, height, image.pixels.data(), width, height,
                         GDT_Byte, 0, 0);
    image.palette.clear();
    for (int i = 0; i < GDALGetColorEntryCount(table); ++i) {
      const GDALColorEntry* e = GDALGetColorEntry(table, i);
      image.palette.push_back(
          maplib::Rgb{static_cast<uint8_t>(e->c1), static_cast<uint8_t>(e->c2), static_cast<uint8_t>(e->c3)});
    }
    GDALDestroyColorTable(table);
    if (err != CE_None || image.palette.empty()) {
      reason = "GDAL's colour reduction failed: " + GdalMessage("unknown error");
      return false;
    }
    // Pixels without data: the entry nearest white.
    const uint8_t white = static_cast<uint8_t>(NearestEntry(image.palette, 255, 255, 255));
    for (size_t i = 0; i < valid.size(); ++i)
      if (!valid[i]) image.pixels[i] = white;
  } else {
    ReduceOptions ro;
    ro.dither = options.dither;
    // This path takes the mask and the dither option.
    out.image = ReduceToPalette(rgb.data(), width, height, valid.data(), ro);
  }

  ImportedMap m;
  m.zone = zone;
  m.width = width, m.height = height;
  // The origin moves by the crop. With gt0 500000, a pixel of 2 m and left 10, the easting is
  // 500020; northing drops by top times the pixel size.
  m.originE = gt[0] + left * pixel;
  m.originN = gt[3] - top * pixel;
  m.pixel = pixel;
  m.neatline = neatline;
  struct stat st {};
  // The generation date is the source file's modification time, or 0 when it cannot be read.
  m.genDate = stat(file.c_str(), &st) == 0 ? common::DayDateFromUnix(static_cast<double>(st.st_mtime)) : 0;
  out.record = MakeImportedRecord(m);
  return true;
}

// Runs after every successful import but writes only what is missing, matching names without
// regard to case. A failure does not undo the import; it only fills `note`, with several errors
// joined by "; ".
void MapSetImporter::CompleteNewSet(std::string& note) {
  std::error_code ec;
  const fs::path db = recordFile_.parent_path();
  if (!maplib::FindNoCase(db, code_ + "NAMES.PNF")) {
    std::string error;
    if (!maplib::WritePlaceNameFile(db / (code_ + "NAMES.PNF"), {}, error)) note = error;
  }
  if (!maplib::FindNoCase(dir_, maplib::kConfigFileName)) {
    maplib::IniFile ini(dir_ / maplib::kConfigFileName);
    maplib::WriteFolderKeys(ini, fs::absolute(dir_, ec));
    ini.WriteString("ONCLOSE", "State", code_);
    std::string error;
    if (!ini.UpdateFile(&error)) note += (note.empty() ? "" : "; ") + error;
  }
}

MapSetImporter::~MapSetImporter() { RemoveUnusedFolders(); }

// Folders are removed innermost first, so a parent is empty by the time its turn comes. fs::remove
// with an error_code leaves a non-empty folder in place without throwing. Clearing the list makes
// a second call do nothing.
void MapSetImporter::RemoveUnusedFolders() {
  if (imported_) return;
  std::error_code ec;
  for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) fs::remove(*it, ec);  // only when empty
  madeFolders_.clear();
}

bool MapSetImporter::Open(const fs::path& dir, const std::string& code, std::string& reason) {
  // Before the new set is opened, folders left empty by the previous one are removed.
  RemoveUnusedFolders();
  const auto setCode = MapSetCodeOf(code);
  if (!setCode) {
    reason = "the map-set code \"" + code + "\" is not one of the viewer's two-letter map sets (AK, AL, ... WY)";
    return false;
  }
  code_ = *setCode;
  dir_ = dir;
  std::error_code ec;
  // Existing DB and MAPDATA folders are matched in any case; the names as written are used only
  // when neither exists.
  const fs::path db = maplib::PathNoCase(dir, "DB"), data = maplib::PathNoCase(dir, "MAPDATA");
  imported_ = false;
  for (const fs::path& folder : {dir, db, data}) {
    // The folders this makes, listed outermost first.
    std::vector<fs::path> missing;
    // The walk stops at the first ancestor that exists or at the root. Because dir is created
    // before DB and MAPDATA are checked, their lists hold only themselves, and the whole list
    // stays outermost first.
    for (fs::path part = folder; part.has_relative_path() && !fs::exists(part, ec); part = part.parent_path())
      missing.push_back(part);
    madeFolders_.insert(madeFolders_.end(), missing.rbegin(), missing.rend());
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
      reason = "cannot make the folder " + folder.string() + (ec ? ": " + ec.message() : "");
      RemoveUnusedFolders();
      return false;
    }
    // A folder without any write bit counts as read-only for every user, the owner of
    // all files included, as the safe write treats files.
    struct stat st {};
    const bool noWriteBit = stat(folder.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
    // The errno in the message comes from the access call just made.
    if (noWriteBit || access(folder.c_str(), W_OK | X_OK) != 0) {
      reason = "the folder " + folder.string() + " cannot be written: " +
               (noWriteBit ? std::string("it is read-only") : std::string(std::strerror(errno)));
      RemoveUnusedFolders();
      return false;
    }
  }
  mapFolder_ = data;
  recordFile_ = maplib::PathNoCase(db, code_ + ".MI");
  records_.clear();
  // A missing record file is not an error: the set starts with no records.
  if (fs::exists(recordFile_, ec) && !maplib::ReadMapInfoFile(recordFile_, records_)) {
    reason = "cannot read " + recordFile_.string();
    RemoveUnusedFolders();
    return false;
  }
  return true;
}

ImportResult MapSetImporter::Import(const fs::path& file, const ImportOptions& options,
                                    const std::function<void(const std::string&)>& stage) {
  ImportResult result;
  PreparedMap prepared;
  if (!PrepareMap(file, options, prepared, result.reason, stage)) return result;

  // The record: the name given or the file's, and a file name no other map of the set
  // has. An earlier import of the same name into the same series is replaced.
  const std::string name = options.name.empty() ? file.stem().string() : options.name;
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  // The name is cut to the record's capacity before comparing, so two names that differ only
  // beyond it, or only in case or trailing spaces, count as the same map.
  const std::string key = upper(name.substr(0, maplib::kMapNameCapacity));
  const char letter = SeriesLetter(prepared.series);
  int replace = -1;
  std::set<std::string> taken;
  for (size_t i = 0; i < records_.size(); ++i) {
    taken.insert(upper(records_[i].Filename));
    // Only records this importer wrote (Ack equals kImportedAck) whose file name starts with the
    // series letter can be replaced; the first such match wins.
    if (replace < 0 && records_[i].Ack == kImportedAck && upper(records_[i].MapName) == key &&
        !records_[i].Filename.empty() && std::toupper(static_cast<unsigned char>(records_[i].Filename[0])) == letter)
      replace = static_cast<int>(i);
  }
  // Files in the folder count as taken too, so nothing of another set is overwritten.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(mapFolder_, ec)) taken.insert(upper(entry.path().stem().string()));
  maplib::MapInfoRecord record = prepared.record;
  record.MapSetCodeField = code_;
  // The replaced record's own file name is in `taken`, so the new file always gets another name,
  // and removing the old file below cannot hit the one just written.
  record.Filename = MapFileName(prepared.series, file.stem().string(), taken);
  record.MapName = name.substr(0, maplib::kMapNameCapacity);
  record.Keywords = ("import " + file.filename().string()).substr(0, maplib::kKeywordsCapacity);

  if (stage) stage("writing " + record.Filename + ".CVM");
  const fs::path mapFile = mapFolder_ / (record.Filename + ".CVM");
  std::string error;
  if (!maplib::WriteCvm(mapFile, prepared.image, options.publisherId, error)) {
    result.reason = error;
    return result;
  }
  // The edit is made on a copy, so a failed write leaves records_ matching the file on disk.
  std::vector<maplib::MapInfoRecord> records = records_;
  if (replace >= 0)
    records[static_cast<size_t>(replace)] = record;
  else
    records.push_back(record);
  if (!maplib::WriteMapInfoFile(recordFile_, records, &error)) {
    // Removing the new map file returns the set to how it was: the record file still names only
    // the old files.
    fs::remove(mapFile, ec);
    result.reason = error;
    return result;
  }
  if (replace >= 0) {
    // The replaced map's file goes once the record no longer names it.
    if (auto old = maplib::FindNoCase(mapFolder_, records_[static_cast<size_t>(replace)].Filename + ".CVM"))
      fs::remove(*old, ec);
    result.replaced = true;
  }
  records_ = std::move(records);
  imported_ = true;
  // imported_ is set first, so from now on the destructor keeps the folders Open made.
  CompleteNewSet(result.note);
  result.ok = true;
  result.record = record;
  result.mapFile = mapFile;
  result.resampled = prepared.resampled;
  return result;
}

}  // namespace mapimport
