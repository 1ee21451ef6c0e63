#pragma once
// Transfers with a Brunton receiver. It rests in sentence mode at 4800 baud; each bulk
// transfer switches it into the binary mode at 19200 baud, exchanges packets and switches
// it back, on success, error and abort alike. Every operation returns a result code
// (gpserrors.h); 0 is success. Messages go to the log and the status line with the
// prefix "BRUNTON ".
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gps/bruntoncodecs.h"
#include "gps/gpsdriver.h"
#include "gps/nmea.h"

namespace gps {

class BruntonProtocol {
 public:
  // The port is reopened on the driver's device at the speed of each mode.
  explicit BruntonProtocol(GpsDriver& driver) : driver_(driver) {}

  // The wait for a packet, a sentence, an answer or the next record of a download.
  int TimeoutMs = 2150;
  // The wait for the receiver to confirm leaving the binary mode.
  int LeaveTimeoutMs = 4000;
  // How long the receiver is given to settle after a change of speed, in 25 polls.
  int SettlePollMs = 4;
  // Set by the window's "Abort Transaction" command (here, or in the flag AbortSource
  // points to); the loops end with kUserAborted. Cleared where a transfer starts anew.
  bool AbortRequested = false;
  bool* AbortSource = nullptr;
  // The clock of calibration groups for waypoints that carry no time, in seconds since
  // 1970 by the local clock; below 0: now.
  int64_t Now = -1;

  // Packets and sentences.
  void SendPacket(uint8_t pid, const std::vector<uint8_t>& data);
  int32_t ReadPacket(BruntonPacket& out, int timeoutMs);
  void SendSentence(const std::string& body);
  int32_t ReadSentence(NmeaFields& out, int timeoutMs);

  // Mode control.
  int32_t Identify(std::string& text);
  int32_t Synchronise();
  int32_t EnterNppMode();
  int32_t LeaveNppMode();

  // Transfers.
  int32_t GetWaypoints(std::vector<BruntonWaypoint>& out);
  // Fills in each record's receiver number.
  int32_t SendWaypoints(std::vector<BruntonWaypoint>& records);
  int32_t EraseAllWaypoints();
  int32_t GetRoute(int route, std::vector<BruntonWaypoint>& out);
  int32_t SendRoute(int route, std::vector<BruntonWaypoint>& records);
  int32_t GetTrack(std::vector<BruntonTrackPoint>& out);

 private:
  void Log(const std::string& text);
  void Status(const std::string& text);
  void StatusAndLog(const std::string& text);
  bool Reopen(int baud);
  // Waits for a packet `pid` carrying `number`; logs the confirmations.
  int32_t AwaitRecord(uint8_t pid, uint16_t number, BruntonPacket& out, const char* wrong);
  int32_t RequestRecord(uint16_t number, BruntonPacket& out);
  // A download: enters the binary mode, sends `command` and hands each packet to `take`
  // until the receiver's end packet, then says `endText()`; `take` returns true when the
  // packet moved the transfer on (the time-out starts again). Leaves the binary mode on
  // every way out.
  int32_t Download(uint8_t command, const std::string& timeoutText,
                   const std::function<bool(const BruntonPacket&)>& take, const std::function<std::string()>& endText);
  int64_t CurrentTime() const;
  bool Aborted() const { return AbortRequested || (AbortSource && *AbortSource); }
  void ClearAbort() {
    AbortRequested = false;
    if (AbortSource) *AbortSource = false;
  }
  GpsDriver& driver_;
};

}  // namespace gps
