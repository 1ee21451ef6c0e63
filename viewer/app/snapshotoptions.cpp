/*
 * Takes the snapshot, print and export options out of the argument list and leaves the rest, in
 * order, for ordinary start-up. A single pass reads each option into SnapshotOptions. Checks that
 * depend on several options run after it: only one of the three outputs, --scale read by whichever
 * output was chosen, print-only and export-only options rejected without their output, and view
 * options only in an unattended run. On failure args is left as it was, though out may be partly
 * filled.
 */
#include "viewer/app/snapshotoptions.h"

#include <optional>

#include "common/numtext.h"
#include "viewer/print/printscale.h"

namespace viewer {

bool TakeSnapshotOptions(std::vector<std::string>& args, SnapshotOptions& out, std::string& error) {
  // Unrecognised arguments, kept in their original order.
  std::vector<std::string> rest;
  // Held until the end, since whether it is a ratio or a percentage depends on --print-pdf or
  // --export, which may come later.
  std::optional<std::string> scale;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--landscape") {
      out.landscape = true;
      continue;
    }
    // A valued option always takes the next argument, even one that starts with "--".
    const bool valued = a == "--snapshot" || a == "--mapset" || a == "--at" || a == "--map" || a == "--zoom" ||
                        a == "--size" || a == "--annotations" || a == "--print-pdf" || a == "--scale" ||
                        a == "--paper" || a == "--grid" || a == "--export";
    if (a == "--world" || a == "--info" || a == "--entire" || a == "--8bit") {
      (a == "--world"    ? out.exportJob.worldFile
       : a == "--info"   ? out.exportJob.infoFile
       : a == "--entire" ? out.exportJob.entire
                         : out.exportJob.force8Bit) = true;
      continue;
    }
    if (!valued) {
      rest.push_back(a);
      continue;
    }
    // A valued option as the last argument has nothing to take.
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
    else if (a == "--print-pdf")
      out.printPdf = v;
    else if (a == "--export")
      out.exportJob.output = v;
    else if (a == "--scale")
      scale = v;  // read below, as the print or the export takes it
    else if (a == "--paper") {
      if (v != "Letter" && v != "A4") {
        error = "--paper takes Letter or A4, not '" + v + "'";
        return false;
      }
      out.paper = v;
    } else if (a == "--grid") {
      if (v != "on" && v != "off") {
        error = "--grid takes on or off, not '" + v + "'";
        return false;
      }
      out.grid = v == "on";
    } else if (a == "--zoom") {
      int z = 0;
      std::string digits = v;
      // A trailing percent sign is optional, so "150%" and "150" both give 150.
      if (!digits.empty() && digits.back() == '%') digits.pop_back();
      if (!common::ParseInt(digits, z) || z < 5 || z > 700) {
        error = "--zoom takes a percentage from 5 to 700, not '" + v + "'";
        return false;
      }
      out.zoom = z;
    } else {
      // The only valued option left here is --size; "800x600" and "800X600" both give 800 by 600,
      // each side checked against 100 to 10000.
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
  // The bools add as integers, so any two outputs make 2 and fail.
  if (!out.output.empty() + !out.printPdf.empty() + !out.exportJob.output.empty() > 1) {
    error = "--snapshot, --print-pdf and --export do not go together";
    return false;
  }
  // --scale: a map scale for the print (1:24000), a percentage for the export.
  if (scale && !out.printPdf.empty()) {
    // Parsed only for a print; an export reads the same text as a percentage.
    const std::optional<long double> s = ParsePrintScale(*scale);
    if (!s) {
      error = "--scale takes a ratio such as 1:24000, not '" + *scale + "'";
      return false;
    }
    out.printScale = *s;
  } else if (scale && !out.exportJob.output.empty()) {
    long double s = 0;
    if (!common::ParseFloat(*scale, s) || s < 1 || s > 100) {
      error = "--scale takes a percentage from 1 to 100, not '" + *scale + "'";
      return false;
    }
    out.exportJob.scale = static_cast<double>(s);
  } else if (scale) {
    error = "--scale goes with --print-pdf or --export";
    return false;
  }
  // Tests whether --grid was given at all, so "--grid off" also needs --print-pdf; "--paper
  // Letter" passes because it equals the default.
  if (out.printPdf.empty() && (out.landscape || out.grid || out.paper != "Letter")) {
    error = "--paper, --landscape and --grid go with --print-pdf";
    return false;
  }
  // printScale stays 0 unless --scale parsed, and a parsed value that is not positive is refused
  // as well.
  if (!out.printPdf.empty() && !(out.printScale > 0)) {
    error = "--print-pdf needs --scale";
    return false;
  }
  if (out.exportJob.output.empty() &&
      (out.exportJob.worldFile || out.exportJob.infoFile || out.exportJob.entire || out.exportJob.force8Bit)) {
    error = "--world, --info, --entire and --8bit go with --export";
    return false;
  }
  // zoom counts whenever it was given, and width is non-zero only after --size.
  if (!out.Unattended() && (!out.mapSet.empty() || !out.at.empty() || !out.map.empty() || out.zoom || out.width ||
                            !out.annotations.empty())) {
    error = "--mapset, --at, --map, --zoom, --size and --annotations go with --snapshot, --print-pdf or --export";
    return false;
  }
  // The map-set code goes first, so start-up reads it as the first parameter.
  if (!out.mapSet.empty()) rest.insert(rest.begin(), out.mapSet);
  args = std::move(rest);
  return true;
}

}  // namespace viewer
