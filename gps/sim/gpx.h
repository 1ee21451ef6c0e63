#pragma once
// The simulator's memory as a GPX file: waypoints, routes and one track (segments become
// new-track points).
#include <filesystem>
#include <string>

#include "gps/sim/garminsim.h"  // GarminSimulator, for the callers that load into one
#include "gps/sim/receivermemory.h"

namespace gps::sim {

bool LoadGpx(const std::filesystem::path& file, ReceiverMemory& sim, std::string& error);
bool SaveGpx(const std::filesystem::path& file, const ReceiverMemory& sim, std::string& error);

}  // namespace gps::sim
