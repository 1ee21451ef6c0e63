/*
 * Carries a seaming run from the checked job to the written files. RunSeaming validates corners,
 * output path and type, lays out map area and collars, and sizes bands of rows to the memory
 * limit. A Run value holds the shared state: FindMaps scans the whole area once to list source
 * maps in copy order. Then, for each band, FillFrom loads, georeferences, matches and copies every
 * listed map whose rows meet the band, before the collar is drawn and the band written. Companion
 * files follow only once the picture is finished.
 */
#include "mosaika/seamingrun.h"

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <vector>

#include "common/daydate.h"
#include "geodesy/numberformat.h"
#include "geodesy/utm.h"
#include "maplib/maptable.h"
#include "maplib/safewrite.h"
#include "mosaika/collar.h"
#include "mosaika/outputfiles.h"
#include "mosaika/palettematch.h"
#include "mosaika/sourcemap.h"

namespace mosaika {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::string Grouped(long double v) { return geodesy::FormatGrouped(0, 0, 0, v); }

std::string Elapsed(Clock::time_point since) {
  const double s = std::chrono::duration<double>(Clock::now() - since).count();
  char text[32];
  std::snprintf(text, sizeof text, "%.2f seconds", s);
  return text;
}

// A string of only spaces and tabs gives an empty result; b is used only when a was found.
std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// One run's state; the steps below share it.
struct Run {
  // Borrowed from RunSeaming's arguments; report, output, found and colourMaps are the run's own.
  maplib::MapTable& table;
  const MosaikaJob& job;
  const RunOptions& options;
  SourceLoader& loader;
  maplib::UserInterface& ui;
  const RunHooks& hooks;
  RunReport report;
  MosaicImage output;
  // Set at construction from the job's source scale; FindMapAt and the collar both use it.
  int mapType = 1;
  // The maps the scan found, in the order found (the order they are copied in), with
  // their neatlines in the output's zone and the output rows they cover.
  struct Found {
    int index;
    SourceMap outline;
    // Start as the empty range 0..-1 until OutputRowRange fills them; they decide which bands use
    // the map.
    int64_t firstRow, lastRow;
  };
  std::vector<Found> found;
  // Kept across bands, so a map reaching into several bands is reloaded for each but matched, and
  // its warnings logged, only the first time.
  std::map<int, std::array<uint8_t, 256>> colourMaps;  // each map's colours, matched once

  // With no hook set the run never stops.
  bool Stop() { return hooks.stopRequested && hooks.stopRequested(); }
  void Progress(const RunProgress& p) {
    if (hooks.progress) hooks.progress(p);
  }
  // A snapshot of the run's totals; map rows and bands done stay zero for the caller to fill in.
  RunProgress Overall(const std::string& mapName = {}) const {
    RunProgress p;
    p.mapName = mapName;
    p.filled = report.filled, p.total = report.total;
    p.bands = report.bands;
    return p;
  }
  // Logs the text, shows it as an error, records the result and returns a copy of the report, so
  // callers can return it directly.
  RunReport Error(const std::string& text, RunResult result = RunResult::Failed) {
    ui.Log(text);
    ui.Message(maplib::MessageKind::Error, text);
    report.result = result;
    return report;
  }
  bool FillFrom(int index, std::string& failure);
  bool FindMaps(std::string& failure, bool& stopped);
};

// Load, georeference, move into the output's UTM zone when needed, match the palette (cached),
// then FillMap. Returns false with `failure` set when loading fails, or with it empty after a
// stop, which lets the band loop tell the two apart.
bool Run::FillFrom(int index, std::string& failure) {
  const maplib::MapInfoRecord& record = table[index];
  SourceMap map;
  map.mapIndex = index;
  map.info = record;
  fs::path file;
  std::string error;
  const Clock::time_point loading = Clock::now();
  ui.Status("Loading source map " + record.MapName + "...");
  if (!loader.Load(index, file, map.image, error)) {
    failure = "FATAL ERROR: Unable to load the input map file " + record.Filename + ", processing aborted.";
    // The loader's own message goes only to the log; the caller shows `failure`.
    if (!error.empty()) ui.Log(error);
    return false;
  }
  ui.Log("Loading source map " + record.MapName + " from " + file.string());
  ui.Status("Computing source map georeferancing...");
  GeoreferenceSource(map);
  ui.Log(record.MapName + " loaded in " + Elapsed(loading));
  ui.Status("Filling output image...");
  // Maps already in the output's zone keep the georeference computed above.
  if (map.info.UTMZone != output.record.UTMZone) {
    const Clock::time_point turning = Clock::now();
    ui.Status("Computing source map georeferancing for UTM zone " + std::to_string(output.record.UTMZone));
    TranslateZone(map, output.record);
    ui.Log(record.MapName + " UTM Zone translated in " + Elapsed(turning));
  }
  auto known = colourMaps.find(index);
  if (known == colourMaps.end()) {
    const Clock::time_point matching = Clock::now();
    const PaletteMatch m = MatchPalette(map.image.palette, map.image.palette.size(), output.palette);
    for (const std::string& w : m.warnings) ui.Log(w);
    ui.Log("(" + std::to_string(m.newColours) + "/" + std::to_string(output.palette.size()) + ") Colors matched in " +
           Elapsed(matching));
    known = colourMaps.emplace(index, m.colourMap).first;
  }
  const Clock::time_point filling = Clock::now();
  ui.Status("Scanning new map for source data (FillMap.1) ...");
  bool stopped = false;
  // The callback reports the run's total plus this map's pixels so far and polls for a stop;
  // returning false asks FillMap to end early.
  const int64_t copied = FillMap(map, output, known->second, [&](const FillProgress& f) {
    RunProgress p = Overall(record.MapName);
    p.mapRowsDone = f.rowsDone, p.mapRows = f.rows;
    p.filled += static_cast<uint64_t>(f.copied);
    ui.Status("Working from input row " + Grouped(f.rowsDone) + " moved " + Grouped(f.copied) + " pixels, " +
              PercentText(p.total, p.filled));
    Progress(p);
    if (Stop()) stopped = true;
    return !stopped;
  });
  // Added even after a stop, so the report holds what was actually copied.
  report.filled += static_cast<uint64_t>(copied);
  ui.Log("Copied " + Grouped(copied) + " pixels from " + record.MapName + " in " + Elapsed(filling));
  ui.Status("");
  if (job.extraLog) ui.Log("Release SourceImage");
  // Emptied explicitly so the release falls between the two extra-log lines.
  map.image = {};
  if (job.extraLog) ui.Log("Release SourceImage DONE");
  return !stopped;
}

// The sparse scan of the map area for the maps to copy. A sample is still to be found
// when no map found so far covers it (exactly the pixels FillMap would have written, so
// the scan needs no pixels and a run in strips copies the same maps in the same order as
// a run of the whole image). False when the run ends (`failure` says why, or `stopped`).
bool Run::FindMaps(std::string& failure, bool& stopped) {
  // Sample spacing in output pixels: every 4th row and 10th column normally, every 50th and 300th
  // with fastSeek.
  const int64_t rowStep = job.fastSeek ? 50 : 4, colStep = job.fastSeek ? 300 : 10;
  const int64_t top = output.areaTop, bottom = output.areaTop + output.areaHeight - 1;
  const int64_t left = output.areaLeft, right = output.areaLeft + output.areaWidth - 1;
  // Every step from the top and the left, and the last row and column.
  std::vector<int64_t> rows, columns;
  for (int64_t y = top; y <= bottom; y += rowStep) rows.push_back(y);
  // Example: rows 0 to 9 with step 4 give 0, 4, 8 and then 9; for rows 0 to 8 the loop already
  // ends on 8, so it is not added twice.
  if ((bottom - top) % rowStep != 0) rows.push_back(bottom);
  for (int64_t x = left; x <= right; x += colStep) columns.push_back(x);
  if ((right - left) % colStep != 0) columns.push_back(right);
  uint64_t samples = 0;
  size_t lastCover = 0;  // neighbouring samples mostly lie on the same map
  const auto covered = [&](int64_t x, int64_t y) {
    // Tries the map that covered the previous sample first, then every map in found order,
    // remembering the hit.
    if (lastCover < found.size() && CoversPixel(found[lastCover].outline, output, x, y)) return true;
    for (size_t i = 0; i < found.size(); ++i)
      if (CoversPixel(found[i].outline, output, x, y)) return lastCover = i, true;
    return false;
  };
  for (const int64_t y : rows) {
    // Stop is polled once per row, before its samples.
    if (Stop()) return stopped = true, false;
    ui.Status("Scanning destination at image row " + Grouped(y) + " " + PercentText(report.total, report.filled) +
              " (" + Grouped(static_cast<long double>(samples)) + ")");
    Progress(Overall());
    for (const int64_t x : columns) {
      ++samples;
      if (covered(x, y)) continue;
      long double e, n;
      maplib::PixelToUTM(output.record, static_cast<long double>(x), static_cast<long double>(y), e, n);
      geodesy::LatLon ll;
      // Samples whose position cannot be turned into NAD27 latitude and longitude are skipped.
      if (!geodesy::TryUTMToLatLon(geodesy::UtmCoord{e, n, output.record.UTMZone, geodesy::kNAD27}, geodesy::kNAD27,
                                   ll))
        continue;
      // A negative index means no map of the run's type covers the point within kCornerTolerance;
      // a map already found is not added again.
      const int index = table.FindMapAt(ll, mapType, kCornerTolerance);
      if (index < 0 || std::any_of(found.begin(), found.end(), [&](const Found& f) { return f.index == index; }))
        continue;
      // Checked before adding, so the run fails on the first map past kMaxSourceMaps.
      if (found.size() >= kMaxSourceMaps) {
        failure = "FATAL ERROR: This Mosaika needs more than " + std::to_string(kMaxSourceMaps) +
                  " source maps; make the area smaller. Processing aborted.";
        return false;
      }
      // The outline is taken in the output's zone, so CoversPixel and OutputRowRange work in
      // output pixels.
      Found f{index, Outline(table[index], output.record.UTMZone), 0, -1};
      OutputRowRange(f.outline, output, f.firstRow, f.lastRow);
      found.push_back(std::move(f));
    }
  }
  return true;
}

}  // namespace

// Returns 0, which RunOptions reads as no limit, when the page count or size is unavailable; 16
// GiB of memory gives 8 GiB.
uint64_t DefaultMemoryLimit() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 2;
}

std::string PercentText(uint64_t total, uint64_t done) {
  // Truncated integer percent: total 3 and done 2 give "66%" followed by the grouped counts.
  if (total == 0) return "---%";
  return std::to_string(done * 100 / total) + "% (" + Grouped(static_cast<long double>(done)) + "/" +
         Grouped(static_cast<long double>(total)) + ")";
}

// Checks that need no work come first, questions included, so nothing is computed before a
// refusal; each early return leaves the report's result Failed, Stopped or Declined.
RunReport RunSeaming(maplib::MapTable& table, const MosaikaJob& job, const RunOptions& options, SourceLoader& loader,
                     maplib::UserInterface& ui, const RunHooks& hooks) {
  const Clock::time_point started = Clock::now();
  const long double genDate = common::DayDateFromUnix(static_cast<double>(std::time(nullptr)));
  // Aggregate order follows Run's fields: the two empty braces after hooks are report and output,
  // then mapType, found and colourMaps.
  Run run{table, job, options, loader, ui, hooks, {}, {}, SourceMapType(job.sourceScale), {}, {}};
  ui.Status("Preparing to seam...");
  const CornerGeometry g = ComputeUTMCorners(table, job);
  // The corners are checked against each other before any file is touched.
  if (g.northWest.Easting > g.southEast.Easting)
    return run.Error(
        "North West corner must be West of South West corner!\r\n\r\nPlease fix corners or Width and try again.");
  if (g.northWest.Northing < g.southEast.Northing)
    return run.Error(
        "North West corner must be North of South West corner!\r\n\r\nPlease fix corners or Height and try again.");
  fs::path path = job.OutputPath();
  if (Trimmed(path.string()).empty())
    return run.Error("FATAL ERROR: Please specify an output filename to write a Mosaika to.");
  // A bare file name is written in the current folder.
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  ui.Status("Force directories " + folder.string());
  std::error_code ec;
  // The error code is not examined here; the is_directory test below alone decides failure.
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec))
    return run.Error("FATAL ERROR: Unable to create directory '" + folder.string() +
                     "' for the output file. Processing aborted.");
  OutputKind kind = OutputKindOf(path);
  if (kind == OutputKind::Unsupported) {
    // Asked before the work rather than after it; an unattended run never asks.
    const std::string question =
        "The choosen file extension is not supported. Would you like to save the Mosaika as a bitmap?";
    // An unattended run fails instead of asking. A confirmed one switches to a bitmap before the
    // existence check, so that check and any overwrite concern the file actually written.
    if (options.autoRun || !ui.Confirm(question)) return run.Error("The Mosaika image was not saved!");
    path.replace_extension(".BMP");
    kind = OutputKind::Bmp;
  }
  if (fs::exists(path, ec)) {
    ui.Status("Output file exists.");
    if (options.autoRun) {
      ui.Log("Overwriting existing file " + path.string());
    } else if (!ui.Confirm("The output file " + path.string() + " already exists. Is it OK to overwrite this file?")) {
      ui.Log("FATAL ERROR: User declined to overwrite the existing output file " + path.string() + ".");
      // Not routed through Error: the decline is only logged, no error message is shown, and the
      // result is Declined.
      run.report.result = RunResult::Declined;
      return run.report;
    }
  }
  // The base map supplies the output's pixel scale and reference record.
  if (g.baseMap < 0) return run.Error("No map source found for base of destination map, processing aborted.");

  const maplib::MapInfoRecord& base = table[g.baseMap];
  // Without recollaring all collars are zero, so the output is just the map area.
  const Collars collars = job.recollar ? CollarsForPixelSize(base.UTMScaleX) : Collars{0, 0, 0, 0, 0, 0, 0};
  run.report.collars = collars;
  ui.Status("Setting image bounds.");
  const PixelSize area = MapAreaPixels(g, base.UTMScaleX, base.UTMScaleY);
  if (area.width <= 0 || area.height <= 0)
    return run.Error("FATAL ERROR: The Mosaika area is empty; check its corners, width and height.");
  MosaicImage& out = run.output;
  // The map area sits inside the output, offset by the left and top collars; the output size adds
  // all four sides.
  out.areaLeft = collars.left, out.areaTop = collars.top;
  out.areaWidth = area.width, out.areaHeight = area.height;
  out.width = area.width + collars.left + collars.right;
  out.height = area.height + collars.top + collars.bottom;
  out.northWest = g.northWest, out.southEast = g.southEast;
  out.record = OutputRecord(base, g, job.northWest, job.southEast, area.width, area.height, collars, genDate,
                            path.filename().string());
  out.palette = InitialPalette();
  run.report.width = out.width, run.report.height = out.height;
  // Only map-area pixels make up the total, so progress percentages leave the collars out.
  run.report.total = static_cast<uint64_t>(area.width) * static_cast<uint64_t>(area.height);

  // One byte per pixel, with rows padded to a multiple of 4 bytes: a width of 1001 gives a stride
  // of 1004.
  const uint64_t stride = (static_cast<uint64_t>(out.width) + 3) / 4 * 4;
  const uint64_t bytes = stride * static_cast<uint64_t>(out.height);
  int64_t bandRows = out.height;
  // Example: stride 1004, height 10000 and a limit of 4,000,000 give bands of 3984 rows, and
  // (10000 + 3983) / 3984 = 3 bands; a limit below one row still gives one-row bands.
  if (options.memoryLimit > 0 && bytes > options.memoryLimit)
    bandRows = std::max<int64_t>(1, static_cast<int64_t>(options.memoryLimit / stride));
  // Only kinds that WritesInBands accepts can be built band by band; an output that must be whole
  // and does not fit is refused before any work.
  if (bandRows < out.height && !WritesInBands(kind, job.compress))
    return run.Error("FATAL ERROR: The Mosaika needs " + Grouped(static_cast<long double>(bytes)) +
                     " bytes, more than the memory allowed; write it as a .CV3 map or an uncompressed .BMP, "
                     "which are made in strips.");
  run.report.bands = (out.height + bandRows - 1) / bandRows;
  const std::string allocating = Grouped(static_cast<long double>(out.width) * static_cast<long double>(out.height));
  ui.Status("Allocating " + allocating + " bytes for output image...");

  SaveSettings save{job.compress, job.cv3Compression, options.cacheDir, {}};
  MosaicWriter writer(path, kind, save, ui);
  CollarRequest collar;
  collar.mapName = path.stem().string();
  collar.title = job.title;
  collar.utmGrid = job.utmGrid, collar.latLonGrid = job.latLonGrid, collar.scale = job.addScale;
  collar.sourceMapType = run.mapType;
  collar.collars = collars;
  collar.logoFile = options.programDir / "MKLogo.BMP";

  {
    std::string failure;
    bool stopped = false;
    // The scan runs once over the whole area before any band is allocated, so every band sees the
    // same list.
    if (!run.FindMaps(failure, stopped)) {
      if (stopped) return run.Error("User aborted Mosaika run...", RunResult::Stopped);
      return run.Error(failure);
    }
  }
  // The maps are copied in the order found, so that is the order of use, known now for
  // the collar of every strip.
  for (const Run::Found& f : run.found) run.report.usedMaps += "  " + table[f.index].MapName;
  collar.collarText = CollarText(out.record.UTMZone, run.report.usedMaps);
  // Bands run top to bottom; the last may be shorter than bandRows.
  for (int64_t first = 0; first < out.height; first += bandRows) {
    const int64_t count = std::min(bandRows, out.height - first);
    if (!out.AllocateBand(first, count))
      return run.Error(
          ImageFailureText(" allocating system memory for output bitmap using vic_AllocImage", "Not enough memory"));
    if (first == 0) {
      ui.Log("Allocated " + allocating + " bytes for output image...");
      ui.Status("Clearing destination image data...");
      // The writer starts once, after the first band's buffer exists; a failed Begin, WriteBand or
      // Finish returns the report with its result still Failed.
      if (!writer.Begin(out)) return run.report;
    }
    // The maps that cover rows of this band, in the order the scan found them.
    std::string failure;
    bool stopped = false;
    for (const Run::Found& f : run.found) {
      // A map whose rows end before the band, or start at or after its end, is skipped.
      if (f.lastRow < first || f.firstRow >= first + count) continue;
      if (!run.FillFrom(f.index, failure)) {
        // FillFrom leaves failure empty only on a stop.
        stopped = failure.empty();
        break;
      }
    }
    if (stopped) {
      // The partly written output is discarded on a stop and on a failure alike.
      writer.Discard();
      return run.Error("User aborted Mosaika run...", RunResult::Stopped);
    }
    if (!failure.empty()) {
      writer.Discard();
      return run.Error(failure);
    }
    if (job.recollar) {
      if (first == 0) ui.Log("Annotate Map");
      // AnnotateMap runs for every band; its log lines appear only for the first.
      const std::string logo = AnnotateMap(out, collar);
      if (first == 0 && job.addScale) ui.Log("MKLogo Result: " + logo);
      if (job.extraLog && first == 0) ui.Log("Map annotation done.");
    }
    if (first == 0) {
      ui.Status("Saving image...");
      ui.Log("Saving image...");
    }
    if (!writer.WriteBand(out)) return run.report;
    RunProgress p = run.Overall();
    // Example: with bands of 3984 rows, the band starting at row 7968 is band 3.
    p.bandsDone = first / bandRows + 1;
    run.Progress(p);
  }
  const Clock::time_point saving = Clock::now();
  if (!writer.Finish(out)) return run.report;
  // The companions, once the picture is in place.
  std::string error;
  // WriteMapRecord gets the picture's path; the messages name the .MI file beside it.
  if (kind == OutputKind::MapForViewer) {
    fs::path mi = path;
    mi.replace_extension(".MI");
    ui.Status("Saving Cartavo MI file to " + mi.string());
    if (!maplib::WriteMapRecord(path, out.record)) return run.Error("FATAL ERROR: Unable to write " + mi.string());
    ui.Status("MI file saved to " + mi.string());
    ui.Log("Mosaika image saved to " + path.string() + " as bitmap.");
  } else if (kind == OutputKind::Tif) {
    fs::path tfw = path;
    tfw.replace_extension(".tfw");
    ui.Status("Saving Mosaika GIS/CAD worldfile as " + tfw.string());
    // A TIF output gets a world file; a failed write ends the run with its error text.
    if (!maplib::WriteFileSafely(tfw, MosaikaWorldFileText(out.record), &error)) return run.Error(error);
    ui.Log("Mosaika GIS/CAD worldfile saved as " + tfw.string());
    ui.Log("Mosaika image saved to " + path.string() + " as TIF.");
  } else {
    ui.Log("Mosaika image saved to " + path.string() + ".");
  }
  fs::path txt = path;
  txt.replace_extension(".txt");
  // The information text file is written for every output kind.
  if (!maplib::WriteFileSafely(txt, MosaikaInfoText(out.record, run.report.usedMaps), &error)) return run.Error(error);
  ui.Log("Detailed information about this Mosaika map written to " + txt.string());
  ui.Log("Image saved in " + Elapsed(saving));
  const uintmax_t size = fs::file_size(path, ec);
  // A size that cannot be read is logged as 0 bytes.
  ui.Log("Output image " + path.string() + " occupies " + Grouped(static_cast<long double>(ec ? 0 : size)) + " bytes.");
  ui.Status("Release output image memory.");
  out.ReleaseBand();
  ui.Log("Output image buffer released.");
  ui.Log("Mosaika generated with portions of these USGS quadrangles:\r\n" + run.report.usedMaps);
  ui.Log("Mosaika run complete in " + Elapsed(started));
  ui.Status("");
  // Set last, so only a complete run reports Done with a written path.
  run.report.written = path;
  run.report.result = RunResult::Done;
  return run.report;
}

}  // namespace mosaika
