#pragma once
// Opening files, links and the other programs of the system, and what the user reads when
// that fails. Results follow the old shell's numbers (2 file not found, 5 access denied,
// ...; above 32 is success), so that every opener reports in the same words.
#include <filesystem>
#include <string>

namespace ipc {

// The reason for a failed open: "The specified file was not found." for 2, ...,
// "Error number <n> was reported." for a number without its own text.
std::string LinkFailureReason(int result);
// "Failed linking to: '<path>' in path: '<folder>'. \"<reason>\"".
std::string LinkFailureMessage(const std::string& path, const std::string& folder, int result);
// The shell's number for a system error (errno) from starting a program.
int LinkResultOfError(int error);

// The folder a program starts in: its own; a bare name starts in `callerFolder`, and the
// file is looked for there.
std::filesystem::path ProgramFolder(const std::filesystem::path& program, const std::filesystem::path& callerFolder);

}  // namespace ipc

namespace ipc {

// What an annotation's link names, and so how it may be opened.
enum class LinkKind {
  Document,    // a file or folder: the desktop's handler opens it
  WebAddress,  // a URL with a scheme ("https://...", "mailto:...") or "www....": the desktop's handler
  Program,     // an executable file or a script: run only when the user says so, never through a shell
  Missing,     // neither an address nor a file that exists
};

struct LinkTarget {
  LinkKind kind = LinkKind::Missing;
  // The file (absolute) for Document, Program and Missing; the address for WebAddress.
  std::string target;
};

// Decides what `link` is. A relative path is taken against `folder` (the annotation
// file's); a Windows name with "\" is also tried with "/". Executable files, and files
// with the extensions of programs and scripts (".sh", ".py", ".exe", ".desktop", ...),
// whether or not marked executable, are programs.
LinkTarget ClassifyLink(const std::string& link, const std::filesystem::path& folder);

}  // namespace ipc
