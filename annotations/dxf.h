#pragma once
// The drawing a waypoint can carry (DxfFile, DxfScale, DxfRotation, DxfNoOffset): a DXF
// file read by a small line scanner that knows POLYLINE, VERTEX, SEQEND and the x, y and
// bulge group codes, and nothing else; every other entity is skipped. Reading gives the
// segments in drawing units; placing them gives screen polylines in pixels, arcs broken
// into straight pieces. Nothing here draws: the renderer turns the pieces into painter
// calls and clips them to the view.
//
// The y axis: DXF y grows north, the screen's y grows south. The scanner reverses the
// sign of every y (and of every bulge, since a mirror turns an arc's sense) once, when it
// reads them, so a segment is in the screen's orientation and placing it only rotates
// and scales. North is up.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "annotations/annoenv.h"

namespace annotations {

// One piece between two vertices of a polyline, in drawing units, with x east and y
// south (the file's y with its sign reversed). The bulge belongs to the vertex the
// segment leaves, also sign-reversed: tan(included angle / 4), positive when the arc
// turns counter-clockwise in these coordinates.
struct DxfSegment {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, bulge = 0;
};

struct DxfDrawing {
  std::vector<DxfSegment> segments;
  // The file had more than the reader takes (kDxfMaxBytes, kDxfMaxSegments); the
  // segments are those of its first part.
  bool truncated = false;
};

using DxfPoint = std::pair<double, double>;  // screen pixels, x right, y down
using DxfPolyline = std::vector<DxfPoint>;

// Limits against files that are broken or made to hurt. A waypoint's drawing is a
// sketch (a building, a trail junction), far below all of them.
inline constexpr std::uintmax_t kDxfMaxBytes = 64u << 20;  // only the first 64 MiB are read
inline constexpr std::size_t kDxfMaxSegments = 250'000;    // later segments are dropped
// An arc's pieces are 15 / (2 r) radians apart, about 7.5 pixels long; a huge radius or an
// absurd scale would ask for billions. An arc gets at most this many pieces (then evenly
// spread), which at 7.5 pixels is a circumference of 30,000 pixels, larger than any
// view.
inline constexpr int kDxfMaxArcPieces = 4096;
// All the points of one placed drawing. Past it, each remaining arc gets only a coarse
// shape (at most 16 pieces), so a drawing of many huge arcs cannot exhaust memory.
inline constexpr std::size_t kDxfMaxPlacedPoints = 4'000'000;
// Bulges below this are straight lines.
inline constexpr double kDxfMinBulge = 0.0001;

// Scans DXF text (the whole file's bytes). Lines end in LF, CR LF or CR. Unless
// `noOffset`, the first x and the first y read in the text (wherever they stand, a
// header's included) are subtracted from every x and y, which puts the drawing's start on
// the waypoint.
DxfDrawing ParseDxf(std::string_view text, bool noOffset);

// The file a waypoint names: `dxfFile` as written (backslashes of Windows names taken as
// "/"), else its bare name, in any letter case, in the folder of `sourceFile` (the
// annotation file the waypoint came from). Empty when neither is a regular file.
std::filesystem::path FindDxfFile(const std::string& dxfFile, const std::string& sourceFile);

// Reads the drawing (or takes it from the cache, kept by path, size and modification
// time, so a redraw does not read the file again). False when the file cannot be
// found, with "DXF File : <DxfFile> could not be found." in the log and, while logging
// is on, "DXF File Not Found: <name>", the name being the last place looked (the bare
// name beside the source file, or the name as written when there is no source file).
bool LoadDxf(const std::string& dxfFile, const std::string& sourceFile, bool noOffset, const AnnotationEnvironment& env,
             DxfDrawing& out);

// Forgets every cached drawing.
void ClearDxfCache();

// The drawing placed with its origin at pixel (px, py): `scale` metres per drawing unit,
// turned clockwise by `rotationDeg` degrees, at `metresPerPixel`. One polyline per
// segment, in segment order: a straight segment gives its two ends; a segment with a
// bulge of kDxfMinBulge or more gives an arc of included angle 4 atan |bulge| in pieces
// 15 / (2 r) radians apart (r the radius in pixels), the last ending exactly at the next
// vertex. Segments whose ends do not come out finite are left out; nothing at all when
// the scale, rotation or metres per pixel make no placement (zero, negative pixel size,
// NaN, infinity).
std::vector<DxfPolyline> PlaceDxf(const DxfDrawing& d, double px, double py, double scale, double rotationDeg,
                                  double metresPerPixel);

}  // namespace annotations
