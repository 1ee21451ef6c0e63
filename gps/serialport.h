#pragma once
// What the GPS link needs of a serial port: open with the line settings, close, write a
// block, and read what has arrived. Real ports go through QSerialPort (DevicePort); tests
// and the in-process receiver simulator use MemoryPort.
#include <functional>
#include <string>

namespace gps {

// Parity by list index: none, odd, even, mark, space.
enum Parity : int { kNoParity = 0, kOddParity = 1, kEvenParity = 2, kMarkParity = 3, kSpaceParity = 4 };

struct PortSettings {
  std::string Device;  // a device path (/dev/ttyUSB0, a pseudo-terminal, ...)
  int Baud = 9600;
  int DataBits = 8;
  int Parity = kNoParity;
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // False with the reason in `error` when the port cannot be opened.
  virtual bool Open(const PortSettings& settings, std::string& error) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual void Write(const std::string& bytes) = 0;
  // The bytes that have arrived, waiting up to `waitMs` milliseconds for the first one;
  // empty when none came (or the other end is gone).
  virtual std::string Read(int waitMs) = 0;
};

// A port in memory. What is written is kept in Written and handed to Responder, which
// may queue the other end's answer with Feed.
class MemoryPort : public SerialPort {
 public:
  bool Open(const PortSettings& settings, std::string& error) override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  void Write(const std::string& bytes) override;
  std::string Read(int waitMs) override;

  void Feed(const std::string& bytes) { incoming_ += bytes; }
  // When set, Open fails with this text.
  std::string OpenError;
  PortSettings Settings;  // as last opened
  std::string Written;
  std::function<void(const std::string& written, MemoryPort& port)> Responder;

 private:
  bool open_ = false;
  std::string incoming_;
};

}  // namespace gps
