#pragma once
// "&GPS Tool" and "&Mosaika": the other programs of the system, from the viewer's own
// program folder. A running one is asked to come to the front through its tag; otherwise
// it is started in its folder with no arguments (an argument list, never a shell).
#include <string>

namespace viewer {

class MapWindow;

inline constexpr const char* kGpsToolProgram = "crvgps";
inline constexpr const char* kSeamerProgram = "mosaika";

// Shortly after the menu closes; a program that is not installed is named in a message.
void RunCompanionProgram(MapWindow& window, const std::string& programFile);

}  // namespace viewer
