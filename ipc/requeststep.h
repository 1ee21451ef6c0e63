#pragma once
// One step of the viewer's request processing, shared by the two blocks: when the flag is
// set, the action runs, the flag is cleared and the action's log line (if any) is written.
// A refused or failed request is cleared too and its reason logged, so that one bad
// request never blocks those behind it.
#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

#include "ipc/vieweractions.h"

namespace ipc {

// A request the viewer will not carry out, with the reason.
class RequestRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RequestSteps {
  const char* block;  // "IPC" or "API", the log lines' first word
  ViewerActions& viewer;
  std::string client;
  std::function<bool(size_t flag)> pending;
  std::function<void(size_t flag)> clear;

  void Run(size_t flag, const std::function<std::string()>& action) const {
    if (!pending(flag)) return;
    std::string line;
    try {
      line = action();
    } catch (const RequestRefused& e) {
      line = std::string(block) + " request refused (" + e.what() + ") from " + client;
    } catch (const std::exception& e) {
      line = std::string(block) + " request failed (" + e.what() + ") from " + client;
    } catch (...) {
      line = std::string(block) + " request failed from " + client;
    }
    clear(flag);
    if (!line.empty()) viewer.Log(line);
  }
};

}  // namespace ipc
