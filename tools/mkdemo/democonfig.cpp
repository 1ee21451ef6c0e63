/*
 * Writes DIR/Cartavo.ini through one IniFile, adding the folder keys, the on-close state, the
 * elevation display and the waypoint file. It stores the first view under TN and then saves the
 * file.
 */
#include "tools/mkdemo/democonfig.h"

#include "maplib/appconfig.h"
#include "maplib/inifile.h"
#include "maplib/winpath.h"

namespace mkdemo {

bool WriteDemoConfiguration(const std::filesystem::path& dir, const std::optional<maplib::MapSetRestore>& firstView,
                            std::string& error) {
  maplib::IniFile ini(dir / "Cartavo.ini");
  maplib::WriteFolderKeys(ini, dir);
  ini.WriteString("ONCLOSE", "State", "TN");
  ini.WriteBool("OPTIONS", "DisplayNED", true);  // the demo ships elevation tiles: show the ground's height
  ini.WriteString("WAYPOINTS", "Filename", (dir / "USER" / "Cartavo.hwp").string());
  // A TN restore that already has a map name is the user's and is left as it stands.
  if (firstView && maplib::ReadMapRestore(ini, "TN").MapName.empty()) maplib::WriteMapRestore(ini, "TN", *firstView);
  return ini.UpdateFile(&error);
}

}  // namespace mkdemo
