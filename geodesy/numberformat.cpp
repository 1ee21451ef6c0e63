/*
 * Rounds x to `decimals` places through common::FixedText, then rebuilds the text with a comma
 * every three digits on both sides of the point. A minus is kept only when the rounded value is
 * nonzero, and blanks are added on the left up to minLength.
 */
#include "geodesy/numberformat.h"

#include "common/numtext.h"

namespace geodesy {

std::string FormatGrouped(int /*width*/, int decimals, int minLength, long double x) {
  std::string plain = common::FixedText(x, decimals);
  // Text that starts with neither a minus nor a digit is returned as it came, with no grouping or
  // padding.
  if (plain.empty() || !(plain[0] == '-' || (plain[0] >= '0' && plain[0] <= '9'))) return plain;
  bool negative = plain[0] == '-';
  if (negative) plain.erase(0, 1);
  // Once the minus is stripped, text made only of zeros and the point (for example -0.00) loses
  // its sign.
  if (plain.find_first_not_of("0.") == std::string::npos) negative = false;

  const size_t point = plain.find('.');
  const std::string whole = plain.substr(0, point);
  const std::string frac = point == std::string::npos ? "" : plain.substr(point + 1);

  std::string out;
  if (negative) out += '-';
  for (size_t i = 0; i < whole.size(); ++i) {
    // A comma goes where the count of digits still to come is a multiple of three: 1234567 gives
    // 1,234,567.
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  if (point != std::string::npos) {
    out += '.';
    for (size_t i = 0; i < frac.size(); ++i) {
      if (i > 0 && i % 3 == 0) out += ',';
      out += frac[i];
    }
  }
  if (static_cast<int>(out.size()) < minLength) out.insert(0, static_cast<size_t>(minLength) - out.size(), ' ');
  return out;
}

}  // namespace geodesy
