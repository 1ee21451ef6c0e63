#pragma once
// A program's place in the desktop, in the user's own data folder only: a file type
// (shared-mime-info package) and the program entry that opens files of it. Each program
// registers its own type (the viewer its annotation files, the seamer its job files).
#include <filesystem>
#include <optional>
#include <string>

namespace maplib {

// $XDG_DATA_HOME, else $HOME/.local/share; nothing when neither is set.
std::optional<std::filesystem::path> UserDataFolder();

struct FileTypeEntry {
  std::string mimeType;     // "application/x-cartavo-hwp"
  std::string typeComment;  // what the file manager calls such files
  std::string glob;         // "*.hwp"
  std::string packageName;  // mime/packages/<packageName>.xml
  std::string desktopName;  // applications/<desktopName>.desktop
  std::string name, genericName, comment, categories;
  std::string execArguments;  // after the quoted program path, e.g. "%f" or "--open %f"
};

// Writes the type's package and the program's entry under `dataFolder`, each through a
// temporary file and a rename. False with `error` set when that fails.
bool RegisterFileType(const std::filesystem::path& dataFolder, const FileTypeEntry& entry,
                      const std::filesystem::path& program, std::string& error);

}  // namespace maplib
