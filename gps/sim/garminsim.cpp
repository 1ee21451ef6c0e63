/*
 * Simulates a Garmin receiver over the shared receiver memory. Receive unframes packets that start
 * with a DLE, checks their size and checksum, and hands each one to HandlePacket. HandlePacket
 * acknowledges the packet, keeps uploaded waypoints, routes and track points, and queues any
 * answers. Queued packets go out one at a time: SendHead sends the head of outgoing_, an ACK
 * removes it, and a NAK or a time-out in Tick sends it again.
 */
#include "gps/sim/garminsim.h"

#include "gps/garminproducts.h"
#include "gps/gpserrors.h"

namespace gps::sim {

// When Find gives an index above 0, the table entry sets the product and its type indices become
// type numbers, so route header index 1 becomes 201; such a product sends no protocol array.
// Otherwise the SimulatedProduct defaults stay.
SimulatedProduct ProductFor(uint16_t productId, uint16_t version) {
  SimulatedProduct p;
  p.ProductId = productId;
  p.Version = version;
  GarminProductTable table;
  const int entry = table.Find(productId, version);
  if (entry > 0) {
    const GarminProduct& e = table.Entries()[static_cast<size_t>(entry)];
    p.Description = e.Model.empty() ? "Garmin receiver" : e.Model;
    p.SendsReport = false;
    p.WaypointType = kWaypointTypeNumbers[e.WaypointType];
    p.RouteHeaderType = 200 + e.RouteHeaderType;
    p.RouteLinks = e.RouteLinks != 0;
    p.TrackType = 300 + e.TrackType;
  }
  return p;
}

GarminSimulator::GarminSimulator(SimulatedProduct product) : product_(std::move(product)) {}

std::string GarminSimulator::Frame(uint8_t id, const std::vector<uint8_t>& data) {
  std::string wire = FrameGarminPacket(id, data);
  // Line noise: a bit hit flips the top bit of each packet's leading DLE.
  if (FaultActive() && FaultKind == Fault::Noise) wire[0] = static_cast<char>(kDLE | 0x80);
  return wire;
}

void GarminSimulator::Queue(uint8_t id, const std::vector<uint8_t>& data) { outgoing_.push_back({id, data}); }

// The head stays queued until its ACK arrives. The wait starts even when a Drop fault swallows the
// packet, so Tick sends it later.
std::string GarminSimulator::SendHead(Clock::time_point now) {
  if (outgoing_.empty()) {
    awaitingAck_ = false;
    return {};
  }
  awaitingAck_ = true;
  sentAt_ = now;
  if (FaultActive() && FaultKind == Fault::Drop) return {};
  return Frame(outgoing_.front().Id, outgoing_.front().Data);
}

std::string GarminSimulator::Tick(Clock::time_point now) {
  // After AckWait with no ACK the head is sent again. With MaxResends 3, three resends go out and
  // the fourth time-out empties the queue.
  if (hungUp_ || !awaitingAck_ || now - sentAt_ < AckWait) return {};
  if (++resends_ > MaxResends) {
    // The host is gone: give the transfer up.
    outgoing_.clear();
    awaitingAck_ = false;
    resends_ = 0;
    return {};
  }
  return SendHead(now);
}

// Bytes outside a frame are skipped until a DLE. Inside a frame, a doubled DLE stands for one data
// DLE, and DLE ETX ends the frame.
std::string GarminSimulator::Receive(const std::string& bytes, Clock::time_point now) {
  std::string out;
  for (unsigned char c : bytes) {
    if (hungUp_) break;
    if (!inFrame_) {
      if (c == kDLE) {
        inFrame_ = true;
        frame_.clear();
        dlePending_ = false;
      }
      continue;
    }
    if (dlePending_) {
      dlePending_ = false;
      if (c == kETX) {
        inFrame_ = false;
        // frame_: ID, size, data, checksum.
        if (frame_.size() >= 3 && frame_[1] == frame_.size() - 3) {
          uint8_t sum = 0;
          for (uint8_t b : frame_) sum = static_cast<uint8_t>(sum + b);
          if (sum == 0) {
            GarminPacket p{frame_[0], std::vector<uint8_t>(frame_.begin() + 2, frame_.end() - 1)};
            Received.push_back(p);
            HandlePacket(p, out);
            // Sends the next queued packet when nothing is waiting for an ACK; this is how a new
            // download begins and how a NAKed packet is sent again.
            if (!outgoing_.empty() && !awaitingAck_) out += SendHead(now);
          }
        }
        continue;
      }
      if (c == kDLE) {
        frame_.push_back(c);
        continue;
      }
      // A lone DLE followed by something else: a new frame starts at that DLE.
      frame_.clear();
      if (c != kDLE) frame_.push_back(c);
      continue;
    }
    if (c == kDLE) {
      dlePending_ = true;
      continue;
    }
    frame_.push_back(c);
    // A frame over 600 bytes is abandoned, and the next DLE starts a new one.
    if (frame_.size() > 600) inFrame_ = false;
  }
  (void)now;
  return out;
}

// ACK and NAK packets are neither counted nor acknowledged. An ACK has an effect only while a
// packet is waiting: it removes the head and clears the resend count.
void GarminSimulator::HandlePacket(const GarminPacket& p, std::string& out) {
  if (p.Id == kPidAck) {
    if (awaitingAck_ && !outgoing_.empty()) {
      outgoing_.pop_front();
      awaitingAck_ = false;
      resends_ = 0;
    }
    return;
  }
  if (p.Id == kPidNak) {
    awaitingAck_ = false;  // sent again below
    return;
  }
  ++messagesIn_;
  // A Silence fault ignores the packet and Hangup ends all input. Nak answers with a NAK that
  // names the packet's ID, and Drop handles the packet without acknowledging it.
  if (FaultActive()) {
    switch (FaultKind) {
      case Fault::Silence: return;
      case Fault::Hangup: hungUp_ = true; return;
      case Fault::Nak: {
        const GarminPacket nak = WordPacket(kPidNak, p.Id);
        out += Frame(nak.Id, nak.Data);
        return;
      }
      default: break;
    }
  }
  if (!(FaultActive() && FaultKind == Fault::Drop)) {
    const GarminPacket ack = WordPacket(kPidAck, p.Id);
    out += Frame(ack.Id, ack.Data);
  }
  const uint16_t word = p.Data.size() >= 2 ? static_cast<uint16_t>(p.Data[0] | (p.Data[1] << 8)) : 0;
  switch (p.Id) {
    case kPidProductRequest: {
      // Product data holds the ID and the version, each low byte first, followed by the
      // description and a zero byte.
      std::vector<uint8_t> d{static_cast<uint8_t>(product_.ProductId), static_cast<uint8_t>(product_.ProductId >> 8),
                             static_cast<uint8_t>(product_.Version), static_cast<uint8_t>(product_.Version >> 8)};
      for (char c : product_.Description) d.push_back(static_cast<uint8_t>(c));
      d.push_back(0);
      Queue(kPidProductData, d);
      if (product_.SendsReport) {
        std::vector<uint8_t> r;
        // Each protocol array entry is a letter followed by a 16-bit number, low byte first.
        auto tag = [&](char t, int n) {
          r.push_back(static_cast<uint8_t>(t));
          r.push_back(static_cast<uint8_t>(n));
          r.push_back(static_cast<uint8_t>(n >> 8));
        };
        tag('P', 0);
        tag('L', 1);
        tag('A', 10);
        tag('A', 100);
        tag('D', product_.WaypointType);
        tag('A', product_.RouteLinks ? 201 : 200);
        tag('D', product_.RouteHeaderType);
        tag('D', product_.WaypointType);
        if (product_.RouteLinks) tag('D', 210);
        // Track points with data type D301 come in tracks with a header each (A301, D310).
        tag('A', product_.TrackType == 301 ? 301 : 300);
        if (product_.TrackType == 301) tag('D', 310);
        tag('D', product_.TrackType);
        tag('A', 700);
        tag('D', 700);
        Queue(kPidProtocolArray, r);
      }
      break;
    }
    case kPidCommand: StartDownload(word); break;
    // A records packet from the host marks an upload, so UploadComplete is called only by a
    // transfer complete that ends an upload.
    case kPidRecords: uploadKind_ = 1; break;
    case kPidWaypoint: {
      GarminWaypoint w;
      if (DecodeWaypoint(product_.WaypointType, p.Data, w) == kNoError) Waypoints.push_back(w);
      break;
    }
    case kPidRouteHeader: {
      GarminRoute r;
      if (DecodeRouteHeader(product_.RouteHeaderType, p.Data, r) == kNoError) Routes.push_back(r);
      break;
    }
    case kPidRouteWaypoint: {
      GarminWaypoint w;
      // Route points join the last route header, and any point that arrives before a header is
      // dropped.
      if (!Routes.empty() && DecodeWaypoint(product_.WaypointType, p.Data, w) == kNoError)
        Routes.back().Points.push_back(w);
      break;
    }
    case kPidTrackPoint: {
      GarminTrackPoint t;
      if (DecodeTrackPoint(product_.TrackType, p.Data, t) == kNoError) Track.push_back(t);
      break;
    }
    case kPidTransferComplete:
      if (uploadKind_ && UploadComplete) UploadComplete();
      uploadKind_ = 0;
      break;
    default: break;
  }
}

// A download queues a records packet with the count, then the items, then a transfer complete
// naming the command. Position data is queued alone, and an unknown command queues nothing.
void GarminSimulator::StartDownload(uint16_t command) {
  std::vector<uint8_t> d;
  switch (command) {
    case kCmdTransferWaypoints: {
      const GarminPacket rec = WordPacket(kPidRecords, static_cast<uint16_t>(Waypoints.size()));
      Queue(rec.Id, rec.Data);
      for (const GarminWaypoint& w : Waypoints)
        if (EncodeWaypoint(product_.WaypointType, w, -1, d) == kNoError) Queue(kPidWaypoint, d);
      break;
    }
    case kCmdTransferRoutes: {
      size_t count = 0;
      // Each route counts its header and its points, plus, with links, one link between each pair
      // of neighbouring points: three linked points give 1 + 3 + 2 = 6.
      for (const GarminRoute& r : Routes)
        count += 1 + r.Points.size() + (product_.RouteLinks && !r.Points.empty() ? r.Points.size() - 1 : 0);
      const GarminPacket rec = WordPacket(kPidRecords, static_cast<uint16_t>(count));
      Queue(rec.Id, rec.Data);
      for (const GarminRoute& r : Routes) {
        if (EncodeRouteHeader(product_.RouteHeaderType, r.Number, r.Name, d) == kNoError) Queue(kPidRouteHeader, d);
        for (size_t i = 0; i < r.Points.size(); ++i) {
          if (i > 0 && product_.RouteLinks) Queue(kPidRouteLink, EncodeRouteLink());
          if (EncodeWaypoint(product_.WaypointType, r.Points[i], -1, d) == kNoError) Queue(kPidRouteWaypoint, d);
        }
      }
      break;
    }
    case kCmdTransferTrack: {
      const bool headers = product_.TrackType == 301;
      size_t count = Track.size();
      // With track type 301 each track adds a header record: 5 points with a new track at index 3
      // count 7.
      for (size_t i = 0; headers && i < Track.size(); ++i) count += i == 0 || Track[i].NewTrack;
      const GarminPacket rec = WordPacket(kPidRecords, static_cast<uint16_t>(count));
      Queue(rec.Id, rec.Data);
      int trackNumber = 0;
      for (size_t i = 0; i < Track.size(); ++i) {
        GarminTrackPoint t = Track[i];
        if (i == 0) t.NewTrack = true;
        if (headers && t.NewTrack) {
          // D310: display flag, colour, name.
          std::vector<uint8_t> h{1, 0xFF};
          for (char c : "TRACK " + std::to_string(++trackNumber)) h.push_back(static_cast<uint8_t>(c));
          h.push_back(0);
          Queue(kPidTrackHeader, h);
        }
        if (EncodeTrackPoint(product_.TrackType, t, d) == kNoError) Queue(kPidTrackPoint, d);
      }
      break;
    }
    case kCmdTransferPosition: Queue(kPidPositionData, EncodePosition(Position)); return;
    default: return;  // commands this receiver does not know: acknowledged, nothing sent
  }
  const GarminPacket done = WordPacket(kPidTransferComplete, command);
  Queue(done.Id, done.Data);
}

}  // namespace gps::sim
