// import: makes or extends a map set from georeferenced scans.
#include <iostream>

#include "mapimport/mapimporter.h"
#include "toolkit.h"

namespace {

// The first positional argument is the map-set code and the rest are files; every option is
// checked before the importer opens, so usage errors come before any work is done.
int Import(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"mapset", "name", "type", "collar", "palette"}, {"no-dither"});
  const auto dir = args.Value("mapset");
  if (!dir) throw tool::UsageError("--mapset DIR is needed");
  if (args.Positional().size() < 2) throw tool::UsageError("a map-set code and at least one file are needed");
  mapimport::ImportOptions options;
  // Without --type, the series in the default ImportOptions is kept.
  if (const auto type = args.Value("type")) {
    const auto series = mapimport::SeriesFromText(*type);
    if (!series) throw tool::UsageError("--type is one of 24K, 63K, 100K, 250K, auto");
    options.series = *series;
  }
  if (const auto collar = args.Value("collar")) {
    if (*collar != "keep" && *collar != "trim") throw tool::UsageError("--collar is keep or trim");
    // Only "trim" turns collar trimming on, and "keep" turns it off.
    options.trimCollar = *collar == "trim";
  }
  if (const auto palette = args.Value("palette")) {
    if (*palette != "median" && *palette != "gdal") throw tool::UsageError("--palette is median or gdal");
    options.palette = *palette == "gdal" ? mapimport::PaletteMethod::Gdal : mapimport::PaletteMethod::MedianCut;
  }
  // Dithering stays on unless --no-dither is given.
  options.dither = !args.Flag("no-dither");
  const std::vector<std::string> files(args.Positional().begin() + 1, args.Positional().end());
  if (const auto name = args.Value("name")) {
    // A single --name cannot label several maps, so it is allowed with exactly one file.
    if (files.size() != 1) throw tool::UsageError("--name goes with a single file");
    options.name = *name;
  }

  mapimport::MapSetImporter importer;
  std::string reason;
  // The folder and code are opened first, and if that fails no file is tried.
  if (!importer.Open(*dir, args.Positional()[0], reason)) {
    std::cerr << "cartavo-tool import: " << reason << "\n";
    return 1;
  }
  // n numbers the files from 1 for the heading, so the second of five files is shown as "[2/5]
  // FILE".
  size_t failed = 0, n = 0;
  for (const std::string& file : files) {
    ++n;
    const std::string head = "[" + std::to_string(n) + "/" + std::to_string(files.size()) + "] " + file;
    // Each step the importer reports is printed under the heading, and std::endl flushes it at
    // once so progress appears while the import runs.
    const mapimport::ImportResult r = importer.Import(
        file, options, [&](const std::string& step) { std::cout << head << ": " << step << std::endl; });
    // A failed file is counted and the loop moves on, so one bad raster does not stop the others.
    if (!r.ok) {
      ++failed;
      std::cerr << head << ": not imported: " << r.reason << std::endl;
      continue;
    }
    std::cout << head << ": imported as " << r.record.Filename << " \"" << r.record.MapName << "\", " << r.record.Width
              << " x " << r.record.Height << " pixels of " << static_cast<double>(r.record.UTMScaleX)
              << " m, NAD27 UTM zone " << r.record.UTMZone << (r.resampled ? ", resampled" : ", not resampled")
              << (r.replaced ? ", replacing the earlier import" : "") << std::endl;
  }
  std::cout << files.size() - failed << " of " << files.size() << " files imported into "
            << importer.RecordFile().string() << std::endl;
  // The exit status is 1 when any file failed, even if others were imported, for example "3 of 5
  // files imported".
  return failed == 0 ? 0 : 1;
}

const tool::Registrar kImport{
    {"import",
     "--mapset DIR CODE [--name TEXT] [--type 24K|63K|100K|250K|auto] [--collar keep|trim] [--palette median|gdal] "
     "[--no-dither] FILE...",
     "make or extend a map set from georeferenced rasters (GeoTIFF, any GDAL raster)", Import}};

}  // namespace
