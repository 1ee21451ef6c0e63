/*
 * Builds the demo data once by running the mkdemo program into a fixed folder, then loads the TN
 * and UT map tables and place names for the tests. An exclusive file lock lets only one test
 * process build or check the folder at a time. The build is skipped while the stamp file is newer
 * than the program.
 */
#include "tests/mkdemo/demo_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "tests/support/process.h"

namespace fs = std::filesystem;

namespace mkdemotest {

// The program's standard output and error are joined into one string for messages.
int RunMaker(const std::vector<std::string>& args, std::string& output) {
  std::vector<std::string> argv{MKDEMO_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  const testsupport::RunResult r = testsupport::RunProgram(argv);
  output = r.out + r.err;
  return r.exitCode;
}

namespace {

// Throws if the `.MI` table or the place-name file cannot be read, so a broken build fails loudly.
void LoadSet(const fs::path& dir, const std::string& code, DemoSet& set) {
  set.code = code;
  if (!set.table.Load(dir / "DB" / (code + ".MI"), false, [&](const std::string&) { return code; }))
    throw std::runtime_error("cannot load " + code + ".MI");
  if (!maplib::ReadPlaceNameFile(dir / "DB" / (code + "NAMES.PNF"), set.names))
    throw std::runtime_error("cannot read " + code + "NAMES.PNF");
}

Demo Make() {
  Demo d;
  d.dir = fs::path(MKDEMO_FIXTURE_DIR);
  fs::create_directories(d.dir.parent_path());
  const fs::path lockPath = d.dir.string() + ".lock";
  // The lock file sits beside the folder, and `flock` waits until no other process holds it.
  const int lock = ::open(lockPath.c_str(), O_CREAT | O_RDWR, 0600);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + lockPath.string());
  const fs::path stamp = d.dir / "MKDEMO.STAMP";
  std::error_code ec;
  // The build is reused only when a stamp exists and is newer than the program binary.
  const bool current = fs::exists(stamp) && fs::last_write_time(stamp, ec) > fs::last_write_time(MKDEMO_PATH, ec);
  if (!current) {
    // The old folder is removed first, so no files from an earlier build are left behind.
    fs::remove_all(d.dir, ec);
    const int rc = RunMaker({d.dir.string(), "--small", "--seed", "7"}, d.makerOutput);
    if (rc != 0) {
      ::close(lock);
      throw std::runtime_error("cartavo-mkdemo failed (" + std::to_string(rc) + "): " + d.makerOutput);
    }
  }
  ::close(lock);
  LoadSet(d.dir, "TN", d.tn);
  LoadSet(d.dir, "UT", d.ut);
  return d;
}

}  // namespace

const Demo& TheDemo() {
  // The function-local static builds the data on the first call only. If Make throws, the next
  // call tries again.
  static const Demo demo = Make();
  return demo;
}

fs::path MapFileOf(const Demo& demo, const maplib::MapInfoRecord& r) {
  // `.CV3` is checked before `.CVM`, and an empty path is returned when neither file exists.
  for (const char* ext : {".CV3", ".CVM"}) {
    const fs::path p = demo.dir / "MAPDATA" / (r.Filename + ext);
    if (fs::exists(p)) return p;
  }
  return {};
}

}  // namespace mkdemotest
