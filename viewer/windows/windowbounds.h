#pragma once
// Window bounds of the configuration file, as Qt rectangles kept on the screen.
#include <QRect>

#include <string>

#include "maplib/vieweroptions.h"

namespace maplib {
class IniFile;
}

namespace viewer {

// The stored bounds, or `designed` for keys that are missing; a width or height of 0 or
// less keeps the designed one. The result is moved onto the available screen area.
QRect ReadWindowBounds(const maplib::IniFile& ini, const std::string& section, const QRect& designed,
                       const QRect& screen);
void WriteWindowBounds(maplib::IniFile& ini, const std::string& section, const QRect& bounds);

// Moves `r` so that it lies within `screen` (the size is kept, shrunk only when larger
// than the screen).
QRect KeepOnScreen(const QRect& r, const QRect& screen);

inline QRect ToQRect(const maplib::WindowBounds& b) { return {b.Left, b.Top, b.Width, b.Height}; }
inline maplib::WindowBounds FromQRect(const QRect& r) { return {r.top(), r.left(), r.width(), r.height()}; }

}  // namespace viewer
