/*
 * Holds a table of Garmin receiver models and the protocol variants each speaks, looked up by
 * product ID and software version. Entry 0 starts blank and is overwritten by Register from the
 * receiver's own capability report. Because Find scans from index 0, a registered receiver matches
 * before any built-in row. The text Register returns lists each reported protocol, marking those
 * it does not take.
 */
#include "gps/garminproducts.h"

namespace gps {

GarminProductTable::GarminProductTable() {
  // Columns follow GarminProduct: ID, model, version range, then link, command, waypoint type
  // index, route header, route links and track type. A model split by version has one row per
  // range.
  entries_ = {
      {0, "***Auto Type***", 0, 65535, 0, 0, 0, 0, 0, 0},
      {13, "GPS 75", 0, 65535, 0, 0, 0, 1, 0, 0},
      {14, "GPS 55", 0, 65535, 0, 0, 0, 0, 0, 0},
      {15, "GPS 55 AVD", 0, 65535, 0, 0, 11, 0, 0, 0},
      {18, "GPS 65", 0, 65535, 1, 0, 0, 1, 0, 0},
      {20, "GPS 150", 0, 65535, 0, 1, 10, 1, 0, 0},
      {22, "GPS 95 AVD", 0, 65535, 0, 0, 12, 1, 0, 0},
      {23, "GPS 75", 0, 65535, 0, 0, 0, 1, 0, 0},
      {24, "GPS 95", 0, 65535, 0, 0, 0, 1, 0, 0},
      {29, "GPSMAP 205, GPSMAP 210, GPSMAP 220", 0, 399, 0, 0, 1, 1, 0, 0},
      {29, "GPSMAP 205, GPSMAP 210, GPSMAP 220", 400, 65535, 0, 0, 2, 1, 0, 0},
      {31, "GPS 40, GPS 45", 0, 65535, 0, 0, 0, 1, 0, 0},
      {33, "GNC 300", 0, 65535, 1, 1, 10, 1, 0, 0},
      {34, "GPS 165", 0, 65535, 1, 1, 10, 1, 0, 0},
      {35, "GPS 95", 0, 65535, 0, 0, 0, 1, 0, 0},
      {36, "GPS 95 AVD, GPS 95 XL", 0, 299, 0, 0, 12, 1, 0, 0},
      {36, "", 300, 65535, 0, 0, 12, 1, 0, 0},
      {39, "GPS 89", 0, 65535, 0, 0, 11, 1, 0, 0},
      {41, "GPS 38, GPS 40, GPS 45, GPS 45 XL", 0, 65535, 0, 0, 0, 1, 0, 0},
      {42, "", 0, 65535, 0, 0, 0, 1, 0, 0},
      {44, "GPSMAP 205", 0, 65535, 0, 0, 1, 1, 0, 0},
      {45, "GPS 90", 0, 65535, 0, 0, 12, 1, 0, 0},
      {47, "GPS 120", 0, 65535, 0, 0, 0, 1, 0, 0},
      {48, "GPSMAP 195", 0, 65535, 0, 0, 13, 1, 0, 0},
      {49, "GPSMAP 130, GPSMAP 175, GPSMAP 230, GPSMAP 235 Sounder", 0, 65535, 0, 0, 2, 1, 0, 0},
      {50, "GPSCOM 170", 0, 65535, 0, 0, 12, 1, 0, 0},
      {52, "GNC 250", 0, 65535, 1, 1, 10, 1, 0, 0},
      {53, "GPSCOM 190", 0, 65535, 0, 0, 12, 1, 0, 0},
      {55, "GPS 120 Chinese", 0, 65535, 0, 0, 0, 1, 0, 0},
      {56, "GPS 38 Chinese, GPS 40 Chinese, GPS 45 Chinese", 0, 65535, 0, 0, 0, 1, 0, 0},
      {59, "GPS II", 0, 65535, 0, 0, 0, 1, 0, 0},
      {61, "GPS 125 Sounder", 0, 65535, 0, 0, 0, 1, 0, 0},
      {62, "GPS 40 Japanese, GPS 38 Japanese", 0, 65535, 0, 0, 0, 1, 0, 0},
      {64, "GNC 250 XL", 0, 65535, 1, 1, 10, 1, 0, 0},
      {71, "GPS III Pilot", 0, 65535, 0, 0, 14, 1, 0, 0},
      {72, "GPS III", 0, 65535, 0, 0, 4, 1, 0, 0},
      {73, "GPS II Plus", 0, 65535, 0, 0, 3, 1, 0, 0},
      {74, "GPS 120 XL", 0, 65535, 0, 0, 0, 1, 0, 0},
      {76, "GPSMAP 130 Chinese, GPSMAP 230 Chinese", 0, 65535, 0, 0, 2, 1, 0, 0},
      {77, "GPS 12, GPS 12 XL", 0, 300, 0, 0, 0, 1, 0, 0},
      {77, "GPS 12, GPS 12 XL", 301, 349, 0, 0, 3, 1, 0, 0},
      {77, "GPS 12, GPS 12 XL", 350, 360, 0, 0, 3, 1, 0, 0},
      {77, "GPS 12, GPS 12 XL", 360, 65535, 0, 0, 3, 1, 0, 0},
      {87, "GPS 12", 0, 65535, 0, 0, 3, 1, 0, 0},
      {95, "GPS 126, GPS 128", 0, 65535, 0, 0, 3, 1, 0, 0},
      {96, "GPS 12, GPS 12 XL, GPS 48", 0, 65535, 0, 0, 3, 1, 0, 0},
      {97, "GPS II Plus", 0, 65535, 0, 0, 3, 1, 0, 0},
      {98, "GNC 300 XL, GPS 155 XL", 0, 65535, 1, 1, 10, 1, 0, 0},
      {100, "GPS 128 Chinese", 0, 65535, 0, 0, 3, 1, 0, 0},
      {105, "GPS 12 XL Japanese", 0, 65535, 0, 0, 3, 1, 0, 0},
      {106, "GPS 12 XL Chinese", 0, 65535, 0, 0, 3, 1, 0, 0},
  };
}

int GarminProductTable::Find(uint16_t productId, uint16_t version) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    const GarminProduct& p = entries_[i];
    // Only low bytes are compared, so ID 285 (0x11D) matches rows for 29 (0x1D). For ID 29 at
    // version 450, the 0..399 row fails and the 400..65535 row is returned.
    if ((p.ProductId & 0xFF) == (productId & 0xFF) && version >= p.MinVersion && version <= p.MaxVersion)
      return static_cast<int>(i);
  }
  return -1;
}

std::string GarminProductTable::Register(uint16_t productId, const std::string& description,
                                         const std::vector<uint8_t>& report) {
  GarminProduct& p = entries_[0];
  // Every field is reset first, so a protocol the report leaves out keeps its default of 0.
  p = GarminProduct{productId, description, 0, 65535, 0, 0, 0, 0, 0, 0};
  std::string text = "Registered Prod ID " + std::to_string(productId) + "  Desc " + description;
  // Reads whole 3-byte entries only; one or two trailing bytes are ignored.
  for (size_t i = 0; i + 3 <= report.size(); i += 3) {
    const char tag = static_cast<char>(report[i]);
    // Little-endian: bytes 0x97, 0x00 give 151, listed as "  D151".
    const int number = report[i + 1] | (report[i + 2] << 8);
    text += "  ";
    text += tag;
    text += std::to_string(number);
    switch (tag) {
      case 'A':
      case 'a':
        // A010 and A011 map to 0 and 1; any other command protocol number is only marked with # in
        // the text.
        if (number == 10 || number == 11)
          p.CommandProtocol = static_cast<uint8_t>(number - 10);
        else
          text += "#";
        break;
      case 'D':
        // Waypoint types become indexes into kWaypointTypeNumbers: D151 gives 11 and D154 gives
        // 13, their positions there. Route headers D200..D202 give 0..2, D210 sets route links,
        // and D300/D301 give track type 0/1.
        if (number >= 100 && number <= 109)
          p.WaypointType = static_cast<uint8_t>(number - 100);
        else if (number == 150 || number == 151 || number == 152)
          p.WaypointType = static_cast<uint8_t>(number - 140);
        else if (number == 154 || number == 155)
          p.WaypointType = static_cast<uint8_t>(number - 141);
        else if (number >= 200 && number <= 202)
          p.RouteHeaderType = static_cast<uint8_t>(number - 200);
        else if (number == 210)
          p.RouteLinks = 1;
        else if (number == 300 || number == 301)
          p.TrackType = static_cast<uint8_t>(number - 300);
        else
          text += "#?";
        break;
      case 'L':
        // L001 and L002 map to 0 and 1.
        if (number == 1 || number == 2)
          p.LinkProtocol = static_cast<uint8_t>(number - 1);
        else
          text += "#";
        break;
      // Unknown tags are listed and marked but change nothing.
      default: text += "#";
    }
  }
  return text;
}

}  // namespace gps
