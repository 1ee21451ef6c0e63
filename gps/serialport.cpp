#include "gps/serialport.h"

#include <chrono>
#include <thread>

namespace gps {

bool MemoryPort::Open(const PortSettings& settings, std::string& error) {
  if (!OpenError.empty()) {
    error = OpenError;
    return false;
  }
  Settings = settings;
  open_ = true;
  return true;
}

void MemoryPort::Write(const std::string& bytes) {
  if (!open_) return;
  Written += bytes;
  if (Responder) Responder(bytes, *this);
}

std::string MemoryPort::Read(int waitMs) {
  if (!open_) return {};
  if (incoming_.empty()) {
    // Nothing will arrive while this thread waits: pass the time as a real port would.
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    return {};
  }
  std::string out;
  out.swap(incoming_);
  return out;
}

}  // namespace gps
