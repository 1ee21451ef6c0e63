/*
 * Encodes and decodes the Lowrance serial format. FrameLowrancePacket builds a header and a data
 * block, each closed by a negated-sum checksum, and LowrancePacketReader collects a reply byte by
 * byte and checks both sums. The Decode and Encode pairs map record data to structs at fixed
 * offsets. Positions are converted between degrees and signed 32-bit Mercator units scaled by
 * kMercatorRadius, and times are shifted by the receiver's epoch offset. The Reply encoders and
 * Write decoders produce and read the receiver's side of each exchange.
 */
#include "gps/lowrancecodecs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "common/binary.h"
#include "gps/gpserrors.h"

namespace gps {

namespace {

constexpr long double kMercatorRadius = 6356752.3142L;

// Negates the byte sum modulo 256, so the covered bytes plus the checksum add up to 0. Bytes 0x10
// and 0x20 sum to 0x30 and give 0xD0; 0x30 + 0xD0 = 0x100.
uint8_t NegatedSum(const uint8_t* p, size_t n) {
  unsigned sum = 0;
  for (size_t i = 0; i < n; ++i) sum += p[i];
  return static_cast<uint8_t>(-sum);
}

int32_t ClampedRound(long double v) {
  // NaN fails both comparisons and gives 0; infinities go to the matching int32 limit.
  if (!std::isfinite(v)) return v > 0 ? INT32_MAX : v < 0 ? INT32_MIN : 0;
  v = std::round(v);
  return static_cast<int32_t>(std::clamp<long double>(v, INT32_MIN, INT32_MAX));
}

// A text field of `n` bytes: up to the first zero byte.
std::string TextAt(const std::vector<uint8_t>& d, size_t at, size_t n) {
  std::string s;
  // The loop also stops at the end of the data, so a short vector gives a shorter string and
  // nothing is read past it.
  for (size_t i = at; i < std::min(d.size(), at + n) && d[i] != 0; ++i) s += static_cast<char>(d[i]);
  return s;
}

void PutText(std::vector<uint8_t>& d, const std::string& s, size_t n) {
  // Always writes exactly n bytes and at most n - 1 characters, so the last byte is zero. With n =
  // 13, a 16-character name keeps its first 12 characters.
  for (size_t i = 0; i < n; ++i) d.push_back(i < s.size() && i + 1 < n ? static_cast<uint8_t>(s[i]) : 0);
}

void Put16(std::vector<uint8_t>& d, uint16_t v) {
  d.push_back(static_cast<uint8_t>(v));
  d.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& d, uint32_t v) {
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Times before the receiver's epoch become 0; times beyond 32 bits become UINT32_MAX.
uint32_t ReceiverTime(int64_t time) {
  const int64_t t = time - kLowranceEpochOffset;
  return static_cast<uint32_t>(std::clamp<int64_t>(t, 0, UINT32_MAX));
}

}  // namespace

std::string FrameLowrancePacket(uint16_t command, const std::vector<uint8_t>& data) {
  // Data is capped at 510 bytes so the framed packet is at most kLsiLongestPacket. Extra bytes are
  // dropped, and the count in the header matches what is sent.
  const size_t n = std::min<size_t>(data.size(), kLsiLongestPacket - 9);
  uint8_t h[8] = {static_cast<uint8_t>(kLsiPreamble),
                  static_cast<uint8_t>(kLsiPreamble >> 8),
                  static_cast<uint8_t>(command),
                  static_cast<uint8_t>(command >> 8),
                  static_cast<uint8_t>(n),
                  static_cast<uint8_t>(n >> 8),
                  0,
                  0};
  // The header checksum covers the first seven bytes: preamble, command and count, each
  // little-endian, plus the reserved zero byte.
  h[7] = NegatedSum(h, 7);
  std::string out(reinterpret_cast<const char*>(h), 8);
  // With no data, the packet is the 8-byte header alone, without a data checksum.
  if (n > 0) {
    out.append(reinterpret_cast<const char*>(data.data()), n);
    out += static_cast<char>(NegatedSum(data.data(), n));
  }
  return out;
}

bool LowrancePacketReader::Push(uint8_t byte) {
  // Once the packet is complete or overflowed, further bytes are ignored and the reader keeps
  // reporting done.
  if (Complete() || Overflow()) return true;
  const size_t at = stored_.size();
  if (at < 2) {
    const uint8_t want = at == 0 ? static_cast<uint8_t>(kLsiPreamble) : static_cast<uint8_t>(kLsiPreamble >> 8);
    if (byte != want) {
      // Take the input 0x55 0x55 0x81. The second 0x55 is wrong for the second position, but it is
      // kept as a new first byte, so 0x81 then completes the preamble.
      stored_.clear();
      // A wrong second byte may itself be the first byte of the preamble.
      if (byte == static_cast<uint8_t>(kLsiPreamble)) stored_.push_back(byte);
      return false;
    }
  }
  stored_.push_back(byte);
  return Complete() || Overflow();
}

bool LowrancePacketReader::Complete() const {
  if (stored_.size() < 8) return false;
  const size_t n = DataCount();
  // For a count of n, the packet needs the 8 header bytes, n data bytes and one checksum byte.
  return n == 0 || stored_.size() >= n + 9;
}

bool LowrancePacketReader::Valid() const {
  if (!Complete()) return false;
  // The header's sum is compared with byte 7, and the data's sum with the byte right after the
  // data, at 8 + n.
  if (NegatedSum(stored_.data(), 7) != stored_[7]) return false;
  const size_t n = DataCount();
  return n == 0 || NegatedSum(stored_.data() + 8, n) == stored_[8 + n];
}

LowrancePacket LowrancePacketReader::Packet() const {
  LowrancePacket p;
  // The size checks let a partial packet give whatever command and data it holds.
  if (stored_.size() >= 4) p.Command = common::ReadU16LE(stored_.data() + 2);
  if (stored_.size() > 8) {
    const size_t n = std::min(DataCount(), stored_.size() - 8);
    p.Data.assign(stored_.begin() + 8, stored_.begin() + 8 + static_cast<long>(n));
  }
  return p;
}

std::string LowrancePacketDump(const std::vector<uint8_t>& p) {
  // Missing bytes read as 0, so short or empty packets still print. At most 512 data bytes are
  // shown.
  auto at = [&](size_t i) -> unsigned { return i < p.size() ? p[i] : 0; };
  char buf[128];
  const size_t n = at(4) | (at(5) << 8);
  std::snprintf(buf, sizeof buf, " PreAmb %04X  Cmd %04X  DataCnt %zu.  Rsvd %X  CHKSUM %02X", at(0) | (at(1) << 8),
                at(2) | (at(3) << 8), n, at(6), at(7));
  std::string out = buf;
  const size_t shown = std::min<size_t>(n, 512);
  for (size_t i = 0; i < shown; ++i) {
    if (i % 16 == 0) out += "\r\n ";
    std::snprintf(buf, sizeof buf, "%02X ", at(8 + i));
    out += buf;
  }
  std::snprintf(buf, sizeof buf, "  DataCHKSUM %02X", at(8 + n));
  return out + buf;
}

int32_t LatitudeToMercator(long double latitude) {
  const long double rad = latitude * std::numbers::pi_v<long double> / 180;
  // The latitude is mapped with y = R·ln(tan((φ + 90°)/2)), which gives 0 at the equator. At -90°
  // the logarithm of zero is minus infinity, which ClampedRound turns into INT32_MIN.
  return ClampedRound(std::log(std::tan((rad + std::numbers::pi_v<long double> / 2) / 2)) * kMercatorRadius);
}

int32_t LongitudeToMercator(long double longitude) {
  // The mapping is linear: 1° becomes R·π/180, about 110946 units.
  return ClampedRound(longitude * std::numbers::pi_v<long double> / 180 * kMercatorRadius);
}

long double MercatorToLatitude(int32_t y) {
  // This is the inverse of LatitudeToMercator: 2·atan(e^(y/R)) − 90°, in degrees. y = 0 gives 0.
  return (2 * std::atan(std::exp(y / kMercatorRadius)) - std::numbers::pi_v<long double> / 2) * 180 /
         std::numbers::pi_v<long double>;
}

long double MercatorToLongitude(int32_t x) { return x / kMercatorRadius * 180 / std::numbers::pi_v<long double>; }

LowranceCapabilities DecodeLowranceCapabilities(const std::vector<uint8_t>& d) {
  LowranceCapabilities c;
  // Data shorter than 26 bytes gives all-zero capabilities. Byte 0 is skipped, the 16-bit fields
  // run from 1 to 18, three single bytes follow, and the run time sits at 22 to 25.
  if (d.size() < kLsiCapabilitiesLength) return c;
  const uint8_t* p = d.data();
  c.Product = common::ReadU16LE(p + 1);
  c.ProtocolVersion = common::ReadU16LE(p + 3);
  c.ScreenType = common::ReadU16LE(p + 5);
  c.ScreenWidth = common::ReadU16LE(p + 7);
  c.ScreenHeight = common::ReadU16LE(p + 9);
  c.Waypoints = common::ReadU16LE(p + 11);
  c.Icons = common::ReadU16LE(p + 13);
  c.RouteSets = common::ReadU16LE(p + 15);
  c.WaypointsPerRoute = common::ReadU16LE(p + 17);
  c.PlotTrails = p[19];
  c.IconSymbols = p[20];
  c.ScreenRotation = p[21];
  c.RunTimeSeconds = common::ReadU32LE(p + 22);
  return c;
}

std::vector<uint8_t> EncodeLowranceCapabilities(const LowranceCapabilities& c) {
  // The leading zero byte matches the byte skipped when decoding, which makes the result 26 bytes.
  std::vector<uint8_t> d{0};
  for (uint16_t v : {c.Product, c.ProtocolVersion, c.ScreenType, c.ScreenWidth, c.ScreenHeight, c.Waypoints, c.Icons,
                     c.RouteSets, c.WaypointsPerRoute})
    Put16(d, v);
  d.push_back(c.PlotTrails);
  d.push_back(c.IconSymbols);
  d.push_back(c.ScreenRotation);
  Put32(d, c.RunTimeSeconds);
  return d;
}

std::string LowranceModelName(uint16_t product) {
  static const char* const kModels[] = {"GlobalMap 12",  "GlobalMap",    "AirMap",         "AccuMap",
                                        "GlobalNav",     "Eagle View",   "Eagle Explorer", "GlobalNav 200",
                                        "Expedition II", "GlobalNav 212"};
  // Products 0 to 9 come from the table and 12 has its own name; 10, 11 and anything above give
  // "LSI Type n".
  if (product < std::size(kModels)) return kModels[product];
  if (product == 12) return "AccuMap 12";
  return "LSI Type " + std::to_string(product);
}

std::string LowranceCapabilityText(const LowranceCapabilities& c) {
  auto choice = [](unsigned n, std::initializer_list<const char*> names) -> std::string {
    // An unlisted value is shown as a number in brackets: screen type 5 gives "(5)".
    if (n < names.size()) return *(names.begin() + n);
    return "(" + std::to_string(n) + ")";
  };
  char hours[32];
  // The run time is shown in hours: 5400 seconds gives "1.5000".
  std::snprintf(hours, sizeof hours, "%.4f", c.RunTimeSeconds / 3600.0);
  return LowranceModelName(c.Product) + "; Protocol Version " + choice(c.ProtocolVersion, {"1.0", "2.0"}) +
         "; Screen Type: " + choice(c.ScreenType, {"Black Plane Only", "Black and Gray Plane", "Packed Pixel"}) +
         "; Screen Size (" + std::to_string(c.ScreenWidth) + ", " + std::to_string(c.ScreenHeight) + ")" +
         "; Max Waypoints " + std::to_string(c.Waypoints) + "; Max Icons " + std::to_string(c.Icons) +
         "; Max Route Sets " + std::to_string(c.RouteSets) + "; Max Coordinates / Route " +
         std::to_string(c.WaypointsPerRoute) + "; Max Track Sets " + std::to_string(c.PlotTrails) +
         "; Max Icon Symbols " + std::to_string(c.IconSymbols) + "; Screen Rotation " +
         choice(c.ScreenRotation, {"0 degrees", "90 degrees", "180 degrees", "270 degrees"}) + "; GPS Run Time " +
         hours + " Hours";
}

LowranceWaypoint DecodeLowranceWaypoint(const std::vector<uint8_t>& d) {
  LowranceWaypoint w;
  // Short data gives the defaults (Slot 0xFFFF, not in use). Byte 2 is skipped; the latitude is at
  // 5 and the longitude at 9.
  if (d.size() < kLsiWaypointLength) return w;
  w.Slot = common::ReadU16LE(d.data());
  w.InUse = d[3] != 0;
  w.Icon = d[4];
  w.Position = geodesy::LatLon{MercatorToLongitude(common::ReadI32LE(d.data() + 9)),
                               MercatorToLatitude(common::ReadI32LE(d.data() + 5)), geodesy::kWGS84};
  w.Name = TextAt(d, 13, 13);  // offsets 13..25: the time follows at 26
  w.Time = kLowranceEpochOffset + common::ReadU32LE(d.data() + 26);
  return w;
}

std::vector<uint8_t> EncodeLowranceWaypointReply(uint16_t slot, const LowranceWaypoint& w) {
  // Builds the same 30-byte layout the decoder reads: 2 + 1 + 1 + 1 + 4 + 4 + 13 + 4. The icon is
  // truncated to its low 8 bits.
  std::vector<uint8_t> d;
  Put16(d, slot);
  d.push_back(0);
  d.push_back(w.InUse ? 1 : 0);
  d.push_back(static_cast<uint8_t>(w.Icon));
  Put32(d, static_cast<uint32_t>(LatitudeToMercator(w.Position.Y)));
  Put32(d, static_cast<uint32_t>(LongitudeToMercator(w.Position.X)));
  PutText(d, w.Name, 13);
  Put32(d, ReceiverTime(w.Time));
  return d;
}

std::vector<uint8_t> EncodeLowranceWaypointWrite(uint16_t slot, const LowranceWaypoint& w) {
  // The write layout is 29 bytes, with no byte between the slot and the in-use flag. Unlike the
  // reply, the icon is clamped to 0 to 255.
  std::vector<uint8_t> d;
  Put16(d, slot);
  d.push_back(w.Name.empty() ? 0 : 1);
  d.push_back(static_cast<uint8_t>(std::clamp(w.Icon, 0, 255)));
  Put32(d, static_cast<uint32_t>(LatitudeToMercator(w.Position.Y)));
  Put32(d, static_cast<uint32_t>(LongitudeToMercator(w.Position.X)));
  PutText(d, w.Name.substr(0, 12), 13);
  Put32(d, ReceiverTime(w.Time));
  return d;
}

bool DecodeLowranceWaypointWrite(const std::vector<uint8_t>& d, uint16_t& slot, LowranceWaypoint& w) {
  // Reads the write layout back: latitude at 4, longitude at 8, name from 12 to 24, time at 25.
  if (d.size() < 29) return false;
  slot = common::ReadU16LE(d.data());
  w = LowranceWaypoint{};
  w.Slot = slot;
  w.InUse = d[2] != 0;
  w.Icon = d[3];
  w.Position = geodesy::LatLon{MercatorToLongitude(common::ReadI32LE(d.data() + 8)),
                               MercatorToLatitude(common::ReadI32LE(d.data() + 4)), geodesy::kWGS84};
  w.Name = TextAt(d, 12, 13);
  w.Time = kLowranceEpochOffset + common::ReadU32LE(d.data() + 25);
  return true;
}

int32_t DecodeLowranceRoute(const std::vector<uint8_t>& d, LowranceRoute& out) {
  out = LowranceRoute{};
  if (d.size() < kLsiRouteLength) return kTooLittleData;
  const size_t n = d[3];
  // The count byte announces 2-byte numbers after the 17-byte fixed part: a count of 3 needs 23
  // bytes.
  if (d.size() < kLsiRouteLength + 2 * n) return kTooLittleData;
  out.Name = TextAt(d, 4, 13);
  for (size_t i = 0; i < n; ++i) out.Waypoints.push_back(common::ReadU16LE(d.data() + kLsiRouteLength + 2 * i));
  return kNoError;
}

std::vector<uint8_t> EncodeLowranceRouteReply(uint16_t number, const LowranceRoute& r) {
  // The count is capped at 255 because it travels in one byte. The reply is 17 + 2n bytes.
  const size_t n = std::min<size_t>(r.Waypoints.size(), 255);
  std::vector<uint8_t> d;
  Put16(d, number);
  d.push_back(0);
  d.push_back(static_cast<uint8_t>(n));
  PutText(d, r.Name, 13);
  for (size_t i = 0; i < n; ++i) Put16(d, r.Waypoints[i]);
  return d;
}

std::vector<uint8_t> EncodeLowranceRouteWrite(uint16_t number, const LowranceRoute& r) {
  // The count is capped at 255, as in the reply. There is no zero byte before it, so the fixed
  // part is 16 bytes.
  const size_t n = std::min<size_t>(r.Waypoints.size(), 255);
  std::vector<uint8_t> d;
  Put16(d, number);
  d.push_back(static_cast<uint8_t>(n));
  PutText(d, r.Name, 13);
  for (size_t i = 0; i < n; ++i) Put16(d, r.Waypoints[i]);
  return d;
}

bool DecodeLowranceRouteWrite(const std::vector<uint8_t>& d, uint16_t& number, LowranceRoute& out) {
  if (d.size() < 16) return false;
  number = common::ReadU16LE(d.data());
  const size_t n = d[2];
  // The numbers the count announces must all be present; otherwise the route is left as it was.
  if (d.size() < 16 + 2 * n) return false;
  out = LowranceRoute{};
  out.Name = TextAt(d, 3, 13);
  for (size_t i = 0; i < n; ++i) out.Waypoints.push_back(common::ReadU16LE(d.data() + 16 + 2 * i));
  return true;
}

}  // namespace gps
