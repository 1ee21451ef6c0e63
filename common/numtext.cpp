/*
 * Converts between text and numbers with std::from_chars and std::to_chars, which never consult
 * the locale. The code adds the sign rules, range checks and clamping that callers rely on.
 */
#include "common/numtext.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace common {

bool ParseFloat(std::string_view t, long double& out) {
  if (t.empty()) return false;
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  // from_chars itself takes a leading minus, so without this check "--5" would parse, and "+-5"
  // would come out as -5.
  if (t.empty() || t[0] == '+' || t[0] == '-') return false;
  // from_chars would also take "inf", "nan" and hex digits; a number here starts with a
  // digit or a point.
  if (!((t[0] >= '0' && t[0] <= '9') || t[0] == '.')) return false;
  long double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (ec != std::errc() || end != t.data() + t.size()) return false;
  if (!std::isfinite(v)) return false;
  out = negative ? -v : v;
  return true;
}

bool ParseInt(std::string_view t, long long& out) {
  if (t.empty()) return false;
  // Integer from_chars takes a minus but not a plus, so the plus is stripped here before the call.
  if (t[0] == '+') {
    t.remove_prefix(1);
    if (t.empty() || t[0] == '-' || t[0] == '+') return false;
  }
  long long v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return false;
  out = v;
  return true;
}

bool ParseInt(std::string_view t, int& out) {
  long long v;
  // Parsing as long long first means "3000000000" fails cleanly instead of wrapping into an int.
  if (!ParseInt(t, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

std::string FixedText(long double x, int decimals) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  char buf[5000 + 40];  // the largest long double has 4933 integer digits
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "NAN";
  return std::string(buf, end);
}

long long TruncSaturated(long double x) {
  if (std::isnan(x)) return 0;
  // kMax is 2^63, so anything at or above it cannot fit. -2^63 itself equals the long long
  // minimum, so clamping at -kMax gives the same result there.
  constexpr long double kMax = 9.2233720368547758e18L;
  if (x >= kMax) return std::numeric_limits<long long>::max();
  if (x <= -kMax) return std::numeric_limits<long long>::min();
  return static_cast<long long>(x);
}

}  // namespace common
