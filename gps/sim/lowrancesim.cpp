/*
 * Serves a Lowrance receiver from the shared memory. At the first request, Load turns the memory's
 * waypoints, routes and track into numbered slots, a map of routes as slot lists, and plot trails.
 * Receive splits incoming bytes into packets and applies the fault switches, then Reply answers
 * each request from those structures. Writes go through Store, which rebuilds the memory's
 * waypoints and routes from the slots and reports the upload. Frame applies the drop and noise
 * faults to every reply.
 */
#include "gps/sim/lowrancesim.h"

#include <algorithm>

#include "common/binary.h"
#include "common/text1252.h"

namespace gps::sim {

namespace {

// Names match ignoring surrounding blanks and ASCII case.
bool SameName(const std::string& a, const std::string& b) {
  return common::UpperAscii(common::Trim(a)) == common::UpperAscii(common::Trim(b));
}

// Little-endian: low byte first.
void Put16(std::vector<uint8_t>& d, uint16_t v) {
  d.push_back(static_cast<uint8_t>(v));
  d.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& d, int32_t v) {
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

}  // namespace

const std::vector<LowranceWaypoint>& LowranceSimulator::Slots() {
  Load();
  return slots_;
}

// Runs once. Later changes to the memory are not picked up; only the receiver's own writes change
// the slots.
void LowranceSimulator::Load() {
  if (loaded_) return;
  loaded_ = true;
  slots_.assign(Capabilities.Waypoints, LowranceWaypoint{});
  size_t used = 0;
  // Returns the slot of a waypoint. It reuses the slot of an earlier point with the same name,
  // takes the next free slot otherwise, or returns -1 when all Capabilities.Waypoints slots are
  // taken. Route points go through this too, so a route point named like a waypoint uses that
  // waypoint's slot.
  auto place = [&](const GarminWaypoint& w) -> int {
    for (size_t i = 0; i < used; ++i)
      if (SameName(slots_[i].Name, w.Ident)) return static_cast<int>(i);
    if (used >= slots_.size()) return -1;
    LowranceWaypoint& s = slots_[used];
    s.InUse = true;
    s.Name = w.Ident.substr(0, 12);
    s.Position = w.Position;
    // The icon is clamped to 0..255: symbol -1 gives 0, symbol 300 gives 255.
    s.Icon = w.Symbol < 0 ? 0 : std::min(w.Symbol, 255);
    s.Time = w.Time < 0 ? kLowranceEpochOffset : w.Time;
    return static_cast<int>(used++);
  };
  for (const GarminWaypoint& w : Waypoints) place(w);
  for (const GarminRoute& r : Routes) {
    LowranceRoute route;
    route.Name = r.Name.substr(0, 12);
    for (const GarminWaypoint& p : r.Points) {
      const int slot = place(p);
      if (slot >= 0) route.Waypoints.push_back(static_cast<uint16_t>(slot));
    }
    // Routes are keyed from 0: route number 3 goes under key 2. Numbers 0 and 1 both land on key
    // 0, the later one replacing the earlier.
    routes_[static_cast<uint16_t>(r.Number > 0 ? r.Number - 1 : 0)] = route;
  }
  for (size_t i = 0; i < Track.size(); ++i) {
    // A new trail starts at the first point and at each NewTrack point.
    if (trails_.empty() || Track[i].NewTrack) trails_.emplace_back();
    trails_.back().push_back(Track[i].Position);
  }
}

// Rebuilds waypoints and routes from the slots and route map after each write; the track is not
// touched. Route numbers come back as key + 1, and slot numbers past the slot count are dropped
// from a route.
void LowranceSimulator::Store() {
  auto toGarmin = [](const LowranceWaypoint& s) {
    GarminWaypoint w;
    w.Ident = s.Name;
    w.Comment = s.Name;
    w.Position = s.Position;
    w.Symbol = s.Icon;
    w.Time = s.Time;
    return w;
  };
  Waypoints.clear();
  for (const LowranceWaypoint& s : slots_)
    if (s.InUse) Waypoints.push_back(toGarmin(s));
  Routes.clear();
  for (const auto& [number, r] : routes_) {
    GarminRoute g;
    g.Number = static_cast<uint8_t>(number + 1);
    g.Name = r.Name;
    for (uint16_t slot : r.Waypoints)
      if (slot < slots_.size()) g.Points.push_back(toGarmin(slots_[slot]));
    Routes.push_back(g);
  }
  if (UploadComplete) UploadComplete();
}

std::string LowranceSimulator::Frame(uint16_t command, const std::vector<uint8_t>& data) const {
  if (FaultActive() && FaultKind == Fault::Drop) return {};
  std::string wire = FrameLowrancePacket(command, data);
  // Line noise: the last byte (a checksum) arrives wrong.
  if (FaultActive() && FaultKind == Fault::Noise) wire.back() = static_cast<char>(wire.back() ^ 0x5A);
  return wire;
}

// Feeds bytes into the packet reader. When it reports a whole packet, the reader is replaced by a
// fresh one so the next packet starts clean. Only valid packets are counted in messagesIn_, and
// once hung up, every later byte is ignored.
std::string LowranceSimulator::Receive(const std::string& bytes, Clock::time_point) {
  std::string out;
  for (const char c : bytes) {
    if (hungUp_) break;
    if (!reader_.Push(static_cast<uint8_t>(c))) continue;
    const bool valid = reader_.Valid();
    const LowrancePacket p = reader_.Packet();
    reader_ = LowrancePacketReader{};
    if (!valid) continue;  // a garbled request goes unanswered
    Received.push_back(p);
    ++messagesIn_;
    if (FaultActive()) {
      if (FaultKind == Fault::Silence) continue;
      if (FaultKind == Fault::Hangup) {
        hungUp_ = true;
        break;
      }
      if (FaultKind == Fault::Nak) {
        // The receiver has no refusal of its own: it answers without data.
        out += Frame(p.Command, {});
        continue;
      }
    }
    out += Reply(p);
  }
  return out;
}

std::string LowranceSimulator::Reply(const LowrancePacket& p) {
  Load();
  const std::vector<uint8_t>& d = p.Data;
  // The first two data bytes as a little-endian number: the slot, route or trail the request
  // names, or 0 when the data is shorter.
  const uint16_t word = d.size() >= 2 ? common::ReadU16LE(d.data()) : 0;
  switch (p.Command) {
    case kLsiCapabilities: return Frame(p.Command, EncodeLowranceCapabilities(Capabilities));
    case kLsiReadWaypoint:
      // An unknown slot gets an empty reply rather than no reply.
      if (d.size() < 2 || word >= slots_.size()) return Frame(p.Command, {});
      return Frame(p.Command, EncodeLowranceWaypointReply(word, slots_[word]));
    case kLsiWriteWaypoint: {
      uint16_t slot = 0;
      LowranceWaypoint w;
      if (!DecodeLowranceWaypointWrite(d, slot, w) || slot >= slots_.size()) return Frame(p.Command, {});
      slots_[slot] = w;
      Store();
      return Frame(p.Command, {});
    }
    case kLsiReadRoute: {
      const auto it = routes_.find(word);
      return Frame(p.Command, EncodeLowranceRouteReply(word, it == routes_.end() ? LowranceRoute{} : it->second));
    }
    case kLsiWriteRoute: {
      uint16_t number = 0;
      LowranceRoute r;
      // A write is acknowledged with an empty reply whether or not it was taken. Route numbers at
      // or past Capabilities.RouteSets are ignored.
      if (DecodeLowranceRouteWrite(d, number, r) && number < Capabilities.RouteSets) {
        routes_[number] = r;
        Store();
      }
      return Frame(p.Command, {});
    }
    case kLsiPlotTrailOrigin: {
      const size_t trail = d.empty() ? 0 : d[0];
      // Reply layout: the trail index and a zero byte, the origin's latitude and longitude as
      // 32-bit Mercator values, then the point count. An unknown or empty trail gives zeros.
      std::vector<uint8_t> out{trail < 256 ? static_cast<uint8_t>(trail) : uint8_t{0}, 0};
      const bool known = trail < trails_.size() && !trails_[trail].empty();
      // The origin is the first point; every point, the first too, is a delta from the one before.
      Put32(out, known ? LatitudeToMercator(trails_[trail][0].Y) : 0);
      Put32(out, known ? LongitudeToMercator(trails_[trail][0].X) : 0);
      Put16(out, known ? static_cast<uint16_t>(trails_[trail].size()) : 0);
      // Resetting the cursor makes the delta requests that follow start again at the first point.
      trailCursor_ = 0;
      return Frame(p.Command, out);
    }
    case kLsiPlotTrailDeltas: {
      const size_t trail = d.empty() ? 0 : d[0];
      // Request data: the trail index byte, then a 16-bit count of deltas wanted.
      const size_t n = d.size() >= 3 ? common::ReadU16LE(d.data() + 1) : 0;
      std::vector<uint8_t> out{static_cast<uint8_t>(trail), 0};
      Put16(out, static_cast<uint16_t>(n));
      for (size_t i = 0; i < n; ++i) {
        int32_t dLat = 0, dLon = 0;
        if (trail < trails_.size() && trailCursor_ < trails_[trail].size()) {
          const auto& t = trails_[trail];
          const geodesy::LatLon& here = t[trailCursor_];
          // At the first point, before is the point itself, so its delta is 0. A 3-point trail
          // asked for 5 deltas replies with 0, two real deltas, then two padding zeros.
          const geodesy::LatLon& before = t[trailCursor_ == 0 ? 0 : trailCursor_ - 1];
          dLat = LatitudeToMercator(here.Y) - LatitudeToMercator(before.Y);
          dLon = LongitudeToMercator(here.X) - LongitudeToMercator(before.X);
          ++trailCursor_;
        }
        // Each delta is clamped to the signed 16-bit range before being written as two bytes.
        Put16(out, static_cast<uint16_t>(std::clamp(dLat, -32768, 32767)));
        Put16(out, static_cast<uint16_t>(std::clamp(dLon, -32768, 32767)));
      }
      return Frame(p.Command, out);
    }
    default: return Frame(p.Command, {});
  }
}

}  // namespace gps::sim
