#pragma once
// A benchmark main that, after the usual table, prints "ours vs peer" ratios for the
// pairs each benchmark program declares.
#include <string>
#include <vector>

namespace benchratio {

struct Pair {
  std::string ours;   // benchmark name
  std::string peer;   // benchmark name
  std::string label;  // what the line says
};

// Called by the benchmark program at static initialisation.
void Declare(const Pair& p);

}  // namespace benchratio
