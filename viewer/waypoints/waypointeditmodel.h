#pragma once
// What the waypoint editor decides without its window: the lists it offers, which boxes
// of the "Symbol" page a kind uses, the point-of-beginning control of the DXF page, where
// the window goes, the token helper's lines, the label position keys and when an edit
// needs the file written and read back.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <string>
#include <vector>

#include "annotations/annoset.h"
#include "geodesy/coordinates.h"

namespace viewer {

inline constexpr std::array<const char*, annotations::kSymbolKindCount> kSymbolKindNames = {
    "Plain Marker",  "Line",    "Arrow",  "Triangle", "Circle", "Ring",      "Ellipse", "Square",
    "Rect Centered", "Rect SW", "Rect S", "Rect SE",  "Cross",  "Wind Barb", "Icon"};
inline constexpr std::array<const char*, 8> kFillNames = {
    "Solid Fill",          "Clear Fill",           "Horizontal Hatch", "Vertical Hatch",
    "Left Diagonal Hatch", "Right Diagonal Hatch", "Cross Hatch",      "Diag Cross Hatch"};
inline constexpr std::array<const char*, 5> kPenNames = {"Solid", "Dot", "Dash", "Dash Dot", "Dash Dot Dot"};
inline constexpr std::array<const char*, annotations::kDirectionCount> kDirectionNames = {"N",  "NE", "E",  "SE", "S",
                                                                                          "SW", "W",  "NW", "Cen"};

// The boxes of the "Symbol" page a kind uses; the colours, the marker width and the line
// width are used by all.
struct SymbolControls {
  bool x = false, y = false, rotation = false, fill = false, iconPreview = false;
  bool operator==(const SymbolControls&) const = default;
};
SymbolControls SymbolControlsFor(int kind);

// The survey units of the DXF page: metres per drawing unit.
struct DxfUnit {
  const char* name;
  long double metres;
};
inline constexpr const char* kDxfUnitPrompt = "--Select-->>";
const std::array<DxfUnit, 6>& DxfUnits();

// The point-of-beginning control: a click `dx`, `dy` pixels from its centre (y down)
// moves the drawing a quarter foot per pixel, east for x and north for -y.
struct PobShift {
  double eastFeet = 0, northFeet = 0;
};
PobShift PobShiftAt(int dx, int dy);
// The UTM position moved by the shift (metres: the feet converted).
geodesy::UtmCoord MovePointOfBeginning(const geodesy::UtmCoord& utm, const PobShift& shift);
// "Click mouse to move survey:  right 2.50,  up 1.25 feet".
std::string PobHoverText(const PobShift& shift);

// Where the editor of size `size` goes for the screen point `at`: 15 pixels below and
// right of it when it fits there, else above it, else beside it, else centred; always
// on `screen`.
QPoint EditorPosition(const QRect& screen, const QSize& size, const QPoint& at);

// The token helper's lines, "%INC%       Level of included file Ex: (2)" and so on; the
// land-survey tokens only while their data are open. The token of a line is its first
// word.
std::vector<std::string> TokenHelperLines(bool landSurveyActive);
std::string TokenOfLine(const std::string& line);

// The label direction a numeric keypad digit sets (8 north, clockwise to 7 north-west, 5
// centred); -1 for 0 and other keys.
int LabelDirectionOfKeypadDigit(int digit);

// Whether an edited annotation needs the file written and read back, so that relative
// positions are worked out again: it carries metatags, or it is relative and was
// changed, or its position moved and the next slot is relative to it.
bool NeedsRereadAfterEdit(const annotations::AnnotationSet& set, int slot, bool modified, bool positionChanged);

}  // namespace viewer
