#pragma once
// Whole-file writes that never leave a damaged file behind: the configuration, map-set
// files, place names, compressed maps, desktop entries.
#include <filesystem>
#include <string>
#include <string_view>

namespace maplib {

// Writes `bytes` to `target` by way of a temporary file in the same folder, flushed and
// synced, then renamed over the target (whose permissions are kept). On failure the
// target is as it was, no temporary file is left and `error` says why.
bool WriteFileSafely(const std::filesystem::path& target, std::string_view bytes, std::string* error);

}  // namespace maplib
