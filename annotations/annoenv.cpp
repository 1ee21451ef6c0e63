#include "annotations/annoenv.h"

namespace annotations {

namespace {

// Where the viewer has always shown each kind of problem: the log, the log only while
// logging is on, or the status line.
enum class ShownIn { Log, LogWhileLoggingOn, StatusLine };

ShownIn ShownInFor(common::DiagnosticCode code) {
  using C = common::DiagnosticCode;
  switch (code) {
    case C::UnknownMetatag:
    case C::UnknownMetatagArgument:
    case C::BadColour:
    case C::DxfTruncated: return ShownIn::LogWhileLoggingOn;
    case C::NoFreeAnnotation: return ShownIn::StatusLine;
    default: return ShownIn::Log;
  }
}

}  // namespace

void AnnotationEnvironment::Report(const common::Diagnostic& d) const {
  if (Diagnostics) {
    Diagnostics->Report(d);
    return;
  }
  switch (ShownInFor(d.code)) {
    case ShownIn::Log: Log(d.text); break;
    case ShownIn::LogWhileLoggingOn: LogIfOn(d.text); break;
    case ShownIn::StatusLine: Status(d.text); break;
  }
}

std::string AnnotationEnvironment::TimeText(std::time_t t) const {
  if (DateTimeText) return DateTimeText(t);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace annotations
