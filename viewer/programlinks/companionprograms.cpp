/*
 * Starts or brings forward a companion program that lies next to the viewer's own executable.
 * RunCompanionProgram builds the path and, after a short delay, hands it to the running-program
 * tag, which either activates a running copy or calls StartProgram. StartProgram checks the file,
 * launches it detached in its folder and reports any failure on the map window.
 */
#include "viewer/programlinks/companionprograms.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <filesystem>

#include "ipc/linkopener.h"
#include "ipc/programtag.h"
#include "viewer/mapwindow/mapwindow.h"

namespace viewer {

namespace {

bool StartProgram(MapWindow& window, const std::filesystem::path& program) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(program, ec)) {
    window.Message(maplib::MessageKind::Error, "Cannot start " + program.string() + ": the program file is missing.");
    return false;
  }
  const std::filesystem::path folder = ipc::ProgramFolder(program, std::filesystem::current_path(ec));
  QProcess process;
  process.setProgram(QString::fromStdString(program.string()));
  process.setWorkingDirectory(QString::fromStdString(folder.string()));
  // A detached process outlives this local QProcess. If the start fails and the file cannot be
  // executed, the result comes from errno; otherwise the result is 0.
  if (process.startDetached()) return true;
  const int result = access(program.c_str(), X_OK) != 0 ? ipc::LinkResultOfError(errno) : 0;
  window.Message(maplib::MessageKind::Error, ipc::LinkFailureMessage(program.string(), folder.string(), result));
  return false;
}

}  // namespace

void RunCompanionProgram(MapWindow& window, const std::string& programFile) {
  const std::filesystem::path program =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / programFile;
  // The window is the timer's context, so the call is dropped if the window is destroyed within
  // the 50 ms.
  QTimer::singleShot(50, &window, [&window, program] {
    ipc::RunningProgramTag().RunOrActivate(
        program, [&window](const std::filesystem::path& p) { return StartProgram(window, p); });
  });
}

}  // namespace viewer
