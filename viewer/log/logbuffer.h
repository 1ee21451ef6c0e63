#pragma once
// The lines of the system information log: logging can be switched off (forced lines
// still go in), and the log keeps its last 400 lines once it passes 425.
#include <string>
#include <vector>

namespace viewer {

class LogBuffer {
 public:
  static constexpr size_t kTrimAbove = 425, kTrimTo = 400;

  void Log(const std::string& line);       // when logging is on
  void ForceLog(const std::string& line);  // always
  void Clear() { lines_.clear(); }
  bool Logging() const { return logging_; }
  void SetLogging(bool on) { logging_ = on; }
  const std::vector<std::string>& Lines() const { return lines_; }
  // How many lines were dropped from the top by the last ForceLog (0 normally).
  size_t LastTrim() const { return lastTrim_; }

 private:
  std::vector<std::string> lines_;
  bool logging_ = true;
  size_t lastTrim_ = 0;
};

}  // namespace viewer
