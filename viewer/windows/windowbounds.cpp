/*
 * Converts window bounds between the configuration file and Qt rectangles, moving read bounds onto
 * the visible screen.
 */
#include "viewer/windows/windowbounds.h"

#include <algorithm>

#include "maplib/inifile.h"

namespace viewer {

QRect KeepOnScreen(const QRect& r, const QRect& screen) {
  // An empty screen rectangle gives no area to fit into, so the bounds pass through unchanged.
  if (screen.isEmpty()) return r;
  const int w = std::min(r.width(), screen.width()), h = std::min(r.height(), screen.height());
  // QRect::right() is left + width - 1, hence the + 1. On a 1920-wide screen starting at 0, a
  // 400-wide window can start at most at 1520.
  const int left = std::clamp(r.left(), screen.left(), screen.right() + 1 - w);
  const int top = std::clamp(r.top(), screen.top(), screen.bottom() + 1 - h);
  return {left, top, w, h};
}

QRect ReadWindowBounds(const maplib::IniFile& ini, const std::string& section, const QRect& designed,
                       const QRect& screen) {
  QRect r = ToQRect(maplib::ReadWindowBounds(ini, section, FromQRect(designed)));
  if (r.width() <= 0) r.setWidth(designed.width());
  if (r.height() <= 0) r.setHeight(designed.height());
  return KeepOnScreen(r, screen);
}

void WriteWindowBounds(maplib::IniFile& ini, const std::string& section, const QRect& bounds) {
  maplib::WriteWindowBounds(ini, section, FromQRect(bounds));
}

}  // namespace viewer
