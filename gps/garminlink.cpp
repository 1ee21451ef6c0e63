/*
 * Builds and parses Garmin serial packets. On the send side, UnstuffedPacket gives the plain
 * layout and FrameGarminPacket turns it into wire bytes, doubling each DLE after the ID.
 * GarminPacketReader undoes that stuffing one byte at a time, and Valid then checks the checksum
 * and framing. GarminPacketDump renders unstuffed bytes for the log.
 */
#include "gps/garminlink.h"

#include <algorithm>
#include <cstdio>

namespace gps {

uint8_t GarminChecksum(uint8_t id, const std::vector<uint8_t>& data) {
  // Example: ID 6 with data {0x0A, 0x00} gives 6 + 2 + 10 = 18, and negation gives 0xEE. ID, size,
  // data and checksum then sum to 0 mod 256, as Valid tests.
  unsigned sum = id + static_cast<uint8_t>(data.size());
  for (uint8_t b : data) sum += b;
  return static_cast<uint8_t>(-sum);
}

std::vector<uint8_t> UnstuffedPacket(uint8_t id, const std::vector<uint8_t>& data) {
  // The checksum covers the cut data, so a cut packet is still consistent.
  const size_t n = std::min<size_t>(data.size(), 255);
  const std::vector<uint8_t> d(data.begin(), data.begin() + static_cast<long>(n));
  std::vector<uint8_t> out(n + 6);
  out[0] = kDLE;
  out[1] = id;
  out[2] = static_cast<uint8_t>(n);
  for (size_t i = 0; i < n; ++i) out[3 + i] = d[i];
  out[3 + n] = GarminChecksum(id, d);
  out[4 + n] = kDLE;
  out[5 + n] = kETX;
  return out;
}

std::string FrameGarminPacket(uint8_t id, const std::vector<uint8_t>& data) {
  const std::vector<uint8_t> raw = UnstuffedPacket(id, data);
  std::string wire;
  for (size_t i = 0; i < raw.size(); ++i) {
    wire += static_cast<char>(raw[i]);
    // Stuff size, data and checksum; not the leading DLE, the ID or the trailer.
    if (i >= 2 && i + 2 < raw.size() && raw[i] == kDLE) wire += static_cast<char>(kDLE);
  }
  return wire;
}

GarminPacket WordPacket(uint8_t id, uint16_t value) {
  // Low byte first: 0x0107 gives {0x07, 0x01}.
  return GarminPacket{id, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}};
}

void GarminPacketReader::Reset() {
  stored_.clear();
  droppedLast_ = false;
  stripped_ = 0;
}

bool GarminPacketReader::Push(uint8_t byte) {
  if (Complete()) return true;
  const size_t index = stored_.size();
  // Index 2 is the size byte (Size() reads 0 until that byte is stored), and the range ends at the
  // checksum. The first DLE of a pair is dropped and the one after it is stored.
  if (byte == kDLE && index >= 2 && index <= Size() + 3 && !droppedLast_) {
    droppedLast_ = true;
    ++stripped_;
    return false;
  }
  droppedLast_ = false;
  stored_.push_back(byte);
  return Complete();
}

bool GarminPacketReader::Valid() const {
  if (!Complete()) return false;
  const size_t n = Size();
  uint8_t sum = 0;
  // Sums ID, size, data and checksum; a right checksum makes the total 0.
  for (size_t i = 1; i < n + 4; ++i) sum = static_cast<uint8_t>(sum + stored_[i]);
  return sum == 0 && Id() != kPidNak && stored_[0] == kDLE && stored_[n + 4] == kDLE && stored_[n + 5] == kETX;
}

GarminPacket GarminPacketReader::Packet() const {
  GarminPacket p;
  p.Id = Id();
  if (stored_.size() > 3) {
    // Clamped to the bytes actually stored, for a reader that is not complete.
    const size_t n = std::min(Size(), stored_.size() - 3);
    p.Data.assign(stored_.begin() + 3, stored_.begin() + 3 + static_cast<long>(n));
  }
  return p;
}

std::string GarminPacketDump(const std::vector<uint8_t>& raw) {
  // Bytes past the end print as 0, so a cut packet still dumps.
  auto at = [&](size_t i) -> unsigned { return i < raw.size() ? raw[i] : 0; };
  char buf[96];
  const size_t n = at(2);
  std::snprintf(buf, sizeof buf, "DLE %02X  PacketID %u [%02X]  Size %zu", at(0), at(1), at(1), n);
  std::string out = buf;
  for (size_t line = 0; line < n; line += 16) {
    std::string hex = " ", chars;
    for (size_t i = line; i < std::min(n, line + 16); ++i) {
      const unsigned b = at(3 + i);
      std::snprintf(buf, sizeof buf, " %02X", b);
      hex += buf;
      chars += b >= 32 && b <= 126 ? static_cast<char>(b) : '.';
    }
    // Pads the hex column so that the character column lines up on a short last line.
    hex.resize(std::max<size_t>(hex.size(), 52), ' ');
    out += "\r\n" + hex + "  " + chars;
  }
  std::snprintf(buf, sizeof buf, "\r\nCS %02X  DLE %02X  ETX %02X", at(3 + n), at(4 + n), at(5 + n));
  return out + buf;
}

}  // namespace gps
