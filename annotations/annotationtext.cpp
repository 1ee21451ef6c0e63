/*
 * Lexical helpers for annotation lines, without state. Find locates the first metatag span,
 * Normalise tidies its inside, and NextWord cuts it into arguments that QuotedPart and Unquote
 * take apart. SplitWaypointText cuts the text after a coordinate into up to three fields. The
 * reader calls these and applies what they return.
 */
#include "annotations/annotationtext.h"

#include <cctype>
#include <vector>

#include "common/text1252.h"

namespace annotations {

namespace metatag {

// Only the first "<" is considered. A ">" inside "...", '...' or (...) is skipped: in <F "a>b">,
// the span ends at the last ">". A later "<" is never tried when the first has no close.
bool Find(std::string_view line, size_t& begin, size_t& end) {
  const size_t open = line.find('<');
  if (open == std::string_view::npos) return false;
  size_t i = open + 1;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '>') {
      begin = open;
      end = i;
      return true;
    }
    if (c == '"' || c == '\'' || c == '(') {
      const size_t close = line.find(c == '(' ? ')' : c, i + 1);
      if (close == std::string_view::npos) return false;  // an unclosed quote runs to the end
      i = close + 1;
      continue;
    }
    ++i;
  }
  return false;
}

namespace {
// Matches the first two letters only, case-insensitively, so "Feet", "ft" and "miles" all count.
bool IsUnitWordAt(std::string_view s, size_t i) {
  if (i + 1 >= s.size()) return false;
  const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  const char b = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 1])));
  // "ft" and "yd" beside the written unit words, so that "X=100 ft" reads as feet.
  return (a == 'f' && (b == 'e' || b == 't')) || (a == 'y' && (b == 'a' || b == 'd')) ||
         (a == 'm' && (b == 'e' || b == 'i'));
}
}  // namespace

std::string Normalise(std::string_view tag) {
  // Tabs to blanks, runs of blanks to one, trimmed.
  std::string s;
  s.reserve(tag.size());
  for (char c : tag) {
    if (c == '\t') c = ' ';
    if (c == ' ' && (s.empty() || s.back() == ' ')) continue;
    s += c;
  }
  if (!s.empty() && s.back() == ' ') s.pop_back();
  // " =" and "= " become "=", and a number meets its unit word.
  std::string out;
  out.reserve(s.size());
  // For "X = 100 ft" the blanks around "=" and before the unit go, giving "X=100ft".
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ' ') {
      const bool beforeEquals = i + 1 < s.size() && s[i + 1] == '=';
      const bool afterEquals = !out.empty() && out.back() == '=';
      const bool numberUnit = !out.empty() &&
                              (std::isdigit(static_cast<unsigned char>(out.back())) || out.back() == '.') &&
                              IsUnitWordAt(s, i + 1);
      if (beforeEquals || afterEquals || numberUnit) continue;
    }
    out += s[i];
  }
  return out;
}

// Separators are tried in the given order and the first one present anywhere wins, not the
// nearest: with kSeparators, "a,b c" gives "a,b" and leaves "c". A leading separator gives an
// empty word. A quoted word loses its own quotes and one following separator, and comes back in
// double quotes.
std::string NextWord(std::string& rest, std::string_view separators) {
  if (rest.empty()) return {};
  if (rest[0] == '"' || rest[0] == '\'') {
    const size_t close = rest.find(rest[0], 1);
    std::string inside = close == std::string::npos ? rest.substr(1) : rest.substr(1, close - 1);
    size_t next = close == std::string::npos ? rest.size() : close + 1;
    if (next < rest.size() && separators.find(rest[next]) != std::string_view::npos) ++next;
    rest.erase(0, next);
    return "\"" + inside + "\"";
  }
  for (char sep : separators) {
    const size_t p = rest.find(sep);
    if (p != std::string::npos) {
      std::string word = rest.substr(0, p);
      rest.erase(0, p + 1);
      return word;
    }
  }
  std::string word;
  word.swap(rest);
  return word;
}

// Any two quote characters, not necessarily matching: 'abc" gives abc.
bool QuotedPart(std::string_view argument, std::string& inside) {
  const size_t a = argument.find_first_of("\"'");
  if (a == std::string_view::npos) return false;
  const size_t b = argument.find_first_of("\"'", a + 1);
  if (b == std::string_view::npos) return false;
  inside = std::string(argument.substr(a + 1, b - a - 1));
  return true;
}

std::string Unquote(std::string_view argument) {
  std::string_view t = common::TrimView(argument);
  if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front()) t = t.substr(1, t.size() - 2);
  return std::string(t);
}

}  // namespace metatag

// Up to three ";"-separated trimmed fields. One field is the description, two are name and
// description, three add the note. "Hut; Alpine hut; open" gives Name "Hut", Desc "Alpine hut",
// Note "open". Empty text gives an empty description.
WaypointFields SplitWaypointText(std::string_view text) {
  text = common::TrimView(text);
  std::vector<std::string> fields;
  size_t i = 0;
  for (;;) {
    // A field that starts with a quote runs to the matching quote and may hold ";".
    size_t j = i;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    size_t scan = i;
    // The semicolon search starts after the closing quote. An unclosed quote makes the rest one
    // field. The quotes stay in the field.
    if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
      const size_t close = text.find(text[j], j + 1);
      scan = close == std::string_view::npos ? text.size() : close + 1;
    }
    const size_t semi = text.find(';', scan);
    if (semi == std::string_view::npos) {
      fields.push_back(common::Trim(text.substr(i)));
      break;
    }
    fields.push_back(common::Trim(text.substr(i, semi - i)));
    i = semi + 1;
    if (fields.size() == 3) break;  // anything after the third field is dropped
  }
  WaypointFields f;
  if (fields.size() == 1) f.Desc = fields[0];
  if (fields.size() >= 2) {
    f.Name = fields[0];
    f.Desc = fields[1];
  }
  if (fields.size() >= 3) f.Note = fields[2];
  return f;
}

}  // namespace annotations
