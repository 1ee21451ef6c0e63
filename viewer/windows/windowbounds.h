#pragma once
// Every tool window keeps Top, Left, Width and Height in a section of its own of the
// configuration file, reads them when created and writes them when destroyed.
#include <QRect>
#include <QString>

#include <string>

class QWidget;

namespace maplib {
class IniFile;
}

namespace viewer {

// The stored bounds, or `designed` for keys that are missing; a width or height of 0 or
// less keeps the designed one. The result is moved onto the available screen area.
QRect ReadWindowBounds(const maplib::IniFile& ini, const std::string& section, const QRect& designed,
                       const QRect& screen);
void WriteWindowBounds(maplib::IniFile& ini, const std::string& section, const QRect& bounds);

// Moves `r` so that it lies within `screen` where it fits (the size is kept, shrunk only
// when larger than the screen).
QRect KeepOnScreen(const QRect& r, const QRect& screen);

}  // namespace viewer
