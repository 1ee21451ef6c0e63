/*
 * Drives a handheld receiver over a serial port in two modes. NMEA-style sentences at 4800 baud
 * serve identification and the mode switch, and framed binary packets at 19200 baud (called NPP
 * here) serve the transfers. Transfers enter packet mode with EnterNppMode, exchange packets
 * through SendPacket, ReadPacket and AwaitRecord, and finish with LeaveNppMode, which reopens the
 * port at 4800. Bytes arrive through the driver's input queue, polled in short steps up to a
 * deadline, with Aborted() checked inside the loops. Waypoint writes first read the receiver's
 * list to reuse numbers by name, and routes are written as a header record followed by groups of
 * eight point values.
 */
#include "gps/brunton.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <set>

#include "common/binary.h"
#include "common/text1252.h"
#include "geodesy/datum.h"
#include "gps/gpserrors.h"
#include "gps/sentencereader.h"

namespace gps {

namespace {

using Clock = std::chrono::steady_clock;

// Used only to show altitudes in feet in the log lines.
constexpr double kFeetPerMetre = 1 / 0.3048;
// Waypoints the tool creates get the numbers 29..1027; route groups count from 28.
constexpr int kFirstWaypointNumber = 29, kLastWaypointNumber = 1027, kRouteValueOffset = 28;

// Negative once the deadline has passed; callers treat zero or less as expired.
int LeftMs(Clock::time_point deadline) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

// Little-endian: 0x1234 gives {0x34, 0x12}.
std::vector<uint8_t> Word(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

// Pads on the right with blanks; longer text is kept whole.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

std::string OneDecimal(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

std::string PositionText(const geodesy::LatLon& ll) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.6f %.6f", static_cast<double>(ll.Y), static_cast<double>(ll.X));
  return buf;
}

// Formats t as seconds since the epoch in UTC. Because CurrentTime stores local wall time that
// way, the text shows the local time.
std::string TimeText(int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[48];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// The comparison key for waypoint names: trimmed and upper-cased.
std::string Key(const std::string& name) { return common::UpperAscii(common::Trim(name)); }

// Reads past the end come back as 0, so a short packet decodes as zeros.
uint8_t ByteAt(const std::vector<uint8_t>& d, size_t i) { return i < d.size() ? d[i] : 0; }

}  // namespace

void BruntonProtocol::Log(const std::string& text) { driver_.Log("BRUNTON " + text); }

void BruntonProtocol::Status(const std::string& text) {
  if (driver_.Status) driver_.Status("BRUNTON " + text);
}

void BruntonProtocol::StatusAndLog(const std::string& text) {
  Status(text);
  Log(text);
}

// Keeps the driver's other port settings but forces 8 data bits and no parity; a failure is only
// logged.
bool BruntonProtocol::Reopen(int baud) {
  PortSettings s = driver_.Settings();
  s.Baud = baud;
  s.DataBits = 8;
  s.Parity = kNoParity;
  std::string error;
  if (driver_.COMOpen(s, error)) return true;
  Log("cannot open the port at " + std::to_string(baud) + " baud: " + error);
  return false;
}

int64_t BruntonProtocol::CurrentTime() const {
  // A nonnegative Now replaces the system clock.
  if (Now >= 0) return Now;
  // The receiver's clock runs on local time: the local date and time, taken as they stand.
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // timegm reads the local broken-down time as if it were UTC: 14:00 local gives the epoch value
  // of 14:00 UTC.
  return static_cast<int64_t>(timegm(&tm));
}

// Frames the packet, counts one transmission, writes it and dumps the framed bytes when logging is
// on.
void BruntonProtocol::SendPacket(uint8_t pid, const std::vector<uint8_t>& data) {
  const std::string wire = FrameBruntonPacket(pid, data);
  driver_.IncTranCnt();
  driver_.PutString(wire);
  if (driver_.LoggingEnabled)
    Log("Sending to GPS\r\n" + BruntonPacketDump(std::vector<uint8_t>(wire.begin(), wire.end())));
}

int32_t BruntonProtocol::ReadPacket(BruntonPacket& out, int timeoutMs) {
  // Reset first, so every failure returns an empty packet.
  out = BruntonPacket{};
  BruntonPacketReader reader;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  auto& queue = driver_.InputQueue();
  while (true) {
    if (Aborted()) return kUserAborted;
    // Feeding stops at a complete packet, so later bytes stay queued for the next call.
    while (!queue.empty() && !reader.Complete()) {
      const uint8_t b = queue.front();
      queue.pop_front();
      bool tossed = false, dropped = false;
      reader.Push(b, &tossed, &dropped);
      if (tossed && driver_.LoggingEnabled) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Toss %u $%04X", b, b);
        Log(buf);
      }
      if (dropped) Log("RBuf.B overflow: " + std::to_string(b));
    }
    if (reader.Complete()) break;
    const int left = LeftMs(deadline);
    if (left <= 0) break;
    // Polls at most 20 ms at a time, so the abort check and the deadline are seen often.
    driver_.Poll(std::min(left, 20));
  }
  int32_t code = kNoError;
  if (!reader.Complete()) {
    driver_.IncTimeoutCnt();
    Log("Timeout waiting for GPS, " + std::to_string(reader.Received()) + " bytes received.");
    code = kTimedOut;
  } else if (reader.DataCount() > kNppLongestData) {
    driver_.IncErrCnt();
    Log("GPS returns too many data bytes.");
    code = kTooManyDataBytes;
  } else if (!reader.Valid()) {
    driver_.IncCSCnt();
    Log("Bad checksum from GPS");
    code = kBadChecksum;
  }
  if (driver_.LoggingEnabled)
    Log("Received from GPS with err " + std::to_string(code) + " (" + ErrorToStr(code) + ")\r\n" +
        BruntonPacketDump(reader.Stored()));
  if (code == kNoError) out = reader.Packet();
  return code;
}

void BruntonProtocol::SendSentence(const std::string& body) {
  // A bare carriage return goes out just before these two sentences.
  if (body == "PSILSID" || body == "PSILNPP,19200") driver_.PutString("\r");
  const std::string s = BuildNmeaSentence(body);
  if (driver_.LoggingEnabled) Log(Padded("Send to GPS", 32) + " " + PrintableBytes(s));
  driver_.IncTranCnt();
  driver_.PutString(s);
}

int32_t BruntonProtocol::ReadSentence(NmeaFields& out, int timeoutMs) {
  // Every call clears a pending abort request before reading.
  ClearAbort();
  const SentenceRead r = ReadQueuedSentence(driver_, timeoutMs, [this] { return Aborted(); });
  if (r.Code == kUserAborted) return r.Code;
  if (r.Code == kBadChecksum) Log("Bad checksum while talking to GPS.");
  if (r.Code == kTimedOut)
    Log("Timeout while talking to GPS, " + std::to_string(r.Sentence.size()) + " bytes received.");
  if (driver_.LoggingEnabled)
    Log(Padded("Recv from GPS Err " + std::to_string(r.Code), 32) + " " + PrintableBytes(r.Sentence));
  // The fields are filled even when the read failed, from whatever was received.
  out = SplitNmeaSentence(r.Sentence, 20);
  return r.Code;
}

// Up to four rounds at 4800 baud, each sending the identify sentence and reading sentences for
// TimeoutMs until a $PSILDID reply arrives. From the third round on, the port also moves to 19200
// and a leave packet is sent, and LeaveNppMode brings it back to 4800.
int32_t BruntonProtocol::Identify(std::string& text) {
  Reopen(4800);
  int32_t code = kNoError;
  for (int attempt = 1; attempt <= 4; ++attempt) {
    driver_.DumpInputQue(false);
    SendSentence("PSILSID");
    const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    code = kNoError;
    while (LeftMs(deadline) > 0) {
      NmeaFields f;
      const int32_t c = ReadSentence(f, LeftMs(deadline));
      if (c == kNoError && f.Fields[0] == "$PSILDID") {
        text = "ProdID: " + f.Fields[1] + "; Desc: " + f.Fields[2] + "; Version: " + f.Fields[3];
        return kNoError;
      }
      // Bad checksums and other sentences keep the round going; any other error ends it.
      if (c == kBadChecksum || c == kNoError) continue;
      code = c;
      break;
    }
    // Sentences kept coming, none of them the identification: the receiver was not found.
    if (code == kNoError) code = kTimedOut;
    if (code == kUserAborted) break;
    // Runs after rounds 3 and 4, the second time with no round following it.
    if (attempt >= 3) {
      Reopen(19200);
      LeaveNppMode();
    }
  }
  text = "BRUNTON GPS not found, check GPS, COM Port Number, cables, batteries";
  return code;
}

// Reads packets until one arrives whole and valid within TimeoutMs; a failed single read is
// retried, and only an abort stops early.
int32_t BruntonProtocol::Synchronise() {
  Log("Attempting to syncronize to NPP stream.");
  const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (true) {
    const int left = LeftMs(deadline);
    if (left <= 0) {
      driver_.IncTimeoutCnt();
      Log("Timeout while waiting for NPP protocol to syncronize.");
      return kTimedOut;
    }
    BruntonPacket p;
    const int32_t c = ReadPacket(p, left);
    if (c == kNoError) {
      Log("Syncronized to NPP protocol.");
      return kNoError;
    }
    if (c == kUserAborted) return c;
  }
}

// First tries identification in sentence mode. If that fails, it listens for a packet stream at
// 19200, where catching one means packet mode is already on; otherwise it sends the leave packet
// blindly and falls back to 4800. It then asks to switch and waits for the ACK, after which the
// port moves to 19200 and must synchronise.
int32_t BruntonProtocol::EnterNppMode() {
  StatusAndLog("Switching BRUNTON GPS to NPP mode...");
  std::string info;
  if (Identify(info) != kNoError) {
    // No answer in sentence mode: perhaps the receiver is in the binary mode already.
    Reopen(19200);
    // Twenty-five polls of SettlePollMs let the receiver and the port settle after the speed
    // change.
    for (int i = 0; i < 25; ++i) driver_.Poll(SettlePollMs);
    if (Synchronise() == kNoError) return kNoError;
    StatusAndLog("Blindly Switching BRUNTON GPS from NPP to NMEA mode...");
    const BruntonPacket leave = BruntonCommand(kNppLeave);
    SendPacket(leave.Pid, leave.Data);
    Reopen(4800);
    for (int i = 0; i < 25; ++i) driver_.Poll(SettlePollMs);
  }
  SendSentence("PSILNPP,19200");
  ClearAbort();
  const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (LeftMs(deadline) > 0) {
    if (Aborted()) return kUserAborted;
    NmeaFields f;
    const int32_t c = ReadSentence(f, LeftMs(deadline));
    if (c == kBadChecksum) continue;
    // A read that timed out ends the wait for the ACK at once.
    if (c == kTimedOut) break;
    if (c != kNoError) return c;
    if (f.Fields[0] == "$PSILNPA" && f.Fields[1] == "ACK") {
      Reopen(19200);
      const int32_t s = Synchronise();
      if (s != kNoError) StatusAndLog("Unable to syncronize in NPP mode.");
      return s;
    }
  }
  // The receiver never agreed to switch: talking packets to it would only time out later.
  driver_.IncTimeoutCnt();
  StatusAndLog("Unable to set NPP mode.");
  return kTimedOut;
}

int32_t BruntonProtocol::LeaveNppMode() {
  StatusAndLog("Switching BRUNTON GPS from NPP to NMEA mode...");
  const BruntonPacket leave = BruntonCommand(kNppLeave);
  SendPacket(leave.Pid, leave.Data);
  // Leaving does not listen to the abort request: the receiver is to be put back anyway.
  bool* source = AbortSource;
  const bool abort = AbortRequested, sourceAbort = source && *source;
  AbortRequested = false;
  AbortSource = nullptr;
  const auto deadline = Clock::now() + std::chrono::milliseconds(LeaveTimeoutMs);
  int32_t code = kTimedOut;
  bool acknowledged = false;
  while (!acknowledged && LeftMs(deadline) > 0) {
    BruntonPacket p;
    // Each read is capped at TimeoutMs inside the overall LeaveTimeoutMs.
    code = ReadPacket(p, std::min(LeftMs(deadline), TimeoutMs));
    acknowledged = code == kNoError && IsBruntonEnd(p);
  }
  AbortRequested = abort;
  AbortSource = source;
  if (source) *source = sourceAbort;
  if (!acknowledged) driver_.Log("Unable to terminate NPP communications. GPS may need to be rebooted.");
  // The port goes back to 4800 whether or not the end packet was seen; the code of the last read
  // is returned.
  Reopen(4800);
  return code;
}

// Waits up to TimeoutMs for a packet with this pid carrying this record number. Failed reads and
// other pids are skipped silently, and other numbers are logged with `wrong`, which must be
// non-empty.
int32_t BruntonProtocol::AwaitRecord(uint8_t pid, uint16_t number, BruntonPacket& out, const char* wrong) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (true) {
    if (Aborted()) return kUserAborted;
    const int left = LeftMs(deadline);
    if (left <= 0) {
      driver_.IncTimeoutCnt();
      return kTimedOut;
    }
    BruntonPacket p;
    const int32_t c = ReadPacket(p, left);
    if (c == kUserAborted) return c;
    if (c != kNoError || p.Pid != pid) continue;
    const uint16_t n = RecordNumberOf(p.Data);
    if (n == number) {
      Log("=> Got PID=" + std::to_string(pid) + " " + std::to_string(n) + " verify from GPS.");
      out = p;
      return kNoError;
    }
    // A label ending in '(' gets a closing parenthesis after the number.
    const bool parens = wrong[std::string(wrong).size() - 1] == '(';
    Log(std::string(wrong) + std::to_string(n) + (parens ? ")" : ""));
  }
}

int32_t BruntonProtocol::RequestRecord(uint16_t number, BruntonPacket& out) {
  // The request carries the record number as two little-endian bytes; the receiver answers with a
  // waypoint-record packet that echoes it.
  SendPacket(kNppRequestRecord, Word(number));
  return AwaitRecord(kNppWaypointRecord, number, out, "   Got PID=61, with wrong N ");
}

// The timeout counts from the last packet `take` accepted, not from the start, so a steady stream
// keeps the transfer alive. The transfer ends on the end packet, a timeout or an abort, and each
// of these leaves packet mode.
int32_t BruntonProtocol::Download(uint8_t command, const std::string& timeoutText,
                                  const std::function<bool(const BruntonPacket&)>& take,
                                  const std::function<std::string()>& endText) {
  int32_t c = EnterNppMode();
  if (c != kNoError) return c;
  const BruntonPacket request = BruntonCommand(command);
  SendPacket(request.Pid, request.Data);
  ClearAbort();
  auto progress = Clock::now();
  while (true) {
    if (Aborted()) {
      LeaveNppMode();
      return kUserAborted;
    }
    const int left = LeftMs(progress + std::chrono::milliseconds(TimeoutMs));
    if (left <= 0) {
      driver_.IncTimeoutCnt();
      StatusAndLog(timeoutText);
      LeaveNppMode();
      return kTimedOut;
    }
    BruntonPacket p;
    // A failed read simply retries until the progress timeout.
    if (ReadPacket(p, left) != kNoError) continue;
    if (IsBruntonEnd(p)) {
      StatusAndLog(endText());
      LeaveNppMode();
      return kNoError;
    }
    if (take(p)) progress = Clock::now();
  }
}

int32_t BruntonProtocol::GetWaypoints(std::vector<BruntonWaypoint>& out) {
  out.clear();
  size_t announced = 0;
  auto take = [&](const BruntonPacket& p) {
    if (p.Pid == kNppWaypointRecord) {
      BruntonWaypoint w;
      if (!DecodeBruntonWaypoint(p.Data, w)) return false;
      out.push_back(w);
      Status("Waypoint " + std::to_string(out.size()) + "/" + std::to_string(announced) + " '" + w.Name +
             "' received from GPS");
      return true;
    }
    if (p.Pid == kNppCalibration) {
      uint16_t number = 0;
      int64_t time = 0;
      double metres = 0;
      // Time and altitude go to the last waypoint only when its number matches the calibration
      // record's number.
      if (DecodeBruntonCalibration(p.Data, number, time, metres) && !out.empty() && out.back().Number == number) {
        BruntonWaypoint& w = out.back();
        w.Time = time;
        w.AltitudeMetres = metres;
        Log("Waypoint " + std::to_string(number) + " '" + w.Name + "' " + PositionText(w.Position) + "; Alt " +
            OneDecimal(metres * kFeetPerMetre) + "; " + TimeText(time));
      }
      // Calibration packets count as progress even when they match no waypoint.
      return true;
    }
    if (p.Pid == kNppCount) {
      // The count packet carries the waypoint total in bytes 0-1, little-endian.
      announced = ByteAt(p.Data, 0) | (ByteAt(p.Data, 1) << 8);
      StatusAndLog("Getting " + std::to_string(announced) + " waypoints from GPS");
      return true;
    }
    return false;
  };
  return Download(kNppSendWaypoints, "Timeout waiting for waypoints from GPS", take,
                  [&] { return std::to_string(out.size()) + " waypoints received from GPS"; });
}

// Changes records in place. Each name is trimmed, upper-cased and cut to 8 characters, and a match
// with an existing name reuses that number. The remaining records take the lowest free numbers
// from kFirstWaypointNumber upwards. Each record is then written and its calibration record after
// it.
int32_t BruntonProtocol::SendWaypoints(std::vector<BruntonWaypoint>& records) {
  if (records.empty()) {
    StatusAndLog("No waypoints to export to GPS.");
    return kNoError;
  }
  std::vector<BruntonWaypoint> existing;
  // A failed read leaves existing empty, so no number is reused and numbering starts again at
  // kFirstWaypointNumber.
  if (GetWaypoints(existing) != kNoError)
    StatusAndLog("Unable to read existing waypoints from GPS, overwriting waypoints from #1.");
  std::set<int32_t> used;
  for (const BruntonWaypoint& e : existing) used.insert(e.Number);
  for (BruntonWaypoint& r : records) {
    r.Number = -1;
    r.Name = Key(r.Name).substr(0, 8);
    for (const BruntonWaypoint& e : existing)
      if (Key(e.Name) == r.Name) {
        r.Number = e.Number;
        break;
      }
  }
  Status("Normalizing waypoints...");
  int32_t candidate = kFirstWaypointNumber - 1;
  for (BruntonWaypoint& r : records) {
    if (r.Number >= 0) continue;
    // Skips numbers in use: with 29, 30 and 32 taken, the first new record gets 31 and the next
    // 33.
    do ++candidate;
    while (used.count(candidate));
    // Returns before packet mode is entered, with the earlier records already renumbered.
    if (candidate > kLastWaypointNumber) return kNoRoomForWaypoints;
    r.Number = candidate;
    used.insert(candidate);
  }
  int32_t c = EnterNppMode();
  if (c != kNoError) {
    StatusAndLog("Unable to set NPP mode.");
    return c;
  }
  ClearAbort();
  // The first record that fails decides the result: a later success does not hide it.
  int32_t result = kNoError;
  for (size_t k = 0; k < records.size(); ++k) {
    if (Aborted()) {
      if (result == kNoError) result = kUserAborted;
      break;
    }
    BruntonWaypoint w = records[k];
    Status("Sending waypoint " + std::to_string(k) + "/" + std::to_string(records.size() - 1) + " to GPS");
    Log("Send waypoint " + std::to_string(k) + " to GPS #" + std::to_string(w.Number));
    // Only the copy w goes to WGS84 for the write; the entry in records keeps its datum.
    w.Position = geodesy::DatumToWGS84(w.Position);
    w.Flags = BruntonFlags(w.Position);
    const uint16_t number = static_cast<uint16_t>(w.Number);
    SendPacket(kNppWriteRecord, EncodeBruntonWaypointWrite(w));
    BruntonPacket p;
    // The receiver echoes the written record; only after that echo is the calibration record
    // written and awaited.
    c = AwaitRecord(kNppWaypointRecord, number, p, "   Got PID=61, with wrong N ");
    if (c == kNoError) {
      Log("Send appended calibration to BRUNTON #" + std::to_string(number));
      // The waypoint's own time when it has one; the receiver's clock (now) otherwise.
      const int64_t time = w.Time > 0 ? w.Time : CurrentTime();
      SendPacket(kNppWriteCalibration, EncodeBruntonCalibration(number, time, w.AltitudeMetres, 7));
      c = AwaitRecord(kNppCalibration, number, p, "   Got PID=91, with wrong N ");
    }
    if (c != kNoError && result == kNoError) result = c;
    // Only an abort stops the loop; other errors move on to the next record.
    if (c == kUserAborted) break;
  }
  LeaveNppMode();
  StatusAndLog(result != kNoError ? "Error transfering waypoints to GPS: " + ErrorToStr(result)
                                  : std::to_string(records.size()) + " waypoints transfered to GPS");
  return result;
}

int32_t BruntonProtocol::EraseAllWaypoints() {
  Log("Clearing All GPS Waypoints");
  ClearAbort();
  std::vector<BruntonWaypoint> existing;
  // GetWaypoints enters and leaves packet mode itself, so the mode is entered again below.
  int32_t c = GetWaypoints(existing);
  if (c != kNoError) {
    StatusAndLog("Unable to read existing waypoints from GPS!");
    return c;
  }
  if (existing.empty()) {
    StatusAndLog("No GPS waypoints to delete!");
    return kNoError;
  }
  if ((c = EnterNppMode()) != kNoError) return c;
  int32_t result = kNoError;
  for (size_t i = 0; i < existing.size(); ++i) {
    if (Aborted()) {
      if (result == kNoError) result = kUserAborted;
      break;
    }
    const BruntonWaypoint& e = existing[i];
    StatusAndLog("Erasing waypoint " + std::to_string(i) + "/" + std::to_string(existing.size() - 1) + " " + e.Name +
                 " N " + std::to_string(e.Number));
    BruntonWaypoint blank;
    blank.Number = e.Number;
    // Each existing number is overwritten with a default-constructed waypoint carrying only that
    // number.
    SendPacket(kNppWriteRecord, EncodeBruntonWaypointWrite(blank));
    BruntonPacket p;
    c = AwaitRecord(kNppWaypointRecord, static_cast<uint16_t>(e.Number), p, "   Got PID=61, with wrong N ");
    if (c != kNoError && result == kNoError) result = c;
    if (c == kUserAborted) break;
  }
  LeaveNppMode();
  StatusAndLog(result != kNoError ? "Error clearing GPS waypoints: " + ErrorToStr(result)
                                  : "All waypoints cleared in GPS.");
  return result;
}

// Group 1 is the route header, with the point count in byte 12. Groups 2 and up carry up to eight
// 16-bit values each and are read until count values are collected. Each value plus
// kRouteValueOffset is a waypoint number, whose record and calibration record are then requested.
int32_t BruntonProtocol::GetRoute(int route, std::vector<BruntonWaypoint>& out) {
  out.clear();
  ClearAbort();
  if (route < 1 || route > 10) {
    StatusAndLog("BRUNTON GPS route number must be in [1..10]!");
    return kBadRouteNumber;
  }
  int32_t c = EnterNppMode();
  if (c != kNoError) {
    StatusAndLog("Unable to set NPP mode.");
    return c;
  }
  BruntonPacket p;
  size_t count = 0;
  int32_t result = RequestRecord(BruntonRouteRecord(route, 1), p);
  std::vector<uint16_t> values;
  int32_t missingCalibration = kNoError;
  if (result == kNoError) {
    count = ByteAt(p.Data, 12);
    Log("Route Status " + std::to_string(ByteAt(p.Data, 2)) + ", " + std::to_string(count) + " routepoints.");
    // Groups 2..14 hold at most 13 × 8 = 104 values, so a larger count is cut there.
    for (int g = 2; g <= 14 && values.size() < count && result == kNoError; ++g) {
      if ((result = RequestRecord(BruntonRouteRecord(route, g), p)) != kNoError) break;
      for (size_t i = 0; i < 8 && values.size() < count; ++i)
        values.push_back(static_cast<uint16_t>(ByteAt(p.Data, 2 + 2 * i) | (ByteAt(p.Data, 3 + 2 * i) << 8)));
    }
  }
  for (size_t i = 0; result == kNoError && i < values.size(); ++i) {
    // Value 1 gives waypoint number 29.
    const uint16_t number = static_cast<uint16_t>(values[i] + kRouteValueOffset);
    Log("Getting data for routepoint " + std::to_string(number));
    if ((result = RequestRecord(number, p)) != kNoError) break;
    BruntonWaypoint w;
    DecodeBruntonWaypoint(p.Data, w);
    Status("Read Routepoint " + std::to_string(i + 1) + "/" + std::to_string(count) + " '" + w.Name +
           "' received from GPS");
    Log("CalGrp " + std::to_string(values[i]) + " '" + w.Name + "' " + PositionText(w.Position));
    c = AwaitRecord(kNppCalibration, number, p, "   Got PID=91, with wrong N ");
    uint16_t n = 0;
    if (c == kNoError && DecodeBruntonCalibration(p.Data, n, w.Time, w.AltitudeMetres)) {
      Log("Appended CalGrp received.");
    } else if (c == kUserAborted) {
      result = c;
    } else {
      // The point is kept without its time and altitude; the first such loss is reported.
      if (missingCalibration == kNoError) missingCalibration = c;
    }
    out.push_back(w);
  }
  // A missing calibration is reported only when nothing worse happened.
  if (result == kNoError) result = missingCalibration;
  LeaveNppMode();
  StatusAndLog(result != kNoError ? "Error transfering route to GPS: " + ErrorToStr(result)
                                  : std::to_string(count) + " routepoints transfered to GPS");
  return result;
}

// At most 100 points. SendWaypoints writes and numbers the points first, then 14 records follow:
// the header with the count and 13 groups of up to eight values (number minus kRouteValueOffset).
int32_t BruntonProtocol::SendRoute(int route, std::vector<BruntonWaypoint>& records) {
  ClearAbort();
  if (route < 1 || route > 10) {
    StatusAndLog("BRUNTON GPS route number must be in [1..10]!");
    return kBadRouteNumber;
  }
  if (records.size() > 100) {
    StatusAndLog("BRUNTON GPS can only have 100 waypoints in a route!");
    return kNoRoomForWaypoints;
  }
  int32_t c = SendWaypoints(records);
  if (c != kNoError) return c;
  if ((c = EnterNppMode()) != kNoError) return c;
  for (int g = 1; g <= 14; ++g) {
    StatusAndLog("Sending Route " + std::to_string(route) + ", Group " + std::to_string(g) + " to BRUNTON GPS");
    const uint16_t record = BruntonRouteRecord(route, g);
    std::vector<uint8_t> data;
    if (g == 1) {
      data = EncodeBruntonRouteHeader(record, records.size());
    } else {
      std::vector<uint16_t> values;
      // Group g starts at index (g-2)·8: group 2 holds points 0..7 and group 14 points 96..103.
      // Groups past the end are sent with an empty value list.
      for (size_t i = static_cast<size_t>(g - 2) * 8; i < records.size() && values.size() < 8; ++i)
        values.push_back(static_cast<uint16_t>(records[i].Number - kRouteValueOffset));
      data = EncodeBruntonRouteGroup(record, values);
    }
    SendPacket(kNppWriteRecord, data);
    BruntonPacket p;
    // A record that is not echoed leaves packet mode and stops the route, with no retry.
    if ((c = AwaitRecord(kNppWaypointRecord, record, p, "   Got PID=61, with wrong N (")) != kNoError) {
      LeaveNppMode();
      StatusAndLog("Error transfering route to GPS: " + ErrorToStr(c));
      return c;
    }
  }
  LeaveNppMode();
  StatusAndLog(std::to_string(records.size()) + " routepoints transfered to GPS");
  return kNoError;
}

int32_t BruntonProtocol::GetTrack(std::vector<BruntonTrackPoint>& out) {
  out.clear();
  size_t announced = 0;
  auto take = [&](const BruntonPacket& p) {
    if (p.Pid == kNppCount) {
      // For the track, the count packet carries the total in bytes 4-5, not 0-1 as for waypoints.
      announced = ByteAt(p.Data, 4) | (ByteAt(p.Data, 5) << 8);
      StatusAndLog("Getting " + std::to_string(announced) + " trackpoints from GPS");
      return true;
    }
    if (p.Pid == kNppTrackPoint) {
      BruntonTrackPoint t;
      // A track point that does not decode is not counted as progress.
      if (!DecodeBruntonTrackPoint(p.Data, t)) return false;
      out.push_back(t);
      const std::string n = std::to_string(out.size());
      Status("Trackpoint " + n + "/" + std::to_string(announced) + " received from GPS");
      Log("Trackpoint " + n + " " + PositionText(t.Position) + "; GPSAlt " +
          OneDecimal(t.GpsAltitudeMetres * kFeetPerMetre) + "; BaroAlt " +
          OneDecimal(t.BarometricAltitudeMetres * kFeetPerMetre) + "; " + TimeText(t.Time));
      return true;
    }
    return false;
  };
  return Download(kNppSendTrack, "Timeout waiting for trackpoints from BRUNTON", take,
                  [&] { return std::to_string(out.size()) + " trackpoints received, GPS ends transfer."; });
}

}  // namespace gps
