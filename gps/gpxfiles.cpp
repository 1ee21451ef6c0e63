/*
 * Converts the coordinate list to and from GPX 1.1 text. Writing parses each list line with
 * LineToWaypoint, emits every unjoined point as a wpt, and groups joined points into rte elements;
 * WritePoint builds one point's elements. Reading walks the document with QXmlStreamReader, hands
 * wpt, rte and trk elements to ReadPoint or ReadRun, and shifts each position from WGS 84 to NAD27
 * with Nad27Of before WaypointToLine builds the list line. Text crosses between the list's
 * Windows-1252 and Qt's UTF-8 through ToQt and FromQt.
 */
#include "gps/gpxfiles.h"

#include <QByteArray>
#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "common/daydate.h"
#include "common/numtext.h"
#include "common/text1252.h"
#include "geodesy/datum.h"
#include "gps/notewords.h"
#include "maplib/safewrite.h"

namespace gps {

namespace {

QString ToQt(const std::string& text1252) { return QString::fromStdString(common::Utf8From1252(text1252)); }

// Field text from the file: UTF-8 to Windows-1252, and no ";" (the list's separator).
std::string FromQt(const QString& text) {
  std::string s = common::Cp1252FromUtf8(text.toStdString());
  // For example, "Camp; North" becomes "Camp, North", so the field cannot split the line it is
  // stored in.
  for (char& c : s)
    if (c == ';') c = ',';
  return s;
}

bool IsAttributeWord(const std::string& word) {
  // The test ignores case and matches only at the start: rfind with position 0 looks nowhere else.
  // So "elev=120" counts as an attribute word, but "MYELEV=1" does not.
  const std::string upper = common::UpperAscii(word);
  return upper.rfind("ELEV=", 0) == 0 || upper.rfind("DATE=", 0) == 0 || upper.rfind("ICON=", 0) == 0;
}

// The note without its attribute words.
std::string PlainNote(const std::string& note) {
  // Splitting on whitespace also folds runs of blanks into one. For example, "a  ELEV=5  b" gives
  // "a b".
  std::istringstream words(note);
  std::string word, out;
  while (words >> word)
    if (!IsAttributeWord(word)) out += (out.empty() ? "" : " ") + word;
  return out;
}

void WritePoint(QXmlStreamWriter& xml, const char* tag, const ListWaypoint& w) {
  xml.writeStartElement(tag);
  // Y is latitude and X is longitude, each written with 9 decimals.
  xml.writeAttribute("lat", QString::fromStdString(common::FixedText(w.Wgs84.Y, 9)));
  xml.writeAttribute("lon", QString::fromStdString(common::FixedText(w.Wgs84.X, 9)));
  // An altitude of exactly 0 writes no ele element, so a point at sea level reads back without an
  // altitude.
  if (w.AltitudeMetres != 0)
    xml.writeTextElement("ele", QString::fromStdString(common::FixedText(w.AltitudeMetres, 4)));
  if (w.Time > 0) {
    // The list's day-date is turned into Unix seconds and written as an ISO time in UTC. A time of
    // 0 or less writes no time element.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(UnixTimeOfDayDate(w.Time), Qt::UTC);
    xml.writeTextElement("time", t.toString(Qt::ISODate));
  }
  if (!w.Name.empty()) xml.writeTextElement("name", ToQt(w.Name));
  if (!w.Comment.empty()) xml.writeTextElement("cmt", ToQt(w.Comment));
  const std::string note = PlainNote(w.Note);
  if (!note.empty()) xml.writeTextElement("desc", ToQt(note));
  // A negative symbol means no icon, so no sym element is written.
  if (w.Symbol >= 0) xml.writeTextElement("sym", QString::number(w.Symbol));
  xml.writeEndElement();
}

// The NAD27 position that the list's own shift takes to `wgs84`: the shift back is not
// its exact inverse (1e-7 degree apart in the north), so one correction step follows, and
// a list written as GPX reads back as it was.
geodesy::LatLon Nad27Of(const geodesy::LatLon& wgs84, geodesy::Nad27Region region) {
  geodesy::LatLon p = geodesy::WGS84toDatum(wgs84, geodesy::kNAD27, region);
  const geodesy::LatLon there = geodesy::DatumToWGS84(p, region);
  // If the shift back lands d away from wgs84, p is moved by -d. Shifting the moved p then lands
  // within the small remainder of the first error.
  p.X += wgs84.X - there.X;
  p.Y += wgs84.Y - there.Y;
  return p;
}

// One point element (wpt, rtept, trkpt) as a list line; nothing for a point without a
// usable latitude and longitude (the element is read past all the same).
std::optional<std::string> ReadPoint(QXmlStreamReader& xml, int lineState, const ListSettings& settings) {
  bool latOk = false, lonOk = false;
  const double lat = xml.attributes().value("lat").toDouble(&latOk);
  const double lon = xml.attributes().value("lon").toDouble(&lonOk);
  // A missing or non-numeric attribute leaves its ok flag false. Out-of-range values such as
  // lat="95" also make the point unusable.
  const bool usable = latOk && lonOk && std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
  WaypointRecord r;
  if (usable) r.Position = Nad27Of(geodesy::LatLon{lon, lat, geodesy::kWGS84}, settings.Conversion);
  r.LineState = lineState;
  // The loop ends at the point's own end element. Reading each child with SkipChildElements
  // consumes it whole, so unknown children such as extensions are passed over without extra
  // skipping.
  while (xml.readNextStartElement()) {
    const QStringView n = xml.name();
    const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
    if (n == u"name") {
      r.Name = FromQt(text);
    } else if (n == u"cmt") {
      r.Comment = FromQt(text);
    } else if (n == u"desc") {
      r.Note = FromQt(text);
    } else if (n == u"ele") {
      bool ok = false;
      const double metres = text.toDouble(&ok);
      // Values that parse but are not finite are dropped.
      if (ok && std::isfinite(metres)) r.Altitude = geodesy::Distance{metres, geodesy::kMeters};
    } else if (n == u"time") {
      const QDateTime t = QDateTime::fromString(text, Qt::ISODate);
      // A time that does not parse as ISO leaves the record's time unset.
      if (t.isValid()) r.Time = DayDateOfUnixTime(t.toSecsSinceEpoch());
    } else if (n == u"sym") {
      bool ok = false;
      const int symbol = text.toInt(&ok);
      if (ok) r.Symbol = symbol;
    }
  }
  // Programs that fill a missing <desc> from <cmt> (gpsbabel does) would otherwise give
  // the line its description twice.
  if (r.Note == r.Comment) r.Note.clear();
  // This check comes after the child loop, so even an unusable point has been read to its end
  // element and the caller's reader stays in step.
  if (!usable) return std::nullopt;
  return WaypointToLine(r, settings);
}

// The points of a <rte> or <trkseg>: the first begins a line, the others go on.
void ReadRun(QXmlStreamReader& xml, const QString& pointTag, CoordinateList& out, const ListSettings& settings) {
  // first is cleared only when a point is kept. If the first rtept has no usable position, the
  // next usable one still begins the line.
  bool first = true;
  while (xml.readNextStartElement()) {
    if (xml.name() == pointTag) {
      if (auto line = ReadPoint(xml, first ? kLineBegins : kLineTo, settings)) {
        out.push_back(*line);
        first = false;
      }
    } else if (xml.name() == u"trkseg") {
      ReadRun(xml, "trkpt", out, settings);
    } else {
      // Other children, such as a route's name, are skipped whole.
      xml.skipCurrentElement();
    }
  }
}

}  // namespace

std::string GpxOfList(const CoordinateList& lines, const ListSettings& settings) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement("gpx");
  xml.writeDefaultNamespace("http://www.topografix.com/GPX/1/1");
  xml.writeAttribute("version", "1.1");
  xml.writeAttribute("creator", "crvgps");
  std::vector<ListWaypoint> points;
  for (const std::string& line : lines) {
    ListWaypoint w;
    // Lines that do not parse are dropped here and appear nowhere in the output.
    if (LineToWaypoint(line, w, settings)) points.push_back(w);
  }
  // Waypoints first: GPX wants them before the routes.
  for (const ListWaypoint& w : points)
    if (w.LineState != kLineTo && w.LineState != kLineBegins) WritePoint(xml, "wpt", w);
  bool inRoute = false;
  for (const ListWaypoint& w : points) {
    const bool joined = w.LineState == kLineTo || w.LineState == kLineBegins;
    // A begin state closes any open route before opening its own. For example, states 3, 2, 0, 2
    // give one rte of two points, then the 0 closes it (that point was already written as a wpt),
    // and the last 2 opens a new rte even without a preceding 3.
    if (inRoute && (!joined || w.LineState == kLineBegins)) {
      xml.writeEndElement();
      inRoute = false;
    }
    if (!joined) continue;
    if (!inRoute) {
      xml.writeStartElement("rte");
      inRoute = true;
    }
    WritePoint(xml, "rtept", w);
  }
  if (inRoute) xml.writeEndElement();
  xml.writeEndElement();
  xml.writeEndDocument();
  // The writer's bytes are UTF-8, which matches the declaration written by writeStartDocument.
  return bytes.toStdString();
}

bool WriteListToGpx(const std::filesystem::path& file, const CoordinateList& lines, const ListSettings& settings,
                    std::string& error) {
  // The whole text is built in memory first and handed over in one call; the result and error come
  // back unchanged.
  return maplib::WriteFileSafely(file, GpxOfList(lines, settings), &error);
}

bool ListOfGpx(const std::string& text, CoordinateList& out, const ListSettings& settings, std::string& error) {
  QXmlStreamReader xml(QByteArray::fromStdString(text));
  if (!xml.readNextStartElement() || xml.name() != u"gpx") {
    // An empty or broken text reports the reader's own error, and a well-formed document with
    // another root element reports "not a GPX file".
    error = xml.hasError() ? xml.errorString().toStdString() : "not a GPX file";
    return false;
  }
  while (xml.readNextStartElement()) {
    if (xml.name() == u"wpt") {
      // Waypoints get line state 0, so they join no line.
      if (auto line = ReadPoint(xml, 0, settings)) out.push_back(*line);
    } else if (xml.name() == u"rte") {
      ReadRun(xml, "rtept", out, settings);
    } else if (xml.name() == u"trk") {
      ReadRun(xml, "trkpt", out, settings);
    } else {
      xml.skipCurrentElement();
    }
  }
  // On a parse error, every line appended before the fault stays in out, and the reader's line
  // number is added to the message.
  if (xml.hasError()) {
    error = "line " + std::to_string(xml.lineNumber()) + ": " + xml.errorString().toStdString();
    return false;
  }
  return true;
}

bool ReadGpxToList(const std::filesystem::path& file, CoordinateList& out, const ListSettings& settings,
                   std::string& error) {
  // The file is read in binary mode so its bytes reach the XML reader unchanged, and the reader
  // works out the encoding itself.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "Cannot read '" + file.string() + "'";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ListOfGpx(text.str(), out, settings, error)) {
    // The file name is put in front of the reason so the message says which file failed.
    error = file.string() + ": " + error;
    return false;
  }
  return true;
}

}  // namespace gps
