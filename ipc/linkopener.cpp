#include "ipc/linkopener.h"

#include <cerrno>
#include <filesystem>

namespace ipc {

// Any number without its own case falls to the default: 42 reads "Error number 42 was reported."
std::string LinkFailureReason(int result) {
  switch (result) {
    case 0: return "The operating system is out of memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied access to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
    case 26: return "A sharing violation occurred.";
    case 27: return "The filename association is incomplete or invalid.";
    case 28: return "The DDE transaction could not be completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30: return "The DDE transaction could not be completed because other DDE transactions were being processed.";
    case 31: return "There is no application associated with the given filename extension.";
    case 32: return "The specified dynamic-link library was not found.";
    default: return "Error number " + std::to_string(result) + " was reported.";
  }
}

std::string LinkFailureMessage(const std::string& path, const std::string& folder, int result) {
  return "Failed linking to: '" + path + "' in path: '" + folder + "'. \"" + LinkFailureReason(result) + "\"";
}

// An errno without its own case returns 0, which LinkFailureReason reads as out of memory or
// resources; EACCES and EPERM both become 5.
int LinkResultOfError(int error) {
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM: return 5;
    case ENOMEM: return 8;
    case ENOEXEC: return 11;
    case ETXTBSY: return 26;
    default: return 0;
  }
}

// A bare name such as "tool" has no parent path and so starts in callerFolder, while "/opt/x/tool"
// starts in "/opt/x".
std::filesystem::path ProgramFolder(const std::filesystem::path& program, const std::filesystem::path& callerFolder) {
  return program.has_parent_path() ? program.parent_path() : callerFolder;
}

}  // namespace ipc

namespace ipc {

namespace {

// Only bytes A..Z are changed, so the case-blind comparisons below are case-blind for ASCII
// letters only.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// "scheme:" of two letters or more (a drive letter "C:" is one); file URLs are files.
bool HasWebScheme(const std::string& link) {
  const size_t colon = link.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = link[i];
    // The first character must be a letter and later ones may also be digits, '+', '-' or '.', so
    // "svn+ssh:" passes but "1ab:" and "my link:" do not.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return Lower(link.substr(0, colon)) != "file";
}

bool IsProgramFile(const std::filesystem::path& file) {
  static const char* const kProgramExtensions[] = {".sh",  ".bash", ".csh", ".zsh",     ".py",      ".pl",  ".rb",
                                                   ".exe", ".com",  ".bat", ".cmd",     ".ps1",     ".vbs", ".msi",
                                                   ".jar", ".run",  ".bin", ".desktop", ".appimage"};
  // The extension is compared lower-cased, so "RUN.SH" counts; a listed extension makes a program
  // even when the file is not executable or not a regular file.
  const std::string ext = Lower(file.extension().string());
  for (const char* e : kProgramExtensions)
    if (ext == e) return true;
  std::error_code ec;
  // Without a listed extension, only a regular file with at least one execute bit set is a
  // program; folders, and files whose status cannot be read, are not.
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  const auto perms = std::filesystem::status(file, ec).permissions();
  using std::filesystem::perms;
  return !ec && (perms & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
}

}  // namespace

LinkTarget ClassifyLink(const std::string& link, const std::filesystem::path& folder) {
  std::string text = link;
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.erase(0, 1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  if (HasWebScheme(text)) return {LinkKind::WebAddress, text};
  if (Lower(text.substr(0, 4)) == "www.") return {LinkKind::WebAddress, "http://" + text};
  if (Lower(text.substr(0, 7)) == "file://") text = text.substr(7);

  namespace fs = std::filesystem;
  const auto resolve = [&folder](const std::string& name) {
    const fs::path p(name);
    // An absolute name, or any name when folder is empty, is kept as given; other names are joined
    // to folder, and lexically_normal folds "." and ".." without touching the disk.
    return (p.is_absolute() || folder.empty() ? p : folder / p).lexically_normal();
  };
  fs::path file = resolve(text);
  std::error_code ec;
  // Only when the name as written does not exist and holds a backslash: "docs\a.pdf" is retried as
  // "docs/a.pdf", and that form is kept only if it exists.
  if (!fs::exists(file, ec) && text.find('\\') != std::string::npos) {
    std::string slashed = text;
    for (char& c : slashed)
      if (c == '\\') c = '/';
    if (fs::exists(resolve(slashed), ec)) file = resolve(slashed);
  }
  // An empty link resolves to folder itself, which usually exists, so it needs its own test to
  // come out Missing; an error from exists also counts as missing.
  if (text.empty() || !fs::exists(file, ec)) return {LinkKind::Missing, file.string()};
  return {IsProgramFile(file) ? LinkKind::Program : LinkKind::Document, file.string()};
}

}  // namespace ipc
