#pragma once
// "Communication Debug": what the serial link holds, shown. The counters (refreshed every
// 750 ms), the driver log with its switches and its save, the last NMEA sentences and the
// status line. Closing it hides it; its place and the logging switch are kept in
// [_GPSDebug] of the tool's settings.
#include <QMainWindow>

#include <cstdint>
#include <map>
#include <string>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace maplib {
class IniFile;
}

namespace gps {

class GpsDriver;

class CommDebugWindow : public QMainWindow {
 public:
  CommDebugWindow(GpsDriver& driver, maplib::IniFile& settings, QWidget* parent = nullptr);
  ~CommDebugWindow() override;

  // The counters, the log and the NMEA memo as the driver holds them now.
  void UpdateDisplays();
  // The place and the logging switch into [_GPSDebug].
  void WriteSettings();
  // Writes the log's lines to `file`; false with the reason.
  bool SaveLog(const std::string& file, std::string& error) const;

  // The counter boxes by their captions ("Total Transactions", ...), for tests.
  QLineEdit* Counter(const std::string& caption) const { return counters_.at(caption); }
  QPlainTextEdit* LogMemo() const { return log_; }
  QPlainTextEdit* NmeaMemo() const { return nmea_; }
  QCheckBox* EnableLogging() const { return enableLogging_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  GpsDriver& driver_;
  maplib::IniFile& settings_;
  std::map<std::string, QLineEdit*> counters_;
  QPlainTextEdit* log_ = nullptr;
  QPlainTextEdit* nmea_ = nullptr;
  QCheckBox* enableLogging_ = nullptr;
  QCheckBox* logNmea_ = nullptr;
  QTimer* refresh_ = nullptr;
  // What the memos show, to redraw them only on a change.
  size_t shownLogLines_ = SIZE_MAX, shownNmeaLines_ = SIZE_MAX;
  std::string shownLogLast_, shownNmeaLast_;
};

}  // namespace gps
