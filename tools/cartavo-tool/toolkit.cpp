/*
 * Implements the helpers that every subcommand shares. Args parses the options. Registrar objects
 * fill a static command registry during static initialisation, and main reads it through Commands.
 * The line filter hands each standard-input line to a command's handler. A handler throws
 * LineError to fail a single line, which FilterLines turns into an "error:" result line; a
 * UsageError or any other exception thrown outside FilterLines reaches main. NumbersOf and
 * LatLonOf parse input numbers and positions, while ElevationPlaces and OpenLandSurvey turn option
 * values into checked folders and an opened survey file. Text is UTF-8 on the terminal and
 * Windows-1252 inside the handlers.
 */
#include "toolkit.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "common/numtext.h"
#include "common/text1252.h"

namespace tool {

Args::Args(const std::vector<std::string>& argv, const std::vector<std::string>& valued,
           const std::vector<std::string>& flags) {
  auto has = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    // A bare "--" stays positional rather than ending option parsing, and so does any word that
    // does not start with "--", including single-dash words.
    if (a.rfind("--", 0) != 0 || a == "--" || a.size() == 2) {
      positional_.push_back(a);
      continue;
    }
    std::string name = a.substr(2), value;
    const size_t eq = name.find('=');
    // --name=value splits at the first '=': "--zone=10" gives the name "zone" and the value "10".
    bool inlineValue = eq != std::string::npos;
    if (inlineValue) {
      value = name.substr(eq + 1);
      name.erase(eq);
    }
    if (has(valued, name)) {
      if (!inlineValue) {
        if (i + 1 >= argv.size()) throw UsageError("option --" + name + " needs a value");
        // Without '=', the next argument is taken as the value even if it starts with "--". A
        // repeated option keeps its last value.
        value = argv[++i];
      }
      values_[name] = value;
    } else if (has(flags, name) && !inlineValue) {
      flags_.push_back(name);
    } else {
      throw UsageError("unknown option --" + name);
    }
  }
}

std::optional<std::string> Args::Value(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool Args::Flag(const std::string& name) const { return std::find(flags_.begin(), flags_.end(), name) != flags_.end(); }

namespace {
// A function-local static is constructed on first use. This lets Registrar constructors in other
// files, running during static initialisation, find the map already built.
std::map<std::string, Command>& Registry() {
  static std::map<std::string, Command> commands;
  return commands;
}
}  // namespace

// A later command with the same name replaces the earlier one.
Registrar::Registrar(Command c) { Registry()[c.name] = std::move(c); }
const std::map<std::string, Command>& Commands() { return Registry(); }

int FilterLines(std::istream& in, std::ostream& out,
                const std::function<std::string(const std::string& line)>& handle) {
  int status = 0;
  std::string line;
  while (std::getline(in, line)) {
    // The trailing carriage return is dropped, so input with CRLF line ends parses like LF input.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A blank input line gives a blank output line, which keeps output lines paired with input
    // lines.
    if (common::TrimView(line).empty()) {
      out << '\n';
      continue;
    }
    std::string result;
    try {
      result = handle(common::Cp1252FromUtf8(line));
    } catch (const std::exception& e) {
      result = std::string("error: ") + e.what();
      status = 1;
    }
    out << common::Utf8From1252(result) << '\n';
  }
  out.flush();
  return status;
}

int FilterLines(const std::function<std::string(const std::string& line)>& handle) {
  return FilterLines(std::cin, std::cout, handle);
}

// For example "45.5, -122.6" gives {45.5, -122.6}. Runs of separators make empty fields, which
// flush skips.
std::vector<long double> NumbersOf(const std::string& line, size_t expected) {
  std::vector<long double> out;
  std::string field;
  auto flush = [&] {
    if (field.empty()) return;
    long double v;
    if (!common::ParseFloat(field, v)) throw LineError("not a number: " + field);
    out.push_back(v);
    field.clear();
  };
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == ',')
      flush();
    else
      field += c;
  }
  flush();
  if (out.size() != expected)
    throw LineError("expected " + std::to_string(expected) + " numbers, found " + std::to_string(out.size()));
  return out;
}

geodesy::GeodeticDatum DatumOption(const std::string& text) {
  static const char* const kNames[] = {"NAD27", "NAD83", "WGS84", "WGS72"};
  // The datum value is the name's index in kNames, so this order has to match GeodeticDatum's
  // values.
  for (int i = 0; i < 4; ++i)
    if (common::EqualsNoCase(text, kNames[i])) return static_cast<geodesy::GeodeticDatum>(i);
  throw UsageError("unknown datum " + text + " (NAD27, NAD83, WGS84 or WGS72)");
}

geodesy::LatLon LatLonOf(const std::string& line) {
  const auto v = NumbersOf(line, 2);
  if (v[0] < -90 || v[0] > 90) throw LineError("latitude out of range");
  // Longitude is accepted anywhere from -360 to 360, which is wider than a single turn.
  if (v[1] < -360 || v[1] > 360) throw LineError("longitude out of range");
  return geodesy::MakeLatLon(v[0], v[1]);
}

std::string LatLonText(const geodesy::LatLon& ll) {
  return common::FixedText(ll.Y, 9) + " " + common::FixedText(ll.X, 9);
}

// The message is printed first, then the last logged line if there is one. That line is then
// cleared so the same cause is never printed twice.
void PrintingUI::Message(maplib::MessageKind, const std::string& text) {
  std::cerr << common::Utf8From1252(text) << "\n";
  if (!cause_.empty()) std::cerr << common::Utf8From1252(cause_) << "\n";
  cause_.clear();
}

void RequireReadableFile(const std::filesystem::path& path) {
  std::error_code ec;
  // With an error_code, status does not throw, and a path whose status cannot be read counts as
  // not existing.
  const auto status = std::filesystem::status(path, ec);
  std::string why;
  if (!std::filesystem::exists(status))
    why = "no such file";
  else if (std::filesystem::is_directory(status))
    why = "it is a folder";
  else if (!std::filesystem::is_regular_file(status))
    why = "not a regular file";
  else if (::access(path.c_str(), R_OK) != 0)
    why = std::strerror(errno);
  if (!why.empty()) throw std::runtime_error("cannot open " + path.string() + ": " + why);
}

void RequireFolder(const std::filesystem::path& path, const std::string& what) {
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec))
    throw std::runtime_error(what + " " + path.string() + ": " +
                             (std::filesystem::exists(path, ec) ? "not a folder" : "no such folder"));
}

maplib::IDZSearchPlaces ElevationPlaces(const Args& args) {
  maplib::IDZSearchPlaces places;
  if (auto b = args.Value("base")) places.basePath = *b;
  if (auto c = args.Value("cache")) places.cacheDir = *c;
  if (auto s = args.Value("search")) {
    const std::string& text = *s;
    // Splits on ';' and skips empty pieces: "a;;b;" gives "a" and "b". Because start moves to end
    // + 1, the loop stops once it has passed the last piece.
    for (size_t start = 0; start <= text.size();) {
      const size_t end = std::min(text.find(';', start), text.size());
      if (end > start) places.searchList.emplace_back(text.substr(start, end - start));
      start = end + 1;
    }
  }
  // A --cache folder is accepted here but not checked for existence.
  if (places.basePath.empty() && places.searchList.empty() && places.cacheDir.empty())
    throw UsageError("--base, --cache or --search is needed");
  if (!places.basePath.empty()) RequireFolder(places.basePath, "no elevation tiles in");
  for (const auto& folder : places.searchList) RequireFolder(folder, "no elevation tiles in");
  return places;
}

void OpenLandSurvey(const Args& args, maplib::LandSurvey& pls) {
  const auto file = args.Value("plx");
  if (!file) throw UsageError("--plx FILE is required");
  RequireReadableFile(*file);
  // The status text is Windows-1252, so it is converted to UTF-8 before it becomes the error
  // message.
  if (!pls.Open(*file)) throw std::runtime_error(common::Utf8From1252(pls.Status()));
}

}  // namespace tool
