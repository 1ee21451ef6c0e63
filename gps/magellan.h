#pragma once
// Transfers with a Magellan receiver: sentences in handshake mode, every sentence
// acknowledged by a $PMGNCSM sentence that names its checksum. Each operation switches
// the handshake on first and sends the end command last, also after an error. Every
// operation returns a result code (gpserrors.h); 0 is success.
#include <cstdint>
#include <string>
#include <vector>

#include "gps/gpsdriver.h"
#include "gps/magellancodecs.h"
#include "gps/nmea.h"

namespace gps {

struct MagellanProductInfo {
  int32_t ProductId = 0;
  double Version = 0;
  std::string Description;
};

class MagellanProtocol {
 public:
  explicit MagellanProtocol(GpsDriver& driver) : driver_(driver) {}

  // How long a sentence, an acknowledgement or an expected sentence is waited for.
  int TimeoutMs = 3500;
  // The icon for waypoints that name none; -1: the first icon.
  int32_t DefaultSymbol = -1;
  // Midnight of the day tracks are read, in seconds since 1970 by the receiver's clock;
  // below 0: today by the local clock.
  int64_t TrackDay = -1;

  // The transport.
  void ClearChannel();
  void SendSentence(const std::string& body);
  // One sentence from "$" to its carriage return, its checksum checked.
  int32_t ReadSentence(std::string& sentence, int timeoutMs);
  // Sends and waits for the acknowledgement of exactly this sentence.
  int32_t Command(const std::string& body);
  // The next sentence named in `expected` (comma-separated, "$PMGNWPL,$PMGNCMD"),
  // acknowledged; other sentences are logged and skipped.
  int32_t HandshakeRead(const std::string& expected, NmeaFields& out, size_t capacity = 20);

  int32_t GetProductData(MagellanProductInfo& info);
  int32_t GetWaypoints(std::vector<MagellanWaypoint>& out);
  int32_t GetRoute(int number, MagellanRoute& out);
  int32_t GetTrack(std::vector<MagellanTrackPoint>& out);
  // Positions in any datum; sent as WGS84.
  int32_t SendWaypoints(const std::vector<MagellanWaypoint>& waypoints);
  // The points go as waypoints first, then as the route's list of names.
  int32_t SendRoute(int number, const std::vector<MagellanWaypoint>& points);

 private:
  // Clears the channel and switches the handshake on.
  void Begin();
  void HandshakeOn();
  // The end command; the operation's own failure outranks the end command's result.
  int32_t End(int32_t code);
  int32_t Finish(int32_t code);
  int32_t WaypointsInner(std::vector<MagellanWaypoint>& out);
  int32_t SendWaypointsInner(const std::vector<MagellanWaypoint>& waypoints);
  int64_t Midnight() const;
  void Status(const std::string& text);
  void StatusAndLog(const std::string& text);
  GpsDriver& driver_;
  bool busy_ = false;
};

}  // namespace gps
