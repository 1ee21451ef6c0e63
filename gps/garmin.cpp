/*
 * Runs Garmin packet transfers for waypoints, routes, track and position over the driver. Each
 * public transfer takes the busy flag through BusyGuard and counts a transaction. All but
 * GetPosition then call Identify, which fills product_ so its table entry picks the record
 * formats. Each transfer clears stale input, starts with a command or a record count sent through
 * SendWithAck, and then loops on ReadAndAck until the transfer-complete packet. Failures pass
 * through Finish, which reports them to the driver. shortTimeoutNext_ gives a single read the
 * shorter capability time-out.
 */
#include "gps/garmin.h"

#include <chrono>

#include "gps/busyguard.h"
#include "gps/gpserrors.h"

namespace gps {

namespace {
// Appends the transaction number to the text.
std::string Headline(const std::string& text, uint32_t transaction) { return text + std::to_string(transaction); }
}  // namespace

void GarminProtocol::Status(const std::string& text) {
  if (driver_.Status) driver_.Status(text);
}

// Non-success codes are reported to the driver, and its result output is discarded; the code is
// returned unchanged.
int32_t GarminProtocol::Finish(int32_t code) {
  int32_t result = 0;
  if (code != kNoError) driver_.UpdateError(code, result);
  return code;
}

int32_t GarminProtocol::SendPacket(uint8_t id, const std::vector<uint8_t>& data) {
  // The unframed packet is logged and the framed bytes are written. kNoError is returned in every
  // case, so a lost packet shows up as a time-out on the following read.
  if (driver_.LoggingEnabled) driver_.Log("Sending to GARMIN\r\n" + GarminPacketDump(UnstuffedPacket(id, data)));
  driver_.PutString(FrameGarminPacket(id, data));
  return kNoError;
}

int32_t GarminProtocol::ReadPacket(GarminPacket& packet) {
  packet = GarminPacket{};
  const int timeoutMs = shortTimeoutNext_ ? CapabilityTimeoutMs : ReadTimeoutMs;
  // The flag is cleared before reading, so the short time-out covers one read only.
  shortTimeoutNext_ = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  GarminPacketReader reader;
  auto& queue = driver_.InputQueue();
  while (true) {
    // Bytes are fed one at a time and feeding stops once the reader is complete, so bytes past a
    // complete packet stay queued for the next read.
    while (!queue.empty() && !reader.Complete()) {
      reader.Push(queue.front());
      queue.pop_front();
    }
    if (reader.Complete()) break;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // Polling is in slices of at most 20 ms so the deadline is checked often: 45 ms left gives 20,
    // 20 and 5.
    driver_.Poll(static_cast<int>(std::min<long long>(left.count(), 20)));
  }
  int32_t result = kNoError;
  if (!reader.Complete()) {
    driver_.IncTimeoutCnt();
    driver_.Log("Timeout while talking to GARMIN, " + std::to_string(reader.Stored().size()) + " bytes received.");
    result = kTimedOut;
  } else if (!reader.Valid()) {
    driver_.IncCSCnt();
    driver_.Log("Bad checksum while talking to GARMIN");
    result = kBadChecksum;
  }
  if (driver_.LoggingEnabled)
    driver_.Log("Received from GARMIN with err " + std::to_string(result) + "  DLE's Stripped " +
                std::to_string(reader.StrippedDles()) + "\r\n" + GarminPacketDump(reader.Stored()));
  // Whatever the reader holds is returned even with a time-out or checksum error.
  packet = reader.Packet();
  return result;
}

int32_t GarminProtocol::ReadAndAck(GarminPacket& packet) {
  const int32_t err = ReadPacket(packet);
  if (err != kNoError) return err;
  driver_.Log("Auto ACKing GARMIN");
  // The ACK carries the id of the packet received.
  const GarminPacket ack = WordPacket(kPidAck, packet.Id);
  SendPacket(ack.Id, ack.Data);
  return kNoError;
}

int32_t GarminProtocol::SendWithAck(uint8_t id, const std::vector<uint8_t>& data) {
  SendPacket(id, data);
  while (true) {
    GarminPacket reply;
    const int32_t err = ReadPacket(reply);
    if (err != kNoError) return err;
    // A reply that is not an ACK also ends the wait with success, and that packet is not kept.
    if (reply.Id != kPidAck) return kNoError;
    // An ACK names the packet it acknowledges either as a 16-bit little-endian word or as a single
    // byte.
    if (reply.Data.size() >= 2 ? (reply.Data[0] | (reply.Data[1] << 8)) == id
                               : reply.Data.size() == 1 && reply.Data[0] == id)
      return kNoError;
    // An acknowledgement of some other packet: keep waiting; the read time-out bounds it.
  }
}

int32_t GarminProtocol::GetProductData(GarminProductInfo& info) {
  Status("Getting GARMIN product information");
  // Stale input is flushed before the request.
  driver_.DumpInputQue();
  driver_.Log("**Get Garmin Product Data  T# " + std::to_string(driver_.Counters.Transactions));
  int32_t err = SendWithAck(kPidProductRequest, {});
  if (err != kNoError) return err;
  GarminPacket p;
  err = ReadAndAck(p);
  info = GarminProductInfo{};
  // Fewer than 4 bytes gives kTooLittleData and the description "?GPS Offline?". product_ is still
  // updated before returning.
  if (err != kNoError || p.Data.size() < 4) {
    if (err == kNoError) err = kTooLittleData;
    info.Description = "?GPS Offline?";
  } else {
    // Product id and software version are little-endian 16-bit words, followed by text that ends
    // at a zero byte.
    info.ProductId = static_cast<uint16_t>(p.Data[0] | (p.Data[1] << 8));
    info.SoftwareVersion = static_cast<uint16_t>(p.Data[2] | (p.Data[3] << 8));
    for (size_t i = 4; i < p.Data.size() && p.Data[i] != 0; ++i) info.Description += static_cast<char>(p.Data[i]);
  }
  driver_.Log("ProductID " + std::to_string(info.ProductId) + "  Version " + std::to_string(info.SoftwareVersion) +
              "  Desc '" + info.Description + "'");
  if (err != kNoError) {
    product_ = info;
    return err;
  }
  Status("Getting extended GARMIN Protocol Capabilities report");
  driver_.Log("Getting extended GARMIN Protocol Capabilities report");
  // The capability report is optional, so it is awaited only for the short time-out.
  shortTimeoutNext_ = true;
  GarminPacket report;
  if (ReadAndAck(report) != kNoError || report.Id != kPidProtocolArray) {
    driver_.Log("GARMIN Device did not send extended Protocol Capabilities report.");
    // Without a report the table is searched by id and version, and a negative entry means no
    // match.
    info.TableEntry = products_.Find(info.ProductId, info.SoftwareVersion);
  } else {
    driver_.Log("GARMIN Protocol Capabilities Report: " +
                products_.Register(info.ProductId, info.Description, report.Data));
    info.TableEntry = 0;
  }
  Status("GARMIN Info: " + info.Description);
  product_ = info;
  return kNoError;
}

int32_t GarminProtocol::Identify() {
  GarminProductInfo info;
  const int32_t err = GetProductData(info);
  if (err != kNoError) return err;
  // A negative table entry would leave no record formats to index, so it becomes kBadDataType.
  return info.TableEntry < 0 ? kBadDataType : kNoError;
}

int32_t GarminProtocol::GetWaypoints(std::vector<GarminWaypoint>& out) {
  BusyGuard guard(busy_);
  // A transfer started while another holds the flag is refused, and the guard releases the flag on
  // every return.
  if (!guard.Taken()) return Finish(kTooManyRequests);
  out.clear();
  driver_.IncTranCnt();
  driver_.Log(Headline("**Getting Waypoints from GARMIN T# ", driver_.Counters.Transactions));
  int32_t err = Identify();
  if (err != kNoError) return Finish(err);
  // Identify succeeded, so TableEntry is not negative here.
  const GarminProduct& product = products_.Entries()[static_cast<size_t>(product_.TableEntry)];
  Status("Getting waypoints from GARMIN GPS");
  const GarminPacket cmd = WordPacket(kPidCommand, kCmdTransferWaypoints);
  driver_.DumpInputQue();
  if ((err = SendWithAck(cmd.Id, cmd.Data)) != kNoError) return Finish(err);
  GarminPacket p;
  if ((err = ReadAndAck(p)) != kNoError) return Finish(err);
  if (p.Data.size() < 2) return Finish(kTooLittleData);
  // The count is a signed 16-bit word, and 0 or less ends with success and an empty list.
  const int n = static_cast<int16_t>(p.Data[0] | (p.Data[1] << 8));
  Status("Getting " + std::to_string(n) + " waypoints.");
  driver_.Log("Getting " + std::to_string(n) + " waypoints.");
  if (n <= 0) return kNoError;
  while (true) {
    if ((err = ReadAndAck(p)) != kNoError) return Finish(err);
    if (p.Id == kPidTransferComplete) {
      driver_.Log("End of Waypoint Transfer from GARMIN");
      return kNoError;
    }
    // Packets other than waypoints and transfer-complete are acknowledged and skipped.
    if (p.Id != kPidWaypoint) continue;
    GarminWaypoint w;
    // The product's WaypointType indexes kWaypointTypeNumbers to choose the record layout.
    if ((err = DecodeWaypoint(kWaypointTypeNumbers[product.WaypointType], p.Data, w)) != kNoError) return Finish(err);
    if (w.Comment.empty()) w.Comment = w.Ident;
    Status("Getting GARMIN waypoint " + std::to_string(out.size()));
    out.push_back(w);
  }
}

int32_t GarminProtocol::SendWaypoints(const std::vector<GarminWaypoint>& waypoints) {
  BusyGuard guard(busy_);
  if (!guard.Taken()) return Finish(kTooManyRequests);
  driver_.IncTranCnt();
  driver_.Log(Headline("**Sending Waypoints to GARMIN T# ", driver_.Counters.Transactions));
  int32_t err = Identify();
  if (err != kNoError) return Finish(err);
  const GarminProduct& product = products_.Entries()[static_cast<size_t>(product_.TableEntry)];
  const int type = kWaypointTypeNumbers[product.WaypointType];
  Status("Sending waypoints to GARMIN GPS");
  driver_.DumpInputQue();
  // Encode first: the records packet announces how many waypoint packets follow.
  std::vector<std::vector<uint8_t>> packets;
  for (const GarminWaypoint& w : waypoints) {
    std::vector<uint8_t> data;
    const int32_t e = EncodeWaypoint(type, w, DefaultSymbol, data);
    // Out-of-range data aborts the whole transfer. Other encoding errors are reported and that
    // waypoint is skipped, so the announced count matches the packets sent.
    if (e == kOutOfRange) return Finish(e);
    if (e != kNoError) {
      int32_t ignored = 0;
      driver_.UpdateError(e, ignored);
      continue;
    }
    packets.push_back(std::move(data));
  }
  // The count is sent as a 16-bit word.
  const GarminPacket records = WordPacket(kPidRecords, static_cast<uint16_t>(packets.size()));
  if ((err = SendWithAck(records.Id, records.Data)) != kNoError) return Finish(err);
  const size_t n = packets.size();
  for (size_t k = 0; k < n; ++k) {
    const std::string text = "Sending waypoint " + std::to_string(k + 1) + " of " + std::to_string(n);
    Status(text);
    driver_.Log(text + ".");
    if ((err = SendWithAck(kPidWaypoint, packets[k])) != kNoError) return Finish(err);
  }
  const GarminPacket done = WordPacket(kPidTransferComplete, kCmdTransferWaypoints);
  if ((err = SendWithAck(done.Id, done.Data)) != kNoError) return Finish(err);
  Status(std::to_string(n) + " waypoints sent to GARMIN GPS");
  return kNoError;
}

int32_t GarminProtocol::GetRoutes(std::vector<GarminRoute>& out) {
  BusyGuard guard(busy_);
  if (!guard.Taken()) return Finish(kTooManyRequests);
  out.clear();
  driver_.IncTranCnt();
  driver_.Log(Headline("**Getting Routes from GARMIN T# ", driver_.Counters.Transactions));
  int32_t err = Identify();
  if (err != kNoError) return Finish(err);
  const GarminProduct& product = products_.Entries()[static_cast<size_t>(product_.TableEntry)];
  Status("Reading route from GARMIN GPS");
  driver_.DumpInputQue();
  const GarminPacket cmd = WordPacket(kPidCommand, kCmdTransferRoutes);
  if ((err = SendWithAck(cmd.Id, cmd.Data)) != kNoError) return Finish(err);
  while (true) {
    GarminPacket p;
    if ((err = ReadAndAck(p)) != kNoError) return Finish(err);
    switch (p.Id) {
      case kPidTransferComplete: Status(std::to_string(out.size()) + " routes read from GARMIN GPS"); return kNoError;
      case kPidRecords:
      // Record-count packets fall through and are logged like link packets.
      case kPidRouteLink: driver_.Log("Ignoring Pid_Rte_Link_Data"); break;
      case kPidRouteHeader: {
        GarminRoute r;
        // Route header formats are numbered 200 plus the product's RouteHeaderType.
        if ((err = DecodeRouteHeader(200 + product.RouteHeaderType, p.Data, r)) != kNoError) return Finish(err);
        driver_.Log("[" + std::to_string(out.size()) + "] Route #" + std::to_string(r.Number) + " Name '" + r.Name +
                    "'");
        out.push_back(std::move(r));
        break;
      }
      case kPidRouteWaypoint: {
        // Route waypoints that arrive before any header are dropped.
        if (out.empty()) break;
        GarminWaypoint w;
        if ((err = DecodeWaypoint(kWaypointTypeNumbers[product.WaypointType], p.Data, w)) != kNoError)
          return Finish(err);
        if (w.Comment.empty()) w.Comment = w.Ident;
        Status("Getting route list #" + std::to_string(out.size() - 1) + " Wpt " +
               std::to_string(out.back().Points.size()));
        driver_.Log("Getting Route [" + std::to_string(out.size()) + "] waypoint #" +
                    std::to_string(out.back().Points.size()));
        out.back().Points.push_back(std::move(w));
        break;
      }
      default: driver_.Log("Ignoring PacketID " + std::to_string(p.Id) + " in route transaction.");
    }
  }
}

int32_t GarminProtocol::SendRoute(uint8_t number, const std::string& name, const std::vector<GarminWaypoint>& points) {
  BusyGuard guard(busy_);
  if (!guard.Taken()) return Finish(kTooManyRequests);
  driver_.IncTranCnt();
  driver_.Log(Headline("**Sending Route to GARMIN T# ", driver_.Counters.Transactions));
  if (points.empty()) {
    driver_.Log(" No points in route to download.");
    return Finish(kNoCoordinates);
  }
  int32_t err = Identify();
  if (err != kNoError) return Finish(err);
  const GarminProduct& product = products_.Entries()[static_cast<size_t>(product_.TableEntry)];
  const int type = kWaypointTypeNumbers[product.WaypointType];
  Status("Sending route to GARMIN GPS");
  driver_.DumpInputQue();
  std::vector<uint8_t> header;
  if ((err = EncodeRouteHeader(200 + product.RouteHeaderType, number, name, header)) != kNoError) return Finish(err);
  std::vector<std::vector<uint8_t>> encoded;
  for (const GarminWaypoint& w : points) {
    std::vector<uint8_t> data;
    const int32_t e = EncodeWaypoint(type, w, DefaultSymbol, data);
    if (e == kOutOfRange) return Finish(e);
    if (e == kNoError) encoded.push_back(std::move(data));
  }
  // Header, points and the links between them.
  const size_t linkCount = product.RouteLinks && !encoded.empty() ? encoded.size() - 1 : 0;
  const GarminPacket records = WordPacket(kPidRecords, static_cast<uint16_t>(1 + encoded.size() + linkCount));
  if ((err = SendWithAck(records.Id, records.Data)) != kNoError) return Finish(err);
  if ((err = SendWithAck(kPidRouteHeader, header)) != kNoError) return Finish(err);
  const size_t n = encoded.size();
  for (size_t i = 0; i < n; ++i) {
    // The result of each link packet is not checked.
    if (i > 0 && product.RouteLinks) SendWithAck(kPidRouteLink, EncodeRouteLink());
    const std::string text = "Sending route point " + std::to_string(i + 1) + " of " + std::to_string(n);
    Status(text);
    driver_.Log(text);
    if ((err = SendWithAck(kPidRouteWaypoint, encoded[i])) != kNoError) return Finish(err);
  }
  const GarminPacket done = WordPacket(kPidTransferComplete, kCmdTransferRoutes);
  if ((err = SendWithAck(done.Id, done.Data)) != kNoError) return Finish(err);
  Status(std::to_string(n) + " waypoints in route sent to GARMIN GPS");
  return kNoError;
}

int32_t GarminProtocol::GetTrack(std::vector<GarminTrackPoint>& out) {
  BusyGuard guard(busy_);
  if (!guard.Taken()) return Finish(kTooManyRequests);
  out.clear();
  driver_.IncTranCnt();
  driver_.Log(Headline("**Getting Track from GARMIN T# ", driver_.Counters.Transactions));
  int32_t err = Identify();
  if (err != kNoError) return Finish(err);
  const GarminProduct& product = products_.Entries()[static_cast<size_t>(product_.TableEntry)];
  Status("Reading Tracks from GARMIN GPS");
  driver_.DumpInputQue();
  const GarminPacket cmd = WordPacket(kPidCommand, kCmdTransferTrack);
  if ((err = SendWithAck(cmd.Id, cmd.Data)) != kNoError) return Finish(err);
  int n = 0;
  while (true) {
    GarminPacket p;
    if ((err = ReadAndAck(p)) != kNoError) return Finish(err);
    if (p.Id == kPidTransferComplete) {
      driver_.Log(std::to_string(out.size()) + " track points read from GARMIN GPS");
      return kNoError;
    }
    if (p.Id == kPidRecords) {
      if (p.Data.size() < 2) return Finish(kTooLittleData);
      // n is used only in status text.
      n = p.Data[0] | (p.Data[1] << 8);
      driver_.Log("Getting " + std::to_string(n) + " track points.");
    } else if (p.Id == kPidTrackPoint) {
      GarminTrackPoint t;
      // Track formats are numbered 300 plus the product's TrackType.
      if ((err = DecodeTrackPoint(300 + product.TrackType, p.Data, t)) != kNoError) return Finish(err);
      const std::string text = "Getting track point " + std::to_string(out.size() + 1) + " of " + std::to_string(n);
      Status(text);
      driver_.Log(text);
      out.push_back(t);
    } else if (p.Id == kPidTrackHeader) {
      std::string name;
      if ((err = DecodeTrackHeader(p.Data, name)) != kNoError) return Finish(err);
      // Only the track name is logged, so points of every track end up in one list.
      driver_.Log("Getting track '" + name + "'");
    }
  }
}

// No Identify is done, since the position is decoded without the product table.
int32_t GarminProtocol::GetPosition(geodesy::LatLon& out) {
  BusyGuard guard(busy_);
  if (!guard.Taken()) return Finish(kTooManyRequests);
  driver_.IncTranCnt();
  driver_.Log(Headline("**Getting position from GARMIN T# ", driver_.Counters.Transactions));
  driver_.DumpInputQue();
  const GarminPacket cmd = WordPacket(kPidCommand, kCmdTransferPosition);
  int32_t err = SendWithAck(cmd.Id, cmd.Data);
  if (err != kNoError) return Finish(err);
  GarminPacket p;
  if ((err = ReadAndAck(p)) != kNoError) return Finish(err);
  if ((err = DecodePosition(p.Data, out)) != kNoError) return Finish(err);
  return kNoError;
}

}  // namespace gps
