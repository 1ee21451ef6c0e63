#pragma once
// What a seaming run leaves on disk: the map for the viewer (".CV3" container of the
// bitmap, its ".MI" record) or a picture (BMP, EPS, GIF, PCX, PNG, TIF with a world
// file), and in both cases the information text (".txt").
#include <filesystem>
#include <memory>
#include <string>

#include "maplib/mapinfo.h"
#include "maplib/userinterface.h"
#include "mosaika/corners.h"
#include "mosaika/mosaicimage.h"

namespace mosaika {

// The output's record: the base map's with the Mosaika's own name, size, date, corners
// and origin (the origin includes the collars).
maplib::MapInfoRecord OutputRecord(const maplib::MapInfoRecord& base, const CornerGeometry& g,
                                   const geodesy::LatLon& northWest, const geodesy::LatLon& southEast,
                                   int64_t areaWidth, int64_t areaHeight, const Collars& collars, long double genDate,
                                   const std::string& outputName);

// The information text, each line ending in CR LF.
std::string MosaikaInfoText(const maplib::MapInfoRecord& r, const std::string& usedMaps);
// The world file: pixel size, two zeros, row step, and the UTM of the centre of pixel
// (0, 0).
std::string MosaikaWorldFileText(const maplib::MapInfoRecord& r);

// The kinds of output by the path's extension.
enum class OutputKind { MapForViewer, Bmp, Eps, Gif, Pcx, Png, Tif, Unsupported };
OutputKind OutputKindOf(const std::filesystem::path& path);
// Whether the kind can be written a band at a time (the image need not fit in memory).
bool WritesInBands(OutputKind kind, bool compress);

struct SaveSettings {
  bool compress = false;           // run-length BMP, strongest PNG and TIF coding
  int cv3Compression = 2;          // job's list item: 0 maximum, 1 high, 2 low
  std::filesystem::path cacheDir;  // where the ".CV3" bitmap is made
  std::string usedMaps;
};

// Writes the output a band at a time (the bands arrive top to bottom); the picture
// appears under its name only when Finish succeeds. Every failure is said through `ui`
// (the error box of the run) and gives false.
class MosaicWriter {
 public:
  MosaicWriter(const std::filesystem::path& path, OutputKind kind, const SaveSettings& settings,
               maplib::UserInterface& ui);
  ~MosaicWriter();
  bool Begin(const MosaicImage& image);
  bool WriteBand(const MosaicImage& band);
  bool Finish(const MosaicImage& image);
  // Leaves nothing behind (stop or failure).
  void Discard();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The run's message for a failed image step ("Fatal error while processing image! ...").
std::string ImageFailureText(const std::string& what, const std::string& errorText);

}  // namespace mosaika
