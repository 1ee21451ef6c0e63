#pragma once
// The text files that go beside an exported picture for GIS and CAD programs: the world
// file (six numbers that place the picture in UTM metres) and the information file (size,
// scale and corners, once for people and once as INI keys for machines).
#include <string>

#include "imagefiles/georeference.h"

namespace imagefiles {

// The six lines of a world file: pixel width, two rotation terms (0), pixel height
// (negative), and the easting and northing of the CENTRE of the top-left pixel. GIS
// programs (GDAL, and everything built on it) read the last two as the pixel centre, so
// a picture whose world file held the outer corner would sit half a pixel too far east
// and north. Numbers: 12 decimals, right-aligned in 14 characters; the first four lines
// end with CR LF, the last two with LF (as the files other programs already read).
std::string WorldFileText(const PictureGeoreference& g);

// What the information file states besides the picture itself.
struct InfoFileFacts {
  std::string programVersion;  // "Cartavo Version = ..."
  std::string imageFilename;   // the picture as written
  std::string dateTime;        // the current date and time as the user reads them
};
// The 46 lines, each ending in CR LF.
std::string InfoFileText(const InfoFileFacts& facts, int width, int height, const ExportCorners& corners);

// Writes the file whole (temporary file, then rename); false with `error` naming the file.
bool WriteWorldFile(const std::string& path, const PictureGeoreference& g, std::string* error);
bool WriteInfoFile(const std::string& path, const InfoFileFacts& facts, int width, int height,
                   const ExportCorners& corners, std::string* error);

}  // namespace imagefiles
