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

// The pieces for writers that name their own temporary (the annotation files keep
// "NAME.~" and "NAME.bak" beside the file): `file` created or emptied, written whole and
// synced, with the permissions of `permissionsOf` when that exists. On failure `error`
// says why and the partial file stays for the caller to remove.
bool WriteSyncedFile(const std::filesystem::path& file, std::string_view bytes,
                     const std::filesystem::path& permissionsOf, std::string* error);
// Makes a rename in `folder` durable; failures are ignored (the rename itself stands).
void SyncFolder(const std::filesystem::path& folder);

}  // namespace maplib
