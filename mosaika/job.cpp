/*
 * Reads and writes a job's settings through an INI file, turning the file's path texts into paths
 * and its corner floats into 15-digit text, and maps the source scale list items to map types and
 * scale texts. ReadJob passes each member's current value as the default, so a key missing from
 * the file leaves the member as DefaultJob or an earlier read set it. Only the fixed point and the
 * ".CV3" compression are checked and pulled back into range. WriteJob writes the same keys back,
 * except XLog.
 */
#include "mosaika/job.h"

#include <cmath>
#include <cstdio>

#include "maplib/inifile.h"
#include "maplib/winpath.h"

namespace mosaika {

namespace fs = std::filesystem;

namespace {

// The section of every key except the corner coordinates, which sit under "NW" and "SE".
constexpr const char* kConfig = "Config";

// A path as a job file holds it: a plain name lies in `seamerDir`; a path with a folder
// (either separator, a Windows drive mapped through [DRIVES]) is resolved as a setting.
fs::path JobPath(const std::string& text, const fs::path& seamerDir, const fs::path& fallback) {
  // An absent or empty key keeps the path the job already had. Example: "west.bmp" becomes
  // seamerDir/west.bmp, while "D:\maps\west.bmp" goes through ResolveSettingPath and falls back
  // when that yields nothing.
  if (text.empty()) return fallback;
  if (text.find_first_of("/\\") == std::string::npos) return seamerDir / text;
  const auto resolved = maplib::ResolveSettingPath(text, seamerDir);
  return resolved ? *resolved : fallback;
}

long double ReadJobFloat(const maplib::IniFile& ini, const char* section, const char* key, long double def) {
  return ini.ReadFloat(section, key, def);
}

}  // namespace

std::string JobFloatText(long double value) {
  // Infinities and NaN are written as "0.0".
  if (!std::isfinite(value)) return "0.0";
  char text[64];
  // %.15Lg keeps 15 significant digits and drops trailing zeros: -120.125 is written "-120.125",
  // and 1e-20 comes out in exponent form.
  std::snprintf(text, sizeof text, "%.15Lg", value);
  return text;
}

MosaikaJob DefaultJob(const fs::path& seamerDir) {
  MosaikaJob job;
  job.exportFile = seamerDir / "default.bmp";
  job.mapFile = seamerDir / "Mosaika.CV3";
  return job;
}

void ReadJob(const maplib::IniFile& ini, const fs::path& seamerDir, MosaikaJob& job) {
  job.units = ini.ReadInteger(kConfig, "Units", job.units);
  job.coordinateStyle = ini.ReadInteger(kConfig, "CoorType", job.coordinateStyle);
  job.fastSeek = ini.ReadBool(kConfig, "FastSeek", job.fastSeek);
  job.sourceScale = ini.ReadInteger(kConfig, "SourceMapScale", job.sourceScale);
  job.northWest.X = ReadJobFloat(ini, "NW", "LON", job.northWest.X);
  job.northWest.Y = ReadJobFloat(ini, "NW", "LAT", job.northWest.Y);
  job.southEast.X = ReadJobFloat(ini, "SE", "LON", job.southEast.X);
  job.southEast.Y = ReadJobFloat(ini, "SE", "LAT", job.southEast.Y);
  job.fixedPoint = ini.ReadInteger(kConfig, "FavorTag", job.fixedPoint);
  // A FavorTag outside 0..2 falls back to holding the centre; for example, 7 or -1 gives
  // kFixCentre.
  if (job.fixedPoint < kFixNorthWest || job.fixedPoint > kFixCentre) job.fixedPoint = kFixCentre;
  job.exportFile = JobPath(ini.ReadString(kConfig, "OutFile", ""), seamerDir, job.exportFile);
  job.compress = ini.ReadBool(kConfig, "Compress", job.compress);
  job.mapFile = JobPath(ini.ReadString(kConfig, "CRVFile", ""), seamerDir, job.mapFile);
  // The extension is forced whatever the file said: "maps/west.bmp" becomes "maps/west.CV3", and a
  // name without an extension gains one.
  job.mapFile.replace_extension(".CV3");
  job.cv3Compression = ini.ReadInteger(kConfig, "CRVComp", job.cv3Compression);
  // Outside 0..2 the compression becomes low (2).
  if (job.cv3Compression < kCV3Maximum || job.cv3Compression > kCV3Low) job.cv3Compression = kCV3Low;
  job.toViewer = ini.ReadBool(kConfig, "CRVType", job.toViewer);
  job.recollar = ini.ReadBool(kConfig, "Recollar", job.recollar);
  job.utmGrid = ini.ReadBool(kConfig, "UTMGrid", job.utmGrid);
  job.latLonGrid = ini.ReadBool(kConfig, "LLGrid", job.latLonGrid);
  job.addScale = ini.ReadBool(kConfig, "AddScale", job.addScale);
  job.title = ini.ReadString(kConfig, "MapTitle", job.title);
  job.extraLog = ini.ReadBool(kConfig, "XLog", job.extraLog);
}

void WriteJob(maplib::IniFile& ini, const MosaikaJob& job) {
  ini.WriteInteger(kConfig, "Units", job.units);
  ini.WriteInteger(kConfig, "CoorType", job.coordinateStyle);
  ini.WriteBool(kConfig, "FastSeek", job.fastSeek);
  ini.WriteInteger(kConfig, "SourceMapScale", job.sourceScale);
  // The corners go out as text from JobFloatText, with 15 significant digits, not through an
  // integer or bool writer.
  ini.WriteString("NW", "LON", JobFloatText(job.northWest.X));
  ini.WriteString("NW", "LAT", JobFloatText(job.northWest.Y));
  ini.WriteString("SE", "LON", JobFloatText(job.southEast.X));
  ini.WriteString("SE", "LAT", JobFloatText(job.southEast.Y));
  ini.WriteInteger(kConfig, "FavorTag", job.fixedPoint);
  ini.WriteString(kConfig, "OutFile", job.exportFile.string());
  ini.WriteBool(kConfig, "Compress", job.compress);
  ini.WriteString(kConfig, "CRVFile", job.mapFile.string());
  ini.WriteInteger(kConfig, "CRVComp", job.cv3Compression);
  ini.WriteBool(kConfig, "CRVType", job.toViewer);
  ini.WriteBool(kConfig, "Recollar", job.recollar);
  ini.WriteBool(kConfig, "UTMGrid", job.utmGrid);
  ini.WriteBool(kConfig, "LLGrid", job.latLonGrid);
  ini.WriteBool(kConfig, "AddScale", job.addScale);
  ini.WriteString(kConfig, "MapTitle", job.title);
}

int SourceMapType(int item) {
  // Items map to types 0→1, 1→4, 2→3, 3→2; any other item, including -1, gives type 1, the same as
  // the 1:24,000 item.
  static const int kTypes[] = {1, 4, 3, 2};
  return item >= 0 && item < 4 ? kTypes[item] : 1;
}

std::string SourceScaleText(int item) {
  static const char* const kTexts[] = {"1:24,000", "1:63,360 (Alaska)", "1:100,000", "1:250,000"};
  return item >= 0 && item < 4 ? kTexts[item] : "Scale Not Selected";
}

fs::path ProgramSideFile(const fs::path& program, const std::string& extension) {
  fs::path p = program;
  // replace_extension swaps the program's own extension, if it has one: with ".LOG",
  // "/opt/mosaika" becomes "/opt/mosaika.LOG".
  p.replace_extension(extension);
  return p;
}

fs::path CommandLineJobPath(const std::string& argument, const fs::path& seamerDir) {
  // Only a name with no separator is sent to seamerDir. "west" becomes seamerDir/west.mkc and
  // "west.job" keeps its extension, while "jobs/west" stays relative to the current directory and
  // becomes "jobs/west.mkc".
  fs::path p = argument.find_first_of("/\\") == std::string::npos ? seamerDir / argument : fs::path(argument);
  if (!p.has_extension()) p += ".mkc";
  return p;
}

}  // namespace mosaika
