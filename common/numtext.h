#pragma once
// Locale-independent number text. Everything the system writes to files, blocks or the
// screen uses "." as the decimal separator whatever the process locale (Qt switches the
// C locale to the user's, which would turn printf's point into a comma).
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// Whole-text conversions: no blanks, an optional leading "+" or "-", digits with an
// optional "." and exponent. Anything else, an empty text or an overflow fails and
// leaves `out` unchanged.
bool ParseFloat(std::string_view text, long double& out);
bool ParseInt(std::string_view text, long long& out);
bool ParseInt(std::string_view text, int& out);

// Fixed point with exactly `decimals` decimals (0..30), correctly rounded.
// Non-finite values give "NAN", "INF" or "-INF".
std::string FixedText(long double x, int decimals);

// Truncation toward zero that never overflows: values outside the int64 range are
// clamped and NaN gives 0.
long long TruncSaturated(long double x);

}  // namespace common
