/*
 * Exchanges request and reply packets with a Lowrance receiver through a GpsDriver. Transaction
 * frames a command, writes it, collects the reply byte by byte with a LowrancePacketReader until a
 * deadline, and makes up to Tries attempts. The read and write methods log a headline, call
 * Transaction, and decode or encode the data with the codec functions. SendWaypoints matches
 * records to the receiver's slots by name and gives the rest free slots before writing. SendRoute
 * calls it first, so the route can be built from the slots it filled in. The busy_ flag, held
 * through BusyGuard, makes a call fail with kTooManyRequests when the guard cannot be taken.
 */
#include "gps/lowrance.h"

#include <chrono>
#include <ctime>

#include "common/binary.h"
#include "common/text1252.h"
#include "geodesy/datum.h"
#include "gps/busyguard.h"
#include "gps/gpserrors.h"

namespace gps {

namespace {

using Clock = std::chrono::steady_clock;

// Little-endian order, low byte first: 0x0102 gives {0x02, 0x01}.
std::vector<uint8_t> Word(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

// Copies the framed request string into bytes, which is the form LowrancePacketDump takes.
std::vector<uint8_t> Unframed(const std::string& wire) { return std::vector<uint8_t>(wire.begin(), wire.end()); }

// The key names are compared by: trimmed and upper-cased, so " wp1" and "WP1" match.
std::string Key(const std::string& name) { return common::UpperAscii(common::Trim(name)); }

}  // namespace

void LowranceProtocol::Status(const std::string& text) {
  if (driver_.Status) driver_.Status(text);
}

// The headline itself raises the transaction counter, so the number logged here is one below the
// number of the first send in Transaction.
void LowranceProtocol::Headline(const std::string& text) {
  driver_.IncTranCnt();
  driver_.Log(text + std::to_string(driver_.Counters.Transactions));
}

int32_t LowranceProtocol::Transaction(uint16_t command, const std::vector<uint8_t>& data, size_t expected,
                                      LowrancePacket& reply) {
  // The guard is taken before anything is sent, so a refused call leaves the line untouched.
  BusyGuard guard(busy_);
  int32_t result = kNoError;
  if (!guard.Taken()) {
    driver_.UpdateError(kTooManyRequests, result);
    return result;
  }
  // The request is framed once, and the same bytes are sent on every attempt.
  const std::string request = FrameLowrancePacket(command, data);
  for (int attempt = 0; attempt < Tries; ++attempt) {
    driver_.IncTranCnt();
    // The reply is reset at the start of each attempt, so an attempt that fails leaves it empty.
    reply = LowrancePacket{};
    // Bytes left over from earlier exchanges are dropped so the new reader does not parse them as
    // this reply.
    driver_.ClearInputQueue();
    if (driver_.LoggingEnabled)
      driver_.Log(" Sending Packet: Transaction # " + std::to_string(driver_.Counters.Transactions) + "\r\n" +
                  LowrancePacketDump(Unframed(request)));
    driver_.PutString(request);
    LowrancePacketReader reader;
    const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    auto& queue = driver_.InputQueue();
    bool done = false;
    while (!done) {
      // The loop stops taking bytes as soon as the reader reports done; any later bytes are
      // cleared before the next attempt.
      while (!queue.empty() && !done) {
        done = reader.Push(queue.front());
        queue.pop_front();
      }
      if (done) break;
      // Each poll waits at most 20 ms, so the queue and the deadline are checked often. With
      // TimeoutMs 2000 and a silent receiver, that is about 100 polls before the attempt gives up.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      driver_.Poll(static_cast<int>(std::min<long long>(left, 20)));
    }
    if (driver_.LoggingEnabled)
      driver_.Log("Transaction " + std::to_string(driver_.Counters.Transactions) + " Received Packet \r\n" +
                  LowrancePacketDump(reader.Stored()));
    int32_t code = kNoError;
    // An overflowed reader is checked first, since it never becomes complete and would otherwise
    // be counted as a timeout.
    if (reader.Overflow()) {
      code = kUnknownResponse;
    } else if (!reader.Complete()) {
      driver_.IncTimeoutCnt();
      driver_.Log("Timeout while talking to LSI, " + std::to_string(reader.Stored().size()) + " bytes received.");
      code = kTimedOut;
    } else if (!reader.Valid()) {
      driver_.IncCSCnt();
      code = kBadChecksum;
    } else if (reader.DataCount() < expected) {
      code = kTooLittleData;
    }
    // Each attempt's code goes through UpdateError into result, which is what the caller gets
    // after the last failed attempt.
    driver_.UpdateError(code, result);
    if (code == kNoError) {
      reply = reader.Packet();
      return kNoError;
    }
  }
  return result;
}

int32_t LowranceProtocol::GetCapabilities(LowranceCapabilities& out) {
  Headline("**Getting Capbilities from LSIGPS T# ");
  LowrancePacket reply;
  const int32_t err = Transaction(kLsiCapabilities, {}, kLsiCapabilitiesLength, reply);
  // On failure the caller gets default capabilities, including a waypoint count of 0.
  out = err == kNoError ? DecodeLowranceCapabilities(reply.Data) : LowranceCapabilities{};
  return err;
}

int32_t LowranceProtocol::ReadWaypoint(uint16_t number, LowranceWaypoint& out) {
  Headline("**Getting Waypoint #" + std::to_string(number) + " from LSIGPS T# ");
  LowrancePacket reply;
  const int32_t err = Transaction(kLsiReadWaypoint, Word(number), kLsiWaypointLength, reply);
  out = err == kNoError ? DecodeLowranceWaypoint(reply.Data) : LowranceWaypoint{};
  // The requested number replaces the slot decoded from the reply, even when the read failed.
  out.Slot = number;
  return err;
}

int32_t LowranceProtocol::WriteWaypoint(uint16_t number, const LowranceWaypoint& w) {
  Headline("**Setting Waypoint #" + std::to_string(number) + " on LSIGPS T# ");
  LowrancePacket reply;
  // An expected length of 0 accepts any valid reply as the acknowledgement.
  return Transaction(kLsiWriteWaypoint, EncodeLowranceWaypointWrite(number, w), 0, reply);
}

int32_t LowranceProtocol::ReadRoute(uint16_t number, LowranceRoute& out) {
  Headline("**Getting Route#" + std::to_string(number) + " from LSIGPS T# ");
  out = LowranceRoute{};
  LowrancePacket reply;
  int32_t err = Transaction(kLsiReadRoute, Word(number), kLsiRouteLength, reply);
  // A route that arrives but does not decode is also reported to the driver; the local result is
  // not used.
  if (err == kNoError && (err = DecodeLowranceRoute(reply.Data, out)) != kNoError) {
    int32_t result = 0;
    driver_.UpdateError(err, result);
  }
  return err;
}

int32_t LowranceProtocol::WriteRoute(uint16_t number, const LowranceRoute& route) {
  Headline("**Setting Route #" + std::to_string(number) + " from LSIGPS T# ");
  LowrancePacket reply;
  return Transaction(kLsiWriteRoute, EncodeLowranceRouteWrite(number, route), 0, reply);
}

int32_t LowranceProtocol::ReadPlotTrail(uint8_t number, std::vector<geodesy::LatLon>& out) {
  out.clear();
  Headline("**Getting Track  from LSIGPS T# ");
  LowrancePacket reply;
  // The origin reply holds the start latitude at offset 2, the longitude at 6 (both int32) and the
  // point count at 10, which fits the 12 bytes asked for.
  int32_t err = Transaction(kLsiPlotTrailOrigin, {number}, kLsiTrailOriginLength, reply);
  if (err != kNoError) return err;
  // The sums are kept in 64 bits so that adding deltas cannot overflow; they are clamped to int32
  // only when converted.
  int64_t lat = common::ReadI32LE(reply.Data.data() + 2), lon = common::ReadI32LE(reply.Data.data() + 6);
  const size_t total = common::ReadU16LE(reply.Data.data() + 10);
  while (out.size() < total) {
    const std::string at = std::to_string(out.size() + 1) + " of " + std::to_string(total);
    Status("Getting track point " + at);
    // At most 20 deltas are requested at a time: a total of 45 gives requests for 20, 20 and 5.
    const size_t n = std::min<size_t>(total - out.size(), 20);
    driver_.Log("-> Getting Track Deltas " + at + " from GPS");
    std::vector<uint8_t> request{number};
    const std::vector<uint8_t> count = Word(static_cast<uint16_t>(n));
    request.insert(request.end(), count.begin(), count.end());
    // The delta reply has 4 bytes before the deltas and then 4 per point: latitude delta at 4 +
    // 4i, longitude delta at 6 + 4i.
    if ((err = Transaction(kLsiPlotTrailDeltas, request, n * 4 + 4, reply)) != kNoError) return err;
    for (size_t i = 0; i < n; ++i) {
      lat += common::ReadI16LE(reply.Data.data() + 4 + 4 * i);
      lon += common::ReadI16LE(reply.Data.data() + 6 + 4 * i);
      const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
      out.push_back(geodesy::LatLon{MercatorToLongitude(clamp(lon)), MercatorToLatitude(clamp(lat)), geodesy::kWGS84});
    }
  }
  Status(std::to_string(out.size()) + " track points read from LSI GPS");
  return kNoError;
}

int32_t LowranceProtocol::EraseAllWaypoints() {
  LowranceCapabilities caps;
  int32_t err = GetCapabilities(caps);
  if (err != kNoError) return err;
  LowranceWaypoint empty;
  // One blank record is written to each slot from 0 to Waypoints - 1. Its empty name makes the
  // in-use byte 0. The first failure stops the loop, and slots already written stay erased.
  empty.Time = std::time(nullptr);
  for (uint32_t n = 0; n < caps.Waypoints; ++n) {
    Status("Erasing waypoint " + std::to_string(n) + " from LSI GPS.");
    if ((err = WriteWaypoint(static_cast<uint16_t>(n), empty)) != kNoError) return err;
  }
  return kNoError;
}

int32_t LowranceProtocol::SendWaypoints(std::vector<LowranceWaypoint>& records) {
  // Every record starts unassigned (0xFFFF), so slots left by the caller are ignored.
  for (LowranceWaypoint& r : records) r.Slot = 0xFFFF;
  LowranceCapabilities caps;
  int32_t err = GetCapabilities(caps);
  if (err != kNoError) return err;
  std::vector<bool> free(caps.Waypoints, true);
  // Look for the records' names among the receiver's waypoints, up to 26 empty slots
  // past the last used one.
  int emptyRun = 0;
  for (uint32_t slot = 0; slot < caps.Waypoints && emptyRun < 26; ++slot) {
    const std::string text = "Looking for duplicate waypoints in LSI GPS: " + std::to_string(slot + 1);
    Status(text);
    driver_.Log(text);
    LowranceWaypoint w;
    if ((err = ReadWaypoint(static_cast<uint16_t>(slot), w)) != kNoError) return err;
    if (!w.InUse) {
      ++emptyRun;
      continue;
    }
    emptyRun = 0;
    free[slot] = false;
    // Each receiver waypoint claims at most the first unassigned record with its name. A second
    // record with that name is handled in the next loop.
    for (LowranceWaypoint& r : records)
      if (r.Slot == 0xFFFF && Key(r.Name) == Key(w.Name)) {
        r.Slot = static_cast<uint16_t>(slot);
        break;
      }
  }
  // The next free slot only moves forward, because each slot it hands out is marked as used.
  size_t next = 0;
  for (auto r = records.begin(); r != records.end(); ++r) {
    if (r->Slot != 0xFFFF) continue;
    // The same waypoint again (a route that comes back to a point) keeps the slot it took.
    const auto same = std::find_if(records.begin(), r, [&](const LowranceWaypoint& e) {
      // A match needs the same name key and exactly the same coordinates and datum. A record with
      // the same name at another position gets its own slot.
      return e.Slot != 0xFFFF && Key(e.Name) == Key(r->Name) && e.Position.X == r->Position.X &&
             e.Position.Y == r->Position.Y && e.Position.Datum == r->Position.Datum;
    });
    if (same != r) {
      r->Slot = same->Slot;
      continue;
    }
    while (next < free.size() && !free[next]) ++next;
    if (next >= free.size()) {
      const std::string text = "LSI GPS is full, erase waypoints and try again.";
      driver_.Log(text);
      Status(text);
      return kNoRoom;
    }
    free[next] = false;
    r->Slot = static_cast<uint16_t>(next);
  }
  std::vector<bool> written(caps.Waypoints, false);  // every slot above is below the count
  for (LowranceWaypoint& r : records) {
    // A slot shared by several records is written once, from the first of them.
    if (written[r.Slot]) continue;
    written[r.Slot] = true;
    Status("Sending route waypoint " + std::to_string(r.Slot) + " to LSI GPS");
    LowranceWaypoint w = r;
    // Only the copy is converted, so the caller's records keep their own datum.
    w.Position = geodesy::DatumToWGS84(w.Position);
    if ((err = WriteWaypoint(r.Slot, w)) != kNoError) return err;
  }
  return kNoError;
}

int32_t LowranceProtocol::SendRoute(int number, const std::string& name, std::vector<LowranceWaypoint>& records) {
  // The waypoints are written before the route is checked, so a range failure below still leaves
  // them on the receiver.
  int32_t err = SendWaypoints(records);
  if (err != kNoError) return err;
  Status("Sending route metrics to LSI GPS");
  LowranceRoute route;
  // A blank name gives a route number label, e.g. number 3 becomes "RTE3".
  route.Name = common::Trim(name).empty() ? "RTE" + std::to_string(number) : common::Trim(name);
  for (const LowranceWaypoint& r : records) route.Waypoints.push_back(r.Slot);
  // Route numbers 1 to 65536 map to receiver routes 0 to 65535. More than 255 points is refused
  // because the route's count is a single byte.
  if (route.Waypoints.size() > 255 || number < 1 || number > 65536) {
    int32_t result = 0;
    driver_.UpdateError(kOutOfRange, result);
    return kOutOfRange;
  }
  return WriteRoute(static_cast<uint16_t>(number - 1), route);
}

}  // namespace gps
