/*
 * Turns an exported picture's placement and corners into the text of its world file and its
 * information file, and writes each through maplib::WriteFileSafely. WorldFileText shifts the
 * stored outer corner to the top-left pixel's centre. InfoFileText writes the same facts twice:
 * formatted for reading, and as INI keys with fixed decimals.
 */
#include "imagefiles/georeffiles.h"

#include "common/numtext.h"
#include "geodesy/coordformat.h"
#include "geodesy/distance.h"
#include "geodesy/numberformat.h"
#include "maplib/safewrite.h"

namespace imagefiles {

namespace {

// FixedText gives 12 decimals, and the result is padded on the left with spaces to at least 14
// characters. Longer numbers, such as eastings or negative values, are kept whole rather than cut.
std::string WorldNumber(long double x) {
  std::string s = common::FixedText(x, 12);
  if (s.size() < 14) s.insert(0, 14 - s.size(), ' ');
  return s;
}

}  // namespace

std::string WorldFileText(const PictureGeoreference& g) {
  // The last two numbers move half a pixel in from the outer corner. With west 500000, north
  // 4000000, pixelX 2 and pixelY -2 they are 500001 and 3999999, because the negative pixelY steps
  // south.
  return WorldNumber(g.pixelX) + "\r\n" + WorldNumber(0) + "\r\n" + WorldNumber(0) + "\r\n" + WorldNumber(g.pixelY) +
         "\r\n" + WorldNumber(g.west + g.pixelX / 2) + "\n" + WorldNumber(g.north + g.pixelY / 2) + "\n";
}

std::string InfoFileText(const InfoFileFacts& facts, int width, int height, const ExportCorners& c) {
  using geodesy::FormatGrouped;
  using geodesy::kFeetPerMetre;
  using geodesy::kMilesPerMetre;
  std::string out;
  auto line = [&out](const std::string& s) { out += s + "\r\n"; };
  // Each corner is written as a degrees-minutes-seconds pair followed by its UTM text.
  auto corner = [](const geodesy::LatLon& ll, const geodesy::UtmCoord& utm) {
    return geodesy::PairText(geodesy::kFormatDMS, ll, true) + "; " + geodesy::FormatUTM(utm, true);
  };
  auto fixed = [](long double x, int decimals) { return common::FixedText(x, decimals); };
  const long double w = c.widthMetres, h = c.heightMetres;
  // Metres per pixel across. A width of 0 gives 0 instead of a division by zero; a 2000 m wide
  // picture of 1000 pixels gives 2.
  const long double m = width > 0 ? w / width : 0;

  line("[FOR_PEOPLE]");
  line("; Exported Topo Map Image Information. " + facts.dateTime);
  line("Cartavo Version = " + facts.programVersion);
  line("Image Filename = " + facts.imageFilename);
  line("BuildDate = " + facts.dateTime);
  line("Datum = NAD27");
  line("; Image size includes map collars (borders).");
  line("Image Size Pixels = " + FormatGrouped(0, 0, 0, width) + "  " + std::to_string(height));
  line("Image Size Meters = " + FormatGrouped(1, 1, 4, w) + "  " + FormatGrouped(1, 1, 4, h));
  line("Image Size Feet = " + FormatGrouped(1, 1, 4, w * kFeetPerMetre) + "  " +
       FormatGrouped(1, 1, 4, h * kFeetPerMetre));
  line("Image Size Miles = " + FormatGrouped(1, 3, 4, w * kMilesPerMetre) + "  " +
       FormatGrouped(1, 3, 4, h * kMilesPerMetre));
  line("Image Scale 1 Pixel = " + FormatGrouped(1, 1, 1, m) + " Meters; " + FormatGrouped(1, 1, 1, m * kFeetPerMetre) +
       " Feet");
  line("; Image Corner Locations");
  line("North West Corner = " + corner(c.nwLL, c.nw));
  line("North East Corner = " + corner(c.neLL, c.ne));
  line("South East Corner = " + corner(c.seLL, c.se));
  line("South West Corner = " + corner(c.swLL, c.sw));
  line("; CAD base insertion and scale include map collars (entire image).");
  line("CAD Insertion Point (SW Corner) = " + geodesy::FormatUTM(c.sw, true) + " (UTM Meters)");
  line("CAD Horz Scale = " + FormatGrouped(2, 3, 4, w) + " (Meters); " + FormatGrouped(1, 3, 4, w * kFeetPerMetre) +
       " (Feet) ");
  line("");
  line("; Information below in Windows .INI file format for machine use");
  line("[FOR_MACHINES]");
  line("CartavoVersion=\"" + facts.programVersion + "\"");
  line("ImageFilename=" + facts.imageFilename);
  line("WidthMeters=" + fixed(w, 3));
  line("HeightMeters=" + fixed(h, 3));
  line("WidthPixels=" + std::to_string(width));
  line("HeightPixels=" + std::to_string(height));
  // One zone is written for all corners, taken from the north-west one.
  line("UTM_Zone=" + std::to_string(c.nw.Zone));
  const std::pair<const char*, const geodesy::UtmCoord*> utm[] = {
      {"NW", &c.nw}, {"NE", &c.ne}, {"SE", &c.se}, {"SW", &c.sw}};
  // Eastings go under the x keys and northings under the y keys, with three decimals, e.g. UTM_NWx
  // and UTM_NWy.
  for (const auto& [name, p] : utm) {
    line(std::string("UTM_") + name + "x=" + fixed(p->Easting, 3));
    line(std::string("UTM_") + name + "y=" + fixed(p->Northing, 3));
  }
  const std::pair<const char*, const geodesy::LatLon*> ll[] = {
      {"NW", &c.nwLL}, {"NE", &c.neLL}, {"SE", &c.seLL}, {"SW", &c.swLL}};
  for (const auto& [name, p] : ll) {
    // Latitude comes from Y and longitude from X, each with seven decimals.
    line(std::string(name) + "Lat=" + fixed(p->Y, 7));
    line(std::string(name) + "Lon=" + fixed(p->X, 7));
  }
  return out;
}

bool WriteWorldFile(const std::string& path, const PictureGeoreference& g, std::string* error) {
  return maplib::WriteFileSafely(path, WorldFileText(g), error);
}

bool WriteInfoFile(const std::string& path, const InfoFileFacts& facts, int width, int height,
                   const ExportCorners& corners, std::string* error) {
  return maplib::WriteFileSafely(path, InfoFileText(facts, width, height, corners), error);
}

}  // namespace imagefiles
