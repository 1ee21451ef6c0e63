#pragma once
// One sentence from the driver's input queue, for the protocols that talk in sentences:
// bytes before a "$" are skipped, the sentence runs to its carriage return and its
// checksum is checked. Counts time-outs and checksum errors; the caller logs.
#include <cstdint>
#include <functional>
#include <string>

#include "gps/gpsdriver.h"

namespace gps {

struct SentenceRead {
  int32_t Code = 0;      // 0, kTimedOut, kBadChecksum or kUserAborted
  std::string Sentence;  // from "$" to the carriage return (or what came before the time ran out)
};

// `aborted`, when given, is asked between polls; a true answer ends the read with
// kUserAborted.
SentenceRead ReadQueuedSentence(GpsDriver& driver, int timeoutMs, const std::function<bool()>& aborted = {});

}  // namespace gps
