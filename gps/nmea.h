#pragma once
// NMEA 0183 sentence helpers: the checksum, building and checking a sentence, and the
// receiver's ddmm.mmmm coordinate text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gps {

// The 8-bit XOR of every character of `body`.
uint8_t NmeaChecksum(std::string_view body);

// "$" + body + "*" + the checksum as two upper-case hexadecimal digits + CR LF.
std::string BuildNmeaSentence(std::string_view body);

// Everything before the first "$" is ignored; true when the two characters after the
// first "*" read as the hexadecimal checksum of the characters between "$" and "*".
bool CheckNmeaSentence(std::string_view sentence);

// A sentence taken apart: the text before the "$", and the fields (the sentence name
// first), each trimmed, without the checksum. A field that starts with a double quote runs
// to the next double quote, commas and all, and keeps its quotes. `Fields` has `capacity`
// slots; those past `Count` are empty.
struct NmeaFields {
  std::string Preamble;
  std::vector<std::string> Fields;
  size_t Count = 0;
};
NmeaFields SplitNmeaSentence(std::string_view sentence, size_t capacity);

// A coordinate as receivers send it, dddmm.mmmm: the integer part's last two digits and
// the fraction are minutes, whatever comes before them degrees. An empty degree or
// minute part gives 0; text that is not a number gives nothing.
std::optional<long double> NmeaDegrees(std::string_view text);

}  // namespace gps
