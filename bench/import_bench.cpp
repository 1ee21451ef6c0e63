// Importing one 1:24,000 quad scanned at 250 dpi (7.5' with its collar, about 5700 x
// 6900 pixels of RGB with scanner noise, in NAD83 UTM zone 17): our whole import (warp
// into NAD27 UTM zone 16, median cut and dithering, the packed map file and the record)
// beside gdalwarp doing the same warp alone, into a GeoTIFF, in the same run.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mapimport/mapimporter.h"
#include "ratio.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Work() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("cartavo-import-bench-" + std::to_string(getpid()));
    fs::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("cartavo-import-bench-" + std::to_string(getpid())), ec);
    });
    return d;
  }();
  return dir;
}

// The scan: white paper, brown contours, blue streams, green woods, black text lines,
// and noise, as a scanner gives it; 2.4384 m pixels (1:24,000 at 250 dpi).
const std::string& Scan() {
  static const std::string path = [] {
    GDALAllRegister();
    const fs::path file = Work() / "quad83z17.tif";
    const double pixel = 24000 * 0.0254 / 250;
    const int w = 5700, h = 6900;
    // Around 36.56 N 84.19 W, which lies in zone 16: given in zone 17 as a neighbouring
    // state's scan would be.
    const double west = 205000, north = 4056000;
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), file.c_str(), w, h, 3, GDT_Byte, nullptr);
    double gt[6] = {west, pixel, 0, north, 0, -pixel};
    GDALSetGeoTransform(ds, gt);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 26917);
    GDALSetSpatialRef(ds, srs);
    OSRDestroySpatialReference(srs);
    std::vector<uint8_t> row(static_cast<size_t>(3 * w));
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int r2 = ((x - 2800) * (x - 2800) + (y - 3400) * (y - 3400)) / 700;
        int c[3] = {246, 244, 236};
        if ((x / 400 + y / 500) % 3 == 0) c[0] = 205, c[1] = 228, c[2] = 190;
        if (r2 % 45 < 2) c[0] = 170, c[1] = 110, c[2] = 60;
        if ((x + 2 * y) % 1300 < 4) c[0] = 40, c[1] = 90, c[2] = 220;
        if (y % 900 < 3 && x % 200 < 150) c[0] = c[1] = c[2] = 20;
        for (int k = 0; k < 3; ++k) {
          seed = seed * 1103515245u + 12345u;
          row[static_cast<size_t>(3 * x + k)] =
              static_cast<uint8_t>(std::clamp(c[k] + static_cast<int>((seed >> 16) % 13) - 6, 0, 255));
        }
      }
      int map[3] = {1, 2, 3};
      if (GDALDatasetRasterIO(ds, GF_Write, 0, y, w, 1, row.data(), w, 1, GDT_Byte, 3, map, 3, 3 * w, 1) != CE_None) {
        std::fprintf(stderr, "cannot write the scan\n");
        std::exit(1);
      }
    }
    GDALClose(ds);
    return file.string();
  }();
  return path;
}

void BM_ImportQuad_Ours(benchmark::State& state) {
  const std::string scan = Scan();
  int n = 0;
  for (auto _ : state) {
    mapimport::MapSetImporter importer;
    std::string reason;
    if (!importer.Open(Work() / ("set" + std::to_string(n++)), "TN", reason)) state.SkipWithError(reason.c_str());
    mapimport::ImportOptions options;
    options.series = mapimport::MapSeries::Quad24K;
    const mapimport::ImportResult r = importer.Import(scan, options);
    if (!r.ok) state.SkipWithError(r.reason.c_str());
  }
}

void BM_ImportQuad_GdalwarpOnly(benchmark::State& state) {
  const std::string scan = Scan();
  GDALDatasetH source = GDALOpen(scan.c_str(), GA_ReadOnly);
  for (auto _ : state) {
    const std::string out = (Work() / "warped.tif").string();
    const char* args[] = {"-overwrite", "-t_srs", "EPSG:26716", "-r", "bilinear", "-dstalpha", "-et", "0.125", nullptr};
    GDALWarpAppOptions* o = GDALWarpAppOptionsNew(const_cast<char**>(args), nullptr);
    GDALDatasetH warped = GDALWarp(out.c_str(), nullptr, 1, &source, o, nullptr);
    GDALWarpAppOptionsFree(o);
    if (!warped) state.SkipWithError("gdalwarp failed");
    GDALClose(warped);
  }
  GDALClose(source);
}

BENCHMARK(BM_ImportQuad_Ours)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ImportQuad_GdalwarpOnly)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

const bool kDeclared = [] {
  benchratio::Declare({"BM_ImportQuad_Ours/iterations:2/real_time", "BM_ImportQuad_GdalwarpOnly/iterations:2/real_time",
                       "whole import of a 250 dpi quad vs gdalwarp's warp alone"});
  return true;
}();

}  // namespace
