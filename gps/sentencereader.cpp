#include "gps/sentencereader.h"

#include <chrono>

#include "gps/gpserrors.h"
#include "gps/nmea.h"

namespace gps {

namespace {
// A sentence that runs on this long without its carriage return is line noise.
constexpr size_t kLongestSentence = 512;
}  // namespace

SentenceRead ReadQueuedSentence(GpsDriver& driver, int timeoutMs, const std::function<bool()>& aborted) {
  using Clock = std::chrono::steady_clock;
  SentenceRead r;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  auto& queue = driver.InputQueue();
  bool complete = false;
  while (!complete) {
    if (aborted && aborted()) {
      r.Code = kUserAborted;
      return r;
    }
    while (!queue.empty() && !complete) {
      const char c = static_cast<char>(queue.front());
      queue.pop_front();
      if (c == '$') {
        r.Sentence.assign(1, '$');  // a new start: what came before it was no sentence
      } else if (!r.Sentence.empty()) {
        r.Sentence += c;
        complete = c == '\r';
        if (r.Sentence.size() > kLongestSentence) r.Sentence.clear();
      }
    }
    if (complete) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    driver.Poll(static_cast<int>(std::min<long long>(left, 20)));
  }
  if (!complete) {
    driver.IncTimeoutCnt();
    r.Code = kTimedOut;
  } else if (!CheckNmeaSentence(r.Sentence)) {
    driver.IncCSCnt();
    r.Code = kBadChecksum;
  }
  return r;
}

}  // namespace gps
