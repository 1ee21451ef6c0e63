#pragma once
// The serial link to one receiver: the port, the input queue that the receiver
// protocols read from, NMEA sentence assembly, the transaction counters and the driver
// log. Headless: the debug window only shows what this holds.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "gps/serialport.h"

namespace gps {

struct LinkCounters {
  uint32_t Transactions = 0, Errors = 0, ChecksumErrors = 0, Timeouts = 0, Retries = 0, NmeaMessages = 0,
           ReceivedCharacters = 0;
};

// Bytes as the logs show them: below 27 as "^" and the letter (CR is ^M), 27..31 and
// above 126 as "[XX]", everything else as itself.
std::string PrintableBytes(const std::string& bytes);

class GpsDriver {
 public:
  explicit GpsDriver(std::unique_ptr<SerialPort> port);

  // The log keeps at most this many lines; when full it drops lines from the top down
  // to kLogKeepLines before adding one.
  static constexpr size_t kLogMaxLines = 400;
  static constexpr size_t kLogKeepLines = 350;
  static constexpr size_t kNmeaMemoLines = 10;
  static constexpr size_t kNmeaLineLimit = 133;

  // Closes, then opens the port with the settings; logs the line settings. False with
  // the reason when the port does not open.
  bool COMOpen(const PortSettings& settings, std::string& error);
  void COMClose();
  bool IsOpen() const { return port_->IsOpen(); }
  SerialPort& Port() { return *port_; }
  // The settings of the last COMOpen (protocols that change the speed reopen with them).
  const PortSettings& Settings() const { return settings_; }

  void PutString(const std::string& bytes);

  // Moves what the port has received (waiting up to `waitMs` for it) through the
  // receive path: into the input queue and the NMEA sentence assembly.
  void Poll(int waitMs);
  // The receive path for a block of bytes.
  void Receive(const std::string& bytes);

  // The input queue.
  std::deque<uint8_t>& InputQueue() { return inputQueue_; }
  void ClearInputQueue() { inputQueue_.clear(); }
  // Drains stray output of the receiver; logs it unless `log` is false. A receiver that
  // streams without pause cannot keep this going: it gives up after kDumpRounds rounds.
  static constexpr int kDumpRounds = 8;
  void DumpInputQue(bool log = true);

  // Statistics.
  LinkCounters Counters;
  void IncTranCnt() { ++Counters.Transactions; }
  void IncErrCnt() { ++Counters.Errors; }
  void IncCSCnt() { ++Counters.ChecksumErrors, ++Counters.Errors; }
  void IncRetryCnt() { ++Counters.Retries, ++Counters.Errors; }
  void IncTimeoutCnt() { ++Counters.Timeouts, ++Counters.Errors; }
  void ResetErrorCounts();

  // Shows the code's text on the status line, stores it in `result`; a failure is
  // counted and logged with the transaction number.
  void UpdateError(int32_t code, int32_t& result);

  // The driver log.
  bool LoggingEnabled = false;
  void Log(const std::string& text);
  void TSLog(const std::string& text);
  const std::deque<std::string>& LogLines() const { return log_; }
  void ClearLog() { log_.clear(); }

  // NMEA sentences.
  bool LogNmea = true;
  const std::deque<std::string>& NmeaMemo() const { return nmeaMemo_; }
  std::function<void(const std::string& sentence)> NmeaMatcher;

  // Where status texts go (the window's status bar, or a command line's silence).
  std::function<void(const std::string&)> Status;
  // The time-stamp text; the local date and time when empty.
  std::function<std::string()> TimeStamp;

 private:
  void SetStatus(const std::string& text) {
    if (Status) Status(text);
  }
  std::unique_ptr<SerialPort> port_;
  PortSettings settings_;
  std::deque<uint8_t> inputQueue_;
  std::string nmeaLine_;
  std::deque<std::string> nmeaMemo_;
  std::deque<std::string> log_;
};

}  // namespace gps
