// cartavo: the map viewer.
#include <QApplication>

#include <string>
#include <vector>

#include "viewer/app/startupsequence.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Cartavo");
  QApplication::setApplicationDisplayName("Cartavo: Map Viewer");
  viewer::StartupSequence startup(std::vector<std::string>(argv + 1, argv + argc));
  return startup.Run(app);
}
