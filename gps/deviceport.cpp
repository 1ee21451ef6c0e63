/*
 * Implements SerialPort over a QSerialPort used in blocking style. Open closes any earlier port
 * and applies baud rate, data bits and parity after opening. Write waits up to a second for the
 * bytes to leave, and Read waits up to waitMs for data and returns whatever has arrived. Write and
 * Read do nothing on a closed port.
 */
#include "gps/deviceport.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <chrono>
#include <thread>

namespace gps {

DevicePort::DevicePort() : port_(std::make_unique<QSerialPort>()) {}
DevicePort::~DevicePort() { Close(); }

bool DevicePort::Open(const PortSettings& settings, std::string& error) {
  Close();
  // A full path is taken as it stands (QSerialPort would otherwise look the name up
  // under /dev).
  port_->setPort(QSerialPortInfo(QString::fromStdString(settings.Device)));
  port_->setPortName(QString::fromStdString(settings.Device));
  if (!port_->open(QIODevice::ReadWrite)) {
    error = port_->errorString().toStdString();
    return false;
  }
  port_->setBaudRate(settings.Baud);
  // Any value other than 7 gives 8 data bits.
  port_->setDataBits(settings.DataBits == 7 ? QSerialPort::Data7 : QSerialPort::Data8);
  static constexpr QSerialPort::Parity kParity[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                    QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                    QSerialPort::SpaceParity};
  // The index follows the order of kParityChoices, and a value outside 0..4 gives no parity.
  port_->setParity(settings.Parity >= 0 && settings.Parity <= 4 ? kParity[settings.Parity] : QSerialPort::NoParity);
  return true;
}

void DevicePort::Close() {
  if (port_ && port_->isOpen()) port_->close();
}

bool DevicePort::IsOpen() const { return port_->isOpen(); }

void DevicePort::Write(const std::string& bytes) {
  if (!port_->isOpen()) return;
  port_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  port_->waitForBytesWritten(1000);
}

std::string DevicePort::Read(int waitMs) {
  if (!port_->isOpen()) return {};
  // Data already buffered is returned without waiting.
  if (port_->bytesAvailable() == 0 && !port_->waitForReadyRead(waitMs)) {
    // A hung-up line reports an error at once: keep the caller's pace all the same.
    if (port_->error() != QSerialPort::NoError && port_->error() != QSerialPort::TimeoutError) {
      port_->clearError();
      // Sleeping makes a caller that loops on Read still wait about waitMs per call instead of
      // spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    }
    return {};
  }
  const QByteArray got = port_->readAll();
  // This may be part of a packet or more than one packet, and callers reassemble them.
  return std::string(got.constData(), static_cast<size_t>(got.size()));
}

}  // namespace gps
