#pragma once
// A seaming job: every setting of the seamer's window and of its ".mkc" job files (the
// same keys as the program's own settings file), the source scales it offers and the
// output path a run writes.
#include <filesystem>
#include <string>

#include "geodesy/coordinates.h"

namespace maplib {
class IniFile;
}

namespace mosaika {

// Which point stays where it is when the width or height changes.
enum FixedPoint : int { kFixNorthWest = 0, kFixSouthEast = 1, kFixCentre = 2 };

// Compression levels of the ".CV3" container as the list shows them.
enum CV3Compression : int { kCV3Maximum = 0, kCV3High = 1, kCV3Low = 2 };

struct MosaikaJob {
  int units = 3;                         // width and height: 0 feet, 1 yards, 2 metres, 3 miles
  int coordinateStyle = 1;               // corner texts: 0 D M S, 1 D M.m, 2 D.d, 3 UTM
  bool fastSeek = true;                  // coarse scan through unmapped areas
  int sourceScale = 0;                   // item of the source scale list (SourceMapType)
  geodesy::LatLon northWest, southEast;  // NAD27
  int fixedPoint = kFixCentre;
  std::filesystem::path exportFile;  // a picture (BMP, EPS, GIF, PCX, PNG, TIF)
  bool compress = false;             // run-length BMP, strongest PNG/TIF coding
  std::filesystem::path mapFile;     // the ".CV3" map for the viewer
  int cv3Compression = kCV3Low;
  bool toViewer = true;  // write mapFile; false: exportFile
  bool recollar = true, utmGrid = true, latLonGrid = false, addScale = true;
  std::string title = "Mosaika Map";
  bool extraLog = false;  // read only: log lines around image releases

  // The file a run writes.
  const std::filesystem::path& OutputPath() const { return toViewer ? mapFile : exportFile; }
};

// The defaults of a job whose outputs go to `seamerDir`.
MosaikaJob DefaultJob(const std::filesystem::path& seamerDir);

// Reads the keys present (section "Config", corners in "NW" and "SE"); the rest keeps
// the values of `job`. The map file always gets the extension ".CV3"; a plain file name
// (no folder) is placed in `seamerDir`.
void ReadJob(const maplib::IniFile& ini, const std::filesystem::path& seamerDir, MosaikaJob& job);
void WriteJob(maplib::IniFile& ini, const MosaikaJob& job);

// Map type and scale text of a source scale item: 0 1:24,000, 1 1:63,360 (Alaska),
// 2 1:100,000, 3 1:250,000 (the last two only from a job file); any other is type 1,
// "Scale Not Selected".
int SourceMapType(int item);
std::string SourceScaleText(int item);
inline constexpr int kSourceScalesListed = 2;

// The float text of job files: general format, 15 significant digits.
std::string JobFloatText(long double value);

// The ".DEF" override and ".LOG" files beside the program.
std::filesystem::path ProgramSideFile(const std::filesystem::path& program, const std::string& extension);

// A job named on the command line: without a folder it is taken from `seamerDir`,
// without an extension it gets ".mkc".
std::filesystem::path CommandLineJobPath(const std::string& argument, const std::filesystem::path& seamerDir);

}  // namespace mosaika
