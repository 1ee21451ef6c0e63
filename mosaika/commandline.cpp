/*
 * Turns the argument list into a CommandLine and describes the job file type for the desktop.
 * Arguments are read left to right; the first problem stops parsing with its message in error, and
 * fields set so far stay set.
 */
#include "mosaika/commandline.h"

#include "common/numtext.h"

namespace mosaika {

maplib::FileTypeEntry JobFileType() {
  maplib::FileTypeEntry e;
  e.mimeType = "application/x-mosaika-config";
  e.typeComment = "Mosaika Configuration File";
  e.glob = "*.mkc";
  e.packageName = "mosaika-mkc";
  e.desktopName = "mosaika";
  e.name = "Mosaika";
  e.genericName = "Map Seamer";
  e.comment = "Joins scanned maps into one map";
  e.categories = "Graphics;Education;Geography;";
  e.execArguments = "--open %f";
  return e;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    // Each of these takes the next argument as its value, even one starting with '-'. When --run
    // and --open both appear, the later one decides run and open.
    if (a == "--ini" || a == "--run" || a == "--open" || a == "--memory-mb") {
      if (!hasValue) {
        c.error = a + " needs a value";
        return c;
      }
      const std::string& v = args[++i];
      if (a == "--ini") {
        c.iniFile = v;
      } else if (a == "--memory-mb") {
        long long mb = 0;
        if (!common::ParseInt(v, mb) || mb <= 0) {
          c.error = "--memory-mb needs a number of megabytes above 0";
          return c;
        }
        // Megabytes become bytes: 512 gives 536870912.
        c.memoryLimit = static_cast<uint64_t>(mb) << 20;
      } else {
        c.job = v;
        c.run = a == "--run";
        c.explicitRun = c.run;
        c.open = a == "--open";
      }
    } else if (!a.empty() && a[0] == '-' && a.size() > 1) {
      c.error = "unknown option " + a;
      return c;
    } else if (c.job.empty()) {
      c.job = a;
      c.run = true;
    } else {
      c.error = "more than one job named";
      return c;
    }
  }
  return c;
}

}  // namespace mosaika
