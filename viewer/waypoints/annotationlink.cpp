/*
 * Opens an annotation's link according to the kind that ipc::ClassifyLink gives it, with relative
 * links resolved against the annotation file's folder. Web addresses and documents go to the
 * desktop's URL handler. A missing target, or any open that fails, is reported as an error
 * message. A program or script runs only after the user confirms, and it is started detached with
 * that folder as its working directory.
 */
#include "viewer/waypoints/annotationlink.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include <filesystem>

#include "ipc/linkopener.h"
#include "viewer/qtext.h"

namespace viewer {

bool OpenAnnotationLink(maplib::UserInterface& ui, const std::string& link, const std::string& annotationFile) {
  const std::filesystem::path folder = std::filesystem::path(annotationFile).parent_path();
  const ipc::LinkTarget t = ipc::ClassifyLink(link, folder);
  // Each failure path reports through this lambda and yields false, so the open calls below can
  // chain it with ||.
  const auto failed = [&](int result) {
    ui.Message(maplib::MessageKind::Error, ipc::LinkFailureMessage(link, folder.string(), result));
    return false;
  };
  switch (t.kind) {
    case ipc::LinkKind::Missing: return failed(2);
    case ipc::LinkKind::WebAddress: return QDesktopServices::openUrl(QUrl(ToQt(t.target))) || failed(31);
    case ipc::LinkKind::Document: return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQt(t.target))) || failed(31);
    case ipc::LinkKind::Program: break;
  }
  if (!ui.Confirm("The link '" + link + "' is a program or a script:\r\n" + t.target +
                  "\r\n\r\nPrograms named in annotation files are not run unless you allow it. Run it now?")) {
    ui.Status("Link not opened: '" + t.target + "' is a program or a script.");
    return false;
  }
  QProcess process;
  process.setProgram(ToQt(t.target));
  process.setWorkingDirectory(ToQt(folder.string()));
  if (process.startDetached()) return true;
  return failed(5);
}

}  // namespace viewer
