#include "viewer/windows/windowbounds.h"

#include <algorithm>

#include "maplib/inifile.h"

namespace viewer {

QRect KeepOnScreen(const QRect& r, const QRect& screen) {
  if (screen.isEmpty()) return r;
  const int w = std::min(r.width(), screen.width()), h = std::min(r.height(), screen.height());
  const int left = std::clamp(r.left(), screen.left(), screen.right() + 1 - w);
  const int top = std::clamp(r.top(), screen.top(), screen.bottom() + 1 - h);
  return {left, top, w, h};
}

QRect ReadWindowBounds(const maplib::IniFile& ini, const std::string& section, const QRect& designed,
                       const QRect& screen) {
  const int top = ini.ReadInteger(section, "Top", designed.top());
  const int left = ini.ReadInteger(section, "Left", designed.left());
  int width = ini.ReadInteger(section, "Width", designed.width());
  int height = ini.ReadInteger(section, "Height", designed.height());
  if (width <= 0) width = designed.width();
  if (height <= 0) height = designed.height();
  return KeepOnScreen(QRect(left, top, width, height), screen);
}

void WriteWindowBounds(maplib::IniFile& ini, const std::string& section, const QRect& b) {
  ini.WriteInteger(section, "Top", b.top());
  ini.WriteInteger(section, "Left", b.left());
  ini.WriteInteger(section, "Width", b.width());
  ini.WriteInteger(section, "Height", b.height());
}

}  // namespace viewer
