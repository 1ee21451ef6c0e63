/*
 * Writes and reads the "Date=" word of a note, converting between a day date and yyyymmdd_hhmmss
 * through the common date helpers. DateWord writes "Date=" while ReadDateWord searches for it in
 * any case, so its output reads back.
 */
#include "gps/notewords.h"

#include <cstdio>

#include "common/daydate.h"
#include "common/text1252.h"

namespace gps {

namespace {
constexpr std::string_view kDateKey = "DATE=";
constexpr size_t kDateLength = 15;  // yyyymmdd_hhmmss
}  // namespace

std::string DateWord(double dayDate) {
  // Written as !(x > ...) so NaN also gives empty text.
  if (!(dayDate > 0.00001)) return {};
  const common::CivilDateTime t = common::DecodeDayDate(dayDate);
  char buf[48];
  std::snprintf(buf, sizeof buf, "Date=%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

std::optional<double> ReadDateWord(std::string_view note) {
  // The key is found in an upper-cased copy, and that index is applied to the original note.
  const std::string upper = common::UpperAscii(note);
  const size_t at = upper.find(kDateKey);
  if (at == std::string::npos) return std::nullopt;
  const std::string_view word = note.substr(at + kDateKey.size());
  // Characters past the fifteenth are ignored.
  if (word.size() < kDateLength || word[8] != '_') return std::nullopt;
  int digits[14];
  size_t n = 0;
  // Collects 14 digits, skipping the "_" at index 8: "20241231_235959" gives
  // 2,0,2,4,1,2,3,1,2,3,5,9,5,9.
  for (size_t i = 0; i < kDateLength; ++i) {
    if (i == 8) continue;
    if (word[i] < '0' || word[i] > '9') return std::nullopt;
    digits[n++] = word[i] - '0';
  }
  auto number = [&](size_t from, size_t count) {
    int v = 0;
    for (size_t i = from; i < from + count; ++i) v = v * 10 + digits[i];
    return v;
  };
  common::CivilDateTime t;
  t.year = number(0, 4);
  t.month = number(4, 2);
  t.day = number(6, 2);
  t.hour = number(8, 2);
  t.minute = number(10, 2);
  t.second = number(12, 2);
  // Seconds stop at 59, so a leap second is refused.
  if (!common::IsValidCivilDate(t.year, t.month, t.day) || t.hour > 23 || t.minute > 59 || t.second > 59)
    return std::nullopt;
  return common::EncodeDayDate(t);
}

}  // namespace gps
