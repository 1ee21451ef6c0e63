/*
 * Pure decisions behind the waypoint editor, kept apart from its widgets so tests can call them:
 * which Symbol-page boxes each kind enables, the DXF unit table, the point-of-beginning shift with
 * its UTM move and hover text, where the window is placed, the token helper's lines, the
 * keypad-to-direction map, and when an edited annotation needs the file written and read back.
 * Every function works only on its arguments and constant tables.
 */
#include "viewer/waypoints/waypointeditmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "geodesy/distance.h"

namespace viewer {

// Fields in order x, y, rotation, fill, iconPreview: a circle enables x and fill only, a ring x
// alone. Any kind not listed, including unknown values, gets all four boxes without the icon
// preview.
SymbolControls SymbolControlsFor(int kind) {
  using namespace annotations;
  switch (kind) {
    case kSymbolNone: return {false, false, false, true, false};
    case kSymbolTriangle:
    case kSymbolSquare:
    case kSymbolWind: return {true, false, true, false, false};
    case kSymbolCircle: return {true, false, false, true, false};
    case kSymbolRing: return {true, false, false, false, false};
    case kSymbolRectangle:
    case kSymbolRectBL:
    case kSymbolRectBC:
    case kSymbolRectBR: return {true, true, true, false, false};
    case kSymbolImage: return {true, false, false, false, true};
    default: return {true, true, true, true, false};  // line, arrow, ellipse, cross
  }
}

const std::array<DxfUnit, 6>& DxfUnits() {
  // Metres per unit: a chain is 66 × 0.3048 = 20.1168, a link one hundredth of that, 0.201168, and
  // a pole 16.5 × 0.3048 = 5.0292. The static table is built once and the returned reference stays
  // valid.
  static const std::array<DxfUnit, 6> units = {{{"Feet", 0.3048L},
                                                {"Meters", 1.0L},
                                                {"Poles, Perch, Rod (16 1/2 Feet)", 5.0292L},
                                                {"Chain (66 Feet)", 20.1168L},
                                                {"Link (1/100 Chain)", 0.201168L},
                                                {"Vara (33 1/3 Inches)", 0.846666666666582L}}};
  return units;
}

// Screen y grows downward, hence the minus: dx = 10, dy = -5 gives 2.5 feet east and 1.25 feet
// north.
PobShift PobShiftAt(int dx, int dy) { return {dx / 4.0, -dy / 4.0}; }

// Only easting and northing change; the zone and other fields are copied from `utm`, even if the
// shift crosses a zone edge.
geodesy::UtmCoord MovePointOfBeginning(const geodesy::UtmCoord& utm, const PobShift& shift) {
  geodesy::UtmCoord moved = utm;
  const long double metresPerFoot = geodesy::MetresPerUnit(geodesy::kFeet);
  moved.Easting += shift.eastFeet * metresPerFoot;
  moved.Northing += shift.northFeet * metresPerFoot;
  return moved;
}

std::string PobHoverText(const PobShift& shift) {
  char east[32], north[32];
  std::snprintf(east, sizeof east, "%.2f", std::fabs(shift.eastFeet));
  std::snprintf(north, sizeof north, "%.2f", std::fabs(shift.northFeet));
  // Zero counts as right or up; the padded direction words give the double spaces seen in the
  // header's example.
  return std::string("Click mouse to move survey: ") + (shift.eastFeet >= 0 ? " right " : " left ") + east + ", " +
         (shift.northFeet >= 0 ? " up " : " down ") + north + " feet";
}

// The four candidates are tried in order and the first lying wholly on the screen wins, otherwise
// the window is centred. QRect::right() is left + width - 1, hence the + 1: on a 1280-wide screen
// a 700-wide window at x 900 is pulled back to 1280 - 700 = 580. When the window is wider than the
// screen, min gives a value left of the screen and max puts the left edge back on it.
QPoint EditorPosition(const QRect& screen, const QSize& size, const QPoint& at) {
  const auto fits = [&](const QPoint& p) { return screen.contains(QRect(p, size)); };
  const QPoint candidates[] = {
      {at.x() + 15, at.y() + 15},                                // below and right
      {at.x() + 15, at.y() - 15 - size.height()},                // above
      {at.x() - 15 - size.width(), at.y() - size.height() / 2},  // beside, on the left
      {at.x() + 15, at.y() - size.height() / 2},                 // beside, on the right
  };
  QPoint p = screen.center() - QPoint(size.width() / 2, size.height() / 2);
  for (const QPoint& c : candidates)
    if (fits(c)) {
      p = c;
      break;
    }
  // On the screen, its top left corner first when it is larger than the screen.
  p.setX(std::max(screen.left(), std::min(p.x(), screen.right() + 1 - size.width())));
  p.setY(std::max(screen.top(), std::min(p.y(), screen.bottom() + 1 - size.height())));
  return p;
}

namespace {

struct TokenHelp {
  const char* token;
  const char* help;
};

// The seven Township Range Section entries must stay last, since kLandSurveyTokens trims that many
// from the end.
constexpr TokenHelp kTokens[] = {
    {"%INC%", "Level of included file Ex: (2)"},
    {"%UNCFILE%", "Full network (UNC) name of the annotation file"},
    {"%File%", "Name of the annotation file as it was opened"},
    {"%FileName%", "Annotation file name without its folder"},
    {"%FilePath%", "Folder of the annotation file"},
    {"%FileDate%", "Date and time the annotation file was last changed"},
    {"%WT%", "Where the coordinate came from (What's This?)"},
    {"%UTM%", "Coordinate in UTM"},
    {"%DMS%", "Coordinate in Degrees Minutes Seconds"},
    {"%DM%", "Coordinate in Degrees decimal Minutes"},
    {"%D%", "Coordinate in decimal Degrees"},
    {"%C%", "Coordinate in the current coordinate style"},
    {"%REL%", "Relative coordinate as entered"},
    {"%MRGS%", "Coordinate as an MGRS grid reference"},
    {"%AREA%", "Area enclosed by the line, in the current area unit"},
    {"%SQFEET%", "Area enclosed by the line in square feet"},
    {"%ACRES%", "Area enclosed by the line in acres"},
    {"%SQMILES%", "Area enclosed by the line in square miles"},
    {"%SQMETERS%", "Area enclosed by the line in square meters"},
    {"%HECTARES%", "Area enclosed by the line in hectares"},
    {"%DIST%", "Length of the line, in the current distance unit"},
    {"%FEET%", "Length of the line in feet"},
    {"%YARDS%", "Length of the line in yards"},
    {"%METERS%", "Length of the line in meters"},
    {"%MILES%", "Length of the line in miles"},
    {"%PLSQQ%", "Township Range Section with quarter quarter"},
    {"%PLSQQQ%", "Township Range Section with quarter quarter quarter"},
    {"%PLSBEST%", "Township Range Section, the best description"},
    {"%PLSNW%", "Distance from the section's north west corner"},
    {"%PLSNE%", "Distance from the section's north east corner"},
    {"%PLSSE%", "Distance from the section's south east corner"},
    {"%PLSSW%", "Distance from the section's south west corner"},
};
constexpr int kLandSurveyTokens = 7;  // the last ones

}  // namespace

std::vector<std::string> TokenHelperLines(bool landSurveyActive) {
  std::vector<std::string> lines;
  const int count = static_cast<int>(std::size(kTokens)) - (landSurveyActive ? 0 : kLandSurveyTokens);
  for (int i = 0; i < count; ++i) {
    std::string line = kTokens[i].token;
    // Each token is padded to at least 12 characters and always followed by at least one space,
    // the separator TokenOfLine relies on: "%INC%" gets 7 spaces, a 12-character token gets 1.
    line.resize(std::max<size_t>(line.size() + 1, 12), ' ');
    lines.push_back(line + kTokens[i].help);
  }
  return lines;
}

// A line without a space gives npos, so the whole line is the token.
std::string TokenOfLine(const std::string& line) { return line.substr(0, line.find(' ')); }

int LabelDirectionOfKeypadDigit(int digit) {
  //                          0   1  2  3  4  5  6  7  8  9
  static const int kDirs[] = {-1, 5, 4, 3, 6, 8, 2, 7, 0, 1};
  return digit >= 0 && digit <= 9 ? kDirs[digit] : -1;
}

bool NeedsRereadAfterEdit(const annotations::AnnotationSet& set, int slot, bool modified, bool positionChanged) {
  // Out-of-range slots never need a reread.
  if (slot < 0 || slot > annotations::kLastSlot) return false;
  const annotations::Annotation& a = set.Annotations[slot];
  if (!a.PassThrough.empty()) return true;
  if (modified && !a.RelText.empty()) return true;
  // The next slot is only read below kLastSlot, so slot + 1 stays inside the array; it matters
  // only when it is in use and relative.
  if (positionChanged && slot < annotations::kLastSlot) {
    const annotations::Annotation& next = set.Annotations[slot + 1];
    if (next.InUse && !next.RelText.empty()) return true;
  }
  return false;
}

}  // namespace viewer
