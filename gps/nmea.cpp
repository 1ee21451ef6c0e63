/*
 * Computes NMEA checksums, builds and checks sentences, splits a sentence into fields and turns
 * ddmm.mmmm text into degrees. BuildNmeaSentence and CheckNmeaSentence both use NmeaChecksum over
 * the characters between "$" and "*", so a built sentence passes the check. SplitNmeaSentence does
 * not verify the checksum; it only cuts it off.
 */
#include "gps/nmea.h"

#include "common/numtext.h"
#include "common/text1252.h"

namespace gps {

namespace {

// Gives -1 for any non-hexadecimal character, which CheckNmeaSentence treats as a failed check.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

uint8_t NmeaChecksum(std::string_view body) {
  uint8_t x = 0;
  for (const char c : body) x ^= static_cast<uint8_t>(c);
  return x;
}

std::string BuildNmeaSentence(std::string_view body) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const uint8_t sum = NmeaChecksum(body);
  std::string s = "$";
  s += body;
  s += '*';
  // High nibble first: a sum of 0x4A gives '4' then 'A'.
  s += kHex[sum >> 4];
  s += kHex[sum & 15];
  s += "\r\n";
  return s;
}

bool CheckNmeaSentence(std::string_view sentence) {
  const size_t dollar = sentence.find('$');
  if (dollar == std::string_view::npos) return false;
  // Offsets now count from "$", so "*" is searched only after it.
  sentence.remove_prefix(dollar);
  const size_t star = sentence.find('*');
  // Two characters must follow "*": "$X*4" has size 4 and star 2, and 5 > 4 fails.
  if (star == std::string_view::npos || star + 3 > sentence.size()) return false;
  const int hi = HexDigit(sentence[star + 1]), lo = HexDigit(sentence[star + 2]);
  if (hi < 0 || lo < 0) return false;
  return NmeaChecksum(sentence.substr(1, star - 1)) == hi * 16 + lo;
}

NmeaFields SplitNmeaSentence(std::string_view sentence, size_t capacity) {
  NmeaFields out;
  out.Fields.resize(capacity);
  const size_t dollar = sentence.find('$');
  // With no "$" the whole text is the preamble and Count stays 0.
  out.Preamble = std::string(sentence.substr(0, dollar == std::string_view::npos ? sentence.size() : dollar));
  if (dollar == std::string_view::npos) return out;
  std::string_view rest = sentence.substr(dollar);
  // The checksum and the line end go; trimming would drop the line end anyway.
  rest = rest.substr(0, rest.find('*'));
  // Only "$" is left, so there are no fields.
  if (rest.size() < 2) return out;
  // Starting at 0 keeps "$" in the first field, as in "$GPGGA".
  size_t at = 0;
  // Fields past `capacity` are dropped; a capacity of 0 gives none.
  while (out.Count < capacity) {
    size_t end;
    // The quote test looks at the untrimmed text, so a space before the quote turns quoting off;
    // with no closing quote the field runs to the end.
    if (at < rest.size() && rest[at] == '"') {
      const size_t close = rest.find('"', at + 1);
      end = rest.find(',', close == std::string_view::npos ? rest.size() : close);
    } else {
      end = rest.find(',', at);
    }
    if (end == std::string_view::npos) end = rest.size();
    out.Fields[out.Count++] = common::Trim(rest.substr(at, end - at));
    // A trailing comma yields one more empty field on the next pass.
    if (end >= rest.size()) break;
    at = end + 1;
  }
  return out;
}

std::optional<long double> NmeaDegrees(std::string_view text) {
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  // "4807.038": whole "4807", split 2, degrees "48", minutes "07.038", giving 48 + 7.038/60 ≈
  // 48.1173.
  const size_t split = whole.size() >= 2 ? whole.size() - 2 : 0;
  const std::string_view degrees = text.substr(0, split);
  const std::string_view minutes = text.substr(split);
  if (degrees.empty() || minutes.empty()) return 0.0L;
  long double d = 0, m = 0;
  if (!common::ParseFloat(degrees, d) || !common::ParseFloat(minutes, m)) return std::nullopt;
  return d + m / 60;
}

}  // namespace gps
