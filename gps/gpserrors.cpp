/*
 * Turns a receiver result code into the text shown to the user. A switch gives a fixed text for
 * each code of the GpsError enumeration, and any other number falls through to a generic text that
 * carries the number itself.
 */
#include "gps/gpserrors.h"

namespace gps {

// Every named text starts with a blank, so it stays apart from words it is appended to. The
// default text has no leading blank.
std::string ErrorToStr(int32_t code) {
  switch (code) {
    case kNoError: return " No Error";
    case kTooManyRequests: return " Too many concurent requests";
    case kUnknownDevice: return " Unknown GPS device type.";
    case kWrongPacketId: return " GPS returned wrong packet ID";
    case kBadWaypointType: return " GPS has bad waypoint type";
    case kBadDataType: return " GPS has bad data type, this program may not know about your GPS type";
    case kNaked: return " GPS NAKed packet";
    case kTooLittleData: return " GPS returned too little data for request";
    case kUnknownResponse: return " GPS unknown responce";
    case kOutOfRange: return " GPS returned value out of range";
    case kBadChecksum: return " GPS returned incorrect message checksum";
    case kTimedOut:
      // Adjacent string literals are joined into one by the compiler, so the three pieces form a
      // single message.
      return " GPS timed out after request. Is the GPS turned on? Is the GPS interface port enabled and configured? "
             "Is the serial cable connected? Is the GPS serial interface enabled? Is the correct COM port, baud rate, "
             "databits and parity set?";
    case kRequestTooLarge: return " Programmer requested too much data";
    case kNoCoordinates: return " No coordinates (selected or available) to transfer";
    case kUserAborted: return " User aborted transaction (WantToQuit)";
    case kNoRoomForWaypoints:
      return " GPS No room for waypoints in device! Erase some existing waypoints and try again.";
    case kTooManyDataBytes: return " Packet indicates too many data bytes";
    case kNotForNmea: return " Waypoints, Route and Track transfer not supported for NMEA devices.";
    case kNoRoom:
      return " GPS No room for new track or waypoint. Please delete waypoints to make room for this operation";
    case kBadTrackNumber:
      return " GPS Bad track number. This particular GPS does not have that track number, please try a lower track "
             "number.";
    case kBadRouteNumber: return " GPS bad route number in request";
    case kBadWaypointNumber: return " GPS bad waypoint number in request";
    case kInvalidWaypoint: return " GPS requested invalid waypoint";
    // A code with no case of its own gives the generic text with its number, and std::to_string
    // keeps the sign. For example, -4102 lies between kBadChecksum and kOutOfRange, so it gives
    // "GPSDriver Unknown Error: -4102".
    default: return "GPSDriver Unknown Error: " + std::to_string(code);
  }
}

}  // namespace gps
