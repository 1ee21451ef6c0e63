// crvgps-sim garmin [--product ID] [--version N] [--waypoint-type N] [--load FILE.gpx] [--save FILE.gpx]
//                   [--fault noise|drop|nak|silence|hangup] [--fault-after K] PTY-LINK
// crvgps-sim magellan|lowrance|brunton [--load FILE.gpx] [--save FILE.gpx] [--fault ...] [--fault-after K] PTY-LINK
// A receiver of the brand on a pseudo-terminal: PTY-LINK becomes a link to the terminal's
// device, which programs open as a serial port. Runs until SIGINT or SIGTERM; --save
// writes the receiver's memory after every upload and at the end.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "gps/garminproducts.h"
#include "gps/sim/bruntonsim.h"
#include "gps/sim/garminsim.h"
#include "gps/sim/gpx.h"
#include "gps/sim/lowrancesim.h"
#include "gps/sim/magellansim.h"

namespace {

// Set by the signal handler and polled by the main loop; sig_atomic_t keeps the handler's write
// well defined.
volatile std::sig_atomic_t stop = 0;
void OnSignal(int) { stop = 1; }

// Returns 2 so main can exit with it directly.
int Usage(const std::string& why) {
  std::cerr << "crvgps-sim: " << why << "\n"
            << "usage: crvgps-sim garmin [--product ID] [--version N] [--waypoint-type N] [--load FILE.gpx]\n"
               "                  [--save FILE.gpx]\n"
               "                  [--fault noise|drop|nak|silence|hangup] [--fault-after K] PTY-LINK\n"
               "       crvgps-sim magellan|lowrance|brunton [--load FILE.gpx] [--save FILE.gpx] [--fault ...]\n"
               "                  [--fault-after K] PTY-LINK\n";
  return 2;
}

// Accepts only decimal digits, at most six, so stol cannot overflow, and then checks the limit
// max. "70000" fails for --product (limit 65535); an empty or missing value fails too.
bool ToNumber(const std::string& s, long max, long& out) {
  if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stol(s);
  return out <= max;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::string brand = argc >= 2 ? argv[1] : "";
  if (brand != "garmin" && brand != "magellan" && brand != "lowrance" && brand != "brunton")
    return Usage("the first argument names the brand: garmin, magellan, lowrance or brunton");
  long productId = 404, version = 310, faultAfter = 0, waypointType = 0;
  bool productGiven = false;
  std::string load, save, link, fault = "none";
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // Consumes the next argument as the option's value. At the end of the list it yields an empty
    // string, which the number options reject and --load or --save treat as not given.
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--product") {
      if (!ToNumber(value(), 65535, productId)) return Usage("--product takes a number");
      productGiven = true;
    } else if (a == "--version") {
      if (!ToNumber(value(), 65535, version)) return Usage("--version takes a number");
    } else if (a == "--waypoint-type") {
      if (!ToNumber(value(), 155, waypointType)) return Usage("--waypoint-type takes a number such as 109");
    } else if (a == "--load") {
      load = value();
    } else if (a == "--save") {
      save = value();
    } else if (a == "--fault") {
      fault = value();
    } else if (a == "--fault-after") {
      if (!ToNumber(value(), 100000, faultAfter)) return Usage("--fault-after takes a number");
    } else if (!a.empty() && a[0] == '-') {
      return Usage("unknown option " + a);
    } else {
      // Any non-option argument is taken as the link; if several are given, the last one wins.
      link = a;
    }
  }
  if (link.empty()) return Usage("name the PTY-LINK");

  gps::sim::SimulatedProduct product;
  // The product is passed only to the Garmin receiver; the other brands never see it.
  if (productGiven) product = gps::sim::ProductFor(static_cast<uint16_t>(productId), static_cast<uint16_t>(version));
  // Zero means the option was not given. A given type must be one of kWaypointTypeNumbers, and it
  // overrides the type ProductFor chose.
  if (waypointType) {
    bool known = false;
    for (int t : gps::kWaypointTypeNumbers) known |= t == waypointType;
    if (!known) return Usage("no waypoint type D" + std::to_string(waypointType));
    product.WaypointType = static_cast<int>(waypointType);
  }
  std::unique_ptr<gps::sim::SimulatedReceiver> receiver;
  if (brand == "magellan")
    receiver = std::make_unique<gps::sim::MagellanSimulator>();
  else if (brand == "lowrance")
    receiver = std::make_unique<gps::sim::LowranceSimulator>();
  else if (brand == "brunton")
    receiver = std::make_unique<gps::sim::BruntonSimulator>();
  else
    receiver = std::make_unique<gps::sim::GarminSimulator>(product);
  gps::sim::SimulatedReceiver& sim = *receiver;
  static const std::pair<const char*, gps::sim::Fault> kFaults[] = {
      {"none", gps::sim::Fault::None}, {"noise", gps::sim::Fault::Noise},     {"drop", gps::sim::Fault::Drop},
      {"nak", gps::sim::Fault::Nak},   {"silence", gps::sim::Fault::Silence}, {"hangup", gps::sim::Fault::Hangup}};
  bool known = false;
  // Fault names match exactly and are case-sensitive; "none" leaves the receiver without a fault.
  for (const auto& [name, kind] : kFaults)
    if (fault == name) sim.FaultKind = kind, known = true;
  if (!known) return Usage("unknown fault " + fault);
  sim.FaultAfter = static_cast<int>(faultAfter);
  std::string error;
  // Loading happens before UploadComplete is set, so reading the file does not trigger a save.
  if (!load.empty() && !gps::sim::LoadGpx(load, sim, error)) {
    std::cerr << "crvgps-sim: " << error << "\n";
    return 1;
  }
  // Save errors are reported but do not stop the simulator.
  auto saveNow = [&] {
    if (!save.empty() && !gps::sim::SaveGpx(save, sim, error)) std::cerr << "crvgps-sim: " << error << "\n";
  };
  sim.UploadComplete = saveNow;

  // O_NOCTTY keeps the terminal from becoming this process's controlling terminal. Both grantpt
  // and unlockpt must succeed before the slave side can be opened.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::cerr << "crvgps-sim: cannot make a pseudo-terminal\n";
    return 1;
  }
  const std::string slaveName = ptsname(master);
  // Kept open here, raw: the line settings then stay as set between the programs that
  // come and go on the other side, and nothing is echoed back.
  const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  termios tio{};
  if (slave < 0 || tcgetattr(slave, &tio) != 0) {
    std::cerr << "crvgps-sim: cannot open " << slaveName << "\n";
    return 1;
  }
  cfmakeraw(&tio);
  tcsetattr(slave, TCSANOW, &tio);
  std::error_code ec;
  // Whatever is at the link path is removed first, and any error there is ignored; only the
  // creation's error is reported.
  std::filesystem::remove(link, ec);
  std::filesystem::create_symlink(slaveName, link, ec);
  if (ec) {
    std::cerr << "crvgps-sim: cannot make the link " << link << ": " << ec.message() << "\n";
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // With SIGPIPE ignored, a write to a closed terminal fails with an error instead of ending the
  // program.
  std::signal(SIGPIPE, SIG_IGN);

  // Loops over partial writes. On an error it gives up, dropping the rest of the reply.
  auto writeAll = [&](const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(master, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  };
  bool open = true;
  while (!stop) {
    pollfd pfd{master, POLLIN, 0};
    // The 20 ms timeout lets Tick resend and the stop flag be seen while no bytes arrive. After a
    // hang-up, the loop only sleeps until a signal comes.
    const int ready = open ? poll(&pfd, 1, 20) : (usleep(20000), 0);
    if (ready > 0 && (pfd.revents & POLLIN)) {
      char buf[512];
      const ssize_t n = read(master, buf, sizeof buf);
      // Each chunk read goes to the receiver whole, and its reply goes straight back out.
      if (n > 0) writeAll(sim.Receive(std::string(buf, static_cast<size_t>(n))));
    }
    if (open) writeAll(sim.Tick());
    if (open && sim.HungUp()) {
      // The line drops: the terminal goes, the link stays pointing at nothing.
      close(slave);
      close(master);
      open = false;
    }
  }
  if (open) {
    close(slave);
    close(master);
  }
  std::filesystem::remove(link, ec);
  // The memory is saved at the end even after a hang-up, since the loop keeps running until a
  // signal arrives.
  saveNow();
  return 0;
}
