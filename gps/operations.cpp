/*
 * Dispatches each GPS operation by brand number to a per-brand BrandOperations object.
 * GpsOperations builds one object per brand at construction through MakeBrandOperations, all
 * sharing one context, and SetOperations can replace any of them. Each GPS method looks up the
 * brand and gives kUnknownDevice when the number is out of range or its slot is null; the read
 * methods clear their output first and resolve names only on kNoError. NmeaOnlyOperations refuses
 * every transfer with kNotForNmea.
 */
#include "gps/operations.h"

#include "common/text1252.h"
#include "gps/bruntonoperations.h"
#include "gps/garminoperations.h"
#include "gps/gpsdriver.h"
#include "gps/gpserrors.h"
#include "gps/lowranceoperations.h"
#include "gps/magellanoperations.h"

namespace gps {

std::string BrandCaption(int brand) {
  static const char* const kCaptions[kBrandCount] = {"Eagle Lowrance", "Garmin", "Magellan", "NMEA Only",
                                                     "Brunton MNS"};
  // An out-of-range brand number gives empty text.
  return brand >= 0 && brand < kBrandCount ? kCaptions[brand] : "";
}

void OperationContext::ShowStatus(const std::string& text) const {
  // The status callback is optional; when it is empty, nothing is shown.
  if (Status) Status(text);
}

void OperationContext::StatusAndLog(const std::string& text) const {
  ShowStatus(text);
  // The log entry is written whether or not a status callback is set.
  Driver.Log(text);
}

// The base version reports kUnknownDevice.
int32_t BrandOperations::EraseAllWaypoints() { return kUnknownDevice; }

std::unique_ptr<BrandOperations> MakeBrandOperations(Brand brand, OperationContext& context) {
  switch (brand) {
    case Brand::Garmin: return std::make_unique<GarminOperations>(context);
    case Brand::NmeaOnly: return std::make_unique<NmeaOnlyOperations>(context);
    case Brand::Lowrance: return std::make_unique<LowranceOperations>(context);
    case Brand::Magellan: return std::make_unique<MagellanOperations>(context);
    case Brand::Brunton: return std::make_unique<BruntonOperations>(context);
  }
  // A brand value outside the listed cases gives null, which For then reports as kUnknownDevice.
  return nullptr;
}

GpsOperations::GpsOperations(OperationContext& context) : context_(context) {
  // Slot b holds the operations for Brand b, in order from 0 to kBrandCount - 1.
  for (int b = 0; b < kBrandCount; ++b)
    brands_[static_cast<size_t>(b)] = MakeBrandOperations(static_cast<Brand>(b), context_);
}

GpsOperations::~GpsOperations() = default;

void GpsOperations::SetOperations(Brand brand, std::unique_ptr<BrandOperations> operations) {
  // Passing null empties the slot, so that brand then gives kUnknownDevice.
  brands_[static_cast<size_t>(brand)] = std::move(operations);
}

BrandOperations* GpsOperations::For(int brand) {
  return brand >= 0 && brand < kBrandCount ? brands_[static_cast<size_t>(brand)].get() : nullptr;
}

int32_t GpsOperations::Resolved(int32_t code, CoordinateList& out) {
  // Names are resolved only after a successful read; any error code is returned as is.
  if (code == kNoError) ResolveNames(out, context_.Status);
  return code;
}

int32_t GpsOperations::GPSTestLink(int brand, std::string& text) {
  BrandOperations* ops = For(brand);
  if (!ops) {
    // Only TestLink also fills the text with the error.
    text = ErrorToStr(kUnknownDevice);
    return kUnknownDevice;
  }
  return ops->TestLink(text);
}

int32_t GpsOperations::GPSGetWaypoints(int brand, CoordinateList& out) {
  // Cleared before the lookup, so an unknown brand still leaves an empty list.
  out.clear();
  BrandOperations* ops = For(brand);
  return ops ? Resolved(ops->GetWaypoints(out), out) : kUnknownDevice;
}

int32_t GpsOperations::GPSSendWaypoints(int brand, const CoordinateList& lines) {
  BrandOperations* ops = For(brand);
  if (!ops) return kUnknownDevice;
  // An empty list is refused before the device is used; it goes to the log only, not the status.
  if (lines.empty()) {
    context_.Driver.Log("No waypoints to send");
    return kNoCoordinates;
  }
  return ops->SendWaypoints(lines);
}

int32_t GpsOperations::GPSSendRoute(int brand, int number, const std::string& name, const CoordinateList& lines) {
  BrandOperations* ops = For(brand);
  // The route name is upper-cased before it reaches the brand; unlike SendWaypoints, an empty list
  // is passed on.
  return ops ? ops->SendRoute(number, common::UpperAscii(name), lines) : kUnknownDevice;
}

int32_t GpsOperations::GPSGetRoute(int brand, int number, CoordinateList& out) {
  out.clear();
  BrandOperations* ops = For(brand);
  return ops ? Resolved(ops->GetRoute(number, out), out) : kUnknownDevice;
}

int32_t GpsOperations::GPSGetTrack(int brand, int number, CoordinateList& out) {
  out.clear();
  BrandOperations* ops = For(brand);
  return ops ? Resolved(ops->GetTrack(number, out), out) : kUnknownDevice;
}

int32_t GpsOperations::GPSEraseAllWaypoints(int brand) {
  BrandOperations* ops = For(brand);
  return ops ? ops->EraseAllWaypoints() : kUnknownDevice;
}

int32_t NmeaOnlyOperations::Refuse(const std::string& text) {
  context_.StatusAndLog(text);
  return kNotForNmea;
}

int32_t NmeaOnlyOperations::TestLink(std::string& text) {
  // Sets only the text, with no status or log, yet still returns kNotForNmea.
  text = "NMEA Only GPS Device";
  return kNotForNmea;
}

int32_t NmeaOnlyOperations::GetWaypoints(CoordinateList&) {
  return Refuse("Can not read waypoints from NMEA only device!");
}

int32_t NmeaOnlyOperations::SendWaypoints(const CoordinateList&) {
  return Refuse("Can not set waypoints to NMEA only device!");
}

int32_t NmeaOnlyOperations::SendRoute(int, const std::string&, const CoordinateList&) {
  return Refuse("Can not set route to NMEA only device!");
}

int32_t NmeaOnlyOperations::GetRoute(int, CoordinateList&) {
  return Refuse("Can not read route from NMEA only device!");
}

int32_t NmeaOnlyOperations::GetTrack(int, CoordinateList&) {
  return Refuse("Can not get track from NMEA only device!");
}

}  // namespace gps
