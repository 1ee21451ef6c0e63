#pragma once
// The choices of "Display Distance and Area": which perimeter and area tokens a traced
// shape's description gets. The label drawing replaces the tokens by the lengths and
// areas computed along the path.
#include <array>
#include <string>

namespace viewer {

// Radio items in index order (Windows-1252: "²" is 0xB2) and the text each appends.
inline constexpr std::array<const char*, 6> kPerimeterItems = {"None",  "Default Units", "Feet",
                                                               "Yards", "Meters",        "Miles"};
inline constexpr std::array<const char*, 6> kPerimeterTokens = {"",         " %DIST%",   " %FEET%",
                                                                " %YARDS%", " %METERS%", " %MILES%"};
inline constexpr std::array<const char*, 7> kAreaItems = {"None",      "Default Units", "Feet\xB2", "Acres",
                                                          "Miles\xB2", "Meters\xB2",    "Hectars"};
inline constexpr std::array<const char*, 7> kAreaTokens = {"",           " %AREA%",     " %SQFEET%",  " %ACRES%",
                                                           " %SQMILES%", " %SQMETERS%", " %HECTARES%"};

// Where the last choices are kept in the configuration file.
inline constexpr const char* kDispDistAreaSection = "DispDistArea";
inline constexpr const char* kDistTypeKey = "DistType";
inline constexpr const char* kAreaTypeKey = "AreaType";

// The dialog's result: empty on Cancel; otherwise the perimeter token followed, when the
// area group is enabled (a closed shape), by the area token. A choice outside its list
// adds nothing.
std::string DistAreaText(bool accepted, int distType, int areaType, bool areaEnabled);

}  // namespace viewer
