#include "annotations/annoenv.h"

namespace annotations {

std::string AnnotationEnvironment::TimeText(std::time_t t) const {
  if (DateTimeText) return DateTimeText(t);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace annotations
