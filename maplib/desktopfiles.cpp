/*
 * Places a program in the desktop through files in the user's data folder. UserDataFolder finds
 * that folder from the environment. RegisterFileType builds a shared-mime-info package and a
 * desktop entry as text from a FileTypeEntry, then writes both under that folder.
 */
#include "maplib/desktopfiles.h"

#include <cstdlib>

#include "maplib/safewrite.h"

namespace maplib {

namespace fs = std::filesystem;

std::optional<fs::path> UserDataFolder() {
  // XDG_DATA_HOME counts only when it is set, non-empty and absolute; a relative value falls
  // through to the HOME default.
  if (const char* d = std::getenv("XDG_DATA_HOME"); d && *d && fs::path(d).is_absolute()) return fs::path(d);
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share";
  return std::nullopt;
}

namespace {

// Desktop-entry values: the program path is quoted so blanks and specials stay its own.
std::string QuotedExec(const fs::path& program) {
  std::string out = "\"";
  for (char c : program.string()) {
    // Inside the quoted Exec value these four characters get a backslash, so a path holding a
    // quote or a dollar sign stays one literal argument.
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

bool RegisterFileType(const fs::path& dataFolder, const FileTypeEntry& e, const fs::path& program, std::string& error) {
  const std::string mime =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" +
      e.mimeType + "\">\n    <comment>" + e.typeComment + "</comment>\n    <glob pattern=\"" + e.glob +
      "\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n";
  const std::string desktop = "[Desktop Entry]\nType=Application\nName=" + e.name + "\nGenericName=" + e.genericName +
                              "\nComment=" + e.comment + "\nExec=" + QuotedExec(program) + " " + e.execArguments +
                              "\nMimeType=" + e.mimeType + ";\nCategories=" + e.categories + "\nTerminal=false\n";
  // The error code keeps create_directories from throwing; its value is never read.
  std::error_code ec;
  fs::create_directories(dataFolder / "mime" / "packages", ec);
  fs::create_directories(dataFolder / "applications", ec);
  // The && stops after a failed package write, so in that case the desktop entry is not written.
  return WriteFileSafely(dataFolder / "mime" / "packages" / (e.packageName + ".xml"), mime, &error) &&
         WriteFileSafely(dataFolder / "applications" / (e.desktopName + ".desktop"), desktop, &error);
}

}  // namespace maplib
