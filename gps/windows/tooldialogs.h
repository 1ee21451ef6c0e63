#pragma once
// The questions the GPS tool's main window asks: file dialogs, its own small dialogs and
// message boxes. Behind an interface, so that tests answer them.
#include <QString>
#include <optional>
#include <string>

#include "gps/listmodel.h"

class QWidget;

namespace gps {

struct FileChoice {
  std::string File;
  int Filter = 0;  // index of the chosen filter
};

// "Save Waypoints": how the selected lines go into a file.
struct SaveWaypointsChoice {
  bool AsRoute = false;
  bool Append = false;
};

// "Load Coordinates From GPS".
struct GpsLoadChoice {
  enum Kind { Waypoints = 0, Route = 1, Track = 2 } What = Waypoints;
  int Number = 1;  // route or track number, 1..25
};

// "Save Coordinates To GPS".
struct GpsSaveChoice {
  bool AsRoute = false;
  int RouteNumber = 1;
  std::string RouteName;
};

class ToolDialogs {
 public:
  virtual ~ToolDialogs() = default;
  // Nothing when cancelled. `filters` in Qt's form, ";;" between them.
  virtual std::optional<FileChoice> OpenFile(const QString& title, const std::string& start,
                                             const QString& filters) = 0;
  virtual std::optional<FileChoice> SaveFile(const QString& title, const std::string& start, const QString& filters,
                                             const QString& defaultSuffix) = 0;
  virtual std::optional<SaveWaypointsChoice> AskSaveWaypoints(bool fileExists) = 0;
  virtual std::optional<GpsLoadChoice> AskLoadFromGps() = 0;
  virtual std::optional<GpsSaveChoice> AskSaveToGps() = 0;
  virtual std::optional<EditFields> EditCoordinate(const EditFields& fields) = 0;
  virtual void Error(const std::string& text) = 0;
  virtual void Information(const std::string& text) = 0;
  // Yes and Cancel: true for Yes.
  virtual bool YesCancel(const std::string& text) = 0;
  // Retry and Cancel: true for Retry.
  virtual bool RetryCancel(const std::string& text) = 0;
};

// The dialogs on the screen, over `parent`.
class QtToolDialogs : public ToolDialogs {
 public:
  explicit QtToolDialogs(QWidget* parent) : parent_(parent) {}
  std::optional<FileChoice> OpenFile(const QString& title, const std::string& start, const QString& filters) override;
  std::optional<FileChoice> SaveFile(const QString& title, const std::string& start, const QString& filters,
                                     const QString& defaultSuffix) override;
  std::optional<SaveWaypointsChoice> AskSaveWaypoints(bool fileExists) override;
  std::optional<GpsLoadChoice> AskLoadFromGps() override;
  std::optional<GpsSaveChoice> AskSaveToGps() override;
  std::optional<EditFields> EditCoordinate(const EditFields& fields) override;
  void Error(const std::string& text) override;
  void Information(const std::string& text) override;
  bool YesCancel(const std::string& text) override;
  bool RetryCancel(const std::string& text) override;

 private:
  QWidget* parent_;
};

// Windows-1252 bytes to a window's text and back.
QString ToQString(const std::string& text1252);
std::string FromQString(const QString& text);

}  // namespace gps
