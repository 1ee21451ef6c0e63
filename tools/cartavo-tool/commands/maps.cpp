// maps: the maps of a map set, one a line, or those that cover a position.
#include <iostream>
#include <optional>

#include "common/diagnostics.h"
#include "common/numtext.h"
#include "common/text1252.h"
#include "geodesy/coordparse.h"
#include "maplib/mapsets.h"
#include "maplib/mapsettable.h"
#include "maplib/maptable.h"
#include "toolkit.h"

namespace {

// A map type outside the five listed here is shown as "unknown".
std::string ScaleText(maplib::MapType type) {
  switch (type) {
    case maplib::kMap24K: return "1:24,000";
    case maplib::kMap250K: return "1:250,000";
    case maplib::kMap100K: return "1:100,000";
    case maplib::kMap63K: return "1:63,360";
    case maplib::kMapZ: return "Z";
    default: return "unknown";
  }
}

int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"mapset", "at"}, {});
  const auto dir = args.Value("mapset");
  if (!dir) throw tool::UsageError("--mapset DIR is needed");
  if (args.Positional().size() != 1) throw tool::UsageError("one map-set code is needed");
  // The folder is checked first, and then the code is turned into the set's file names; an empty
  // map-information path means the code was not recognised.
  tool::RequireFolder(*dir, "map-set folder");
  const std::string code = args.Positional()[0];
  const maplib::MapSetFiles files = maplib::MapSetFilesOf(*dir, code);
  if (files.MapInfo.empty()) throw tool::UsageError("'" + code + "' is no map-set code");
  tool::RequireReadableFile(files.MapInfo);

  maplib::MapTable table;
  const maplib::MapSetTable& mapSets = maplib::KnownMapSets();
  common::CollectingDiagnosticSink problems;
  // Each problem the load reports is printed before the result is judged; when the load fails
  // without reporting any problem, a generic "cannot read" line is printed instead.
  const bool read = table.Load(
      files.MapInfo, false, [&](const std::string& base) { return mapSets.MatchMapSetCode(base); }, &problems);
  for (const common::Diagnostic& d : problems.reported)
    std::cerr << "cartavo-tool maps: " << common::Utf8From1252(d.text) << "\n";
  if (!read) {
    if (problems.reported.empty()) std::cerr << "cartavo-tool maps: cannot read " << files.MapInfo.string() << "\n";
    return 1;
  }

  std::optional<geodesy::LatLon> at;
  if (const auto text = args.Value("at")) {
    geodesy::ParserState parser;
    // The parser is given this table's set extent, so which of two bare numbers is the latitude is
    // decided by this map set's extent; the UTF-8 argument is converted to code page 1252 before
    // parsing.
    parser.Extent = table.SetExtent();
    geodesy::LatLon ll;
    std::string comment, cleaned, problem;
    if (!geodesy::ParseCoordinate(common::Cp1252FromUtf8(*text), ll, comment, cleaned, parser, &problem))
      throw tool::UsageError("--at '" + *text + "' is not a position" + (problem.empty() ? "" : ": " + problem));
    at = ll;
  }

  // File name, map name, scale, then north, south, west and east limits in degrees.
  size_t shown = 0;
  // Without --at every record is listed; with it, only the records for which PointInMap is true.
  for (size_t i = 0; i < table.Count(); ++i) {
    const maplib::MapInfoRecord& r = table[i];
    if (at && !maplib::PointInMap(*at, r)) continue;
    // The fields are tab-separated and the limits are given with six decimals.
    std::cout << common::Utf8From1252(r.Filename) << "\t" << common::Utf8From1252(r.MapName) << "\t"
              << ScaleText(table.TypeOf(static_cast<int>(i))) << "\tN " << common::FixedText(r.NorthLat, 6) << " S "
              << common::FixedText(r.SouthLat, 6) << " W " << common::FixedText(r.WestLon, 6) << " E "
              << common::FixedText(r.EastLon, 6) << "\n";
    ++shown;
  }
  // A position that no map covers is an error, even when the table itself read cleanly.
  if (at && shown == 0) {
    std::cerr << "cartavo-tool maps: no map of " << code << " covers " << *args.Value("at") << "\n";
    return 1;
  }
  // A table that read but reported problems still gives exit status 1.
  return problems.reported.empty() ? 0 : 1;
}

const tool::Registrar kRegistrar{{"maps", "--mapset DIR CODE [--at POSITION]",
                                  "the maps of a map set (file, name, scale, N S W E limits), or those at a position",
                                  Run}};

}  // namespace
