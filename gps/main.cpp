// crvgps: the GPS tool. Without arguments its window; with them the headless transfers
// and live tracking:
//   crvgps --port DEV --brand garmin --get waypoints|route N|track N --to FILE.hwp
//   crvgps --port DEV --brand garmin --send FILE.hwp [--as route N]
//   (uploads, and the other brands' downloads, go through the receiver operations)
//   crvgps --port DEV --brand garmin --position
//   crvgps --port DEV --brand nmea|garmin --track-live [--seconds N]
//   crvgps --port gpsd[:HOST[:PORT]] --track-live [--seconds N]
// Exit status 0 on success; on failure the result code and its text on one line of
// standard error and status 1 (2 for a wrong command line).
#include <QApplication>
#include <QCoreApplication>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "geodesy/datum.h"
#include "gps/bruntonoperations.h"
#include "gps/deviceport.h"
#include "gps/garmin.h"
#include "gps/garminoperations.h"
#include "gps/garminpositionpoll.h"
#include "gps/gpsdclient.h"
#include "gps/gpsdriver.h"
#include "gps/gpserrors.h"
#include "gps/livetracking.h"
#include "gps/lowranceoperations.h"
#include "gps/magellanoperations.h"
#include "gps/nmeasentencemap.h"
#include "gps/operations.h"
#include "gps/transfers.h"
#include "gps/viewerlink.h"
#include "gps/waypointfiles.h"
#include "gps/windows/gpstoolwindow.h"
#include "ipc/programtag.h"

namespace {

constexpr const char* kUsage =
    "usage: crvgps --port DEV --brand garmin --get waypoints|route N|track N --to FILE.hwp\n"
    "       crvgps --port DEV --brand garmin --send FILE.hwp [--as route N]\n"
    "       crvgps --port DEV --brand lowrance|magellan|nmea|brunton --get ...|--send ... (as for garmin)\n"
    "       crvgps --port DEV --brand garmin --position\n"
    "       crvgps --port DEV --brand nmea|garmin --track-live [--seconds N]\n"
    "       crvgps --port gpsd[:HOST[:PORT]] --track-live [--seconds N]\n"
    "options: --baud N (9600), --read-timeout MS (2000), --log FILE (the driver log)\n"
    "live tracking: --sentences FILE (NEMADEF.TXT beside the program), --center, --no-marker,\n"
    "  --checksum, --receiver-datum 0..5 (NAD27 CONUS, Alaska, Canada, NAD83, WGS 84 (4), WGS 72),\n"
    "  --conversion 0..2 (the NAD27 set: CONUS (0), Alaska, Canada),\n"
    "  --interval 0..5 (a Garmin receiver asked every 5, 10, 15 (2), 30, 45 or 60 seconds)\n";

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

std::atomic<bool> stopRequested{false};

// Follows the receiver until the time is up or the program is told to stop: every
// position line on standard output, the marker and centre to a running viewer.
// The positions come from the serial link's sentences (and a Garmin receiver's answers
// when `garmin` is given), or from gpsd's reports.
int TrackLive(gps::GpsDriver* driver, gps::GarminProtocol* garmin, gps::GpsdClient* gpsd,
              std::map<std::string, std::string>& opt, const gps::TrackingSettings& settings) {
  gps::NmeaSentenceMap map = gps::NmeaSentenceMap::BuiltIn();
  const bool ownFile = opt.count("--sentences") > 0;
  const std::filesystem::path file = ownFile
                                         ? std::filesystem::path(opt["--sentences"])
                                         : std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
                                               gps::NmeaSentenceMap::kFileName;
  std::string error;
  // Without the file the built-in entries serve; a file named on the command line must be there.
  if (!map.Load(file, error) && ownFile) {
    std::cerr << "crvgps: " << error << "\n";
    return 1;
  }
  gps::ViewerLink viewer;
  if (!viewer.IsOpen()) std::cerr << "crvgps: no link to the viewer: " << viewer.OpenError() << "\n";
  const auto start = std::chrono::steady_clock::now();
  auto clock = [start] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  };
  gps::LiveTracker tracker(map, viewer, clock);
  tracker.Settings = settings;
  std::string shown;
  tracker.Changed = [&] {
    const std::string line =
        tracker.StatusText().empty() ? tracker.PositionText() : tracker.PositionText() + "  " + tracker.StatusText();
    if (line.empty() || line == shown) return;
    shown = line;
    std::cout << line << std::endl;
  };
  if (driver) driver->NmeaMatcher = [&](const std::string& sentence) { tracker.Match(sentence); };
  const auto report = [&](const gps::GpsdReport& r) { tracker.TakeStreamedPosition(r.Wgs84, r.Fix); };
  // Nobody is there to answer the dialog: the tool keeps asking the receiver.
  gps::GarminPositionPoll::Hooks hooks;
  hooks.CanAsk = [&] { return garmin && driver->IsOpen(); };
  hooks.GetPosition = [&](geodesy::LatLon& ll) { return garmin->GetPosition(ll); };
  hooks.AskRetry = [](const std::string& text) {
    std::cerr << "crvgps: " << text << "\n";
    return true;
  };
  gps::GarminPositionPoll garminPoll(tracker, hooks, clock);
  if (opt.count("--interval")) garminPoll.IntervalIndex = *Number(opt["--interval"]);
  if (garmin) garminPoll.Start();
  std::optional<std::chrono::milliseconds> until;
  if (opt.count("--seconds")) until = std::chrono::milliseconds(std::stoll(opt["--seconds"]) * 1000);
  std::signal(SIGINT, [](int) { stopRequested = true; });
  std::signal(SIGTERM, [](int) { stopRequested = true; });
  while (!stopRequested && (!until || clock() < *until)) {
    if (driver) {
      driver->Poll(100);
      driver->InputQueue().clear();  // nobody reads the queue while only tracking
    } else if (!gpsd->Poll(100, report)) {
      std::cerr << "crvgps: gpsd closed the connection\n";
      return 1;
    }
    tracker.Tick();
    garminPoll.Tick();
  }
  return 0;
}

// The brand of a --brand name; -1 for none of them.
int BrandIndex(const std::string& name) {
  static const std::map<std::string, gps::Brand> kNames = {{"lowrance", gps::Brand::Lowrance},
                                                           {"garmin", gps::Brand::Garmin},
                                                           {"magellan", gps::Brand::Magellan},
                                                           {"nmea", gps::Brand::NmeaOnly},
                                                           {"brunton", gps::Brand::Brunton}};
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto it = kNames.find(lower);
  return it == kNames.end() ? -1 : static_cast<int>(it->second);
}

// Transfers through the receiver operations: the coordinate list a download gives is
// written as a waypoint file (a route or track as one connected line); an upload reads a
// waypoint file into one and sends it. Every brand's uploads go this way, the downloads
// of all but Garmin (whose own take a route or track by its number and fail without it).
// A Garmin receiver is asked with the time-outs of `garminTimeouts`. -1 with `error` when
// a file cannot be read or written.
int32_t BrandTransfer(gps::GpsDriver& driver, int brand, const std::vector<std::string>& getWhat,
                      std::map<std::string, std::string>& opt, const gps::GarminProtocol& garminTimeouts,
                      std::string& error) {
  gps::OperationContext context(driver);
  gps::GpsOperations operations(context);
  auto garmin = std::make_unique<gps::GarminOperations>(context);
  garmin->Protocol().ReadTimeoutMs = garminTimeouts.ReadTimeoutMs;
  garmin->Protocol().CapabilityTimeoutMs = garminTimeouts.CapabilityTimeoutMs;
  operations.SetOperations(gps::Brand::Garmin, std::move(garmin));
  if (opt.count("--read-timeout")) {
    // The other receivers wait for each answer as --read-timeout gives it too.
    const int ms = *Number(opt["--read-timeout"]);
    auto lowrance = std::make_unique<gps::LowranceOperations>(context);
    lowrance->Protocol().TimeoutMs = ms;
    operations.SetOperations(gps::Brand::Lowrance, std::move(lowrance));
    auto magellan = std::make_unique<gps::MagellanOperations>(context);
    magellan->Protocol().TimeoutMs = ms;
    operations.SetOperations(gps::Brand::Magellan, std::move(magellan));
    auto brunton = std::make_unique<gps::BruntonOperations>(context);
    brunton->Protocol().TimeoutMs = ms;
    brunton->Protocol().LeaveTimeoutMs = ms;
    operations.SetOperations(gps::Brand::Brunton, std::move(brunton));
  }
  gps::CoordinateList lines;
  if (!getWhat.empty()) {
    const std::string& what = getWhat[0];
    const int number = what == "waypoints" ? 0 : *Number(getWhat[1]);
    const int32_t code = what == "waypoints" ? operations.GPSGetWaypoints(brand, lines)
                         : what == "route"   ? operations.GPSGetRoute(brand, number, lines)
                                             : operations.GPSGetTrack(brand, number, lines);
    if (code == gps::kNoError &&
        !gps::WriteListToWaypointFile(opt["--to"], lines, what != "waypoints", false, {}, error))
      return -1;
    return code;
  }
  if (!gps::ReadWaypointFileToList(opt["--send"], lines, {}, error)) return -1;
  if (!opt.count("--as")) return operations.GPSSendWaypoints(brand, lines);
  return operations.GPSSendRoute(brand, *Number(opt["--as"]), std::filesystem::path(opt["--send"]).stem().string(),
                                 lines);
}

int Fail(int32_t code) {
  std::cerr << code << gps::ErrorToStr(code) << "\n";
  return 1;
}

// The tool's window: one copy at a time; a second start ends with status 101.
int RunWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("crvgps");
  const std::filesystem::path self = QCoreApplication::applicationFilePath().toStdString();
  auto tag = std::make_unique<ipc::RunningProgramTag>();
  if (tag->IsProgramRunning(self)) {
    std::cerr << "crvgps: another copy of the GPS tool is already running\n";
    return 101;
  }
  try {
    tag->Register(self);
  } catch (const ipc::SharedBlockError& e) {
    // Without its tag the tool runs all the same; the viewer cannot bring it forward.
    std::cerr << "crvgps: " << e.what() << "\n";
  }
  gps::GpsToolWindow window(std::move(tag));
  window.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return RunWindow(argc, argv);
  QCoreApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::map<std::string, std::string> opt;
  std::vector<std::string> getWhat;
  bool position = false, live = false;
  gps::TrackingSettings tracking;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const std::string& name) -> bool {
      if (i + 1 >= args.size()) return false;
      opt[name] = args[++i];
      return true;
    };
    if (a == "--port" || a == "--brand" || a == "--to" || a == "--send" || a == "--baud" || a == "--read-timeout" ||
        a == "--log" || a == "--seconds" || a == "--sentences" || a == "--receiver-datum" || a == "--conversion" ||
        a == "--interval") {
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
    } else if (a == "--track-live") {
      live = true;
    } else if (a == "--center") {
      tracking.AutoCenter = true;
    } else if (a == "--no-marker") {
      tracking.DisplayPosition = false;
    } else if (a == "--checksum") {
      tracking.RequireChecksum = true;
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else {
      return Usage("unknown argument " + a);
    }
  }
  if (opt.empty() && getWhat.empty() && !position && !live) return Usage("give a port and what to do");
  if (!opt.count("--port")) return Usage("give --port DEV");
  const int brand = opt.count("--brand") ? BrandIndex(opt["--brand"]) : static_cast<int>(gps::Brand::Garmin);
  // Sentences are followed whatever the brand; the position is asked of Garmin receivers.
  const bool nmeaBrand = brand == static_cast<int>(gps::Brand::NmeaOnly);
  const bool garminBrand = brand == static_cast<int>(gps::Brand::Garmin);
  if (brand < 0 || (position && !garminBrand) || (live && !garminBrand && !nmeaBrand)) return Fail(gps::kUnknownDevice);
  const int actions = (getWhat.empty() ? 0 : 1) + (opt.count("--send") ? 1 : 0) + (position ? 1 : 0) + (live ? 1 : 0);
  if (actions != 1) return Usage("give one of --get, --send, --position, --track-live");
  if (opt.count("--seconds") && !Number(opt["--seconds"])) return Usage("--seconds takes a number");
  if (opt.count("--interval") && (!Number(opt["--interval"]) || *Number(opt["--interval"]) > 5))
    return Usage("--interval takes 0..5");
  if (opt.count("--receiver-datum")) {
    const auto d = Number(opt["--receiver-datum"]);
    if (!d || *d > 5) return Usage("--receiver-datum takes 0..5");
    tracking.Datum = static_cast<gps::ReceiverDatum>(*d);
  }
  if (opt.count("--conversion")) {
    const auto c = Number(opt["--conversion"]);
    if (!c || *c > 2) return Usage("--conversion takes 0..2");
    tracking.Conversion = static_cast<geodesy::Nad27Region>(*c);
  }
  if (!getWhat.empty() && !opt.count("--to")) return Usage("--get needs --to FILE");
  if (!getWhat.empty() && getWhat[0] != "waypoints" && !Number(getWhat[1]))
    return Usage("--get takes waypoints, route N or track N");

  std::string gpsdHost, gpsdPort;
  if (gps::ReadGpsdAddress(opt["--port"], gpsdHost, gpsdPort)) {
    if (!live) return Usage("gpsd serves --track-live only");
    gps::GpsdClient gpsd;
    std::string error;
    if (!gpsd.Connect(gpsdHost, gpsdPort, error)) {
      std::cerr << "crvgps: " << error << "\n";
      return 1;
    }
    return TrackLive(nullptr, nullptr, &gpsd, opt, tracking);
  }

  gps::GpsDriver driver(std::make_unique<gps::DevicePort>());
  driver.LoggingEnabled = opt.count("--log") > 0;
  gps::PortSettings settings;
  settings.Device = opt["--port"];
  // What the Lowrance, Magellan and Brunton receivers speak by default.
  if (!garminBrand && !nmeaBrand) settings.Baud = 4800;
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
  if (live) {
    code = TrackLive(&driver, nmeaBrand ? nullptr : &garmin, nullptr, opt, tracking);
    driver.COMClose();
    return code;
  }
  if (!position && (!garminBrand || opt.count("--send"))) {
    if (opt.count("--as") && (!Number(opt["--as"]) || *Number(opt["--as"]) > 255))
      return Usage("route takes a number 0..255");
    code = BrandTransfer(driver, brand, getWhat, opt, garmin, error);
  } else if (position) {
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
