/*
 * Runs transfers with a Magellan receiver over the driver's serial link, using checksummed
 * sentences in handshake mode. A public operation first takes the busy flag through BusyGuard and
 * fails with kTooManyRequests while another holds it; the Inner helpers assume the flag is already
 * held. Operations clear the channel, switch the handshake on, and then trade sentences. Command
 * sends and waits for the $PMGNCSM that names the body's checksum, while HandshakeRead waits for
 * an expected sentence and acknowledges it. End sends the end command and hands the resulting code
 * to Finish, which records any failure on the driver.
 */
#include "gps/magellan.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "common/numtext.h"
#include "common/text1252.h"
#include "geodesy/datum.h"
#include "gps/busyguard.h"
#include "gps/gpserrors.h"
#include "gps/sentencereader.h"

namespace gps {

namespace {

using Clock = std::chrono::steady_clock;

// Log labels are widened to a fixed column so the received bytes line up; longer text is kept
// whole.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// Time until the deadline, truncated to whole milliseconds; zero or negative once it has passed.
int LeftMs(Clock::time_point deadline) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

// Only the low byte is printed, as two upper-case hex digits: 5 gives "05" and 0x1A3 gives "A3".
std::string Hex2(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
  return buf;
}

// The checksum a sentence carries is that of its body, between "$" and "*".
uint8_t BodyChecksum(const std::string& sentence) {
  const size_t dollar = sentence.find('$');
  // The star is searched for from the dollar on, so a "*" before the "$" is not taken; when either
  // is missing the checksum is 0.
  const size_t star = sentence.find('*', dollar == std::string::npos ? 0 : dollar);
  if (dollar == std::string::npos || star == std::string::npos) return 0;
  return NmeaChecksum(std::string_view(sentence).substr(dollar + 1, star - dollar - 1));
}

}  // namespace

// The status callback is optional; without it status text goes nowhere.
void MagellanProtocol::Status(const std::string& text) {
  if (driver_.Status) driver_.Status(text);
}

void MagellanProtocol::StatusAndLog(const std::string& text) {
  Status(text);
  driver_.Log(text);
}

// Only a failure is recorded on the driver (the second argument's output is discarded); the code
// comes back unchanged, so callers can return Finish(x).
int32_t MagellanProtocol::Finish(int32_t code) {
  int32_t result = 0;
  if (code != kNoError) driver_.UpdateError(code, result);
  return code;
}

void MagellanProtocol::ClearChannel() { driver_.PutString("$$"); }

// BuildNmeaSentence adds the framing the body lacks; the log line is built only when logging is
// on.
void MagellanProtocol::SendSentence(const std::string& body) {
  const std::string s = BuildNmeaSentence(body);
  if (driver_.LoggingEnabled) driver_.Log(Padded("Sending to MAGELLAN", 32) + " " + PrintableBytes(s));
  driver_.PutString(s);
}

// The sentence is handed back even on failure, so a time-out can report how many bytes did arrive.
int32_t MagellanProtocol::ReadSentence(std::string& sentence, int timeoutMs) {
  const SentenceRead r = ReadQueuedSentence(driver_, timeoutMs);
  sentence = r.Sentence;
  if (r.Code == kTimedOut)
    driver_.Log("Timeout while talking to MAGELLAN, " + std::to_string(sentence.size()) + " bytes received.");
  if (r.Code == kBadChecksum) driver_.Log("Bad checksum while talking to MAGELLAN");
  if (driver_.LoggingEnabled)
    driver_.Log(Padded("Recv from MAGELLAN Err " + std::to_string(r.Code), 32) + " " + PrintableBytes(sentence));
  return r.Code;
}

// The checksum is taken over the body exactly as sent, because the receiver's acknowledgement
// names it. Any other sentence is discarded, and so is a stray acknowledgement such as the one
// left over from HandshakeOn. Example: for a body summing to 0x3F, "$PMGNCSM,3F" or "$PMGNCSM,3f"
// is accepted, while "$PMGNCSM,03F" is refused for length.
int32_t MagellanProtocol::Command(const std::string& body) {
  driver_.IncTranCnt();
  SendSentence(body);
  const uint8_t sum = NmeaChecksum(body);
  const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (true) {
    const int left = LeftMs(deadline);
    // Unlike HandshakeRead, a missed acknowledgement does not raise the driver's time-out count.
    if (left <= 0) return kTimedOut;
    std::string s;
    if (ReadSentence(s, left) != kNoError) continue;  // the deadline bounds the wait
    const NmeaFields f = SplitNmeaSentence(s, 3);
    unsigned long acked = 0;
    if (f.Fields[0] == "$PMGNCSM" && !f.Fields[1].empty() && f.Fields[1].size() <= 2 &&
        std::sscanf(f.Fields[1].c_str(), "%lx", &acked) == 1 && acked == sum)
      return kNoError;
  }
}

// Up to 11 names are taken from `expected`, each trimmed and upper-cased, so "$pmgnwpl, $gpwpl"
// matches "$PMGNWPL". The received field 0 is compared exactly, so it must arrive in upper case.
int32_t MagellanProtocol::HandshakeRead(const std::string& expected, NmeaFields& out, size_t capacity) {
  std::vector<std::string> names;
  size_t at = 0;
  // Because of `<=`, a trailing comma adds an empty name, and the loop ends once `at` steps past
  // the end.
  while (names.size() < 11 && at <= expected.size()) {
    size_t comma = expected.find(',', at);
    if (comma == std::string::npos) comma = expected.size();
    names.push_back(common::UpperAscii(common::Trim(expected.substr(at, comma - at))));
    at = comma + 1;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (true) {
    std::string s;
    // Each read gets the full TimeoutMs, not the time left, and a failed read returns at once.
    const int32_t err = ReadSentence(s, TimeoutMs);
    if (err != kNoError) return err;
    out = SplitNmeaSentence(s, capacity);
    for (const std::string& name : names) {
      if (out.Fields[0] != name) continue;
      driver_.Log("Auto ACKing MAGELLAN");
      // The acknowledgement names the received body's checksum in two hex digits; without it the
      // receiver would not move on.
      SendSentence("PMGNCSM," + Hex2(BodyChecksum(s)));
      return kNoError;
    }
    driver_.Log(Padded("MAGELLAN extra msg: ", 32) + PrintableBytes(s));
    // The deadline is checked only after an unexpected sentence, so a stream of such sentences can
    // hold the wait for about one TimeoutMs beyond it.
    if (LeftMs(deadline) <= 0) {
      driver_.IncTimeoutCnt();
      return kTimedOut;
    }
  }
}

void MagellanProtocol::Begin() {
  ClearChannel();
  HandshakeOn();
}

void MagellanProtocol::HandshakeOn() {
  // Receivers do not acknowledge the sentence that switches the handshake on (it was off
  // as it came). One that does sends an acknowledgement the next command skips.
  driver_.Log("Send: MGNCMD Handshake ON");
  driver_.IncTranCnt();
  SendSentence("PMGNCMD,HANDON");
}

// The end command is sent even after a failure. Example: code kTimedOut with a good end returns
// kTimedOut; code 0 with an end that times out returns the end's kTimedOut.
int32_t MagellanProtocol::End(int32_t code) {
  driver_.Log("Send: MGNCMD Handshake OFF");
  const int32_t end = Command("PMGNCMD,END");
  return Finish(code != kNoError ? code : end);
}

// Without TrackDay, the local calendar date at 00:00 is converted by timegm, as if that date were
// in UTC; track times of day are added to it.
int64_t MagellanProtocol::Midnight() const {
  if (TrackDay >= 0) return TrackDay;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  return static_cast<int64_t>(timegm(&tm));
}

int32_t MagellanProtocol::GetProductData(MagellanProductInfo& info) {
  BusyGuard guard(busy_);
  if (!guard.Taken()) return Finish(kTooManyRequests);
  driver_.IncTranCnt();
  Status("Getting MAGELLAN product information");
  driver_.Log("**Get MAGELLAN Product Data  T# " + std::to_string(driver_.Counters.Transactions));
  info = MagellanProductInfo{};
  info.Description = "??";
  ClearChannel();
  driver_.DumpInputQue();
  HandshakeOn();
  int32_t err = Command("PMGNCMD,VERSION");
  NmeaFields f;
  if (err == kNoError) err = HandshakeRead("$PMGNVER", f);
  if (err == kNoError) {
    driver_.Log("ProductID " + f.Fields[1] + "  Version " + f.Fields[2] + "  Desc '" + f.Fields[3] + "'");
    std::string version, digits;
    // Only digits and dots are kept: "3.20b" becomes "3.20" and parses as 3.2.
    for (char c : f.Fields[2])
      if (c == '.' || (c >= '0' && c <= '9')) version += c;
    for (char c : f.Fields[1])
      if (c >= '0' && c <= '9') digits += c;
    long double v = 0;
    long long id = 0;
    // At most 9 digits are kept, so the id stays below 10^9 and fits the int32_t cast.
    if (common::ParseFloat(version, v) && common::ParseInt(digits.substr(0, 9), id)) {
      info.Description = f.Fields[3];
      info.Version = static_cast<double>(v);
      info.ProductId = static_cast<int32_t>(id);
    }
  }
  Status("MAGELLAN Info: " + info.Description);
  return End(err);
}

int32_t MagellanProtocol::GetWaypoints(std::vector<MagellanWaypoint>& out) {
  BusyGuard guard(busy_);
  if (!guard.Taken()) return Finish(kTooManyRequests);
  driver_.IncTranCnt();
  return WaypointsInner(out);
}

// The list is cleared first; sentences are collected until the $PMGNCMD that closes the list, and
// $GPWPL sentences use the standard decoder.
int32_t MagellanProtocol::WaypointsInner(std::vector<MagellanWaypoint>& out) {
  out.clear();
  Status("Getting MAGELLAN waypoints");
  Begin();
  int32_t err = Command("PMGNCMD,WAYPOINT");
  while (err == kNoError) {
    NmeaFields f;
    if ((err = HandshakeRead("$PMGNWPL,$GPWPL,$PMGNCMD", f)) != kNoError) break;
    if (f.Fields[0] == "$PMGNCMD") {
      StatusAndLog(std::to_string(out.size()) + " waypoints received from MAGELLAN GPS.");
      break;
    }
    out.push_back(f.Fields[0] == "$GPWPL" ? DecodeStandardWaypoint(f.Fields) : DecodeMagellanWaypoint(f.Fields));
    StatusAndLog("Getting waypoint " + std::to_string(out.size()) + " from MAGELLAN GPS.");
  }
  return End(err);
}

// Route messages for every route arrive, and those whose field 4 text is not exactly `number` are
// skipped, so "01" does not match 1. Messages of type "c" list point names and type "m" gives the
// name. When the closing $PMGNCMD arrives, a full waypoint download (with its own Begin and End)
// supplies the coordinates. Points then follow the receiver's waypoint order rather than the
// route's, and a name listed twice yields one point.
int32_t MagellanProtocol::GetRoute(int number, MagellanRoute& out) {
  BusyGuard guard(busy_);
  if (!guard.Taken()) return Finish(kTooManyRequests);
  out = MagellanRoute{};
  if (number < 1) return Finish(kBadRouteNumber);
  driver_.IncTranCnt();
  Status("Getting MAGELLAN Route " + std::to_string(number));
  std::vector<std::string> names;
  Begin();
  int32_t err = Command("PMGNCMD,ROUTE");
  while (err == kNoError) {
    NmeaFields f;
    // Capacity 40 lets a route message split into more fields than the default 20.
    if ((err = HandshakeRead("$PMGNRTE,$PMGNCMD", f, 40)) != kNoError) break;
    const auto& v = f.Fields;
    if (v[0] == "$PMGNCMD") {
      if (names.empty()) {
        Status("No route points found.");
        break;
      }
      Status("Evaluating route points for coordinates");
      std::vector<MagellanWaypoint> all;
      if ((err = WaypointsInner(all)) != kNoError) break;
      for (const MagellanWaypoint& w : all) {
        const std::string name = common::UpperAscii(common::Trim(w.Name));
        for (const std::string& n : names)
          if (common::UpperAscii(common::Trim(n)) == name) {
            out.Points.push_back(w);
            break;
          }
      }
      StatusAndLog("Got " + std::to_string(out.Points.size()) + " route points from MAGELLAN GPS.");
      break;
    }
    driver_.Log("Getting route " + v[4] + ", msg " + v[2] + "/" + v[1] + " from MAGELLAN GPS.");
    if (v[4] != std::to_string(number)) continue;
    if (v[3] == "c" || v[3] == "C") {
      out.Name = "RT " + v[4];
      // Only the f.Count fields actually read are passed, so unused slots are not taken as names.
      for (const std::string& n : MagellanRoutePointNames(std::vector<std::string>(v.begin(), v.begin() + f.Count))) {
        driver_.Log("Add route point " + std::to_string(names.size()) + " '" + n + "'");
        names.push_back(n);
      }
    } else if (v[3] == "m" || v[3] == "M") {
      out.Name = v[4] + ", " + v[5];
    }
  }
  return End(err);
}

int32_t MagellanProtocol::GetTrack(std::vector<MagellanTrackPoint>& out) {
  BusyGuard guard(busy_);
  if (!guard.Taken()) return Finish(kTooManyRequests);
  out.clear();
  driver_.IncTranCnt();
  StatusAndLog("Getting MAGELLAN Track ");
  const int64_t midnight = Midnight();
  Begin();
  int32_t err = Command("PMGNCMD,TRACK");
  if (err != kNoError) return End(err);
  while (true) {
    NmeaFields f;
    // A failed read ends the transfer as it stands, without the end command.
    if ((err = HandshakeRead("$PMGNTRK,$PMGNCMD", f)) != kNoError) return Finish(err);
    if (f.Fields[0] == "$PMGNCMD") break;
    // Only points whose field 8 contains "A" (in any case) are kept; numbering uses out.size() +
    // 1, so skipped points leave no gaps.
    if (common::UpperAscii(f.Fields[8]).find('A') == std::string::npos) continue;
    out.push_back(DecodeMagellanTrackPoint(f.Fields, out.size() + 1, midnight));
    StatusAndLog("Getting track point " + std::to_string(out.size()) + " from MAGELLAN GPS.");
  }
  // The end command follows the closing $PMGNCMD; a failed read returned above without it.
  err = End(kNoError);
  StatusAndLog("Got " + std::to_string(out.size()) + " track points from MAGELLAN GPS.");
  return err;
}

int32_t MagellanProtocol::SendWaypoints(const std::vector<MagellanWaypoint>& waypoints) {
  BusyGuard guard(busy_);
  if (!guard.Taken()) return Finish(kTooManyRequests);
  driver_.IncTranCnt();
  return SendWaypointsInner(waypoints);
}

// Each waypoint is copied so that its position can be converted to WGS84 without touching the
// caller's. The progress text counts from 0 to size − 1, and the loop stops at the first failed
// command. With an empty vector nothing is sent, but the end command still goes.
int32_t MagellanProtocol::SendWaypointsInner(const std::vector<MagellanWaypoint>& waypoints) {
  Status("Sending MAGELLAN waypoints");
  Begin();
  int32_t err = kNoError;
  for (size_t b = 0; err == kNoError && b < waypoints.size(); ++b) {
    MagellanWaypoint w = waypoints[b];
    w.Position = geodesy::DatumToWGS84(w.Position);
    StatusAndLog("Sending waypoint " + std::to_string(b) + "/" + std::to_string(waypoints.size() - 1) +
                 " to MAGELLAN GPS.");
    err = Command(EncodeMagellanWaypoint(w, DefaultSymbol));
  }
  if (err == kNoError) StatusAndLog(std::to_string(waypoints.size()) + " waypoints sent to MAGELLAN GPS.");
  return End(err);
}

int32_t MagellanProtocol::SendRoute(int number, const std::vector<MagellanWaypoint>& points) {
  BusyGuard guard(busy_);
  if (!guard.Taken()) return Finish(kTooManyRequests);
  driver_.IncTranCnt();
  SendWaypointsInner(points);  // a point the receiver did not take shows in the route below
  Begin();
  int32_t err = kNoError;
  // The route bodies go in order, and the first failure stops the rest.
  for (const std::string& body : EncodeMagellanRoute(number, points)) {
    if (err != kNoError) break;
    err = Command(body);
  }
  if (err == kNoError) StatusAndLog(std::to_string(points.size()) + " route points sent to MAGELLAN GPS.");
  return End(err);
}

}  // namespace gps
