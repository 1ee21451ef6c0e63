#pragma once
// A real serial port (or a pseudo-terminal) through QSerialPort, used without an event
// loop: reads wait with waitForReadyRead.
#include <memory>

#include "gps/serialport.h"

class QSerialPort;

namespace gps {

class DevicePort : public SerialPort {
 public:
  DevicePort();
  ~DevicePort() override;
  bool Open(const PortSettings& settings, std::string& error) override;
  void Close() override;
  bool IsOpen() const override;
  void Write(const std::string& bytes) override;
  std::string Read(int waitMs) override;

 private:
  std::unique_ptr<QSerialPort> port_;
};

}  // namespace gps
