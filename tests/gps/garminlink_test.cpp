/*
 * Tests the Garmin link-layer framing in both directions. FrameGarminPacket turns an ID and data
 * into wire bytes: DLE, ID, size, data, checksum, then DLE ETX, with a DLE in the size, data or
 * checksum sent twice. GarminPacketReader takes those bytes one at a time through Push, which
 * returns true when a frame ends. Valid, Packet and StrippedDles then report on the frame it read.
 * GarminPacketDump renders an unstuffed packet as a text listing.
 */
#include <gtest/gtest.h>

#include "gps/garminlink.h"

namespace {

using gps::FrameGarminPacket;
using gps::GarminPacketReader;

// Each int is narrowed to a char, so values up to 0xFF such as 0xFE can be written as plain
// numbers.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

// `wire` is the exact stuffed byte string expected from FrameGarminPacket, and `name` becomes the
// test-case suffix.
struct FrameCase {
  const char* name;
  uint8_t id;
  std::vector<uint8_t> data;
  std::string wire;
};

class GarminFraming : public testing::TestWithParam<FrameCase> {};

TEST_P(GarminFraming, FramesAndReadsBack) {
  const FrameCase& c = GetParam();
  EXPECT_EQ(FrameGarminPacket(c.id, c.data), c.wire);
  GarminPacketReader r;
  bool complete = false;
  // Only the last Push result is kept, so the assert checks that the final ETX byte, and not an
  // earlier one, completes the frame.
  for (char ch : c.wire) complete = r.Push(static_cast<uint8_t>(ch));
  ASSERT_TRUE(complete);
  EXPECT_TRUE(r.Valid());
  EXPECT_EQ(r.Packet().Id, c.id);
  EXPECT_EQ(r.Packet().Data, c.data);
}

// The checksum is the two's complement of the byte sum of ID, unstuffed size and data. In
// StuffedData, 6 + 2 + 0x10 + 0 = 0x18, so the checksum is 0x100 - 0x18 = 0xE8. In StuffedSize, 35
// + 16 + 16 = 67, and 256 - 67 = 0xBD.
INSTANTIATE_TEST_SUITE_P(
    Packets, GarminFraming,
    testing::Values(
        // Product request: no data; checksum = -(254 + 0) = 2.
        FrameCase{"EmptyProductRequest", 254, {}, Bytes({0x10, 0xFE, 0x00, 0x02, 0x10, 0x03})},
        // Command 7: sum 10 + 2 + 7 = 19, checksum 0xED.
        FrameCase{"TransferWaypoints", 10, {7, 0}, Bytes({0x10, 0x0A, 0x02, 0x07, 0x00, 0xED, 0x10, 0x03})},
        // A data byte 0x10 goes twice.
        FrameCase{"StuffedData", 6, {0x10, 0}, Bytes({0x10, 0x06, 0x02, 0x10, 0x10, 0x00, 0xE8, 0x10, 0x03})},
        // Size 16 is stuffed too.
        FrameCase{"StuffedSize", 35, std::vector<uint8_t>(16, 1),
                  Bytes({0x10, 0x23, 0x10, 0x10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0xBD, 0x10, 0x03})},
        // Checksum 0x10: -(0x0C + 1 + 0xE3) = 0x10.
        FrameCase{"StuffedChecksum", 12, {0xE3}, Bytes({0x10, 0x0C, 0x01, 0xE3, 0x10, 0x10, 0x10, 0x03})},
        // An ID of 0x10 is not stuffed.
        FrameCase{"IdSixteenNotStuffed", 0x10, {}, Bytes({0x10, 0x10, 0x00, 0xF0, 0x10, 0x03})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GarminPacketReader, RejectsBadChecksumNakAndBrokenTrailer) {
  auto read = [](std::string wire) {
    GarminPacketReader r;
    for (char ch : wire) r.Push(static_cast<uint8_t>(ch));
    return r;
  };
  std::string good = FrameGarminPacket(10, {7, 0});
  EXPECT_TRUE(read(good).Valid());
  std::string bad = good;
  // Byte 3 is the first data byte (after DLE, ID, size), so 7 becomes 8 while the checksum stays
  // 0xED: the frame still ends normally but fails the sum.
  bad[3] = 8;
  EXPECT_TRUE(read(bad).Complete());
  EXPECT_FALSE(read(bad).Valid());
  EXPECT_FALSE(read(FrameGarminPacket(gps::kPidNak, {10, 0})).Valid()) << "a NAK never passes";
  std::string noTrailer = good;
  // Replacing the closing ETX with 0x04 leaves a frame that never ends properly, and it must not
  // count as valid.
  noTrailer.back() = 0x04;
  EXPECT_FALSE(read(noTrailer).Valid());
  EXPECT_FALSE(read("\x55" + good).Valid()) << "noise in front is stored as the first byte";
}

TEST(GarminPacketReader, IncompletePacketWaitsForMore) {
  // Forty 0x10 data bytes each get a second DLE, while neither the size 0x28 nor the checksum is
  // 0x10. The checksum is 35 + 40 + 640 = 715, which is 203 mod 256, giving 0x35. So exactly 40
  // DLEs are stripped.
  const std::string wire = FrameGarminPacket(35, std::vector<uint8_t>(40, 0x10));
  GarminPacketReader r;
  // The doubled DLEs inside the data must never be taken for the DLE ETX trailer, so no byte but
  // the last may report completion.
  for (size_t i = 0; i + 1 < wire.size(); ++i) EXPECT_FALSE(r.Push(static_cast<uint8_t>(wire[i])));
  EXPECT_FALSE(r.Complete());
  EXPECT_TRUE(r.Push(static_cast<uint8_t>(wire.back())));
  EXPECT_EQ(r.StrippedDles(), 40);
  EXPECT_TRUE(r.Valid());
}

TEST(GarminPacketDump, ShowsHeaderDataLinesAndTrailer) {
  std::vector<uint8_t> data(18);
  // The 18 bytes are 'A' to 'R' (0x41 to 0x52): sixteen fill the first dump line and "QR" spills
  // onto a second one.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>('A' + i);
  const std::string dump = gps::GarminPacketDump(gps::UnstuffedPacket(35, data));
  const std::string first = " 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50";
  // The header gives the ID in decimal and then in hex (35 is 0x23), and it ends with a carriage
  // return.
  EXPECT_EQ(dump.substr(0, 34), "DLE 10  PacketID 35 [23]  Size 18\r");
  // Sixteen hex bytes take 48 characters. The hex field is padded with spaces so the ASCII text
  // starts at a fixed column, here after 3 pad spaces and 2 separating spaces.
  EXPECT_NE(dump.find("\r\n " + first + std::string(52 - first.size() - 1, ' ') + "  ABCDEFGHIJKLMNOP"),
            std::string::npos)
      << dump;
  // The short second data line is followed directly by the checksum line, marked "CS".
  EXPECT_NE(dump.find("  QR\r\nCS "), std::string::npos) << dump;
  EXPECT_NE(dump.find("  DLE 10  ETX 03"), std::string::npos);
}

}  // namespace
