#include "viewer/app/snapshotoptions.h"

#include "common/numtext.h"

namespace viewer {

bool TakeSnapshotOptions(std::vector<std::string>& args, SnapshotOptions& out, std::string& error) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool valued = a == "--snapshot" || a == "--mapset" || a == "--at" || a == "--map" || a == "--zoom" ||
                        a == "--size" || a == "--annotations";
    if (!valued) {
      rest.push_back(a);
      continue;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return false;
    }
    const std::string& v = args[++i];
    if (a == "--snapshot")
      out.output = v;
    else if (a == "--mapset")
      out.mapSet = v;
    else if (a == "--at")
      out.at = v;
    else if (a == "--map")
      out.map = v;
    else if (a == "--annotations")
      out.annotations = v;
    else if (a == "--zoom") {
      int z = 0;
      std::string digits = v;
      if (!digits.empty() && digits.back() == '%') digits.pop_back();
      if (!common::ParseInt(digits, z) || z < 5 || z > 700) {
        error = "--zoom takes a percentage from 5 to 700, not '" + v + "'";
        return false;
      }
      out.zoom = z;
    } else {
      const size_t x = v.find_first_of("xX");
      int w = 0, h = 0;
      if (x == std::string::npos || !common::ParseInt(v.substr(0, x), w) || !common::ParseInt(v.substr(x + 1), h) ||
          w < 100 || h < 100 || w > 10000 || h > 10000) {
        error = "--size takes WIDTHxHEIGHT in pixels (100 to 10000), not '" + v + "'";
        return false;
      }
      out.width = w;
      out.height = h;
    }
  }
  if (out.output.empty() && (!out.mapSet.empty() || !out.at.empty() || !out.map.empty() || out.zoom || out.width ||
                             !out.annotations.empty())) {
    error = "--mapset, --at, --map, --zoom, --size and --annotations go with --snapshot";
    return false;
  }
  if (!out.mapSet.empty()) rest.insert(rest.begin(), out.mapSet);
  args = std::move(rest);
  return true;
}

}  // namespace viewer
