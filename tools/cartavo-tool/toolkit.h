#pragma once
// What every cartavo-tool subcommand shares: the command registry, option parsing and
// the line filter (one result line per input line, "error: <reason>" on failures).
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "geodesy/coordinates.h"
#include "maplib/landsurveyfile.h"
#include "maplib/tilestore.h"
#include "maplib/userinterface.h"

namespace tool {

// Command-line arguments of one subcommand: `--name value` options, `--flag` switches
// and positional arguments.
class Args {
 public:
  // `valued` lists the options that take a value, `flags` those that do not; anything
  // else starting with "--" is a usage error.
  Args(const std::vector<std::string>& argv, const std::vector<std::string>& valued,
       const std::vector<std::string>& flags);
  std::optional<std::string> Value(const std::string& name) const;
  bool Flag(const std::string& name) const;
  const std::vector<std::string>& Positional() const { return positional_; }

 private:
  std::map<std::string, std::string> values_;
  std::vector<std::string> flags_;
  std::vector<std::string> positional_;
};

// Thrown for a bad command line (exit status 2 with the usage text).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Throws (exit status 1 with "cartavo-tool CMD: <what>") unless `path` names a file
// that can be read: "cannot open X: no such file", "... is a folder", "... permission
// denied".
void RequireReadableFile(const std::filesystem::path& path);
// The same for a folder: "<what> X: no such folder".
void RequireFolder(const std::filesystem::path& path, const std::string& what);

// The elevation tile places of --base DIR, --cache DIR and --search DIR;DIR (the
// option names every elevation command takes). UsageError when none is given; exits
// with "no elevation tiles in X: no such folder" for a folder that is not there.
maplib::IDZSearchPlaces ElevationPlaces(const Args& args);

// Opens the Public Land Survey data file given with --plx (its index and meridian list
// are built beside it when missing, or kept in memory where they cannot be written).
// UsageError without the option; exits with the status text when the file cannot be used.
void OpenLandSurvey(const Args& args, maplib::LandSurvey& pls);

// Thrown while handling one input line; becomes "error: <what>" on that line.
struct LineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Command {
  std::string name;
  std::string usage;    // one line: the arguments after the name
  std::string summary;  // one line: what it does
  std::function<int(const std::vector<std::string>& argv)> run;
};

// Registers a command at static initialisation: `static tool::Registrar r{{...}};`
struct Registrar {
  explicit Registrar(Command c);
};
const std::map<std::string, Command>& Commands();

// Reads standard input line by line (UTF-8), hands each non-blank line to `handle` as
// Windows-1252 text and writes its result (converted back to UTF-8) as one line.
// Blank lines are copied through. Returns 1 if any line failed, else 0.
int FilterLines(const std::function<std::string(const std::string& line)>& handle);
int FilterLines(std::istream& in, std::ostream& out, const std::function<std::string(const std::string& line)>& handle);

// Numbers of an input line separated by blanks, tabs or commas; throws LineError when
// a field does not convert or the count differs from `expected`.
std::vector<long double> NumbersOf(const std::string& line, size_t expected);

// "NAD27", "NAD83", "WGS84", "WGS72" (any case) to the datum byte; UsageError otherwise.
geodesy::GeodeticDatum DatumOption(const std::string& text);

// A latitude/longitude pair from "lat lon"; throws LineError outside +-90 / +-360.
geodesy::LatLon LatLonOf(const std::string& line);
std::string LatLonText(const geodesy::LatLon& ll);  // "lat lon", 9 decimals

// For commands that drive a library part written for the viewer: its message boxes
// become lines on standard error, each followed by the cause the part logged for it
// ("... writing out.bmp failed: No space left on device"). Windows-1252 texts are
// printed as UTF-8.
class PrintingUI : public maplib::SilentUserInterface {
 public:
  void Log(const std::string& line) override { cause_ = line; }
  void Message(maplib::MessageKind kind, const std::string& text) override;

 private:
  std::string cause_;
};

}  // namespace tool
