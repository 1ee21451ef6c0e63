#include "mosaika/windows/windowstart.h"

#include <QTimer>

#include <memory>

#include "ipc/programtag.h"
#include "maplib/startup.h"
#include "maplib/volumes.h"
#include "mosaika/job.h"
#include "mosaika/windows/mainwindow.h"

namespace mosaika {

namespace fs = std::filesystem;

bool JobExists(const fs::path& program, const CommandLine& cl) {
  maplib::SilentUserInterface quiet;
  const maplib::SeamerStartup s = maplib::StartSeamer(program.parent_path(), {}, quiet, cl.iniFile);
  std::error_code ec;
  return fs::is_regular_file(CommandLineJobPath(cl.job, s.Config.MosaikaDir), ec);
}

int RunSeamerWindow(QApplication& app, const fs::path& program, const CommandLine& cl) {
  // One seamer at a time: a second start brings the first forward and ends untouched.
  ipc::RunningProgramTag tag;
  if (tag.IsProgramRunning(program)) {
    tag.RequestFront(program);
    return 0;
  }
  try {
    tag.Register(program);
  } catch (const std::exception&) {
    // Without its tag the seamer still works; the viewer just cannot bring it forward.
  }
  // Job files open in this window from the desktop; a failure to register is no reason
  // not to start.
  if (const auto data = maplib::UserDataFolder()) {
    std::string error;
    maplib::RegisterFileType(*data, JobFileType(), program, error);
  }
  SeamerSession session;
  session.programFile = program;
  session.memoryLimit = cl.memoryLimit;
  MainWindow window(session);
  window.show();
  ipc::FocusRequestHandler focus(tag, [&window] {
    window.showNormal();
    window.raise();
    window.activateWindow();
  });
  QTimer heartbeat;
  QObject::connect(&heartbeat, &QTimer::timeout, [&focus] { focus.Tick(); });
  heartbeat.start(500);
  QTimer::singleShot(0, &window, [&] {
    window.CheckHelpFile();
    fs::path job;
    if (!cl.job.empty()) {
      maplib::SilentUserInterface quiet;
      job = CommandLineJobPath(cl.job,
                               maplib::StartSeamer(program.parent_path(), {}, quiet, cl.iniFile).Config.MosaikaDir);
    }
    window.LoadSession(cl.iniFile, job);
  });
  return app.exec();
}

}  // namespace mosaika
