#include "tools/mkdemo/democonfig.h"

#include "maplib/inifile.h"
#include "maplib/winpath.h"

namespace mkdemo {

bool WriteDemoConfiguration(const std::filesystem::path& dir, const std::optional<maplib::MapSetRestore>& firstView,
                            std::string& error) {
  maplib::IniFile ini(dir / "Cartavo.ini");
  auto folder = [&](const char* sub) { return maplib::FolderText(dir / sub); };
  ini.WriteString("DIRECTORIES", "DataDirectory", folder("MAPDATA"));
  ini.WriteString("DIRECTORIES", "DBDirectory", folder("DB"));
  ini.WriteString("DIRECTORIES", "CacheDirectory", folder("CACHE"));
  ini.WriteString("DIRECTORIES", "UserDirectory", folder("USER"));
  ini.WriteString("DIRECTORIES", "AutoHWPDir", folder("AutoHWP"));
  ini.WriteString("DIRECTORIES", "MosaikaDir", folder("Mosaika"));
  ini.WriteString("DIRECTORIES", "UpdateDir", folder("UPDATE"));
  ini.WriteString("DIRECTORIES", "BMPDir", folder("BMP"));
  ini.WriteString("DIRECTORIES", "IDZBasePath", folder("ELEV"));
  ini.WriteString("ONCLOSE", "State", "TN");
  ini.WriteBool("OPTIONS", "DisplayNED", true);  // the demo ships elevation tiles: show the ground's height
  ini.WriteString("WAYPOINTS", "Filename", (dir / "USER" / "Cartavo.hwp").string());
  if (firstView && maplib::ReadMapRestore(ini, "TN").MapName.empty()) maplib::WriteMapRestore(ini, "TN", *firstView);
  return ini.UpdateFile(&error);
}

}  // namespace mkdemo
