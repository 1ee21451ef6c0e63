#pragma once
// The attribute words a coordinate-list note may carry. "Date=" + yyyymmdd_hhmmss
// gives the time of a point: "Date=20241231_235959" is the last second of 2024.
#include <optional>
#include <string>
#include <string_view>

namespace gps {

// The date word of a day-date time (days from 1899-12-30); empty for a time of
// 0.00001 day or less.
std::string DateWord(double dayDate);

// The time of the first "DATE=" of `note` (any case) as a day date: the 15 characters
// after it must be a date word's digits with "_" as the ninth, and a real date and
// time; nothing otherwise.
std::optional<double> ReadDateWord(std::string_view note);

}  // namespace gps
