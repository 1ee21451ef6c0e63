// pnfbuild: the place-name converter. The viewer starts it when place-name tables in its
// DB folder are newer than their data sets:
//   pnfbuild "DBDIR/*.dbf" VIEWER
// writes each table's ".PNF" beside it and starts the viewer again. Beside that:
//   pnfbuild --from-text FILE --state XX --out DBDIR
// turns the gazetteer's text file (national or one state's) into DBDIR/XXNAMES.PNF.
#include <fnmatch.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/text1252.h"
#include "geodesy/numberformat.h"
#include "ipc/programtag.h"
#include "maplib/placenames.h"
#include "maplib/winpath.h"
#include "pnfbuild/gazetteer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: pnfbuild \"DBDIR/*.dbf\" [PROGRAM]\n"
    "         write each table's place-name data set (.PNF) beside it, then start PROGRAM\n"
    "       pnfbuild --from-text FILE --state XX --out DBDIR\n"
    "         the gazetteer's text file (pipe-delimited) to DBDIR/XXNAMES.PNF, the places of state XX\n";

std::string Grouped(size_t n) { return geodesy::FormatGrouped(0, static_cast<long double>(n)); }

// The data set beside a table: its name with ".PNF", or the one already there in any case.
fs::path DataSetFor(const fs::path& table) {
  const std::string name = table.stem().string() + ".PNF";
  return maplib::FindNoCase(table.parent_path(), name).value_or(table.parent_path() / name);
}

// The tables a pattern names: its folder, and the file names matching its last part
// without regard to case. Sorted.
std::vector<fs::path> Tables(const std::string& pattern) {
  const fs::path p(pattern);
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const std::string glob = p.filename().string();
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (it->is_regular_file(e) && fnmatch(glob.c_str(), it->path().filename().c_str(), FNM_CASEFOLD) == 0)
      found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The program started again as it was given: an argument list of its path alone, no shell,
// in a session of its own so that it outlives this one. The viewer that started the
// converter is still ending: it is waited for (up to 15 s), or the new one would find it
// running and step aside.
bool StartAgain(const std::string& program) {
  const ipc::RunningProgramTag tags;
  for (int i = 0; i < 150 && tags.IsProgramRunning(program); ++i) usleep(100 * 1000);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) std::fprintf(stderr, "pnfbuild: cannot start %s: %s\n", program.c_str(), std::strerror(rc));
  return rc == 0;
}

int ConvertTables(const std::string& pattern, const std::string& program) {
  const std::vector<fs::path> tables = Tables(pattern);
  int failed = 0;
  if (tables.empty()) {
    std::fprintf(stderr, "pnfbuild: no place-name table matches %s\n", pattern.c_str());
    failed = 1;
  }
  for (size_t i = 0; i < tables.size(); ++i) {
    const fs::path out = DataSetFor(tables[i]);
    std::vector<pnfbuild::GazetteerRow> rows;
    std::string error;
    if (!pnfbuild::ReadDbfTable(tables[i], rows, error) || !pnfbuild::WritePlaceNames(rows, out, error)) {
      std::fprintf(stderr, "pnfbuild: %s was not converted (%s); %s is left as it was\n", tables[i].filename().c_str(),
                   error.c_str(), out.filename().c_str());
      ++failed;
      continue;
    }
    std::printf("[%zu/%zu] %s: %s place names written to %s\n", i + 1, tables.size(), tables[i].filename().c_str(),
                Grouped(rows.size()).c_str(), out.filename().c_str());
    std::fflush(stdout);
  }
  if (!program.empty() && !StartAgain(program)) return 1;
  return failed ? 1 : 0;
}

int ConvertText(const fs::path& file, const std::string& state, const fs::path& outDir) {
  if (state.size() != 2 || pnfbuild::StateName(state).empty()) {
    std::fprintf(stderr, "pnfbuild: '%s' is not a state's two-letter code\n", state.c_str());
    return 2;
  }
  const bool terminal = isatty(STDERR_FILENO);
  std::vector<pnfbuild::GazetteerRow> rows;
  std::string error;
  int shown = -1;
  const bool read = pnfbuild::ReadGazetteerText(file, state, rows, error, [&](double share) {
    const int percent = static_cast<int>(share * 100);
    if (terminal && percent != shown)
      std::fprintf(stderr, "\rreading %s: %d%%", file.filename().c_str(), shown = percent);
  });
  if (terminal && shown >= 0) std::fprintf(stderr, "\n");
  if (!read) {
    std::fprintf(stderr, "pnfbuild: %s\n", error.c_str());
    return 1;
  }
  if (rows.empty()) {
    std::fprintf(stderr, "pnfbuild: %s holds no place of %s\n", file.string().c_str(), state.c_str());
    return 1;
  }
  const fs::path out = outDir / (common::UpperAscii(state) + "NAMES.PNF");
  if (!pnfbuild::WritePlaceNames(rows, out, error)) {
    std::fprintf(stderr, "pnfbuild: %s was not written: %s\n", out.string().c_str(), error.c_str());
    return 1;
  }
  std::printf("%s: %s place names written to %s\n", file.filename().c_str(), Grouped(rows.size()).c_str(),
              out.string().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Started by the viewer, the output may lead nowhere once the viewer has ended: a
  // message that cannot be written must not stop the viewer from being started again.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--from-text") {
    std::string file, state, out;
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
      if (args[i] == "--from-text")
        file = args[i + 1];
      else if (args[i] == "--state")
        state = args[i + 1];
      else if (args[i] == "--out")
        out = args[i + 1];
      else {
        std::fprintf(stderr, "pnfbuild: unknown option %s\n%s", args[i].c_str(), kUsage);
        return 2;
      }
    }
    if (file.empty() || state.empty() || out.empty() || args.size() % 2 != 0) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    return ConvertText(file, state, out);
  }
  if (args.size() > 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return ConvertTables(args[0], args.size() > 1 ? args[1] : std::string());
}
