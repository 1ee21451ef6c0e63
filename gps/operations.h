#pragma once
// The six receiver operations (test the link, get waypoints, send waypoints, send a
// route, get a route, get a track) for the selected brand, between the coordinate list
// and the receiver protocols. Every operation returns a result code (gpserrors.h).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gps/coordinatelist.h"

namespace gps {

class GpsDriver;

// The "GPS Brand" choice; its list index is what the settings keep.
enum class Brand : int { Lowrance = 0, Garmin = 1, Magellan = 2, NmeaOnly = 3, Brunton = 4 };
inline constexpr int kBrandCount = 5;
inline constexpr int kNoBrand = -1;
// "Eagle Lowrance", "Garmin", "Magellan", "NMEA Only", "Brunton MNS"; empty outside.
std::string BrandCaption(int brand);

// What every brand's operations share: the link, the settings of the list conversions,
// the status line, the questions to the user and the abort request.
struct OperationContext {
  explicit OperationContext(GpsDriver& d) : Driver(d) {}
  GpsDriver& Driver;
  ListSettings Settings;
  std::function<void(const std::string&)> Status;
  // A question with the buttons Yes and Cancel; true for Yes. Unset: Cancel.
  std::function<bool(const std::string&)> AskYesCancel;
  // Set by "Abort Transaction"; transfers that can stop between records test it.
  bool AbortRequested = false;

  void ShowStatus(const std::string& text) const;
  // The status line and the driver log.
  void StatusAndLog(const std::string& text) const;
  bool Ask(const std::string& question) const { return AskYesCancel && AskYesCancel(question); }
};

// One brand's operations. The lists hold coordinate-list lines.
class BrandOperations {
 public:
  virtual ~BrandOperations() = default;
  virtual int32_t TestLink(std::string& text) = 0;
  virtual int32_t GetWaypoints(CoordinateList& out) = 0;
  virtual int32_t SendWaypoints(const CoordinateList& lines) = 0;
  virtual int32_t SendRoute(int number, const std::string& name, const CoordinateList& lines) = 0;
  virtual int32_t GetRoute(int number, CoordinateList& out) = 0;
  virtual int32_t GetTrack(int number, CoordinateList& out) = 0;
  // Receivers that can erase all their waypoints at once; the others say kUnknownDevice.
  virtual int32_t EraseAllWaypoints();
};

// The operations of `brand`; nothing for a brand without them (the dispatcher then
// answers kUnknownDevice).
std::unique_ptr<BrandOperations> MakeBrandOperations(Brand brand, OperationContext& context);

// Runs an operation for a brand index. An index outside the brands, or a brand whose
// operations are not there, gives kUnknownDevice. Lists filled by an operation are
// cleared first; lines already received stay in them when it fails, and a success ends
// with the names resolved.
class GpsOperations {
 public:
  explicit GpsOperations(OperationContext& context);
  ~GpsOperations();

  OperationContext& Context() { return context_; }
  // Puts other operations in place of a brand's (tests, or a brand added later).
  void SetOperations(Brand brand, std::unique_ptr<BrandOperations> operations);

  int32_t GPSTestLink(int brand, std::string& text);
  int32_t GPSGetWaypoints(int brand, CoordinateList& out);
  int32_t GPSSendWaypoints(int brand, const CoordinateList& lines);
  int32_t GPSSendRoute(int brand, int number, const std::string& name, const CoordinateList& lines);
  int32_t GPSGetRoute(int brand, int number, CoordinateList& out);
  int32_t GPSGetTrack(int brand, int number, CoordinateList& out);
  int32_t GPSEraseAllWaypoints(int brand);

 private:
  BrandOperations* For(int brand);
  int32_t Resolved(int32_t code, CoordinateList& out);
  OperationContext& context_;
  std::array<std::unique_ptr<BrandOperations>, kBrandCount> brands_;
};

// The brand that only streams positions: every transfer is refused with kNotForNmea.
class NmeaOnlyOperations : public BrandOperations {
 public:
  explicit NmeaOnlyOperations(OperationContext& context) : context_(context) {}
  int32_t TestLink(std::string& text) override;
  int32_t GetWaypoints(CoordinateList& out) override;
  int32_t SendWaypoints(const CoordinateList& lines) override;
  int32_t SendRoute(int number, const std::string& name, const CoordinateList& lines) override;
  int32_t GetRoute(int number, CoordinateList& out) override;
  int32_t GetTrack(int number, CoordinateList& out) override;

 private:
  int32_t Refuse(const std::string& text);
  OperationContext& context_;
};

}  // namespace gps
