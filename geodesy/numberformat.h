#pragma once
// Grouped number text for every number shown to the user.
#include <string>

namespace geodesy {

// x rounded to `decimals` and written in fixed point with a "." decimal point; a comma
// every three digits leftwards from the point and, in the fraction, after every three
// digits rightwards from it (7 decimals read 3,3,1); a leading minus for negative
// values (none when the rounded value is zero); blanks on the left up to `minLength`.
// `width` is the field width of the original fixed-point step; the grouping replaces
// that padding, so it has no visible effect and is kept for the callers' sake.
std::string FormatGrouped(int width, int decimals, int minLength, long double x);
inline std::string FormatGrouped(int decimals, long double x) { return FormatGrouped(0, decimals, 0, x); }

}  // namespace geodesy
