#pragma once
// The result codes of every receiver operation (0 = success) and their texts.
#include <cstdint>
#include <string>

namespace gps {

enum GpsError : int32_t {
  kNoError = 0,
  kTooManyRequests = -4999,
  kUnknownDevice = -4900,
  kWrongPacketId = -4109,
  kBadWaypointType = -4108,
  kBadDataType = -4107,
  kNaked = -4106,
  kTooLittleData = -4105,
  kUnknownResponse = -4104,
  kOutOfRange = -4103,
  kBadChecksum = -4101,
  kTimedOut = -4100,
  kRequestTooLarge = -4006,
  kNoCoordinates = -3011,
  kUserAborted = -3010,
  kNoRoomForWaypoints = -3009,
  kTooManyDataBytes = -3008,
  kNotForNmea = -3007,
  kNoRoom = -3005,
  kBadTrackNumber = -3004,
  kBadRouteNumber = -3003,
  kBadWaypointNumber = -3002,
  kInvalidWaypoint = -3001,
};

// The text of a code; each begins with a blank. Codes without a text of their own give
// "GPSDriver Unknown Error: " and the number.
std::string ErrorToStr(int32_t code);

}  // namespace gps
