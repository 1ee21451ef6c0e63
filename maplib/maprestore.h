#pragma once
// What the configuration says about the last run of each map set, in sections named after
// its code: "<code>_MapRestore" (the map shown, where and how large) and
// "<code>_MeasurementBase" (the measurement spike).
#include <string>

#include "geodesy/coordinates.h"
#include "maplib/inifile.h"

namespace maplib {

// The defaults here are also what a map set without a stored section reads as.
struct MapSetRestore {
  std::string MapName;           // a Mosaika map by its full path
  int CenterX = 0, CenterY = 0;  // image pixel at the view centre
  int Zoom = 100;                // percent
};
std::string MapRestoreSection(const std::string& code);
std::string MeasurementBaseSection(const std::string& code);
MapSetRestore ReadMapRestore(const IniFile& ini, const std::string& code);
void WriteMapRestore(IniFile& ini, const std::string& code, const MapSetRestore& r);
// LLX/LLY; `current` gives the defaults (the spike already in force).
geodesy::LatLon ReadMeasurementBase(const IniFile& ini, const std::string& code, const geodesy::LatLon& current);
void WriteMeasurementBase(IniFile& ini, const std::string& code, const geodesy::LatLon& spike);

}  // namespace maplib
