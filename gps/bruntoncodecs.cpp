/*
 * Packs and unpacks the binary mode's packets and the records they carry. FrameBruntonPacket
 * builds outgoing bytes, and BruntonPacketReader collects incoming bytes one at a time until
 * Complete, then Valid checks both checksums and Packet extracts the identifier and data. The
 * Encode and Decode functions turn record data into waypoints, calibration groups, track points
 * and route groups and back. All multi-byte numbers are little-endian, coordinates take three
 * bytes each and altitudes are counted in half metres.
 */
#include "gps/bruntoncodecs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/binary.h"

namespace gps {

namespace {

// The data checksum; zero bytes give 0.
uint8_t Xor(const uint8_t* p, size_t n) {
  uint8_t x = 0;
  for (size_t i = 0; i < n; ++i) x ^= p[i];
  return x;
}

// Low byte first, matching common::ReadU16LE on the decoding side.
void Put16(std::vector<uint8_t>& d, uint16_t v) {
  d.push_back(static_cast<uint8_t>(v));
  d.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& d, uint32_t v) {
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Converts seconds since 1970 to the receiver's clock; times before its epoch become 0 and times
// past 32 bits become UINT32_MAX.
uint32_t ReceiverTime(int64_t time) {
  return static_cast<uint32_t>(std::clamp<int64_t>(time - kBruntonEpochOffset, 0, UINT32_MAX));
}

}  // namespace

// Example: pid 60 with two data bytes gives 81 3C 02 3E, the two bytes, then their XOR; the header
// checksum uses the count after the cut to 24.
std::string FrameBruntonPacket(uint8_t pid, const std::vector<uint8_t>& data) {
  const size_t n = std::min(data.size(), kNppLongestData);
  std::string out;
  out += static_cast<char>(kNppStart);
  out += static_cast<char>(pid);
  out += static_cast<char>(n);
  out += static_cast<char>(pid ^ static_cast<uint8_t>(n));
  out.append(reinterpret_cast<const char*>(data.data()), n);
  out += static_cast<char>(Xor(data.data(), n));
  return out;
}

BruntonPacket BruntonCommand(uint8_t code) { return BruntonPacket{kNppCommand, {12, code}}; }

bool IsBruntonEnd(const BruntonPacket& p) {
  return p.Pid == kNppCommand && p.Data.size() >= 2 && p.Data[1] == kNppEndMark;
}

bool BruntonPacketReader::Push(uint8_t byte, bool* tossed, bool* dropped) {
  if (tossed) *tossed = false;
  if (dropped) *dropped = false;
  // Once complete, further bytes are ignored and keep returning true.
  if (Complete()) return true;
  if (received_ == 0 && byte != kNppStart) {
    if (tossed) *tossed = true;
    return false;
  }
  // Bytes past the buffer still count, so Complete waits for the full N + 5 even when the count
  // byte exceeds 24.
  if (received_ < kNppBuffer)
    buffer_[received_] = byte;
  else if (dropped)
    *dropped = true;
  ++received_;
  return Complete();
}

bool BruntonPacketReader::Valid() const {
  // Counts above 24 are rejected because the data checksum would lie outside the buffer.
  if (!Complete() || DataCount() > kNppLongestData) return false;
  const size_t n = DataCount();
  return (buffer_[1] ^ buffer_[2]) == buffer_[3] && Xor(buffer_ + 4, n) == buffer_[4 + n];
}

BruntonPacket BruntonPacketReader::Packet() const {
  BruntonPacket p;
  p.Pid = received_ > 1 ? buffer_[1] : 0;
  // Also usable on a partial packet, since the data is limited to the bytes that actually arrived.
  const size_t n = std::min({DataCount(), kNppLongestData, received_ > 4 ? received_ - 4 : 0});
  p.Data.assign(buffer_ + 4, buffer_ + 4 + n);
  return p;
}

// Missing bytes print as 0, so a truncated packet can still be shown.
std::string BruntonPacketDump(const std::vector<uint8_t>& p) {
  auto at = [&](size_t i) -> unsigned { return i < p.size() ? p[i] : 0; };
  char buf[96];
  const size_t n = at(2);
  std::snprintf(buf, sizeof buf, "  SOP %02X  PID %u  N %zu  HCS %02X\r\n    D", at(0), at(1), n, at(3));
  std::string out = buf;
  if (n == 0) out += " (no data)";
  for (size_t i = 0; i < std::min(n, kNppLongestData); ++i) {
    std::snprintf(buf, sizeof buf, " %02X", at(4 + i));
    out += buf;
  }
  if (n < kNppLongestData) {
    std::snprintf(buf, sizeof buf, "  DCS %02X", at(4 + n));
    out += buf;
  }
  return out;
}

// Example: 47.5 gives whole 47 and 0.5 * 60 / 0.001 = 30000, so the bytes are 2F 30 75; non-finite
// values encode as 0.
void PutBruntonCoordinate(std::vector<uint8_t>& d, long double value) {
  const long double a = std::isfinite(value) ? std::fabs(value) : 0.0L;
  const long double whole = std::min<long double>(std::floor(a), 180);
  const long double thousandths = std::min<long double>((a - std::floor(a)) * 60 / 0.001L, 59999);
  d.push_back(static_cast<uint8_t>(whole));
  Put16(d, static_cast<uint16_t>(std::lround(thousandths)));
}

// Inverse of the encoding: 47 and 30000 give 47 + 30000 * 0.001 / 60 = 47.5.
long double BruntonCoordinate(const uint8_t* p) { return p[0] + common::ReadU16LE(p + 1) * 0.001L / 60; }

// A value of exactly 0 takes the negative bit pattern, which decodes to the same 0.
uint8_t BruntonFlags(const geodesy::LatLon& w) {
  return static_cast<uint8_t>(0x80 | (w.Y > 0 ? 0x20 : 0) | (w.X > 0 ? 0x40 : 0));
}

// Example: 100.3 m becomes round(200.6) = 201, which reads back as 100.5 m; negative altitudes
// become 0.
uint16_t BruntonAltitude(double metres) {
  if (!std::isfinite(metres)) return 0;
  return static_cast<uint16_t>(std::clamp<double>(std::round(metres * 2), 0, 65535));
}

uint16_t RecordNumberOf(const std::vector<uint8_t>& d) { return d.size() >= 2 ? common::ReadU16LE(d.data()) : 0; }

// Layout: number at 0..1, latitude at 2..4, longitude at 5..7, flags at 8 and name at 9..17; zero
// bytes become spaces before trimming.
bool DecodeBruntonWaypoint(const std::vector<uint8_t>& d, BruntonWaypoint& w) {
  w = BruntonWaypoint{};
  if (d.size() < 18) return false;
  w.Number = common::ReadU16LE(d.data());
  w.Flags = d[8];
  const long double lat = BruntonCoordinate(d.data() + 2), lon = BruntonCoordinate(d.data() + 5);
  w.Position = geodesy::LatLon{w.Flags & 0x40 ? lon : -lon, w.Flags & 0x20 ? lat : -lat, geodesy::kWGS84};
  std::string name;
  for (size_t i = 9; i < 18; ++i) name += d[i] == 0 ? ' ' : static_cast<char>(d[i]);
  const size_t first = name.find_first_not_of(' '), last = name.find_last_not_of(' ');
  w.Name = first == std::string::npos ? "" : name.substr(first, last - first + 1).substr(0, 8);
  return true;
}

// Gives 17 bytes; the flags byte is copied from w.Flags and the name is padded with spaces to 8.
std::vector<uint8_t> EncodeBruntonWaypointWrite(const BruntonWaypoint& w) {
  std::vector<uint8_t> d;
  Put16(d, static_cast<uint16_t>(w.Number));
  PutBruntonCoordinate(d, w.Position.Y);
  PutBruntonCoordinate(d, w.Position.X);
  d.push_back(w.Flags);
  std::string name = w.Name.substr(0, 8);
  name.resize(8, ' ');
  d.insert(d.end(), name.begin(), name.end());
  return d;
}

// The extra zero byte makes 18 bytes, the minimum DecodeBruntonWaypoint accepts.
std::vector<uint8_t> EncodeBruntonWaypointRecord(const BruntonWaypoint& w) {
  std::vector<uint8_t> d = EncodeBruntonWaypointWrite(w);
  d.push_back(0);
  return d;
}

// Layout: number at 0..1, the mark byte at 2 (not read), time at 3..6 and half metres at 7..8.
bool DecodeBruntonCalibration(const std::vector<uint8_t>& d, uint16_t& number, int64_t& time, double& metres) {
  if (d.size() < 9) return false;
  number = common::ReadU16LE(d.data());
  time = kBruntonEpochOffset + common::ReadU32LE(d.data() + 3);
  metres = common::ReadU16LE(d.data() + 7) * 0.5;
  return true;
}

std::vector<uint8_t> EncodeBruntonCalibration(uint16_t number, int64_t time, double metres, uint8_t mark) {
  std::vector<uint8_t> d;
  Put16(d, number);
  d.push_back(mark);
  Put32(d, ReceiverTime(time));
  Put16(d, BruntonAltitude(metres));
  return d;
}

// Layout: time at 0..3, flags at 4, latitude at 5..7, longitude at 8..10, then GPS and barometric
// altitude; bit 0x01 set means no fix.
bool DecodeBruntonTrackPoint(const std::vector<uint8_t>& d, BruntonTrackPoint& t) {
  t = BruntonTrackPoint{};
  if (d.size() < 15) return false;
  t.Time = kBruntonEpochOffset + common::ReadU32LE(d.data());
  t.Flags = d[4];
  const long double lat = BruntonCoordinate(d.data() + 5), lon = BruntonCoordinate(d.data() + 8);
  t.Position = geodesy::LatLon{t.Flags & 0x40 ? lon : -lon, t.Flags & 0x20 ? lat : -lat, geodesy::kWGS84};
  t.GpsAltitudeMetres = common::ReadU16LE(d.data() + 11) * 0.5;
  t.BarometricAltitudeMetres = common::ReadU16LE(d.data() + 13) * 0.5;
  t.Fix = !(t.Flags & 0x01);
  t.EventMark = t.Flags & 0x02;
  t.TwoD = t.Flags & 0x04;
  t.NewSegment = t.Flags & 0x10;
  return true;
}

// Writes t.Flags as stored, so the boolean fields are not folded back into the flags.
std::vector<uint8_t> EncodeBruntonTrackPoint(const BruntonTrackPoint& t) {
  std::vector<uint8_t> d;
  Put32(d, ReceiverTime(t.Time));
  d.push_back(t.Flags);
  PutBruntonCoordinate(d, t.Position.Y);
  PutBruntonCoordinate(d, t.Position.X);
  Put16(d, BruntonAltitude(t.GpsAltitudeMetres));
  Put16(d, BruntonAltitude(t.BarometricAltitudeMetres));
  return d;
}

// Example: route 2, group 3 gives 10027 + 8 + 3 = 10038, and group 5 gives 11051 + 20 + 5 = 11076.
uint16_t BruntonRouteRecord(int route, int group) {
  return static_cast<uint16_t>(group <= 4 ? 10027 + 4 * route + group : 11051 + 10 * route + group);
}

// 18 bytes: number, 0x80, nine zeros, the point count capped at 255, then five zeros.
std::vector<uint8_t> EncodeBruntonRouteHeader(uint16_t record, size_t points) {
  std::vector<uint8_t> d;
  Put16(d, record);
  d.push_back(0x80);
  d.insert(d.end(), 9, 0);
  d.push_back(static_cast<uint8_t>(std::min<size_t>(points, 255)));
  d.insert(d.end(), 5, 0);
  return d;
}

// Always 18 bytes; missing values are written as 0 and values after the eighth are ignored.
std::vector<uint8_t> EncodeBruntonRouteGroup(uint16_t record, const std::vector<uint16_t>& values) {
  std::vector<uint8_t> d;
  Put16(d, record);
  for (size_t i = 0; i < 8; ++i) Put16(d, i < values.size() ? values[i] : 0);
  return d;
}

}  // namespace gps
