// crvgps: the GPS tool. For now its headless transfers:
//   crvgps --port DEV --brand garmin --get waypoints|route N|track N --to FILE.hwp
//   crvgps --port DEV --brand garmin --send FILE.hwp [--as route N]
//   crvgps --port DEV --brand garmin --position
// Exit status 0 on success; on failure the result code and its text on one line of
// standard error and status 1 (2 for a wrong command line).
#include <QCoreApplication>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "geodesy/datum.h"
#include "gps/deviceport.h"
#include "gps/garmin.h"
#include "gps/gpsdriver.h"
#include "gps/gpserrors.h"
#include "gps/transfers.h"

namespace {

constexpr const char* kUsage =
    "usage: crvgps --port DEV --brand garmin --get waypoints|route N|track N --to FILE.hwp\n"
    "       crvgps --port DEV --brand garmin --send FILE.hwp [--as route N]\n"
    "       crvgps --port DEV --brand garmin --position\n"
    "options: --baud N (9600), --read-timeout MS (2000), --log FILE (the driver log)\n";

int Usage(const std::string& why) {
  std::cerr << "crvgps: " << why << "\n" << kUsage;
  return 2;
}

std::optional<int> Number(const std::string& s) {
  if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoi(s);
}

// The track log as the receiver keeps it: a new track starts at each point marked so.
std::vector<std::vector<gps::GarminTrackPoint>> SplitTracks(const std::vector<gps::GarminTrackPoint>& points) {
  std::vector<std::vector<gps::GarminTrackPoint>> tracks;
  for (const auto& p : points) {
    if (tracks.empty() || p.NewTrack) tracks.emplace_back();
    tracks.back().push_back(p);
  }
  return tracks;
}

int Fail(int32_t code) {
  std::cerr << code << gps::ErrorToStr(code) << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::map<std::string, std::string> opt;
  std::vector<std::string> getWhat;
  bool position = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const std::string& name) -> bool {
      if (i + 1 >= args.size()) return false;
      opt[name] = args[++i];
      return true;
    };
    if (a == "--port" || a == "--brand" || a == "--to" || a == "--send" || a == "--baud" || a == "--read-timeout" ||
        a == "--log") {
      if (!value(a)) return Usage(a + " needs a value");
    } else if (a == "--get" || a == "--as") {
      if (i + 1 >= args.size()) return Usage(a + " needs a value");
      const std::string what = args[++i];
      std::string number;
      if (what == "route" || what == "track") {
        if (i + 1 >= args.size()) return Usage(what + " needs a number");
        number = args[++i];
      }
      if (a == "--get") {
        getWhat = {what, number};
      } else {
        if (what != "route") return Usage("--as takes route N");
        opt["--as"] = number;
      }
    } else if (a == "--position") {
      position = true;
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else {
      return Usage("unknown argument " + a);
    }
  }
  if (opt.empty() && getWhat.empty() && !position) {
    std::cout << "crvgps: the GPS tool's window is not here yet; use the command line transfers.\n" << kUsage;
    return 0;
  }
  if (!opt.count("--port")) return Usage("give --port DEV");
  if (opt.count("--brand") && opt["--brand"] != "garmin" && opt["--brand"] != "Garmin")
    return Fail(gps::kUnknownDevice);
  const int actions = (getWhat.empty() ? 0 : 1) + (opt.count("--send") ? 1 : 0) + (position ? 1 : 0);
  if (actions != 1) return Usage("give one of --get, --send, --position");
  if (!getWhat.empty() && !opt.count("--to")) return Usage("--get needs --to FILE");
  if (!getWhat.empty() && getWhat[0] != "waypoints" && !Number(getWhat[1]))
    return Usage("--get takes waypoints, route N or track N");

  gps::GpsDriver driver(std::make_unique<gps::DevicePort>());
  driver.LoggingEnabled = opt.count("--log") > 0;
  gps::PortSettings settings;
  settings.Device = opt["--port"];
  if (opt.count("--baud")) {
    const auto b = Number(opt["--baud"]);
    if (!b) return Usage("--baud takes a number");
    settings.Baud = *b;
  }
  std::string error;
  if (!driver.COMOpen(settings, error)) {
    std::cerr << "crvgps: cannot open " << settings.Device << ": " << error << "\n";
    return 1;
  }
  gps::GarminProtocol garmin(driver);
  if (opt.count("--read-timeout")) {
    const auto ms = Number(opt["--read-timeout"]);
    if (!ms || *ms == 0) return Usage("--read-timeout takes milliseconds");
    garmin.ReadTimeoutMs = *ms;
    garmin.CapabilityTimeoutMs = std::min(garmin.CapabilityTimeoutMs, *ms);
  }

  int32_t code = gps::kNoError;
  if (position) {
    geodesy::LatLon ll;
    code = garmin.GetPosition(ll);
    if (code == gps::kNoError) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "%.7f %.7f WGS84\n", static_cast<double>(ll.Y), static_cast<double>(ll.X));
      std::cout << buf;
    }
  } else if (!getWhat.empty()) {
    const std::string& to = opt["--to"];
    if (getWhat[0] == "waypoints") {
      std::vector<gps::GarminWaypoint> w;
      code = garmin.GetWaypoints(w);
      if (code == gps::kNoError && !gps::WriteWaypointFile(w, to, error)) code = -1;
    } else if (getWhat[0] == "route") {
      const auto n = Number(getWhat[1]);
      if (!n) return Usage("route takes a number");
      std::vector<gps::GarminRoute> routes;
      code = garmin.GetRoutes(routes);
      if (code == gps::kNoError) {
        if (*n < 1 || static_cast<size_t>(*n) > routes.size())
          code = gps::kBadRouteNumber;
        else if (!gps::WriteRouteFile(routes[static_cast<size_t>(*n - 1)], to, error))
          code = -1;
      }
    } else if (getWhat[0] == "track") {
      const auto n = Number(getWhat[1]);
      if (!n) return Usage("track takes a number");
      std::vector<gps::GarminTrackPoint> points;
      code = garmin.GetTrack(points);
      if (code == gps::kNoError) {
        const auto tracks = SplitTracks(points);
        if (*n < 1 || static_cast<size_t>(*n) > tracks.size())
          code = gps::kBadTrackNumber;
        else if (!gps::WriteTrackFile(tracks[static_cast<size_t>(*n - 1)], to, error))
          code = -1;
      }
    } else {
      return Usage("--get takes waypoints, route N or track N");
    }
  } else {
    std::vector<gps::GarminWaypoint> w;
    if (!gps::ReadWaypointFile(opt["--send"], w, error)) {
      std::cerr << "crvgps: " << error << "\n";
      return 1;
    }
    if (opt.count("--as")) {
      const auto n = Number(opt["--as"]);
      if (!n || *n > 255) return Usage("route takes a number 0..255");
      code = garmin.SendRoute(static_cast<uint8_t>(*n), std::filesystem::path(opt["--send"]).stem().string(), w);
    } else if (w.empty()) {
      code = gps::kNoCoordinates;
    } else {
      code = garmin.SendWaypoints(w);
    }
  }
  if (opt.count("--log")) {
    FILE* f = std::fopen(opt["--log"].c_str(), "wb");
    if (f) {
      for (const std::string& line : driver.LogLines()) std::fprintf(f, "%s\r\n", line.c_str());
      std::fclose(f);
    }
  }
  driver.COMClose();
  if (code == -1) {
    std::cerr << "crvgps: " << error << "\n";
    return 1;
  }
  return code == gps::kNoError ? 0 : Fail(code);
}
