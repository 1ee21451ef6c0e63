// cartavo: the map viewer.
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/app/startupsequence.h"

namespace {

// A headless run prints only its own one-line reasons: the toolkit's remarks about the
// platform and the session are dropped (a fatal one still ends the run).
void OnlyFatalToolkitMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) return;
  std::fprintf(stderr, "cartavo: %s\n", text.toLocal8Bit().constData());
  std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  // A snapshot, a print to PDF or an export needs no display: it draws off screen whatever
  // the session offers.
  if (std::any_of(argv + 1, argv + argc, [](const char* a) {
        return std::string_view(a) == "--snapshot" || std::string_view(a) == "--print-pdf" ||
               std::string_view(a) == "--export";
      })) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(OnlyFatalToolkitMessages);
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Cartavo");
  QApplication::setApplicationDisplayName("Cartavo: Map Viewer");
  viewer::StartupSequence startup(std::vector<std::string>(argv + 1, argv + argc));
  return startup.Run(app);
}
