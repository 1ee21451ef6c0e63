#pragma once
// Windows-style paths in settings and data ("..\CACHE\", "E:\MAPDATA\", "/abs/path")
// and the case-insensitive file finder. Map discs and copied map sets mix ".MI"/".mi"
// and ".CVM"/".cvm", and settings written on Windows name drive letters, so every
// path from a setting goes through ResolveSettingPath and every data-file look-up
// through FindNoCase.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace maplib {

class IniFile;

// Drive letters of Windows-era settings mapped to local folders, from the optional
// configuration section [DRIVES] ("E=/media/cdrom0"). Letters are kept upper-case.
struct DriveMap {
  std::map<char, std::filesystem::path> Drives;

  static constexpr const char* kSection = "DRIVES";
  // Keys that are one letter A..Z with a non-empty absolute value; others are ignored.
  static DriveMap FromIni(const IniFile& ini);
  std::optional<std::filesystem::path> Find(char letter) const;
};

// Turns a setting into a local path, lexically normalised ("a/../b" -> "b"), keeping a
// trailing separator when the setting has one:
//   "/abs/path"            absolute as it stands (backslashes become "/")
//   "..\CACHE\"            relative to `base` (the program directory)
//   "C:\MAPS\", "C:MAPS"   the folder that [DRIVES] maps C to, plus the rest
// nullopt for an empty setting, for a drive letter without a mapping and for a UNC
// name ("\\server\share"): such a path has no place here, and rooting it somewhere
// else would read or write the wrong folder.
std::optional<std::filesystem::path> ResolveSettingPath(std::string_view setting, const std::filesystem::path& base,
                                                        const DriveMap& drives = {});

// `p` made absolute (against the working folder) and lexically normal; `p` itself when
// the working folder cannot be found.
std::filesystem::path FullPath(const std::filesystem::path& p);

// A path's text with "/" separators and a trailing "/" (the form of the directory
// settings and of the log).
std::string FolderText(const std::filesystem::path& folder);

// `name` in `folder`: the exact name when it exists, else the first entry (in sorted
// order) whose name equals it case-insensitively (ASCII). `name` must be one plain
// name: empty, ".", "..", or a name holding "/" or "\" or NUL finds nothing, so a
// name taken from a data file cannot reach outside the folder.
std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& folder, std::string_view name);

// FindNoCase, or folder/name when nothing matches (for messages and for creating);
// an empty path when `name` is not a plain name.
std::filesystem::path PathNoCase(const std::filesystem::path& folder, std::string_view name);

// True when `name` is one plain file name (see FindNoCase).
bool IsPlainName(std::string_view name);

}  // namespace maplib
