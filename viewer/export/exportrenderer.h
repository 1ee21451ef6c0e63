#pragma once
// The picture of a map export: the region of the map image at the output size, with
// whatever the export draws onto it (annotations, the map's name), at 8 or 24 bits per pixel.
#include <QImage>
#include <QPainter>

#include <functional>
#include <string>

#include "viewer/export/exportplan.h"

namespace viewer {

struct ExportPictureRequest {
  PixelRegion region;
  int width = 0, height = 0;  // output pixels
  int bitsPerPixel = 24;
  // Draws onto the output picture (annotations, the map's name); null for nothing.
  std::function<void(QPainter&)> draw;
};

// An 8-bit picture keeps the map's palette where the map has one (annotation colours
// become their nearest palette colour); a 24-bit one is RGB888. A resampled picture is
// area-averaged, so thin contour lines stay visible. Null when memory runs out.
QImage RenderExportPicture(const QImage& map, const ExportPictureRequest& request);

// The caption line: "Arial" 8 points (at 96 dots per inch), black on a white box, 2
// pixels from the left edge with its bottom 2 pixels above the picture's bottom.
void DrawCaption(QPainter& p, const QString& text, int pictureHeight);

}  // namespace viewer
