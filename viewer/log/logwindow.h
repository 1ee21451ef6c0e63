#pragma once
// "System Information Logger": the window every part of the viewer logs through.
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>

#include "viewer/log/logbuffer.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace maplib {
class IniFile;
}

namespace viewer {

class LogWindow : public QWidget {
  Q_OBJECT
 public:
  // `ini` (may be null) keeps the window's bounds in the section "_Logger".
  explicit LogWindow(maplib::IniFile* ini = nullptr, QWidget* parent = nullptr);
  ~LogWindow() override;

  void Log(const std::string& line);       // Windows-1252 text; when logging is enabled
  void ForceLog(const std::string& line);  // always
  bool Logging() const { return buffer_.Logging(); }
  void ShowStep(const std::string& text);  // to the map window's status line
  void ReasonableScreen();
  const LogBuffer& Buffer() const { return buffer_; }

  // Writes the lines (CRLF, Windows-1252) to `path`, creating its folder. False with
  // `error` set when that fails.
  bool DumpToFile(const std::filesystem::path& path, std::string& error) const;

  std::function<void(const std::string&)> statusLine;  // set by the map window

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void DumpClicked();

  LogBuffer buffer_;
  maplib::IniFile* ini_;
  QPlainTextEdit* memo_;
  QCheckBox* logging_;
};

// "..." progress window of long exports: a caption and one centred line.
class ProgressWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressWindow(QWidget* parent = nullptr);
  void ShowProgress(const QString& caption, const QString& text);
  QString Text() const;

 protected:
  void hideEvent(QHideEvent* e) override;

 private:
  QLabel* label_;
};

}  // namespace viewer
