/*
 * Keeps log lines; once more than 425 are held, the oldest go so that 400 remain before the new
 * line.
 */
#include "viewer/log/logbuffer.h"

namespace viewer {

void LogBuffer::Log(const std::string& line) {
  if (logging_) ForceLog(line);
}

void LogBuffer::ForceLog(const std::string& line) {
  lastTrim_ = 0;
  if (lines_.size() > kTrimAbove) {
    lastTrim_ = lines_.size() - kTrimTo;
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(lastTrim_));
  }
  lines_.push_back(line);
}

}  // namespace viewer
