/*
 * Converts between Windows-1252 bytes and UTF-8. Bytes 0x80..0x9F go through a 32-entry table and
 * every other byte is its own code point; the reverse direction searches that table. Malformed
 * UTF-8 and characters outside the code page each become one replacement byte. ASCII-only case
 * helpers and trimming follow.
 */
#include "common/text1252.h"

#include <array>

namespace common {
namespace {

// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The sequence length follows from the code point's size, with the lead byte carrying the top
// bits: 0xE9 becomes 0xC3 (0xC0 | 3), then 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t UnicodeOf1252(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return byte;
}

int Cp1252Of(char32_t c) {
  // Code points below 0x80 and from 0xA0 to 0xFF map straight back; anything else must appear in
  // the table, otherwise the result is -1.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return 0x80 + i;
  return -1;
}

std::string Utf8From1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (unsigned char b : bytes) AppendUtf8(out, UnicodeOf1252(b));
  return out;
}

std::string Cp1252FromUtf8(std::string_view s, char replacement) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    char32_t c;
    size_t len;
    // The lead byte gives the sequence length and its payload bits; each continuation byte adds
    // six more bits below them.
    if (b < 0x80) {
      c = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      len = 4;
    } else {
      // A stray continuation byte or a lead from 0xF8 to 0xFF cannot start a sequence, so it gives
      // one replacement and consumes one byte.
      out += replacement;
      ++i;
      continue;
    }
    bool good = i + len <= s.size();
    for (size_t k = 1; good && k < len; ++k) {
      unsigned char cb = static_cast<unsigned char>(s[i + k]);
      if ((cb & 0xC0) != 0x80)
        good = false;
      else
        c = (c << 6) | (cb & 0x3F);
    }
    // Overlong forms and surrogates are malformed too.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0 with length 2, which is below kMin[2] = 0x80, so this overlong form is
    // rejected.
    if (good && (c < kMin[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) good = false;
    if (!good) {
      out += replacement;
      // Only the lead byte is consumed, so the following bytes are examined afresh: "E2 41" gives
      // the replacement and then "A".
      ++i;
      continue;
    }
    int byte = Cp1252Of(c);
    // A well-formed character the code page lacks consumes its whole sequence but yields one
    // replacement.
    out += byte < 0 ? replacement : static_cast<char>(byte);
    i += len;
  }
  return out;
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Only ASCII letters fold; bytes above 0x7F must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::string_view TrimView(std::string_view s) {
  // Every byte up to 0x20 counts as blank, control characters included; 0xA0 does not.
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
  return s.substr(b, e - b);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

}  // namespace common
