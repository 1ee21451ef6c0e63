#include "ipc/linkopener.h"

#include <cerrno>

namespace ipc {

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

std::filesystem::path ProgramFolder(const std::filesystem::path& program, const std::filesystem::path& callerFolder) {
  return program.has_parent_path() ? program.parent_path() : callerFolder;
}

}  // namespace ipc
