/*
 * Moves the simulator's memory to and from GPX files with Qt's XML stream classes. LoadGpx walks
 * the document token by token and appends what it finds. Each wpt, rtept and trkpt is read through
 * ReadPoint, then turned into a waypoint by ToWaypoint or into a track point. SaveGpx writes
 * waypoints, routes and the track in that order. A segment boundary is carried by the NewTrack
 * flag on a segment's first point, so loading and saving keep the same segments.
 */
#include "gps/sim/gpx.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <optional>

namespace gps::sim {

namespace {

// One point as read from the file. time stays -1 when the point has no time element, and ele stays
// empty when it has no elevation.
struct GpxPoint {
  double lat = 0, lon = 0;
  std::string name, cmt;
  std::optional<double> ele;
  int64_t time = -1;
};

// Must be called with the reader on the point's start element; it consumes the children up to the
// point's end tag. A missing lat or lon reads as 0. A cmt always wins over desc: desc is taken
// only while no comment has been read, so both desc-then-cmt and cmt-then-desc keep the cmt.
GpxPoint ReadPoint(QXmlStreamReader& xml) {
  GpxPoint p;
  p.lat = xml.attributes().value("lat").toDouble();
  p.lon = xml.attributes().value("lon").toDouble();
  const QString end = xml.name().toString();
  while (xml.readNextStartElement()) {
    const QString n = xml.name().toString();
    // Reading each child as text is what moves the reader past it; unknown children are read and
    // dropped the same way.
    const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
    if (n == "name")
      p.name = text.toStdString();
    else if (n == "cmt" || (n == "desc" && p.cmt.empty()))
      p.cmt = text.toStdString();
    else if (n == "ele")
      p.ele = text.toDouble();
    else if (n == "time")
      p.time = QDateTime::fromString(text, Qt::ISODate).toSecsSinceEpoch();
  }
  return p;
}

GarminWaypoint ToWaypoint(const GpxPoint& p) {
  GarminWaypoint w;
  w.Ident = p.name;
  w.Comment = p.cmt;
  // LatLon takes longitude first (X) and latitude second (Y).
  w.Position = geodesy::LatLon{p.lon, p.lat, geodesy::kWGS84};
  w.AltitudeMetres = p.ele;
  return w;
}

}  // namespace

// Appends to whatever the memory already holds; nothing is cleared first. On a parse error, the
// items read before it stay in the memory.
bool LoadGpx(const std::filesystem::path& file, ReceiverMemory& sim, std::string& error) {
  QFile f(QString::fromStdString(file.string()));
  if (!f.open(QIODevice::ReadOnly)) {
    error = "cannot read " + file.string();
    return false;
  }
  QXmlStreamReader xml(&f);
  while (!xml.atEnd()) {
    // Only start elements matter. The gpx and trk wrappers are not matched themselves, but the
    // loop goes on into them and so reaches each trkseg inside.
    if (!xml.readNext() || xml.tokenType() != QXmlStreamReader::StartElement) continue;
    const QString n = xml.name().toString();
    if (n == "wpt") {
      sim.Waypoints.push_back(ToWaypoint(ReadPoint(xml)));
    } else if (n == "rte") {
      GarminRoute r;
      // The default number follows the routes already held: with two routes in memory the next
      // gets 3. A number element inside the rte replaces it.
      r.Number = static_cast<uint8_t>(sim.Routes.size() + 1);
      while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("rtept"))
          r.Points.push_back(ToWaypoint(ReadPoint(xml)));
        else if (xml.name() == QLatin1String("name"))
          r.Name = xml.readElementText().toStdString();
        else if (xml.name() == QLatin1String("number"))
          r.Number = static_cast<uint8_t>(xml.readElementText().toInt());
        else
          xml.skipCurrentElement();
      }
      sim.Routes.push_back(r);
    } else if (n == "trkseg") {
      // Each trkseg starts a new track, so only its first point carries NewTrack.
      bool first = true;
      while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("trkpt")) {
          xml.skipCurrentElement();
          continue;
        }
        const GpxPoint p = ReadPoint(xml);
        GarminTrackPoint t;
        t.Position = geodesy::LatLon{p.lon, p.lat, geodesy::kWGS84};
        t.AltitudeMetres = p.ele;
        t.Time = p.time;
        t.NewTrack = first;
        first = false;
        sim.Track.push_back(t);
      }
    }
  }
  if (xml.hasError()) {
    error = file.string() + ": " + xml.errorString().toStdString();
    return false;
  }
  return true;
}

// QSaveFile writes to a temporary file that replaces the target only at commit, so a failed save
// leaves the old file in place.
bool SaveGpx(const std::filesystem::path& file, const ReceiverMemory& sim, std::string& error) {
  QSaveFile f(QString::fromStdString(file.string()));
  if (!f.open(QIODevice::WriteOnly)) {
    error = "cannot write " + file.string();
    return false;
  }
  QXmlStreamWriter xml(&f);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement("gpx");
  xml.writeAttribute("version", "1.1");
  xml.writeAttribute("creator", "crvgps-sim");
  xml.writeDefaultNamespace("http://www.topografix.com/GPX/1/1");
  auto point = [&](const char* tag, const geodesy::LatLon& ll, const std::string& name, const std::string& cmt,
                   const std::optional<double>& ele, int64_t time) {
    xml.writeStartElement(tag);
    xml.writeAttribute("lat", QString::number(static_cast<double>(ll.Y), 'f', 9));
    xml.writeAttribute("lon", QString::number(static_cast<double>(ll.X), 'f', 9));
    if (ele) xml.writeTextElement("ele", QString::number(*ele, 'f', 3));
    // Waypoints and route points are passed -1, so they never get a time element.
    if (time >= 0) xml.writeTextElement("time", QDateTime::fromSecsSinceEpoch(time, Qt::UTC).toString(Qt::ISODate));
    if (!name.empty()) xml.writeTextElement("name", QString::fromStdString(name));
    if (!cmt.empty()) xml.writeTextElement("cmt", QString::fromStdString(cmt));
    xml.writeEndElement();
  };
  for (const GarminWaypoint& w : sim.Waypoints) point("wpt", w.Position, w.Ident, w.Comment, w.AltitudeMetres, -1);
  for (const GarminRoute& r : sim.Routes) {
    xml.writeStartElement("rte");
    xml.writeTextElement("name", QString::fromStdString(r.Name));
    xml.writeTextElement("number", QString::number(r.Number));
    for (const GarminWaypoint& w : r.Points) point("rtept", w.Position, w.Ident, w.Comment, w.AltitudeMetres, -1);
    xml.writeEndElement();
  }
  if (!sim.Track.empty()) {
    xml.writeStartElement("trk");
    for (size_t i = 0; i < sim.Track.size(); ++i) {
      // A NewTrack point closes the open trkseg and opens the next. The first point always opens
      // one, so a non-empty track has at least one segment.
      if (i == 0 || sim.Track[i].NewTrack) {
        if (i > 0) xml.writeEndElement();
        xml.writeStartElement("trkseg");
      }
      const GarminTrackPoint& t = sim.Track[i];
      point("trkpt", t.Position, "", "", t.AltitudeMetres, t.Time);
    }
    // These two close the last trkseg and then the trk.
    xml.writeEndElement();
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  if (!f.commit()) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace gps::sim
