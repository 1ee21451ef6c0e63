#pragma once
// What a map export makes, without its window: the region of the map image, the output
// size and depth, the ground positions of the picture's corners, and the export wizard's
// rules (scale and output-size boxes, captions, what is enabled) and stored settings.
#include <cstdint>
#include <string>

#include "geodesy/coordinates.h"
#include "imagefiles/georeference.h"
#include "maplib/mapinfo.h"

namespace maplib {
class IniFile;
}

namespace viewer {

using imagefiles::ExportCorners;
using imagefiles::PictureGeoreference;

// A rectangle of map-image pixels, both ends included: left..right is right - left + 1
// columns.
struct PixelRegion {
  int64_t left = 0, top = 0, right = -1, bottom = -1;
  int64_t Width() const { return right - left + 1; }
  int64_t Height() const { return bottom - top + 1; }
  bool Empty() const { return right < left || bottom < top; }
  bool operator==(const PixelRegion&) const = default;
};

// The whole image of `sizeX` x `sizeY` pixels.
PixelRegion EntireRegion(int64_t sizeX, int64_t sizeY);
// The image pixels a view shows: from the pixel under the view's top-left window pixel
// to the last image column and row the view shows at all (a view larger than the image
// ends at the image's last pixel). `firstX`.. are image coordinates (fractional) of the
// view's top-left and bottom-right window edges.
PixelRegion ViewedRegion(double firstX, double firstY, double endX, double endY, int64_t sizeX, int64_t sizeY);

// The ground under a region of the map, in the map's UTM zone (NAD27), from the outer
// corners of the region's pixels: the north-west corner is the outer corner of the
// region's top-left pixel, the south-east one that of its bottom-right pixel.
ExportCorners CornersOf(const maplib::MapInfoRecord& map, const PixelRegion& region);

// The georeferencing of a picture of `width` x `height` pixels showing `corners`: its
// outer north-west corner and the ground size of one pixel (y negative, rows grow south).
PictureGeoreference GeoreferenceOf(const ExportCorners& corners, int width, int height);

// The scanning resolution of a map series in pixels per inch of the paper map: 160 for
// the 1:24,000 series, 250 for the others.
int SourceResolution(int mapType);

// The export wizard's stored settings (section "ExportWizard").
struct ExportSettings {
  int what = 0;  // 0 the viewed map, 1 the entire map
  bool toClipboard = true;
  std::string filename = "default.bmp";
  bool infoFile = false, worldFile = false, compress = false, latLonGrid = false, mapName = true, resample = false;
  long double resampleScale = 50;

  void Read(const maplib::IniFile& ini);
  void Write(maplib::IniFile& ini) const;
};

// The extension of a world file for a picture: ".tif" gives ".tfw", ".bmp" ".bpw";
// an extension shorter than three letters gives ".tfw".
std::string WorldFileExt(const std::string& name);
// `name` with its extension replaced (or added).
std::string WithExtension(const std::string& name, const std::string& extension);

// The wizard's boxes and their rules. Box texts are kept as typed; the numbers are read
// from them leniently, as the dialog does.
class ExportWizardModel {
 public:
  ExportSettings settings;
  std::string scaleText = "50.0", finalWidthText, finalHeightText;
  bool includeAnnotations = true, utmGrid = false, names = false, descriptions = true, notes = false;
  bool force8Bit = false;
  int64_t viewedWidth = 0, viewedHeight = 0, entireWidth = 0, entireHeight = 0;

  int64_t SourceWidth() const { return settings.what == 1 ? entireWidth : viewedWidth; }
  int64_t SourceHeight() const { return settings.what == 1 ? entireHeight : viewedHeight; }
  // 1..100 with resampling on (an unreadable box gives 100); 100 with it off.
  long double Scale() const;
  // The output size: the boxes with resampling on (an unreadable box gives the source
  // size), the source size with it off; never below one pixel.
  int64_t FinalWidth() const;
  int64_t FinalHeight() const;
  int BitsPerPixel() const;
  // "Exported image will occupy N bytes in memory."
  std::string MemoryText() const;

  // With resampling off the output boxes show the source size.
  void UpdateStats();
  // The scale box was edited: the output boxes follow it.
  void ScaleEdited();
  // The scale box was left: it shows the scale with one decimal.
  void ScaleLeft();
  // An output box was edited: the scale follows it (the height first limited to 5..500),
  // and both boxes and the scale box are written from that scale.
  void WidthEdited();
  void HeightEdited();

  // The captions of the file boxes for the current file name.
  std::string InfoFileCaption() const;
  std::string WorldFileCaption() const;

  // "&Export Map to GIS/CAD...": the entire map to `folder`/<map file>.TIF with a world
  // file and an information file, uncompressed, not resampled.
  void PresetForGis(const std::string& folder, const std::string& mapFilename);
  // "Special Export": the map to <folder of the current name>/<map file>.BMP.
  void PresetForSpecial(const std::string& mapFilename);

 private:
  void BoxesFromScale(long double scale);
};

// The browse dialog's filters, and which one a name selects (1-based; 7 "All Files").
extern const char* const kExportFileFilter;
int ExportFilterIndex(const std::string& name);
// A chosen name without a dot gets the extension of the chosen filter.
std::string WithFilterExtension(const std::string& name, int filterIndex);

}  // namespace viewer
