#pragma once
// Receiver data and waypoint (annotation) files: what a download writes and what an
// upload reads. Files keep positions in NAD27, the receiver works in WGS84.
#include <filesystem>
#include <string>
#include <vector>

#include "gps/garmincodecs.h"

namespace gps {

// Writes waypoints, one route (a connected line) or a track log (a line broken where the
// receiver started a new track) as an annotation file. False with the reason.
bool WriteWaypointFile(const std::vector<GarminWaypoint>& waypoints, const std::filesystem::path& file,
                       std::string& error);
bool WriteRouteFile(const GarminRoute& route, const std::filesystem::path& file, std::string& error);
bool WriteTrackFile(const std::vector<GarminTrackPoint>& track, const std::filesystem::path& file, std::string& error);

// Reads the waypoints of an annotation file in file order, positions in WGS84. False
// with the reason when the file cannot be read.
bool ReadWaypointFile(const std::filesystem::path& file, std::vector<GarminWaypoint>& out, std::string& error);

// A receiver time as the files show it (the receiver's clock, no zone applied):
// "YYYY-MM-DD HH:MM:SS"; empty when unknown.
std::string ReceiverTimeText(int64_t time);

}  // namespace gps
