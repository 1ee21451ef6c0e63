#pragma once
// Running outside programs from tests: oracles (cs2cs, cct, GeoConvert, gdalinfo,
// gpsbabel) and our own command-line programs.
#include <string>
#include <vector>

namespace testsupport {

struct RunResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs argv[0] (looked up on PATH) with the arguments, feeding `input` on standard
// input. No shell is involved.
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& input = "");

// Output split into lines (no line ends).
std::vector<std::string> Lines(const std::string& text);

// The whitespace-separated numbers of each non-empty output line (cs2cs, cct and the like).
std::vector<std::vector<double>> NumberRows(const std::string& text);

// Whether a program is on PATH.
bool HaveProgram(const std::string& name);

// The environment variable or `fallback`.
std::string EnvOr(const char* name, const std::string& fallback);

}  // namespace testsupport
