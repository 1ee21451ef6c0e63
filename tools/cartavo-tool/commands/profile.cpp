// profile: the elevation profile along a line through two or more positions, from the
// .idz elevation tiles. One line per sample, then the profile's totals.
#include <iostream>

#include "common/numtext.h"
#include "maplib/elevprofile.h"
#include "toolkit.h"

namespace {

// Fixed-point text with the given number of decimals: three for distances and two for elevations
// below.
std::string Metres(long double v, int decimals) { return common::FixedText(v, decimals); }

int Run(const std::vector<std::string>& argv) {
  tool::Args args(argv, {"base", "cache", "search", "datum"}, {"smooth"});
  // Each positional argument is one "lat lon" pair, such as "45.5 -122.6", and a line needs at
  // least two of them.
  if (args.Positional().size() < 2) throw tool::UsageError("give at least two positions");
  std::vector<geodesy::LatLon> line;
  const geodesy::GeodeticDatum datum = tool::DatumOption(args.Value("datum").value_or("NAD27"));
  for (const std::string& text : args.Positional()) {
    try {
      line.push_back(tool::LatLonOf(text));
    } catch (const tool::LineError& e) {
      // A bad position here is a command-line fault, so its LineError becomes a UsageError that
      // names the argument, and main answers it with status 2 and the usage text.
      throw tool::UsageError("\"" + text + "\": " + e.what());
    }
    // Every position is tagged with the --datum datum, which is NAD27 when the option is absent.
    line.back().Datum = datum;
  }
  maplib::IDZTileStore store;
  // ElevationPlaces checks the --base and --search folders before any tile is read.
  store.SetPlaces(tool::ElevationPlaces(args));
  const maplib::ElevProfile p = maplib::BuildProfile(store, line, args.Flag("smooth"));
  // With fewer than two samples the whole command fails with status 1, because this is not a
  // per-line error.
  if (p.Points.size() < 2) throw std::runtime_error("not enough elevations along the line to profile");
  std::string out;
  for (size_t i = 0; i < p.Points.size(); ++i) {
    const maplib::ElevPoint& e = p.Points[i];
    // Slope is taken from the whole profile at each sample index. Each line reads: map distance,
    // ground distance, elevation, slope, position.
    out += Metres(e.MapDist, 3) + " " + Metres(e.GroundDist, 3) + " " + Metres(e.Elevation, 2) + " " +
           common::FixedText(maplib::SlopeDegrees(p, static_cast<int>(i)), 1) + " " + tool::LatLonText(e.Position) +
           "\n";
  }
  // The totals follow the sample lines, one "name value" pair per line.
  out += "samples " + std::to_string(p.Points.size()) + "\n";
  out += "map_distance " + Metres(p.MapDist, 3) + "\n";
  out += "ground_distance " + Metres(p.GroundDist, 3) + "\n";
  out += "climb " + Metres(p.Climb, 2) + "\n";
  out += "drop " + Metres(p.Drop, 2) + "\n";
  out += "min " + Metres(p.MinElev, 2) + "\n";
  out += "max " + Metres(p.MaxElev, 2) + "\n";
  std::cout << out;
  return 0;
}

const tool::Registrar kRegistrar{
    {"profile",
     "--base DIR [--cache DIR] [--search DIR;DIR] [--smooth] [--datum NAD27|NAD83|WGS84|WGS72] \"lat lon\" \"lat lon\" "
     "...",
     "elevation profile along the line through the positions: per sample map and ground distance (m), elevation "
     "(m), slope (degrees), WGS84 lat lon; then samples, map_distance, ground_distance, climb, drop, min, max",
     Run}};

}  // namespace
