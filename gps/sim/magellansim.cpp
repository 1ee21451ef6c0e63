/*
 * Plays a Magellan receiver over NMEA-style sentences on the shared memory. Receive gathers
 * characters into sentences and passes those with a right checksum to Handle, which acknowledges,
 * tracks the handshake, queues reply bodies in outgoing_ and stores uploads. SendHead puts the
 * queue on the wire: all at once while the handshake is off, or one sentence at a time while it is
 * on. In handshake mode each sentence is held until a matching $PMGNCSM pops it, and Tick resends
 * it after AckWait. Emit frames each body and applies the drop and noise faults.
 */
#include "gps/sim/magellansim.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "common/numtext.h"
#include "common/text1252.h"
#include "gps/magellancodecs.h"
#include "gps/nmea.h"

namespace gps::sim {

namespace {

// Two uppercase hex digits of the low byte: 10 gives "0A".
std::string Hex2(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
  return buf;
}

// The part between the leading '$' and the '*': "$PMGNCMD,END*hh" gives "PMGNCMD,END". With no
// '*', everything after the first character.
std::string Body(const std::string& sentence) {
  const size_t star = sentence.find('*');
  return sentence.substr(1, star == std::string::npos ? std::string::npos : star - 1);
}

bool SameName(const std::string& a, const std::string& b) {
  return common::UpperAscii(common::Trim(a)) == common::UpperAscii(common::Trim(b));
}

}  // namespace

std::string MagellanSimulator::Emit(const std::string& body) const {
  if (FaultActive() && FaultKind == Fault::Drop) return {};
  std::string s = BuildNmeaSentence(body);
  // Line noise: one character of the checksum arrives wrong.
  if (FaultActive() && FaultKind == Fault::Noise) s[s.size() - 3] = s[s.size() - 3] == '0' ? '1' : '0';
  return s;
}

// Returns the text to send now and sets awaitingAck_ to match. With the handshake on, only the
// head is sent, and it stays queued until acknowledged.
std::string MagellanSimulator::SendHead(Clock::time_point now) {
  std::string out;
  if (!handshake_) {
    // Without the handshake everything goes at once.
    for (const std::string& body : outgoing_) out += Emit(body);
    outgoing_.clear();
    awaitingAck_ = false;
    return out;
  }
  if (outgoing_.empty()) {
    awaitingAck_ = false;
    return {};
  }
  awaitingAck_ = true;
  sentAt_ = now;
  return Emit(outgoing_.front());
}

std::string MagellanSimulator::Tick(Clock::time_point now) {
  // Nothing happens until AckWait has passed since the head was last sent.
  if (hungUp_ || !awaitingAck_ || now - sentAt_ < AckWait) return {};
  // With MaxResends 3, the head goes out three more times. The fourth timeout drops the whole
  // queue, not only the head.
  if (++resends_ > MaxResends) {
    outgoing_.clear();
    awaitingAck_ = false;
    resends_ = 0;
    return {};
  }
  return SendHead(now);
}

std::string MagellanSimulator::Receive(const std::string& bytes, Clock::time_point now) {
  std::string out;
  for (const char c : bytes) {
    if (hungUp_) break;
    // A '$' always starts a new sentence, discarding an unfinished one; bytes before the first '$'
    // are ignored.
    if (c == '$') {
      line_.assign(1, '$');
    } else if (!line_.empty()) {
      line_ += c;
      if (c == '\r') {
        const std::string sentence = line_;
        line_.clear();
        if (!CheckNmeaSentence(sentence)) continue;  // garbled: a receiver says nothing
        Received.push_back(sentence);
        Handle(sentence, out);
        // Sending begins only when nothing is waiting for acknowledgement; otherwise the queued
        // sentences wait behind the head.
        if (!awaitingAck_ && !outgoing_.empty()) out += SendHead(now);
      } else if (line_.size() > 512) {
        line_.clear();
      }
    }
  }
  return out;
}

void MagellanSimulator::Handle(const std::string& sentence, std::string& out) {
  const NmeaFields f = SplitNmeaSentence(sentence, 40);
  // The fields up to the reported count, and at least one even when the count is 0.
  const std::vector<std::string> v(f.Fields.begin(),
                                   f.Fields.begin() + static_cast<long>(std::max<size_t>(f.Count, 1)));
  const std::string name = f.Fields[0];
  if (name == "$PMGNCSM") {
    // Acknowledgements are handled before the message count and the faults, so they never trigger
    // a fault and are never answered. A checksum that does not match the head leaves it queued for
    // Tick to resend.
    unsigned long sum = 0;
    if (awaitingAck_ && !outgoing_.empty() && std::sscanf(f.Fields[1].c_str(), "%lx", &sum) == 1 &&
        sum == NmeaChecksum(outgoing_.front())) {
      outgoing_.pop_front();
      awaitingAck_ = false;
      resends_ = 0;
    }
    return;
  }
  // Counts the sentences the fault switches look at.
  ++messagesIn_;
  if (FaultActive()) {
    switch (FaultKind) {
      case Fault::Silence: return;
      case Fault::Hangup: hungUp_ = true; return;
      case Fault::Nak: out += Emit("PMGNCMD,UNABLE"); return;
      default: break;
    }
  }
  const std::string command = name == "$PMGNCMD" ? common::UpperAscii(f.Fields[1]) : "";
  // A sentence is acknowledged when the handshake was on as it came: not the one that
  // switches it on, but the one that switches it off. The end of a transfer is always
  // acknowledged, also when an inner transfer's end came first.
  if (handshake_ || command == "END") out += Emit("PMGNCSM," + Hex2(NmeaChecksum(Body(sentence))));
  if (command == "HANDON") handshake_ = true;
  if (command == "HANDOFF" || command == "END") handshake_ = false;
  if (command == "VERSION") {
    outgoing_.push_back("PMGNVER," + ProductId + "," + Version + "," + Description);
  } else if (command == "WAYPOINT") {
    ListWaypoints();
  } else if (command == "ROUTE") {
    ListRoutes();
  } else if (command == "TRACK") {
    ListTrack();
  } else if (command == "END" || command == "HANDOFF") {
    // UploadComplete runs only when a waypoint or route was stored since the last END or HANDOFF.
    if (uploaded_ && UploadComplete) UploadComplete();
    uploaded_ = false;
  } else if (name == "$PMGNWPL") {
    StoreWaypoint(v);
  } else if (name == "$PMGNRTE") {
    StoreRouteMessage(v);
  }
}

// Queues the waypoints, then each route point whose name no waypoint or earlier route point has,
// then an END.
void MagellanSimulator::ListWaypoints() {
  // Route points are waypoints of the receiver too.
  std::vector<GarminWaypoint> all = Waypoints;
  for (const GarminRoute& r : Routes)
    for (const GarminWaypoint& p : r.Points) {
      bool known = false;
      for (const GarminWaypoint& w : all) known |= SameName(w.Ident, p.Ident);
      if (!known) all.push_back(p);
    }
  for (const GarminWaypoint& w : all) {
    // Altitude goes out as whole metres, or 0 when unknown. A negative symbol is sent as icon 0.
    const double alt = w.AltitudeMetres ? *w.AltitudeMetres : 0.0;
    outgoing_.push_back("PMGNWPL," + MagellanPositionText(w.Position) + "," + std::to_string(std::llround(alt)) +
                        ",M," + w.Ident + "," + MagellanComment(w.Comment) + "," +
                        MagellanIconLetter(w.Symbol < 0 ? 0 : w.Symbol));
  }
  outgoing_.push_back("PMGNCMD,END");
}

void MagellanSimulator::ListRoutes() {
  for (const GarminRoute& r : Routes) {
    // Two points to a message: 5 points give 3 messages, holding points 1-2, 3-4 and 5. A route
    // with no points gives no messages. Each message carries the message count, its own number
    // from 1, and the route number.
    const size_t count = (r.Points.size() + 1) / 2;
    for (size_t k = 0; k < count; ++k) {
      std::string body =
          "PMGNRTE," + std::to_string(count) + "," + std::to_string(k + 1) + ",c," + std::to_string(r.Number);
      for (size_t i = 2 * k; i < std::min(r.Points.size(), 2 * k + 2); ++i) body += "," + r.Points[i].Ident + ",a";
      outgoing_.push_back(body);
    }
  }
  outgoing_.push_back("PMGNCMD,END");
}

void MagellanSimulator::ListTrack() {
  for (const GarminTrackPoint& p : Track) {
    // A point without a time goes out as the start of the epoch: 000000.00 on 010170.
    const std::time_t t = static_cast<std::time_t>(p.Time < 0 ? 0 : p.Time);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char when[64];
    std::snprintf(when, sizeof when, "%02d%02d%02d.00,A,,%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_mday,
                  tm.tm_mon + 1, tm.tm_year % 100);
    const double alt = p.AltitudeMetres ? *p.AltitudeMetres : 0.0;
    char altText[32];
    // Altitude is rounded and padded to five digits: 42.6 gives 00043.
    std::snprintf(altText, sizeof altText, "%05lld", std::llround(alt));
    outgoing_.push_back("PMGNTRK," + MagellanPositionText(p.Position) + "," + altText + ",M," + when);
  }
  outgoing_.push_back("PMGNCMD,END");
}

// A waypoint whose name matches one already held (ignoring case and surrounding blanks) replaces
// it in place; otherwise it is appended.
void MagellanSimulator::StoreWaypoint(const std::vector<std::string>& fields) {
  const MagellanWaypoint m = DecodeMagellanWaypoint(fields);
  GarminWaypoint w;
  w.Ident = common::Trim(m.Name);
  w.Comment = m.Comment;
  w.Position = m.Position;
  w.AltitudeMetres = m.AltitudeMetres;
  w.Symbol = m.Symbol;
  uploaded_ = true;
  for (GarminWaypoint& old : Waypoints)
    if (SameName(old.Ident, w.Ident)) {
      old = w;
      return;
    }
  Waypoints.push_back(w);
}

void MagellanSimulator::StoreRouteMessage(const std::vector<std::string>& fields) {
  // Fields 1, 2 and 4 hold the message count, this message's number and the route number. A
  // message that lacks any of them, or has one that does not parse, is dropped.
  if (fields.size() < 5) return;
  long long count = 0, k = 0, number = 0;
  if (!common::ParseInt(fields[1], count) || !common::ParseInt(fields[2], k) || !common::ParseInt(fields[4], number))
    return;
  // Message 1 starts a new route, so names left over from an unfinished upload are discarded.
  if (k == 1) routeNames_.clear();
  for (const std::string& n : MagellanRoutePointNames(fields)) routeNames_.push_back(n);
  // The route is built only on the last message: with a count of 3, messages 1 and 2 only collect
  // names.
  if (k != count) return;
  // Names resolve against the waypoints held now, first match wins; names with no waypoint are
  // left out of the route.
  GarminRoute route;
  route.Number = static_cast<uint8_t>(number);
  route.Name = "RT " + std::to_string(number);
  for (const std::string& n : routeNames_)
    for (const GarminWaypoint& w : Waypoints)
      if (SameName(w.Ident, n)) {
        route.Points.push_back(w);
        break;
      }
  routeNames_.clear();
  uploaded_ = true;
  // A route with the same number is replaced; otherwise the new route is appended.
  for (GarminRoute& old : Routes)
    if (old.Number == route.Number) {
      old = route;
      return;
    }
  Routes.push_back(route);
}

}  // namespace gps::sim
