/*
 * Simulates a Brunton receiver over the receiver memory that SimulatedReceiver shares. In sentence
 * mode Receive collects incoming bytes into sentences, and once binary mode is on it collects them
 * into packets through BruntonPacketReader; each goes to HandleSentence or HandlePacket, which
 * append their answers to the returned string. Load turns the memory's waypoints, routes and track
 * into Brunton records once, at first use. Store turns the records back after every record or
 * calibration write and then calls UploadComplete. Frame and Sentence apply the active fault to
 * every answer.
 */
#include "gps/sim/bruntonsim.h"

#include <algorithm>
#include <cmath>

#include "common/text1252.h"
#include "gps/nmea.h"

namespace gps::sim {

namespace {

// Packet id of the status packet, which Tick sends with no data and which also follows the switch
// to binary mode at once.
constexpr uint8_t kStatusPid = 33;

// Lets Load reuse the record of a name seen before, comparing the names after common::Trim and
// common::UpperAscii.
bool SameName(const std::string& a, const std::string& b) {
  return common::UpperAscii(common::Trim(a)) == common::UpperAscii(common::Trim(b));
}

// Record numbers from 10000 up address raw route groups instead of waypoints, in both requests and
// writes.
bool IsRouteGroup(uint16_t number) { return number >= 10000; }

}  // namespace

// A Drop fault sends nothing, and a Noise fault alters the last byte of the framed packet by an
// exclusive or.
std::string BruntonSimulator::Frame(uint8_t pid, const std::vector<uint8_t>& data) const {
  if (FaultActive() && FaultKind == Fault::Drop) return {};
  std::string wire = FrameBruntonPacket(pid, data);
  if (FaultActive() && FaultKind == Fault::Noise) wire.back() = static_cast<char>(wire.back() ^ 0x21);
  return wire;
}

// A Noise fault sets the character three from the end to '1' if it is '0' and to '0' otherwise, so
// that character always changes.
std::string BruntonSimulator::Sentence(const std::string& body) const {
  if (FaultActive() && FaultKind == Fault::Drop) return {};
  std::string s = BuildNmeaSentence(body);
  if (FaultActive() && FaultKind == Fault::Noise) s[s.size() - 3] = s[s.size() - 3] == '0' ? '1' : '0';
  return s;
}

const std::map<uint16_t, BruntonWaypoint>& BruntonSimulator::Records() {
  Load();
  return waypoints_;
}

std::vector<BruntonTrackPoint>& BruntonSimulator::TrackRecords() {
  Load();
  return track_;
}

// Runs only once. Waypoints get record numbers from 29 up in order of first appearance, route
// points included, and a name already placed keeps its number.
void BruntonSimulator::Load() {
  if (loaded_) return;
  loaded_ = true;
  uint16_t next = 29;
  auto place = [&](const GarminWaypoint& g) -> uint16_t {
    for (const auto& [n, w] : waypoints_)
      if (SameName(w.Name, g.Ident.substr(0, 8))) return n;
    BruntonWaypoint w;
    w.Number = next;
    w.Name = common::UpperAscii(g.Ident.substr(0, 8));
    w.Position = g.Position;
    w.Flags = BruntonFlags(g.Position);
    w.Time = g.Time < 0 ? kBruntonEpochOffset : g.Time;
    w.AltitudeMetres = g.AltitudeMetres ? *g.AltitudeMetres : 0;
    waypoints_[next] = w;
    return next++;
  };
  for (const GarminWaypoint& w : Waypoints) place(w);
  for (const GarminRoute& r : Routes) {
    // Route numbers outside 1 to 10 are put in route 1.
    const int route = r.Number >= 1 && r.Number <= 10 ? r.Number : 1;
    std::vector<uint16_t> values;
    // Each route point is stored as its record number less 28, so record 29 is stored as 1.
    for (const GarminWaypoint& p : r.Points) values.push_back(static_cast<uint16_t>(place(p) - 28));
    groups_[BruntonRouteRecord(route, 1)] = EncodeBruntonRouteHeader(BruntonRouteRecord(route, 1), values.size());
    // Groups 2 to 14 hold eight values each; group 3, for example, holds values 8 to 15. Groups
    // past the last point are still written, with no values, so every route has all 13 groups.
    for (int g = 2; g <= 14; ++g) {
      const size_t from = static_cast<size_t>(g - 2) * 8;
      std::vector<uint16_t> part;
      for (size_t i = from; i < std::min(values.size(), from + 8); ++i) part.push_back(values[i]);
      groups_[BruntonRouteRecord(route, g)] = EncodeBruntonRouteGroup(BruntonRouteRecord(route, g), part);
    }
  }
  for (size_t i = 0; i < Track.size(); ++i) {
    BruntonTrackPoint t;
    t.Position = Track[i].Position;
    t.Time = Track[i].Time < 0 ? kBruntonEpochOffset : Track[i].Time;
    t.GpsAltitudeMetres = Track[i].AltitudeMetres ? *Track[i].AltitudeMetres : 0;
    // The barometric altitude is the GPS altitude plus 3. The flags keep only the 0x60 bits of
    // BruntonFlags, and 0x10 marks the first point and each point that starts a new track.
    t.BarometricAltitudeMetres = t.GpsAltitudeMetres + 3;
    t.Flags = static_cast<uint8_t>(BruntonFlags(t.Position) & 0x60);
    if (i == 0 || Track[i].NewTrack) t.Flags |= 0x10;
    track_.push_back(t);
  }
}

// Rebuilds the memory from the records. A record whose X and Y are both within 0.01 of zero is
// left out.
void BruntonSimulator::Store() {
  auto toGarmin = [](const BruntonWaypoint& w) {
    GarminWaypoint g;
    g.Ident = w.Name;
    g.Comment = w.Name;
    g.Position = w.Position;
    g.Time = w.Time;
    g.AltitudeMetres = w.AltitudeMetres;
    return g;
  };
  Waypoints.clear();
  for (const auto& [n, w] : waypoints_)
    if (std::fabs(static_cast<double>(w.Position.X)) > 0.01 || std::fabs(static_cast<double>(w.Position.Y)) > 0.01)
      Waypoints.push_back(toGarmin(w));
  Routes.clear();
  for (int r = 1; r <= 10; ++r) {
    const auto header = groups_.find(BruntonRouteRecord(r, 1));
    // A route needs a header group of at least 13 bytes with a nonzero point count in byte 12. Its
    // points are then read from groups 2 to 14 until that count is reached.
    if (header == groups_.end() || header->second.size() < 13 || header->second[12] == 0) continue;
    GarminRoute route;
    route.Number = static_cast<uint8_t>(r);
    route.Name = "ROUTE " + std::to_string(r);
    const size_t count = header->second[12];
    for (int g = 2; g <= 14 && route.Points.size() < count; ++g) {
      const std::vector<uint8_t> d = GroupRecord(BruntonRouteRecord(r, g));
      for (size_t i = 0; i < 8 && route.Points.size() < count; ++i) {
        // Each value takes two bytes, low byte first, starting at byte 2: the bytes 01 00 give 1,
        // which is record 29. A number with no record is skipped.
        const uint16_t number = static_cast<uint16_t>((d[2 + 2 * i] | (d[3 + 2 * i] << 8)) + 28);
        const auto w = waypoints_.find(number);
        if (w != waypoints_.end()) route.Points.push_back(toGarmin(w->second));
      }
    }
    Routes.push_back(route);
  }
  if (UploadComplete) UploadComplete();
}

// A missing or short group comes back as 18 zero bytes carrying its number, low byte first: 10001
// gives 0x11 then 0x27.
std::vector<uint8_t> BruntonSimulator::GroupRecord(uint16_t number) const {
  const auto it = groups_.find(number);
  if (it != groups_.end() && it->second.size() >= 18) return it->second;
  std::vector<uint8_t> d(18, 0);
  d[0] = static_cast<uint8_t>(number);
  d[1] = static_cast<uint8_t>(number >> 8);
  return d;
}

// Status packets go out only in binary mode and never after a hangup. They wait until StatusEvery
// has passed since the last status packet or handled packet, and a Silence fault holds them back.
std::string BruntonSimulator::Tick(Clock::time_point now) {
  if (hungUp_ || !binary_ || now - lastStatus_ < StatusEvery) return {};
  if (FaultActive() && FaultKind == Fault::Silence) return {};
  lastStatus_ = now;
  return Frame(kStatusPid, {});
}

std::string BruntonSimulator::Receive(const std::string& bytes, Clock::time_point now) {
  Load();
  std::string out;
  for (const char c : bytes) {
    if (hungUp_) break;
    if (binary_) {
      // The reader takes one byte at a time and reports when a packet has ended. It is replaced
      // after each packet, and a packet that is not valid is dropped without an answer.
      if (!reader_.Push(static_cast<uint8_t>(c))) continue;
      const bool valid = reader_.Valid();
      const BruntonPacket p = reader_.Packet();
      reader_ = BruntonPacketReader{};
      if (!valid) continue;
      Received.push_back(p);
      HandlePacket(p, out);
      lastStatus_ = now;
      continue;
    }
    // In sentence mode a "$" restarts the line and a carriage return ends it. Only sentences whose
    // checksum checks are handled, and a line over 200 characters is thrown away.
    if (c == '$') {
      line_.assign(1, '$');
    } else if (!line_.empty()) {
      line_ += c;
      if (c == '\r') {
        const std::string s = line_;
        line_.clear();
        if (CheckNmeaSentence(s)) HandleSentence(s, out);
      } else if (line_.size() > 200) {
        line_.clear();
      }
    }
  }
  return out;
}

// A Silence fault ignores the sentence. A Hangup fault makes Receive drop all later bytes and
// keeps Tick quiet.
void BruntonSimulator::HandleSentence(const std::string& sentence, std::string& out) {
  ++messagesIn_;
  if (FaultActive()) {
    if (FaultKind == Fault::Silence) return;
    if (FaultKind == Fault::Hangup) {
      hungUp_ = true;
      return;
    }
  }
  const NmeaFields f = SplitNmeaSentence(sentence, 4);
  if (f.Fields[0] == "$PSILSID") {
    out += Sentence("PSILDID," + ProductId + "," + Description + "," + Version);
  } else if (f.Fields[0] == "$PSILNPP") {
    // Under a Nak fault the switch is refused and the simulator stays in sentence mode.
    if (FaultActive() && FaultKind == Fault::Nak) {
      out += Sentence("PSILNPA,NAK");
      return;
    }
    out += Sentence("PSILNPA,ACK");
    binary_ = true;
    // The binary stream begins at once: the host synchronises on its first packet.
    out += Frame(kStatusPid, {});
  }
}

void BruntonSimulator::HandlePacket(const BruntonPacket& p, std::string& out) {
  ++messagesIn_;
  if (FaultActive()) {
    if (FaultKind == Fault::Silence) return;
    if (FaultKind == Fault::Hangup) {
      hungUp_ = true;
      return;
    }
  }
  const uint16_t number = RecordNumberOf(p.Data);
  switch (p.Pid) {
    case kNppCommand: {
      const uint8_t code = p.Data.size() >= 2 ? p.Data[1] : 0;
      if (code == kNppLeave) {
        out += Frame(kNppCommand, {12, kNppEndMark});
        binary_ = false;
      } else if (code == kNppSendWaypoints) {
        // The count packet carries the waypoint count in its first two bytes, low byte first; the
        // track download puts its count in bytes 4 and 5 instead.
        const uint16_t n = static_cast<uint16_t>(waypoints_.size());
        out += Frame(kNppCount, {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0, 0, 0, 0});
        for (const auto& [k, w] : waypoints_) {
          out += Frame(kNppWaypointRecord, EncodeBruntonWaypointRecord(w));
          out += Frame(kNppCalibration, EncodeBruntonCalibration(k, w.Time, w.AltitudeMetres, 0));
        }
        out += Frame(kNppCommand, {12, kNppEndMark});
      } else if (code == kNppSendTrack) {
        const uint16_t n = static_cast<uint16_t>(track_.size());
        out += Frame(kNppCount, {0, 0, 0, 0, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)});
        for (const BruntonTrackPoint& t : track_) out += Frame(kNppTrackPoint, EncodeBruntonTrackPoint(t));
        out += Frame(kNppCommand, {12, kNppEndMark});
      }
      break;
    }
    case kNppRequestRecord: {
      if (IsRouteGroup(number)) {
        out += Frame(kNppWaypointRecord, GroupRecord(number));
        break;
      }
      // A number with no record is answered with a default record that carries that number.
      BruntonWaypoint w;
      w.Number = number;
      const auto it = waypoints_.find(number);
      if (it != waypoints_.end()) w = it->second;
      out += Frame(kNppWaypointRecord, EncodeBruntonWaypointRecord(w));
      out += Frame(kNppCalibration, EncodeBruntonCalibration(number, w.Time, w.AltitudeMetres, 0));
      break;
    }
    case kNppWriteRecord: {
      if (IsRouteGroup(number)) {
        groups_[number] = p.Data;
        out += Frame(kNppWaypointRecord, GroupRecord(number));
      } else {
        // Waypoint data is padded with spaces to 18 bytes before decoding. A record that already
        // exists keeps its time and altitude, which otherwise come from calibration writes.
        BruntonWaypoint w;
        std::vector<uint8_t> d = p.Data;
        d.resize(std::max<size_t>(d.size(), 18), ' ');
        DecodeBruntonWaypoint(d, w);
        const auto old = waypoints_.find(number);
        if (old != waypoints_.end()) {
          w.Time = old->second.Time;
          w.AltitudeMetres = old->second.AltitudeMetres;
        }
        waypoints_[number] = w;
        out += Frame(kNppWaypointRecord, EncodeBruntonWaypointRecord(w));
      }
      Store();
      break;
    }
    case kNppWriteCalibration: {
      uint16_t n = 0;
      int64_t time = 0;
      double metres = 0;
      if (DecodeBruntonCalibration(p.Data, n, time, metres)) {
        // A calibration for a number with no record creates a record holding only the number, time
        // and altitude.
        BruntonWaypoint& w = waypoints_[n];
        w.Number = n;
        w.Time = time;
        w.AltitudeMetres = metres;
        out += Frame(kNppCalibration, EncodeBruntonCalibration(n, time, metres, 0));
        Store();
      }
      break;
    }
    default: break;
  }
}

}  // namespace gps::sim
