/*
 * Computes the numbers behind map export. It takes a map's pixel region (the whole map or the part
 * the window shows), finds that region's UTM and NAD27 latitude/longitude corners, and derives the
 * georeference of the picture written from it. ExportSettings reads and writes the wizard's
 * choices under the "ExportWizard" ini section using the same keys both ways. ExportWizardModel
 * keeps the scale box and the final width and height boxes consistent by recomputing both sizes
 * from one percentage clamped to 1 to 100. The filename helpers derive the info-file, world-file
 * and file-dialog extensions.
 */
#include "viewer/export/exportplan.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/numtext.h"
#include "geodesy/numberformat.h"
#include "geodesy/utm.h"
#include "maplib/inifile.h"
#include "maplib/maptable.h"

namespace viewer {

namespace {

constexpr const char* kSection = "ExportWizard";

// Each character goes through unsigned char because toupper and tolower are undefined for negative
// char values.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The extension with its dot, or "" (a dot in a folder name is no extension).
std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("/\\");
  // A dot before the last slash is in a folder name: "maps.v2/quad" gives "", while
  // "maps/quad.tif" gives ".tif".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return name.substr(dot);
}

// Leading blanks and trailing blanks do not make a number unreadable.
bool ReadNumber(const std::string& text, long double& out) {
  const size_t a = text.find_first_not_of(' ');
  // Empty or all-blank text is unreadable. Otherwise only the span from the first to the last
  // non-blank reaches ParseFloat, so " 12.5 " parses as 12.5.
  if (a == std::string::npos) return false;
  const size_t b = text.find_last_not_of(' ');
  return common::ParseFloat(std::string_view(text).substr(a, b - a + 1), out);
}

// llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int64_t RoundToInt(long double x) { return static_cast<int64_t>(std::llround(x)); }

}  // namespace

// The bounds are inclusive: a 100×50 map gives {0, 0, 99, 49}.
PixelRegion EntireRegion(int64_t sizeX, int64_t sizeY) { return {0, 0, sizeX - 1, sizeY - 1}; }

PixelRegion ViewedRegion(double firstX, double firstY, double endX, double endY, int64_t sizeX, int64_t sizeY) {
  PixelRegion r;
  // The start is floored and kept inside the map. The max with 0 keeps clamp's upper bound from
  // dropping below its lower bound when a size is 0.
  r.left = std::clamp<int64_t>(static_cast<int64_t>(std::floor(firstX)), 0, std::max<int64_t>(0, sizeX - 1));
  r.top = std::clamp<int64_t>(static_cast<int64_t>(std::floor(firstY)), 0, std::max<int64_t>(0, sizeY - 1));
  // The last pixel shown at all: the window's right edge at x = 10.0 shows pixel 9.
  r.right = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(endX)) - 1, r.left, sizeX - 1);
  // The end is clamped to at least the start, so the region always has at least one pixel. endY
  // 10.2 gives ceil 11, minus 1, which is row 10.
  r.bottom = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(endY)) - 1, r.top, sizeY - 1);
  return r;
}

ExportCorners CornersOf(const maplib::MapInfoRecord& map, const PixelRegion& region) {
  ExportCorners c;
  const int zone = map.UTMZone;
  // Pixel offsets become ground coordinates through the map's per-pixel scale: origin 500000,
  // scale 2.5 and left 40 give a west edge of 500100.
  const long double west = map.UTMOriginX + region.left * map.UTMScaleX;
  const long double north = map.UTMOriginY + region.top * map.UTMScaleY;
  // Whole pixels: the region's last column ends one pixel width after its start.
  const long double width = region.Width() * map.UTMScaleX;
  const long double step = region.Height() * map.UTMScaleY;  // negative: rows grow south
  c.nw = geodesy::MakeUTM(zone, west, north);
  c.ne = geodesy::MakeUTM(zone, west + width, north);
  c.sw = geodesy::MakeUTM(zone, west, north + step);
  c.se = geodesy::MakeUTM(zone, west + width, north + step);
  // All four corners are converted on the kNAD27 datum.
  c.nwLL = geodesy::UTMToLatLon(c.nw, geodesy::kNAD27);
  c.neLL = geodesy::UTMToLatLon(c.ne, geodesy::kNAD27);
  c.seLL = geodesy::UTMToLatLon(c.se, geodesy::kNAD27);
  c.swLL = geodesy::UTMToLatLon(c.sw, geodesy::kNAD27);
  // Because step is negative, sw lies south of nw and heightMetres comes out positive.
  c.widthMetres = c.ne.Easting - c.nw.Easting;
  c.heightMetres = c.nw.Northing - c.sw.Northing;
  return c;
}

PictureGeoreference GeoreferenceOf(const ExportCorners& corners, int width, int height) {
  PictureGeoreference g;
  g.zone = corners.nw.Zone;
  g.west = corners.nw.Easting;
  g.north = corners.nw.Northing;
  // From the ground the picture covers, so that a resampled picture whose size was
  // rounded still ends on the region's south-east corner.
  g.pixelX = width > 0 ? corners.widthMetres / width : 0;
  g.pixelY = height > 0 ? -corners.heightMetres / height : 0;
  return g;
}

// Returns 160 for kMap24K maps and 250 for every other map type.
int SourceResolution(int mapType) { return mapType == maplib::kMap24K ? 160 : 250; }

void ExportSettings::Read(const maplib::IniFile& ini) {
  const ExportSettings d;
  // Any stored ExpWhat other than 1 is read as 0. A missing key falls back to a
  // default-constructed ExportSettings.
  what = ini.ReadInteger(kSection, "ExpWhat", d.what) == 1 ? 1 : 0;
  toClipboard = ini.ReadBool(kSection, "ExpToClipboard", d.toClipboard);
  filename = ini.ReadString(kSection, "Filename", d.filename);
  infoFile = ini.ReadBool(kSection, "FileDescFile", d.infoFile);
  worldFile = ini.ReadBool(kSection, "TFWFile", d.worldFile);
  compress = ini.ReadBool(kSection, "Compress", d.compress);
  latLonGrid = ini.ReadBool(kSection, "LLGrid", d.latLonGrid);
  mapName = ini.ReadBool(kSection, "MapName", d.mapName);
  resample = ini.ReadBool(kSection, "Resample", d.resample);
  // The stored ResampleScale is read as is; clamping happens only when Scale() reads scaleText.
  resampleScale = ini.ReadFloat(kSection, "ResampleScale", d.resampleScale);
}

void ExportSettings::Write(maplib::IniFile& ini) const {
  ini.WriteInteger(kSection, "ExpWhat", what);
  ini.WriteBool(kSection, "ExpToClipboard", toClipboard);
  ini.WriteString(kSection, "Filename", filename);
  ini.WriteBool(kSection, "FileDescFile", infoFile);
  ini.WriteBool(kSection, "TFWFile", worldFile);
  ini.WriteBool(kSection, "Compress", compress);
  ini.WriteBool(kSection, "LLGrid", latLonGrid);
  ini.WriteBool(kSection, "MapName", mapName);
  ini.WriteBool(kSection, "Resample", resample);
  ini.WriteFloat(kSection, "ResampleScale", resampleScale);
}

std::string WorldFileExt(const std::string& name) {
  const std::string ext = Lower(ExtensionOf(name));
  if (ext.size() < 4) return ".tfw";
  // Takes the extension's first and last letters plus "w": "map.TIF" gives ".tfw" and "map.png"
  // gives ".pgw". Extensions shorter than three letters, or none, fall back to ".tfw".
  return std::string(".") + ext[1] + ext[3] + "w";
}

std::string WithExtension(const std::string& name, const std::string& extension) {
  const std::string ext = ExtensionOf(name);
  // Whatever ExtensionOf finds is dropped before the new one is appended: "a/quad.bmp" becomes
  // "a/quad.txt".
  return name.substr(0, name.size() - ext.size()) + extension;
}

long double ExportWizardModel::Scale() const {
  if (!settings.resample) return 100;
  long double s = 100;
  // Unreadable text counts as 100, and the clamp turns "250" into 100 and "0" into 1.
  if (!ReadNumber(scaleText, s)) s = 100;
  return std::clamp<long double>(s, 1, 100);
}

int64_t ExportWizardModel::FinalWidth() const {
  long double w = static_cast<long double>(SourceWidth());
  // Unreadable text falls back to the source size. The result is at least 1, so "0.4" rounds to 0
  // and becomes 1.
  if (settings.resample && !ReadNumber(finalWidthText, w)) w = static_cast<long double>(SourceWidth());
  return std::max<int64_t>(1, RoundToInt(w));
}

int64_t ExportWizardModel::FinalHeight() const {
  long double h = static_cast<long double>(SourceHeight());
  if (settings.resample && !ReadNumber(finalHeightText, h)) h = static_cast<long double>(SourceHeight());
  return std::max<int64_t>(1, RoundToInt(h));
}

int ExportWizardModel::BitsPerPixel() const {
  if (force8Bit) return 8;
  // Drawing annotations or the map name needs 24-bit colour; otherwise, and always when force8Bit
  // is set, 8 bits are enough.
  return includeAnnotations || settings.mapName ? 24 : 8;
}

std::string ExportWizardModel::MemoryText() const {
  // Example: 1000×800 at 24 bits gives 2,400,000 plus 56, which is 2,400,056 bytes.
  const long double bytes = static_cast<long double>(FinalWidth()) * FinalHeight() * BitsPerPixel() / 8 + 56;
  return "Exported image will occupy " + geodesy::FormatGrouped(0, 0, 0, bytes) + " bytes in memory.";
}

void ExportWizardModel::UpdateStats() {
  // While resampling is on, the boxes keep what the user typed.
  if (settings.resample) return;
  finalWidthText = std::to_string(SourceWidth());
  finalHeightText = std::to_string(SourceHeight());
}

void ExportWizardModel::BoxesFromScale(long double scale) {
  // Both boxes come from the same percentage, keeping the aspect ratio: a 3000×2000 source at 50
  // gives 1500 and 1000.
  finalWidthText = std::to_string(std::max<int64_t>(1, RoundToInt(SourceWidth() * scale / 100)));
  finalHeightText = std::to_string(std::max<int64_t>(1, RoundToInt(SourceHeight() * scale / 100)));
}

void ExportWizardModel::ScaleEdited() {
  if (!settings.resample) return;
  BoxesFromScale(Scale());
}

// scaleText is rewritten from the clamped value, so an out-of-range entry is replaced when the box
// loses focus.
void ExportWizardModel::ScaleLeft() { scaleText = common::FixedText(Scale(), 1); }

void ExportWizardModel::WidthEdited() {
  long double w = 0;
  // A zero source width would divide by zero, so in that case, as for unreadable text, nothing
  // changes.
  if (!ReadNumber(finalWidthText, w) || SourceWidth() <= 0) return;
  // Example: a 4000-pixel source with 1000 typed gives 25 %, so the height box follows at 25 %.
  // Typing 8000 is clamped to 100 %.
  const long double scale = std::clamp<long double>(w * 100 / SourceWidth(), 1, 100);
  BoxesFromScale(scale);
  scaleText = common::FixedText(scale, 1);
}

void ExportWizardModel::HeightEdited() {
  long double h = 0;
  if (!ReadNumber(finalHeightText, h) || SourceHeight() <= 0) return;
  // The typed height is first clamped to 5 to 500 pixels: with a 2000-pixel source, typing 1000
  // gives 500 and therefore 25 %.
  h = std::clamp<long double>(h, 5, 500);
  const long double scale = std::clamp<long double>(h * 100 / SourceHeight(), 1, 100);
  BoxesFromScale(scale);
  scaleText = common::FixedText(scale, 1);
}

std::string ExportWizardModel::InfoFileCaption() const {
  return "Write description of map image to: " + WithExtension(settings.filename, ".txt");
}

std::string ExportWizardModel::WorldFileCaption() const {
  const std::string ext = WorldFileExt(settings.filename);
  return "Write a " + ext + " worldfile to: " + WithExtension(settings.filename, ext);
}

void ExportWizardModel::PresetForGis(const std::string& folder, const std::string& mapFilename) {
  settings.what = 1;
  settings.toClipboard = false;
  std::string f = folder;
  // A missing trailing slash is added so the folder and the map's filename join into one path.
  if (!f.empty() && f.back() != '/') f += '/';
  settings.filename = f + mapFilename + ".TIF";
  settings.worldFile = true;
  settings.infoFile = true;
  settings.compress = false;
  settings.resample = false;
}

void ExportWizardModel::PresetForSpecial(const std::string& mapFilename) {
  const size_t slash = settings.filename.find_last_of("/\\");
  // Keeps the current folder, including its slash, and replaces only the name; a bare filename
  // yields no folder.
  const std::string folder = slash == std::string::npos ? "" : settings.filename.substr(0, slash + 1);
  settings.filename = folder + mapFilename + ".BMP";
}

const char* const kExportFileFilter =
    "BMP Windows Bitmap (*.bmp);;EPS Encapsulated Postscript (Version 3) (*.eps);;GIF Graphics Interchage Format "
    "(*.gif);;PCX Portable Graphics Exchange (*.pcx);;PNG Portable Network Graphics (*.png);;TIF (Best for GIS & "
    "CAD) (*.tif);;All Files (*.*) (*)";

namespace {
constexpr const char* kFilterExtensions[] = {".BMP", ".EPS", ".GIF", ".PCX", ".PNG", ".TIF"};
}

int ExportFilterIndex(const std::string& name) {
  const std::string upper = Upper(name);
  for (int i = 0; i < 6; ++i)
    if (upper.find(kFilterExtensions[i]) != std::string::npos) return i + 1;
  return 7;
}

std::string WithFilterExtension(const std::string& name, int filterIndex) {
  const size_t slash = name.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // A base name that already has a dot, or an index outside 1 to 6, is returned unchanged.
  // Otherwise the lower-case extension is appended: ("dir.v/map", 5) gives "dir.v/map.png".
  if (base.find('.') != std::string::npos || filterIndex < 1 || filterIndex > 6) return name;
  return name + Lower(kFilterExtensions[filterIndex - 1]);
}

}  // namespace viewer
