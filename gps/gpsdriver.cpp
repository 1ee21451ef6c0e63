/*
 * Wraps one SerialPort. Bytes read by Poll go through Receive, which copies every byte into the
 * input queue that receiver protocols consume. Receive also assembles CR-terminated NMEA sentences
 * for the matcher and the memo. Counters, status texts and a bounded, optionally time-stamped log
 * are kept for the debug window.
 */
#include "gps/gpsdriver.h"

#include <cstdio>
#include <ctime>
#include <thread>

#include "gps/gpserrors.h"

namespace gps {

std::string PrintableBytes(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // 1 becomes ^A (1 + 64 = 65, 'A'); 27 becomes [1B] and 200 becomes [C8].
    if (c < 27) {
      out += '^';
      out += static_cast<char>(c + 64);
    } else if (c <= 31 || c > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "[%02X]", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

GpsDriver::GpsDriver(std::unique_ptr<SerialPort> port) : port_(std::move(port)) {}

bool GpsDriver::COMOpen(const PortSettings& settings, std::string& error) {
  COMClose();
  settings_ = settings;
  if (!port_->Open(settings, error)) return false;
  static constexpr const char* kParityNames[] = {"No Parity", "Odd Parity", "Even Parity", "Mark Parity",
                                                 "Space Parity"};
  const std::string parity =
      settings.Parity >= 0 && settings.Parity <= 4 ? kParityNames[settings.Parity] : "Unknown Parity";
  TSLog(settings.Device + ", " + std::to_string(settings.Baud) + " baud, " + std::to_string(settings.DataBits) +
        " databits, " + parity);
  return true;
}

void GpsDriver::COMClose() {
  if (!port_->IsOpen()) return;
  port_->Close();
  TSLog("COM port closed");
}

void GpsDriver::PutString(const std::string& bytes) {
  if (port_->IsOpen()) port_->Write(bytes);
}

void GpsDriver::Poll(int waitMs) {
  if (!port_->IsOpen()) {
    // Nothing arrives on a closed port; a waiting reader still waits its time.
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    return;
  }
  Receive(port_->Read(waitMs));
}

void GpsDriver::Receive(const std::string& bytes) {
  // Bytes handed in after the port closed are discarded, leaving queue and counters untouched.
  if (!port_->IsOpen()) return;
  for (unsigned char c : bytes) {
    inputQueue_.push_back(c);
    if (c == 13) {
      const size_t n = nmeaLine_.size();
      // A sentence counts only at 7..131 characters with a '$' and a '*' third from the end, as in
      // "...*47" with its two checksum digits.
      if (n > 6 && n < 132 && nmeaLine_.find('$') != std::string::npos && nmeaLine_[n - 3] == '*') {
        ++Counters.NmeaMessages;
        try {
          if (NmeaMatcher) NmeaMatcher(nmeaLine_);
        } catch (...) {
          // A sentence the matcher cannot take does not stop the receive path.
        }
        if (LogNmea) {
          while (nmeaMemo_.size() >= kNmeaMemoLines) nmeaMemo_.pop_front();
          nmeaMemo_.push_back(PrintableBytes(nmeaLine_));
        }
      }
      nmeaLine_.clear();
    } else if (nmeaLine_.size() < kNmeaLineLimit) {
      if (c == 10)
        nmeaLine_.clear();
      else
        nmeaLine_ += static_cast<char>(c);
    }
  }
  Counters.ReceivedCharacters += static_cast<uint32_t>(bytes.size());
}

void GpsDriver::DumpInputQue(bool log) {
  for (int round = 0; round < kDumpRounds; ++round) {
    Poll(5);
    // Each round waits 5 ms for more; the first quiet round ends the drain.
    if (inputQueue_.empty()) return;
    const std::string taken(inputQueue_.begin(), inputQueue_.end());
    inputQueue_.clear();
    if (log) Log("GPS_Driver.DumpInputQue unexpected characters:\r\n" + PrintableBytes(taken));
  }
}

void GpsDriver::ResetErrorCounts() {
  Counters = LinkCounters{};
  TSLog("Communication statistics updated.");
}

void GpsDriver::UpdateError(int32_t code, int32_t& result) {
  const std::string text = ErrorToStr(code);
  SetStatus(text);
  result = code;
  // A zero code still shows its text and is stored, but is not counted or logged.
  if (code != 0) {
    IncErrCnt();
    TSLog(" ERR " + text + " T#" + std::to_string(Counters.Transactions));
  }
}

void GpsDriver::Log(const std::string& text) {
  if (!LoggingEnabled) return;
  // Room for the new line first, so that the log never holds more than the limit.
  if (log_.size() >= kLogMaxLines)
    while (log_.size() > kLogKeepLines) log_.pop_front();
  log_.push_back(text);
}

void GpsDriver::TSLog(const std::string& text) {
  std::string stamp;
  if (TimeStamp) {
    stamp = TimeStamp();
  } else {
    char buf[64];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // Without a TimeStamp hook the locale's date and time representation is used.
    std::strftime(buf, sizeof buf, "%x %X", &tm);
    stamp = buf;
  }
  Log(stamp + " " + text);
}

}  // namespace gps
