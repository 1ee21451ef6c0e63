#pragma once
// NMEA 0183 sentence helpers: the checksum, building and checking a sentence, and the
// receiver's ddmm.mmmm coordinate text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gps {

// The 8-bit XOR of every character of `body`.
uint8_t NmeaChecksum(std::string_view body);

// "$" + body + "*" + the checksum as two upper-case hexadecimal digits + CR LF.
std::string BuildNmeaSentence(std::string_view body);

// Everything before the first "$" is ignored; true when the two characters after the
// first "*" read as the hexadecimal checksum of the characters between "$" and "*".
bool CheckNmeaSentence(std::string_view sentence);

// A coordinate as receivers send it, dddmm.mmmm: the integer part's last two digits and
// the fraction are minutes, whatever comes before them degrees. An empty degree or
// minute part gives 0; text that is not a number gives nothing.
std::optional<long double> NmeaDegrees(std::string_view text);

}  // namespace gps
