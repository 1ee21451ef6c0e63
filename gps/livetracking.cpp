/*
 * Turns what the receiver sends into the tracked position and the window's lamps. Match splits an
 * NMEA sentence into fields, notes a $PGRMM datum, and for each checked sentence-map entry with a
 * matching identifier reads status and coordinates, then passes the NAD27 position to
 * TakeStreamed. TakeStreamedPosition and TakePolledPosition bring WGS 84 positions from other
 * sources into the same state. Each accepted position lights the position lamp green, and Tick,
 * called at the time NextDue gives, steps the lamps to yellow and red as the timers run out.
 */
#include "gps/livetracking.h"

#include <cstdio>
#include <stdexcept>

#include "common/numtext.h"
#include "common/text1252.h"
#include "gps/gpsdriver.h"
#include "gps/nmea.h"

namespace gps {

namespace {

std::vector<std::string> SentenceFieldsOf(std::string_view body, size_t maxFields) {
  std::vector<std::string> fields;
  size_t start = 0;
  // At most maxFields fields are read, and each is trimmed and upper-cased. For example, "$GPGGA,
  // 1,a," gives "$GPGGA", "1", "A" and "". The result always holds at least one field.
  while (fields.size() < maxFields) {
    const size_t comma = body.find(',', start);
    fields.push_back(common::UpperAscii(common::TrimView(
        body.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start))));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

bool StartsWithAny(const std::string& text, const char* letters) {
  // Only the first character is tested, so "-" or "S" at the start of "SOUTH" both match.
  return !text.empty() && std::string_view(letters).find(text[0]) != std::string_view::npos;
}

long double DegreesOrThrow(const std::string& text) {
  const std::optional<long double> d = NmeaDegrees(text);
  // Throwing lets Match's single catch handle every unreadable coordinate.
  if (!d) throw std::invalid_argument("not a coordinate");
  return *d;
}

}  // namespace

std::optional<ReceiverDatum> ReceiverDatumFromName(const std::string& name) {
  static const std::pair<const char*, ReceiverDatum> kNames[] = {{"NAD27 CONUS", ReceiverDatum::Nad27Conus},
                                                                 {"NAD27 ALASKA", ReceiverDatum::Nad27Alaska},
                                                                 {"NAD27 CANADA", ReceiverDatum::Nad27Canada},
                                                                 {"NAD83", ReceiverDatum::Nad83},
                                                                 {"WGS 84", ReceiverDatum::Wgs84},
                                                                 {"WGS 72", ReceiverDatum::Wgs72}};
  // The name is trimmed and upper-cased first, so " wgs 84 " matches.
  const std::string upper = common::UpperAscii(common::TrimView(name));
  for (const auto& [text, datum] : kNames)
    if (upper == text) return datum;
  return std::nullopt;
}

geodesy::LatLon ReceivedToNad27(long double lat, long double lon, ReceiverDatum datum,
                                geodesy::Nad27Region conversion) {
  using geodesy::Nad27Region;
  switch (datum) {
    case ReceiverDatum::Nad27Conus:
    case ReceiverDatum::Nad27Alaska:
    case ReceiverDatum::Nad27Canada: {
      // The receiver's NAD27 parameter set for this one step, ours for the way back.
      const auto region = static_cast<Nad27Region>(static_cast<int>(datum));
      // When the receiver's parameter set and ours are the same, the position is already right and
      // no conversion is made.
      if (region == conversion) return geodesy::MakeLatLon(lat, lon, geodesy::kNAD27);
      const geodesy::LatLon wgs = geodesy::DatumToWGS84(geodesy::MakeLatLon(lat, lon, geodesy::kNAD27), region);
      return geodesy::WGS84toDatum(wgs, geodesy::kNAD27, conversion);
    }
    case ReceiverDatum::Nad83:
      return geodesy::ConvertDatum(geodesy::MakeLatLon(lat, lon, geodesy::kNAD83), geodesy::kNAD27, conversion);
    case ReceiverDatum::Wgs72:
      return geodesy::ConvertDatum(geodesy::MakeLatLon(lat, lon, geodesy::kWGS72), geodesy::kNAD27, conversion);
    // WGS 84 leaves the switch and uses the common conversion below.
    case ReceiverDatum::Wgs84: break;
  }
  return geodesy::ConvertDatum(geodesy::MakeLatLon(lat, lon, geodesy::kWGS84), geodesy::kNAD27, conversion);
}

bool OneShotTimer::Fire(Ms now) {
  // The timer does not fire when it is not running or its time has not come.
  if (!due_ || now < *due_) return false;
  due_.reset();
  return true;
}

std::string PositionPairText(const geodesy::LatLon& ll) {
  return common::FixedText(ll.Y, 7) + ", " + common::FixedText(ll.X, 7);
}

LiveTracker::LiveTracker(const NmeaSentenceMap& map, PositionSink& sink, Clock clock)
    : map_(map), sink_(sink), clock_(std::move(clock)) {}

void LiveTracker::Match(const std::string& received) {
  const size_t dollar = received.find('$');
  if (dollar == std::string::npos) return;
  // Anything before the "$" is kept as the preamble text.
  const std::string preamble = received.substr(0, dollar);
  std::string sentence = received.substr(dollar);
  // A lone "$" is ignored and does not light the lamp.
  if (sentence.size() <= 1) return;
  const Ms now = clock_();
  // The sentence lamp lights for any sentence, even one that later fails the checksum or matches
  // no entry.
  sentenceLamp_ = Lamp::Green;
  sentenceTimer_.Start(now, kSentenceLampTime);

  const size_t star = sentence.find('*');
  if (Settings.RequireChecksum && !CheckNmeaSentence(sentence)) {
    positionText_ = "Bad checksum on NMEA packet";
    if (Changed) Changed();
    return;
  }
  // Three characters are removed from the "*": the star itself and two checksum characters.
  if (star != std::string::npos) sentence.erase(star, 3);
  const std::vector<std::string> fields = SentenceFieldsOf(sentence, kMaxFields);

  // The datum set here applies to the rest of this sentence and to later ones.
  if (fields.size() >= 2 && fields[0] == "$PGRMM") {
    if (const auto datum = ReceiverDatumFromName(fields[1])) Settings.Datum = *datum;
  }

  for (const NmeaSentenceMap::Entry& entry : map_.Entries()) {
    if (!entry.Checked) continue;
    // A line that does not read as an entry matches nothing.
    const std::optional<SentenceFields> map = ReadSentenceFields(entry.Line);
    // fields[0] always exists, because SentenceFieldsOf returns at least one field.
    if (!map || fields[0] != map->Identifier) continue;
    sentenceText_ = PrintableBytes(received.substr(dollar));
    preambleText_ = preamble;
    // Highest is the largest field number the entry uses. An entry that reads field 6 needs at
    // least 7 fields.
    if (map->Highest() >= fields.size()) {
      statusText_ = "NMEA sentence has too few tokens for matched item.";
      break;
    }
    try {
      const std::string& status = fields[map->Status];
      // An empty status, or one starting with "0" or "V", means no fix; other values, such as "A"
      // or "1", mean a fix.
      const bool fix = !status.empty() && status[0] != '0' && status[0] != 'V';
      long double lat = DegreesOrThrow(fields[map->Latitude]);
      if (StartsWithAny(fields[map->NorthSouth], "-S")) lat = -lat;
      long double lon = DegreesOrThrow(fields[map->Longitude]);
      if (StartsWithAny(fields[map->EastWest], "-W")) lon = -lon;
      // Garbage that reads as digits is no place on earth.
      if (lat < -90 || lat > 90 || lon < -180 || lon > 180) throw std::invalid_argument("not a position");
      TakeStreamed(ReceivedToNad27(lat, lon, Settings.Datum, Settings.Conversion), fix, now);
    } catch (const std::exception&) {
      positionText_ = "Unable to parse Lat/Lon";
      sink_.RemoveMarker();
    }
  }
  if (Changed) Changed();
}

void LiveTracker::TakeStreamed(const geodesy::LatLon& nad27, bool fix, Ms now) {
  position_ = nad27;
  fix_ = fix;
  hasPosition_ = true;
  // The first position always reaches the viewer; after that, at most one gets through per gap.
  // With updates at 0, 5000 and 16000 ms, the one at 5000 is skipped. The comparison is strict, so
  // a position exactly 15000 ms later is skipped too.
  if (!lastUpdate_ || now - *lastUpdate_ > kViewerUpdateGap) {
    lastUpdate_ = now;
    if (Settings.AutoCenter && fix_) CenterMap();
    if (!Settings.DisplayPosition)
      sink_.RemoveMarker();
    else
      sink_.PlaceMarker(position_, fix_ ? 2 : 1);
  }
  // The text is refreshed for every position, even when the viewer is not told.
  positionText_ = PositionPairText(position_) + (fix_ ? "  GPS Fix" : "  GPS Not Fix!");
  LightPosition(now);
}

void LiveTracker::TakeStreamedPosition(const geodesy::LatLon& wgs84, bool fix) {
  const Ms now = clock_();
  sentenceLamp_ = Lamp::Green;
  sentenceTimer_.Start(now, kSentenceLampTime);
  TakeStreamed(geodesy::ConvertDatum(wgs84, geodesy::kNAD27, Settings.Conversion), fix, now);
  if (Changed) Changed();
}

void LiveTracker::TakePolledPosition(const geodesy::LatLon& wgs84, bool placeAndCenter) {
  const Ms now = clock_();
  position_ = geodesy::ConvertDatum(wgs84, geodesy::kNAD27, Settings.Conversion);
  fix_ = true;
  hasPosition_ = true;
  // This resets the gap, so the next streamed position waits a full kViewerUpdateGap before it
  // moves the marker.
  lastUpdate_ = now;
  if (placeAndCenter) {
    if (Settings.AutoCenter) CenterMap();
    if (Settings.DisplayPosition)
      sink_.PlaceMarker(position_, 2);
    else
      sink_.RemoveMarker();
  }
  positionText_ = "GARMIN " + PositionPairText(position_) + "  ";
  LightPosition(now);
  if (Changed) Changed();
}

void LiveTracker::LightPosition(Ms now) {
  positionLamp_ = Lamp::Green;
  positionTimer_.Start(now, kPositionGreenTime);
}

void LiveTracker::Tick() {
  const Ms now = clock_();
  if (sentenceTimer_.Fire(now)) sentenceLamp_ = Lamp::Red;
  // The position lamp is green for 10 s, then yellow for 15 s, then red with the fix dropped: 25 s
  // after the last position.
  if (positionTimer_.Fire(now)) {
    if (positionLamp_ == Lamp::Yellow) {
      fix_ = false;
      positionLamp_ = Lamp::Red;
    } else {
      positionLamp_ = Lamp::Yellow;
      positionTimer_.Start(now, kPositionYellowTime);
    }
  }
}

std::optional<LiveTracker::Ms> LiveTracker::NextDue() const {
  std::optional<Ms> a = sentenceTimer_.Due(), b = positionTimer_.Due();
  // When only one timer runs, its due time is returned.
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

void LiveTracker::CenterMap() {
  // Without a fix the map is never centred.
  if (fix_) sink_.CenterMap(position_);
}

void LiveTracker::CenterNow() {
  // Counting the centring as an update holds back the next streamed marker move for a full gap.
  lastUpdate_ = clock_();
  CenterMap();
}

}  // namespace gps
