/*
 * Moves receiver waypoints, routes and tracks into annotation files and reads waypoints back out.
 * Each writer turns its records into Entry values, and WriteEntries converts them from WGS84 to
 * NAD27, adds them to a new AnnotationSet and saves the set in one write. Reading loads a file
 * into a set and walks its general slots, converting each position back to WGS84. CollectingUI
 * serves as the annotation library's user interface and keeps the library's last message for the
 * error text.
 */
#include "gps/transfers.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "annotations/annoenv.h"
#include "annotations/annoset.h"
#include "annotations/annotationreader.h"
#include "annotations/annotationwriter.h"
#include "geodesy/datum.h"

namespace gps {

namespace {

using annotations::Annotation;
using annotations::AnnotationEnvironment;
using annotations::AnnotationSet;

// Collects what the annotation library says, for the caller's error text.
class CollectingUI : public maplib::UserInterface {
 public:
  // Holds only the most recent line: each Log, Message or Report call overwrites it.
  std::string last;
  void Log(const std::string& line) override { last = line; }
  void Status(const std::string&) override {}
  void Message(maplib::MessageKind, const std::string& text) override { last = text; }
  // Answers yes, so the library never waits for a person during a read or write.
  bool Confirm(const std::string&) override { return true; }
  void Report(const common::Diagnostic& d) override { last = d.text; }
};

// One annotation to write; LineMode decides whether it starts a drawn line, continues one or
// stands alone.
struct Entry {
  std::string Name, Desc;
  geodesy::LatLon Wgs84;
  uint8_t LineMode = annotations::kLineOff;
};

// The whole set is built before anything is written, so when AddAnnotation runs out of room no
// file is touched.
bool WriteEntries(const std::vector<Entry>& entries, const std::filesystem::path& file, std::string& error) {
  auto set = std::make_unique<AnnotationSet>();
  CollectingUI ui;
  AnnotationEnvironment env;
  env.UI = &ui;
  env.Diagnostics = &ui;
  for (const Entry& e : entries) {
    // Each entry starts from the set's current style and changes only the line mode.
    annotations::AnnotationStyle style = set->Current.Style;
    style.Line.LineMode = e.LineMode;
    int slot = -1;
    // Files keep NAD27, so every position is converted before it enters the set.
    const geodesy::LatLon nad27 = geodesy::WGS84toDatum(e.Wgs84, geodesy::kNAD27);
    if (!set->AddAnnotation(slot, e.Name, e.Desc, annotations::kKindUser, nad27, "GPS", style, "")) {
      error = "no room for more waypoints in " + file.string();
      return false;
    }
  }
  if (!annotations::WriteAnnotationsToHWPFile(*set, file, env)) {
    // When the library reported nothing, a generic message naming the file is used.
    error = ui.last.empty() ? "cannot write " + file.string() : ui.last;
    return false;
  }
  return true;
}

}  // namespace

std::string ReceiverTimeText(int64_t time) {
  // A negative time means unknown and gives an empty text.
  if (time < 0) return {};
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm tm{};
  // gmtime_r applies no zone offset, so the text shows the stored clock value unchanged.
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

bool WriteWaypointFile(const std::vector<GarminWaypoint>& waypoints, const std::filesystem::path& file,
                       std::string& error) {
  std::vector<Entry> entries;
  // Waypoints keep the default line mode (off), so they are written as separate points.
  for (const GarminWaypoint& w : waypoints) entries.push_back({w.Ident, w.Comment, w.Position});
  return WriteEntries(entries, file, error);
}

bool WriteRouteFile(const GarminRoute& route, const std::filesystem::path& file, std::string& error) {
  std::vector<Entry> entries;
  for (size_t i = 0; i < route.Points.size(); ++i) {
    const GarminWaypoint& w = route.Points[i];
    // The first point starts the line and every later one joins it: a three-point route gives
    // start, on, on.
    entries.push_back({w.Ident, w.Comment, w.Position, i == 0 ? annotations::kLineStart : annotations::kLineOn});
  }
  return WriteEntries(entries, file, error);
}

bool WriteTrackFile(const std::vector<GarminTrackPoint>& track, const std::filesystem::path& file, std::string& error) {
  std::vector<Entry> entries;
  for (size_t i = 0; i < track.size(); ++i) {
    const GarminTrackPoint& p = track[i];
    char name[32];
    // Track points get generated names T0001, T0002 and so on, and their time text becomes the
    // description.
    std::snprintf(name, sizeof name, "T%04zu", i + 1);
    entries.push_back({name, ReceiverTimeText(p.Time), p.Position,
                       i == 0 || p.NewTrack ? annotations::kLineStart : annotations::kLineOn});
  }
  return WriteEntries(entries, file, error);
}

bool ReadWaypointFile(const std::filesystem::path& file, std::vector<GarminWaypoint>& out, std::string& error) {
  // Cleared first, so any failure returns with `out` empty.
  out.clear();
  std::error_code ec;
  // A path that is missing or is not a regular file is refused before any reader is built.
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "cannot read " + file.string();
    return false;
  }
  auto set = std::make_unique<AnnotationSet>();
  CollectingUI ui;
  AnnotationEnvironment env;
  env.UI = &ui;
  env.Diagnostics = &ui;
  geodesy::ParserState parser;
  parser.Extent = geodesy::MapExtent{-180, -64, 17, 72};
  env.Parser = &parser;
  annotations::AnnotationReader reader(*set, env);
  // Only a negative result fails the read; warnings the library reports through CollectingUI do
  // not.
  if (reader.ReadAnnotationFile(file, annotations::kKindUser) < 0) {
    error = "cannot read " + file.string();
    return false;
  }
  // Walks the general slots from kFirstGeneralSlot to kLastSlot inclusive, in slot order, and
  // skips the slots not in use.
  for (int i = annotations::kFirstGeneralSlot; i <= annotations::kLastSlot; ++i) {
    const Annotation& a = set->Annotations[static_cast<size_t>(i)];
    if (!a.InUse) continue;
    GarminWaypoint w;
    w.Ident = a.Name;
    w.Comment = a.Desc;
    w.Position = geodesy::DatumToWGS84(a.Position);
    // The datum is set explicitly so every returned waypoint is tagged WGS84.
    w.Position.Datum = geodesy::kWGS84;
    out.push_back(w);
  }
  return true;
}

}  // namespace gps
