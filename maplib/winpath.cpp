/*
 * Turns Windows-style settings into local paths and finds data files whatever their letter case.
 * DriveMap is filled once from the [DRIVES] section and consulted by ResolveSettingPath for
 * settings that start with a drive letter. FindNoCase and PathNoCase accept only names that pass
 * IsPlainName, and try the exact name before scanning the folder.
 */
#include "maplib/winpath.h"

#include <algorithm>
#include <vector>

#include "common/text1252.h"
#include "maplib/inifile.h"

namespace maplib {

namespace fs = std::filesystem;

DriveMap DriveMap::FromIni(const IniFile& ini) {
  DriveMap map;
  for (const std::string& key : ini.ReadSection(kSection)) {
    if (key.size() != 1) continue;
    char letter = common::UpperAscii(key)[0];
    // Letters are upper-cased before the duplicate check, so with keys "e" and "E" the one read
    // first wins.
    if (letter < 'A' || letter > 'Z' || map.Drives.count(letter)) continue;
    std::string value = ini.ReadString(kSection, key, "");
    std::replace(value.begin(), value.end(), '\\', '/');
    if (value.empty() || value.front() != '/') continue;
    map.Drives[letter] = fs::path(value);
  }
  return map;
}

std::optional<fs::path> DriveMap::Find(char letter) const {
  // ASCII lower-case letters are shifted to upper case to match the stored keys; any other
  // character is looked up as given.
  char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
  auto it = Drives.find(up);
  if (it == Drives.end()) return std::nullopt;
  return it->second;
}

std::optional<fs::path> ResolveSettingPath(std::string_view setting, const fs::path& base, const DriveMap& drives) {
  std::string s = common::Trim(setting);
  if (s.empty()) return std::nullopt;
  std::replace(s.begin(), s.end(), '\\', '/');
  if (s.size() >= 2 && s[0] == '/' && s[1] == '/') return std::nullopt;  // UNC

  fs::path out;
  bool letter = s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
  if (letter) {
    std::optional<fs::path> root = drives.Find(s[0]);
    if (!root) return std::nullopt;
    // Slashes after the colon are dropped and the rest is joined to the mapped folder with exactly
    // one '/'. With E mapped to /media/cdrom0, "E:\MAPDATA\" becomes /media/cdrom0/MAPDATA/, and
    // "E:MAPDATA" becomes /media/cdrom0/MAPDATA.
    std::string rest = s.substr(2);
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    std::string r = root->string();
    if (r.empty() || r.back() != '/') r += '/';
    out = fs::path(r + rest);
  } else if (s.front() == '/') {
    out = fs::path(s);
  } else {
    out = base / fs::path(s);
  }
  out = out.lexically_normal();
  return out;
}

std::filesystem::path FullPath(const std::filesystem::path& p) {
  std::error_code ec;
  const std::filesystem::path a = std::filesystem::absolute(p, ec);
  return ec ? p : a.lexically_normal();
}

std::string FolderText(const fs::path& folder) {
  std::string s = folder.generic_string();
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The three-character view includes the NUL, which a plain string literal would end at.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<fs::path> FindNoCase(const fs::path& folder, std::string_view name) {
  if (!IsPlainName(name)) return std::nullopt;
  std::error_code ec;
  fs::path exact = folder / std::string(name);
  if (fs::exists(exact, ec)) return exact;

  std::vector<std::string> matches;
  // A folder that cannot be read ends the scan with no match.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (common::EqualsNoCase(entry, name)) matches.push_back(entry);
  }
  if (matches.empty()) return std::nullopt;
  // Sorting bytewise makes the choice independent of directory order. For "Map.Mi", entries
  // "map.mi" and "MAP.MI" both match, and "MAP.MI" sorts first.
  std::sort(matches.begin(), matches.end());
  return folder / matches.front();
}

fs::path PathNoCase(const fs::path& folder, std::string_view name) {
  if (!IsPlainName(name)) return {};
  if (auto found = FindNoCase(folder, name)) return *found;
  return folder / std::string(name);
}

}  // namespace maplib
