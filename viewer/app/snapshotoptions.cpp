#include "viewer/app/snapshotoptions.h"

#include "common/numtext.h"

namespace viewer {

bool TakeSnapshotOptions(std::vector<std::string>& args, SnapshotOptions& out, std::string& error) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool valued = a == "--snapshot" || a == "--mapset" || a == "--at" || a == "--map" || a == "--zoom" ||
                        a == "--size" || a == "--annotations" || a == "--export" || a == "--scale";
    if (a == "--world" || a == "--info" || a == "--entire" || a == "--8bit") {
      (a == "--world"    ? out.exportWorld
       : a == "--info"   ? out.exportInfo
       : a == "--entire" ? out.exportEntire
                         : out.export8Bit) = true;
      continue;
    }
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
    else if (a == "--export")
      out.exportTo = v;
    else if (a == "--scale") {
      long double s = 0;
      if (!common::ParseFloat(v, s) || s < 1 || s > 100) {
        error = "--scale takes a percentage from 1 to 100, not '" + v + "'";
        return false;
      }
      out.exportScale = static_cast<double>(s);
    } else if (a == "--zoom") {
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
  if (!out.output.empty() && !out.exportTo.empty()) {
    error = "--snapshot and --export cannot go together";
    return false;
  }
  if (out.exportTo.empty() &&
      (out.exportWorld || out.exportInfo || out.exportEntire || out.export8Bit || out.exportScale)) {
    error = "--world, --info, --entire, --scale and --8bit go with --export";
    return false;
  }
  if (!out.Unattended() && (!out.mapSet.empty() || !out.at.empty() || !out.map.empty() || out.zoom || out.width ||
                            !out.annotations.empty())) {
    error = "--mapset, --at, --map, --zoom, --size and --annotations go with --snapshot or --export";
    return false;
  }
  if (!out.mapSet.empty()) rest.insert(rest.begin(), out.mapSet);
  args = std::move(rest);
  return true;
}

}  // namespace viewer
