// mosaika: the seamer. See commandline.h for its command lines.
#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mosaika/commandline.h"
#include "mosaika/unattended.h"
#include "mosaika/windows/windowstart.h"

namespace fs = std::filesystem;

namespace {

fs::path ProgramFile(const char* argv0) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::absolute(argv0) : self;
}

// The run without a window: nothing on stdout or stderr but the reason of a failure.
int RunUnattended(int argc, char** argv, const mosaika::CommandLine& cl, const fs::path& program) {
  // The collar's lettering needs Qt's fonts, not a display.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt's own remarks (a missing runtime folder and the like) are no output of a run.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QGuiApplication app(argc, argv);
  mosaika::UnattendedLog log;
  mosaika::SeamerSession session;
  if (!session.Load(program, cl.iniFile, log) && session.table.Count() == 0) {
    std::fprintf(stderr, "mosaika: no map-information files could be read from %s\n", session.config.DBDir.c_str());
    return 1;
  }
  mosaika::RunOptions options;
  options.memoryLimit = cl.memoryLimit ? cl.memoryLimit : mosaika::DefaultMemoryLimit();
  options.cacheDir = session.config.CacheDir;
  options.programDir = program.parent_path();
  const fs::path job = mosaika::CommandLineJobPath(cl.job, session.seamerDir);
  const mosaika::UnattendedResult r = mosaika::RunJobFile(session, job, options, log);
  if (r.exitCode != 0) std::fprintf(stderr, "mosaika: %s\n", r.reason.c_str());
  return r.exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const mosaika::CommandLine cl = mosaika::ParseCommandLine(args);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "mosaika: %s\n%s\n", cl.error.c_str(), mosaika::kUsage);
    return 2;
  }
  const fs::path program = ProgramFile(argv[0]);
  if (cl.run && (cl.explicitRun || mosaika::JobExists(program, cl))) return RunUnattended(argc, argv, cl, program);
  QApplication app(argc, argv);
  return mosaika::RunSeamerWindow(app, program, cl);
}
