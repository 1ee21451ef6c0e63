/*
 * Reads and writes the two per-code configuration sections of a map set through IniFile. Each
 * section's keys sit in a table that pairs the key name with a pointer to member. Reading and
 * writing loop over the same table, so both use identical key names.
 */
#include "maplib/maprestore.h"

#include <utility>

namespace maplib {

namespace {
const char* const kMapNameKey = "MapName";
// Adding a pair here adds that integer field to both ReadMapRestore and WriteMapRestore.
const std::pair<const char*, int MapSetRestore::*> kRestoreNumberKeys[] = {
    {"MapCenterX", &MapSetRestore::CenterX}, {"MapCenterY", &MapSetRestore::CenterY}, {"Zoom", &MapSetRestore::Zoom}};
const std::pair<const char*, long double geodesy::LatLon::*> kSpikeKeys[] = {{"LLX", &geodesy::LatLon::X},
                                                                             {"LLY", &geodesy::LatLon::Y}};
}  // namespace

std::string MapRestoreSection(const std::string& code) { return code + "_MapRestore"; }
std::string MeasurementBaseSection(const std::string& code) { return code + "_MeasurementBase"; }

MapSetRestore ReadMapRestore(const IniFile& ini, const std::string& code) {
  const std::string s = MapRestoreSection(code);
  // A default-constructed record supplies each key's fallback: an empty name, centre 0,0 and zoom
  // 100.
  const MapSetRestore defaults;
  MapSetRestore r;
  r.MapName = ini.ReadString(s, kMapNameKey, defaults.MapName);
  // Each key falls back on its own, so a section holding only Zoom keeps the default centre.
  for (const auto& [name, member] : kRestoreNumberKeys) r.*member = ini.ReadInteger(s, name, defaults.*member);
  return r;
}

void WriteMapRestore(IniFile& ini, const std::string& code, const MapSetRestore& r) {
  const std::string s = MapRestoreSection(code);
  ini.WriteString(s, kMapNameKey, r.MapName);
  for (const auto& [name, member] : kRestoreNumberKeys) ini.WriteInteger(s, name, r.*member);
}

geodesy::LatLon ReadMeasurementBase(const IniFile& ini, const std::string& code, const geodesy::LatLon& current) {
  const std::string s = MeasurementBaseSection(code);
  geodesy::LatLon ll = current;
  // Each coordinate falls back separately to `current`, so a section with only LLX keeps the
  // current Y.
  for (const auto& [name, member] : kSpikeKeys) ll.*member = ini.ReadFloat(s, name, current.*member);
  return ll;
}

void WriteMeasurementBase(IniFile& ini, const std::string& code, const geodesy::LatLon& spike) {
  const std::string s = MeasurementBaseSection(code);
  for (const auto& [name, member] : kSpikeKeys) ini.WriteFloat(s, name, spike.*member);
}

}  // namespace maplib
