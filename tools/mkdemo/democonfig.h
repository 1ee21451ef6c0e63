#pragma once
// The demo's configuration file (DIR/Cartavo.ini): every folder key points into DIR, the
// viewer starts on Tennessee with the ground elevation readout on, and opens the first
// time where `firstView` says (a restore already there, the user's own, is kept).
#include <filesystem>
#include <optional>
#include <string>

#include "maplib/maprestore.h"

namespace mkdemo {

// False with `error` when the file cannot be written.
bool WriteDemoConfiguration(const std::filesystem::path& dir, const std::optional<maplib::MapSetRestore>& firstView,
                            std::string& error);

}  // namespace mkdemo
