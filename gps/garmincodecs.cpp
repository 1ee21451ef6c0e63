/*
 * Encodes and decodes the data fields of Garmin packets: waypoint records of each supported type,
 * route headers and links, track points, track headers and the position. Every decoder walks its
 * bytes with a FieldReader, which never stops mid-record; an overrun only sets one Short flag, and
 * the decoder checks that flag after its last field and returns kTooLittleData. Every encoder
 * writes through a FieldWriter, which empties the output vector first, so no result carries bytes
 * from an earlier call. Positions pass through semicircles, times through the receiver epoch, and
 * idents and comments through the reduced character sets before they are encoded.
 */
#include "gps/garmincodecs.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/binary.h"
#include "gps/gpserrors.h"

namespace gps {

namespace {

// Reads little-endian fields in order; a read past the end marks the data as short and
// gives zeros, so that a decoder checks once at the end.
class FieldReader {
 public:
  // Holds a reference, so the vector must outlive the reader.
  explicit FieldReader(const std::vector<uint8_t>& d) : d_(d) {}
  bool Short() const { return short_; }
  void Skip(size_t n) { Take(n); }
  uint8_t U8() {
    const uint8_t* p = Take(1);
    return p ? p[0] : 0;
  }
  uint16_t U16() {
    const uint8_t* p = Take(2);
    return p ? common::ReadU16LE(p) : 0;
  }
  uint32_t U32() {
    const uint8_t* p = Take(4);
    return p ? common::ReadU32LE(p) : 0;
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  float F32() {
    const uint8_t* p = Take(4);
    return p ? common::ReadF32LE(p) : 0.0f;
  }
  double F64() {
    const uint8_t* p = Take(8);
    return p ? common::ReadF64LE(p) : 0.0;
  }
  // Latitude comes first on the wire, then longitude; LatLon takes longitude as its first (X)
  // member.
  geodesy::LatLon Position() {
    const int32_t lat = static_cast<int32_t>(U32());
    const int32_t lon = static_cast<int32_t>(U32());
    return geodesy::LatLon{SemicirclesToDegrees(lon), SemicirclesToDegrees(lat), geodesy::kWGS84};
  }
  // A fixed field: up to the first zero byte or its length.
  std::string Fixed(size_t n) {
    // All n bytes are consumed whatever the text length. Example: n = 6 over 'A','B',0,'x','y','z'
    // gives "AB", and the next field starts after the 'z'.
    const uint8_t* p = Take(n);
    if (!p) return {};
    size_t len = 0;
    while (len < n && p[len] != 0) ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
  }
  // A zero-terminated text; one without its zero is short.
  std::string Zero() {
    std::string s;
    while (pos_ < d_.size() && d_[pos_] != 0) s += static_cast<char>(d_[pos_++]);
    // Running off the end marks the data short but still returns the text gathered so far;
    // otherwise the terminating zero is consumed.
    if (pos_ >= d_.size())
      short_ = true;
    else
      ++pos_;
    return s;
  }

 private:
  const uint8_t* Take(size_t n) {
    // Once short, every later Take also fails, so all fields after an overrun read as zero. pos_
    // never passes the size, so the subtraction cannot wrap.
    if (short_ || d_.size() - pos_ < n) {
      short_ = true;
      return nullptr;
    }
    const uint8_t* p = d_.data() + pos_;
    pos_ += n;
    return p;
  }
  const std::vector<uint8_t>& d_;
  size_t pos_ = 0;
  bool short_ = false;
};

class FieldWriter {
 public:
  // Clears the target, so each encoder's output starts empty and stays empty if it returns before
  // writing.
  explicit FieldWriter(std::vector<uint8_t>& out) : out_(out) { out_.clear(); }
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void F32(float f) {
    uint8_t b[4];
    common::WriteF32LE(b, f);
    out_.insert(out_.end(), b, b + 4);
  }
  void F64(double d) {
    uint8_t b[8];
    common::WriteF64LE(b, d);
    out_.insert(out_.end(), b, b + 8);
  }
  void Position(const geodesy::LatLon& ll) {
    // Latitude first, matching FieldReader::Position; the cast keeps the two's-complement bits of
    // negative values.
    U32(static_cast<uint32_t>(DegreesToSemicircles(ll.Y)));
    U32(static_cast<uint32_t>(DegreesToSemicircles(ll.X)));
  }
  // Padded with blanks (or cut) to n bytes.
  void Fixed(const std::string& s, size_t n) {
    // Example: s = "AB", n = 6 gives 'A','B' and four blanks; a longer s is cut at 6 bytes.
    for (size_t i = 0; i < n; ++i) U8(i < s.size() ? static_cast<uint8_t>(s[i]) : ' ');
  }
  void Zero(const std::string& s) {
    out_.insert(out_.end(), s.begin(), s.end());
    U8(0);
  }
  // The D108 subclass "unused" pattern: 16-bit 0, 32-bit 0, three 32-bit -1.
  void Subclass() {
    U16(0);
    U32(0);
    for (int i = 0; i < 3; ++i) U32(0xFFFFFFFFu);
  }

 private:
  std::vector<uint8_t>& out_;
};

// A 16-bit symbol of 18 reads as -1, the default; the encoders send 18 for -1 in the same fields.
int32_t Symbol16(uint16_t v) { return v == 18 ? -1 : v; }

std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Trims first, so only inner blanks can survive in a comment. Example: "  ab-c 1 " gives "ABC1" as
// an ident and "AB-C 1" as a comment; every other character is dropped.
std::string Reduced(const std::string& text, bool comment) {
  std::string out;
  for (char c : Trimmed(text)) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || (comment && (u == ' ' || u == '-'))) out += u;
  }
  return out;
}

std::optional<double> CheckedAltitude(double metres) {
  // Written as a negated range test so that NaN, which fails both comparisons, also yields no
  // altitude.
  if (!(metres <= kHighestAltitude && metres >= kLowestAltitude)) return std::nullopt;
  return metres;
}

// All ones means no time (-1). Example: 0 gives 631065600, the epoch in seconds since 1970.
int64_t FromGarminTime(uint32_t t) { return t == 0xFFFFFFFFu ? -1 : static_cast<int64_t>(t) + kGarminEpochOffset; }
uint32_t ToGarminTime(int64_t t) {
  // Times before the epoch, -1 included, and times too far ahead to fit below all ones are sent as
  // all ones, so a real time never collides with the no-time value.
  if (t < kGarminEpochOffset || t - kGarminEpochOffset >= 0xFFFFFFFFll) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(t - kGarminEpochOffset);
}

// The altitude for a float field: the protocol's unknown value when there is none.
float FloatAltitude(const std::optional<double>& a) { return a ? static_cast<float>(*a) : kGarminUnknownFloat; }
// For a 16-bit field: rounded metres, 0 when unknown (the field has no unknown value).
uint16_t ShortAltitude(const std::optional<double>& a) {
  if (!a) return 0;
  // Example: -5.4 rounds to -5, is clamped into the signed 16-bit range and is sent as 0xFFFB.
  const double r = std::round(*a);
  return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(r, -32768.0, 32767.0)));
}

}  // namespace

int32_t DegreesToSemicircles(long double degrees) {
  // Scales by 2^31 / 180 and rounds. Example: 90 degrees gives 2^30 = 1073741824.
  const long double v = std::round(degrees * 2147483648.0L / 180.0L);
  // Wrap into the signed range: +180 degrees (2^31) is -180, the same meridian.
  const long double wrapped = v - 4294967296.0L * std::floor((v + 2147483648.0L) / 4294967296.0L);
  // The wrapped value always lies in [-2^31, 2^31), so it fits int32. Example: +180 gives v =
  // 2^31, which the wrap turns into -2^31.
  return static_cast<int32_t>(static_cast<int64_t>(wrapped));
}

long double SemicirclesToDegrees(int32_t s) { return static_cast<long double>(s) * 180.0L / 2147483648.0L; }

std::string CleanIdent(const std::string& text) { return Reduced(text, false); }
std::string CleanComment(const std::string& text) { return Reduced(text, true); }

int32_t DecodeWaypoint(int type, const std::vector<uint8_t>& data, GarminWaypoint& w) {
  // Reset first, so fields a type lacks keep their defaults: symbol -1, no altitude and no time.
  w = GarminWaypoint{};
  FieldReader r(data);
  // The D100 core that other types extend: 6-byte ident, position, 4 skipped bytes, 40-byte
  // comment.
  auto d100 = [&] {
    w.Ident = r.Fixed(6);
    w.Position = r.Position();
    r.Skip(4);
    w.Comment = r.Fixed(40);
  };
  switch (type) {
    case 100: d100(); break;
    case 101: {
      d100();
      r.Skip(4);
      const uint8_t s = r.U8();
      w.Symbol = s == 18 ? -1 : s;
      break;
    }
    case 102:
    case 104:
      d100();
      r.Skip(4);
      w.Symbol = Symbol16(r.U16());
      break;
    case 103:
    case 107: {
      d100();
      const uint8_t s = r.U8();
      // For these types 0, not 18, stands for no symbol; the encoder writes 0 for -1 to match.
      w.Symbol = s == 0 ? -1 : s;
      break;
    }
    case 105:
      w.Position = r.Position();
      w.Symbol = Symbol16(r.U16());
      // These types carry one zero-terminated text, which becomes both ident and comment.
      w.Comment = w.Ident = r.Zero();
      break;
    case 106:
      r.Skip(14);
      w.Position = r.Position();
      w.Symbol = Symbol16(r.U16());
      w.Comment = w.Ident = r.Zero();
      break;
    case 108:
    case 109:
      // Per the encoder's layout: four single bytes before the symbol, then the 18-byte subclass
      // pattern; after the altitude come 12 bytes of depth, proximity and two 2-byte fields, and
      // D109 then adds a 4-byte time en route.
      r.Skip(4);
      w.Symbol = Symbol16(r.U16());
      r.Skip(18);
      w.Position = r.Position();
      w.AltitudeMetres = r.F32();
      r.Skip(12);
      if (type == 109) r.Skip(4);
      w.Ident = r.Zero();
      w.Comment = r.Zero();
      break;
    case 150:
      w.Ident = r.Fixed(6);
      r.Skip(3);
      w.Position = r.Position();
      w.AltitudeMetres = r.I16();
      // The 56 skipped bytes are fields of 24 and 2 bytes and the 30-byte copy of the comment that
      // EncodeWaypoint writes.
      r.Skip(56);
      w.Comment = r.Fixed(40);
      break;
    case 151:
    case 152:
    case 154:
    case 155:
      d100();
      // Skips the 60 bytes that d151 in EncodeWaypoint writes between the comment and the 16-bit
      // altitude.
      r.Skip(60);
      w.AltitudeMetres = r.I16();
      if (type >= 154) {
        // Skips the two blank bytes and the two single bytes that come before the symbol in
        // D154/D155.
        r.Skip(4);
        w.Symbol = Symbol16(r.U16());
      }
      break;
    default: return kBadWaypointType;
  }
  // Checked after all fields, so an overrun anywhere in the record gives kTooLittleData; after
  // that, out-of-range altitudes become unknown.
  if (r.Short()) return kTooLittleData;
  if (w.AltitudeMetres) w.AltitudeMetres = CheckedAltitude(*w.AltitudeMetres);
  w.Position.Datum = geodesy::kWGS84;
  return kNoError;
}

int32_t EncodeWaypoint(int type, const GarminWaypoint& in, int32_t defaultSymbol, std::vector<uint8_t>& out) {
  // A waypoint with no symbol takes defaultSymbol; if that is also -1, the 16-bit fields and D101
  // send 18, and D103/D107 send 0.
  const int32_t symbol = in.Symbol == -1 ? defaultSymbol : in.Symbol;
  const std::string ident = CleanIdent(in.Ident), comment = CleanComment(in.Comment);
  const uint16_t symbol16 = symbol == -1 ? 18 : static_cast<uint16_t>(symbol);
  FieldWriter w(out);
  auto d100 = [&] {
    w.Fixed(ident, 6);
    w.Position(in.Position);
    w.U32(0);
    w.Fixed(comment, 40);
  };
  // D151 to D155 share this layout after the D100 core; cls is the last byte written.
  auto d151 = [&](uint8_t cls) {
    d100();
    w.F32(0);
    w.Fixed("", 30);
    w.Fixed("", 24);
    w.Fixed("", 2);
    w.U16(ShortAltitude(in.AltitudeMetres));
    w.Fixed("US", 2);
    w.U8(0);
    w.U8(cls);
  };
  switch (type) {
    case 100: d100(); break;
    case 101:
      // Checked before any write, so out stays empty on kOutOfRange.
      if (symbol >= 256) return kOutOfRange;
      d100();
      w.F32(0);
      w.U8(symbol == -1 ? 18 : static_cast<uint8_t>(symbol));
      break;
    case 102:
      d100();
      w.F32(0);
      w.U16(symbol16);
      break;
    case 103:
    case 107:
      if (symbol >= 256) return kOutOfRange;
      d100();
      w.U8(symbol == -1 ? 0 : static_cast<uint8_t>(symbol));
      w.U8(0);
      // D107 adds a zero float and a zero byte after the D103 fields.
      if (type == 107) {
        w.F32(0);
        w.U8(0);
      }
      break;
    case 104:
      d100();
      w.F32(0);
      w.U16(symbol16);
      w.U8(0);
      break;
    case 105:
      w.Position(in.Position);
      w.U16(symbol16);
      // Only the comment is sent; the decoder reads this one text back into both ident and
      // comment.
      w.Zero(comment);
      break;
    case 106:
      w.U8(0);
      w.Fixed("", 13);
      w.Position(in.Position);
      w.U16(symbol16);
      w.Zero(comment);
      w.Zero("");
      break;
    case 108:
    case 109:
      // D109 opens with its data-type byte (1) and marks its attributes 0x70.
      w.U8(type == 109 ? 0x01 : 0);
      w.U8(0);
      w.U8(0);
      w.U8(type == 109 ? 0x70 : 0x60);
      w.U16(symbol16);
      w.Subclass();
      w.Position(in.Position);
      w.F32(FloatAltitude(in.AltitudeMetres));
      w.F32(kGarminUnknownFloat);  // depth
      w.F32(0);                    // proximity distance
      // Two 2-byte fields sent as blanks.
      w.Fixed("", 2);
      w.Fixed("", 2);
      if (type == 109) w.U32(0xFFFFFFFFu);  // estimated time en route: none
      w.Zero(ident);
      w.Zero(comment);
      // Two more empty zero-terminated texts close the record.
      w.Zero("");
      w.Zero("");
      break;
    case 150:
      w.Fixed(ident, 6);
      w.Fixed("US", 2);
      w.U8(4);
      w.Position(in.Position);
      w.U16(ShortAltitude(in.AltitudeMetres));
      w.Fixed("", 24);
      w.Fixed("", 2);
      w.Fixed(comment, 30);
      // The comment goes out twice, cut to 30 and to 40 bytes.
      w.Fixed(comment, 40);
      break;
    case 151: d151(2); break;
    case 152: d151(4); break;
    case 154:
    case 155:
      d151(4);
      w.U16(symbol16);
      if (type == 155) w.U8(3);
      break;
    default: out.clear(); return kBadWaypointType;
  }
  return kNoError;
}

int32_t DecodeRouteHeader(int type, const std::vector<uint8_t>& data, GarminRoute& route) {
  FieldReader r(data);
  switch (type) {
    // Only the fields of the given type are written; Points and any other fields keep what the
    // caller passed in.
    case 200: route.Number = r.U8(); break;
    case 201:
      route.Number = r.U8();
      route.Name = r.Fixed(20);
      break;
    case 202: route.Name = r.Zero(); break;
    default: return kBadDataType;
  }
  // Short data fails even though the fields read so far are already stored in route.
  return r.Short() ? kTooLittleData : kNoError;
}

int32_t EncodeRouteHeader(int type, uint8_t number, const std::string& name, std::vector<uint8_t>& out) {
  FieldWriter w(out);
  // The name uses the comment character set, so blanks and '-' survive.
  const std::string clean = CleanComment(name);
  switch (type) {
    case 200: w.U8(number); break;
    case 201:
      w.U8(number);
      w.Fixed(clean, 20);
      break;
    case 202: w.Zero(clean); break;
    default: return kBadDataType;
  }
  return kNoError;
}

// Every link record is the same: a 16-bit 3, the unused subclass pattern and an empty
// zero-terminated text.
std::vector<uint8_t> EncodeRouteLink() {
  std::vector<uint8_t> out;
  FieldWriter w(out);
  w.U16(3);
  w.Subclass();
  w.Zero("");
  return out;
}

int32_t DecodeTrackPoint(int type, const std::vector<uint8_t>& data, GarminTrackPoint& p) {
  p = GarminTrackPoint{};
  FieldReader r(data);
  // Position and time come first in both D300 and D301; the type is checked only after they are
  // read.
  p.Position = r.Position();
  p.Time = FromGarminTime(r.U32());
  if (type == 301) {
    // D301 adds an altitude and a float that is skipped. The unknown value 1e25 fails
    // CheckedAltitude and gives no altitude.
    p.AltitudeMetres = CheckedAltitude(r.F32());
    r.Skip(4);
  } else if (type != 300) {
    return kBadDataType;
  }
  // Any non-zero byte marks the start of a new track segment.
  p.NewTrack = r.U8() != 0;
  return r.Short() ? kTooLittleData : kNoError;
}

int32_t EncodeTrackPoint(int type, const GarminTrackPoint& p, std::vector<uint8_t>& out) {
  FieldWriter w(out);
  w.Position(p.Position);
  w.U32(ToGarminTime(p.Time));
  if (type == 301) {
    w.F32(FloatAltitude(p.AltitudeMetres));
    // The second float, skipped when decoding, is sent as unknown.
    w.F32(kGarminUnknownFloat);
  } else if (type != 300) {
    return kBadDataType;
  }
  w.U8(p.NewTrack ? 1 : 0);
  return kNoError;
}

int32_t DecodeTrackHeader(const std::vector<uint8_t>& data, std::string& name) {
  FieldReader r(data);
  r.Skip(2);
  name = r.Zero();
  return r.Short() ? kTooLittleData : kNoError;
}

int32_t DecodePosition(const std::vector<uint8_t>& data, geodesy::LatLon& out) {
  FieldReader r(data);
  // Both doubles are read before the check, and on short data out is left untouched.
  const double lat = r.F64(), lon = r.F64();
  if (r.Short()) return kTooLittleData;
  out = geodesy::LatLon{geodesy::RadToDeg(lon), geodesy::RadToDeg(lat), geodesy::kWGS84};
  return kNoError;
}

std::vector<uint8_t> EncodePosition(const geodesy::LatLon& ll) {
  std::vector<uint8_t> out;
  FieldWriter w(out);
  // Latitude then longitude, in radians, the order DecodePosition reads.
  w.F64(static_cast<double>(geodesy::DegToRad(ll.Y)));
  w.F64(static_cast<double>(geodesy::DegToRad(ll.X)));
  return out;
}

}  // namespace gps
