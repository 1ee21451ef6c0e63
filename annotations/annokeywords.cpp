/*
 * Turns the arguments of annotation metatags into style values, and style values back into the
 * words the writer puts in files. Every reader trims and upper-cases the argument first, so case
 * and surrounding blanks never matter. Pens, brushes and direction words match by longest prefix
 * through LongestPrefix. Symbol kinds and colours take the first prefix match in table order, and
 * line modes and direction letters need an exact word. The writer functions turn an out-of-range
 * value into a fixed fallback word, so they never fail.
 */
#include "annotations/annokeywords.h"

#include <array>

#include "common/text1252.h"

namespace annotations {

namespace {

// One table entry: the upper-case word an argument must start with, and the value it stands for.
// Several words may share one value.
struct Keyword {
  const char* word;
  uint8_t value;
};

// Trims before upper-casing, so " red " and "Red" both become "RED".
std::string UpperTrim(std::string_view s) { return common::UpperAscii(common::TrimView(s)); }

// The longest keyword of the list that the argument starts with, so that DASHDOT wins
// over DASH and NORTHEAST over NORTH.
template <size_t N>
std::optional<uint8_t> LongestPrefix(std::string_view upper, const std::array<Keyword, N>& list) {
  std::optional<uint8_t> found;
  size_t best = 0;
  for (const Keyword& k : list) {
    const std::string_view w(k.word);
    // An entry replaces the current find only when its word is strictly longer. For example,
    // "DASHDOTDOT" matches DASH, DASHDOT and DASHDOTDOT and yields 4. An empty argument matches
    // nothing and gives no value.
    if (w.size() > best && upper.starts_with(w)) {
      best = w.size();
      found = k.value;
    }
  }
  return found;
}

// Three-letter colour prefixes. Entry i's colour is kColourValues[i], so both tables must keep the
// same order and length. No word here is a prefix of another, so at most one can match.
constexpr std::array<Keyword, 18> kColours{{{"AQU", 0},
                                            {"BLA", 1},
                                            {"BLU", 2},
                                            {"DKG", 3},
                                            {"FUC", 4},
                                            {"GRA", 5},
                                            {"GRE", 6},
                                            {"LIM", 7},
                                            {"LTG", 8},
                                            {"MAR", 9},
                                            {"NAV", 10},
                                            {"OLI", 11},
                                            {"PUR", 12},
                                            {"RED", 13},
                                            {"SIL", 14},
                                            {"TEA", 15},
                                            {"WHI", 16},
                                            {"YEL", 17}}};
// In the same order as kColours: "GREEN" hits index 6 and gives 0x008000, which ColourWord writes
// back as "Green".
constexpr std::array<BgrColor, 18> kColourValues{0xFFFF00, 0x000000, 0xFF0000, 0x808080, 0xFF00FF, 0x808080,
                                                 0x008000, 0x00FF00, 0xC0C0C0, 0x000080, 0x800000, 0x008080,
                                                 0x800080, 0x0000FF, 0xC0C0C0, 0x808000, 0xFFFFFF, 0x00FFFF};

// Pen styles by word or by dash picture. The picture forms rely on the longest match, so "-**"
// gives 4 rather than the 3 of "-*".
constexpr std::array<Keyword, 10> kPens{{{"SOLID", 0},
                                         {"DASH", 1},
                                         {"DOT", 2},
                                         {"DASHDOT", 3},
                                         {"DASHDOTDOT", 4},
                                         {"__", 0},
                                         {"--", 1},
                                         {"**", 2},
                                         {"-*", 3},
                                         {"-**", 4}}};
// Brush words with and without the "BR" prefix. "SOLID" and "CLEAR" map to the same values as
// "BRSOLID" and "BRCLEAR".
constexpr std::array<Keyword, 10> kBrushes{{{"BRSOLID", 0},
                                            {"SOLID", 0},
                                            {"BRCLEAR", 1},
                                            {"CLEAR", 1},
                                            {"BRHOR", 2},
                                            {"BRVER", 3},
                                            {"BRFDIAG", 4},
                                            {"BRBDIAG", 5},
                                            {"BRCROSS", 6},
                                            {"BRDCROSS", 7}}};
// Full direction words, looked up by longest prefix so that "NORTHEAST" gives 1 and not the 0 of
// "NORTH".
constexpr std::array<Keyword, 9> kDirectionWords{{{"NORTH", 0},
                                                  {"NORTHEAST", 1},
                                                  {"EAST", 2},
                                                  {"SOUTHEAST", 3},
                                                  {"SOUTH", 4},
                                                  {"SOUTHWEST", 5},
                                                  {"WEST", 6},
                                                  {"NORTHWEST", 7},
                                                  {"CENTER", 8}}};
// Letters matched only exactly, and only after the word table fails. The index is the direction
// value, and DirectionWord writes these same letters.
constexpr std::array<const char*, 9> kDirectionLetters{"N", "NE", "E", "SE", "S", "SW", "W", "NW", "C"};

// Symbol kinds are tried in this order and the first match counts.
constexpr std::array<Keyword, 19> kKinds{{{"NON", 0},
                                          {"OFF", 0},
                                          {"LIN", 1},
                                          {"ARR", 2},
                                          {"TRI", 3},
                                          {"CIR", 4},
                                          {"RIN", 5},
                                          {"ELL", 6},
                                          {"SQU", 7},
                                          {"BOX", 7},
                                          {"REC", 8},
                                          {"RC", 8},
                                          {"RCC", 8},
                                          {"RBL", 9},
                                          {"RBC", 10},
                                          {"RBR", 11},
                                          {"CRO", 12},
                                          {"WIN", 13},
                                          {"IMG", 14}}};

}  // namespace

// The keyword is upper-cased too, so callers may pass it in any case. The keyword must be a prefix
// of the argument, not the reverse.
bool PrefixTest(std::string_view argument, std::string_view keyword) {
  return UpperTrim(argument).starts_with(common::UpperAscii(keyword));
}

// Only the argument is trimmed; the keyword is compared as given.
bool ExactTest(std::string_view argument, std::string_view keyword) {
  return common::EqualsNoCase(common::TrimView(argument), keyword);
}

// Returns nullopt only when the argument is neither a COLOR= form nor starts with a colour word. A
// malformed COLOR= still returns a value, with valid false.
std::optional<ColourArgument> ParseColourArgument(std::string_view argument) {
  std::string u = UpperTrim(argument);
  ColourArgument c;
  std::string_view body = u;
  // The background marker is stripped first, so "_RED" and "BKRED" both set background and then
  // read "RED".
  if (body.starts_with("_")) {
    c.background = true;
    body.remove_prefix(1);
  } else if (body.starts_with("BK")) {
    c.background = true;
    body.remove_prefix(2);
  }
  if (body.starts_with("COLOR=")) {
    // The original text after "=" (not upper-cased) goes into the message.
    const std::string_view original = common::TrimView(argument);
    // The first "=" in the untouched text is the one before the value, since neither marker nor
    // "COLOR" holds one. This lets badText keep the user's own spelling.
    const size_t eq = original.find('=');
    const std::string_view hex = body.substr(6);
    // Empty or more than eight digits is invalid. The digits come from the upper-cased body, so
    // "color=ff" reads as 0xFF.
    bool ok = !hex.empty() && hex.size() <= 8;
    BgrColor v = 0;
    for (char ch : hex) {
      int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
      // A bad digit counts as 0 and the loop goes on; only ok decides the result. For example,
      // "COLOR=1G" is invalid with badText "1G".
      if (d < 0) ok = false;
      v = v * 16 + static_cast<BgrColor>(d < 0 ? 0 : d);
    }
    c.valid = ok;
    if (ok)
      c.value = v;
    else
      c.badText = std::string(original.substr(eq + 1));
    return c;
  }
  // Prefix match against the three-letter words, so "BLUE" and "BLUISH" both give
  // kColourValues[2].
  for (size_t i = 0; i < kColours.size(); ++i) {
    if (body.starts_with(kColours[i].word)) {
      c.value = kColourValues[i];
      return c;
    }
  }
  return std::nullopt;
}

// Trims and upper-cases, then takes the longest prefix: "dashdot" gives 3, "brfdiagonal" gives 4.
std::optional<uint8_t> PenStyleOf(std::string_view a) { return LongestPrefix(UpperTrim(a), kPens); }
std::optional<uint8_t> BrushStyleOf(std::string_view a) { return LongestPrefix(UpperTrim(a), kBrushes); }

std::optional<uint8_t> DirectionOf(std::string_view a) {
  const std::string u = UpperTrim(a);
  // Words are tried before letters. "NW" is no prefix match for any word, so it falls through to
  // the exact letter test and gives 7. "NORTHWESTERN" gives 7 through the word table.
  if (auto d = LongestPrefix(u, kDirectionWords)) return d;
  for (size_t i = 0; i < kDirectionLetters.size(); ++i)
    if (u == kDirectionLetters[i]) return static_cast<uint8_t>(i);
  return std::nullopt;
}

// Exact words only, so "ONE" or "OFFSET" give no value.
std::optional<uint8_t> LineModeOf(std::string_view a) {
  const std::string u = UpperTrim(a);
  if (u == "ON" || u == "ENABLED") return kLineOn;
  if (u == "OFF" || u == "DISABLED" || u == "NONE") return kLineOff;
  // AFTER yields kLineStart, which ResetOneShot turns into kLineOn once a waypoint has been
  // placed.
  if (u == "AFTER") return kLineStart;
  return std::nullopt;
}

std::optional<uint8_t> SymbolKindOf(std::string_view a) {
  const std::string u = UpperTrim(a);
  // Tried in table order, and the first prefix match wins; "RCC..." already matches "RC". "IMA" is
  // checked only after the whole table.
  for (const Keyword& k : kKinds)
    if (u.starts_with(k.word)) return k.value;
  if (u.starts_with("IMA")) return kSymbolImage;
  return std::nullopt;
}

// Takes one word per call, tested in the order BOLD, ITAL, UNDE, NORM. NORM clears only the bold,
// italic and underline bits and keeps any other bits. style is untouched when false is returned.
bool ApplyFontStyleWord(std::string_view a, uint8_t& style) {
  const std::string u = UpperTrim(a);
  if (u.starts_with("BOLD"))
    style |= kBold;
  else if (u.starts_with("ITAL"))
    style |= kItalic;
  else if (u.starts_with("UNDE"))
    style |= kUnderline;
  else if (u.starts_with("NORM"))
    style &= static_cast<uint8_t>(~(kBold | kItalic | kUnderline));
  else
    return false;
  return true;
}

// value is left unchanged on every false return.
bool ParsePlainInteger(std::string_view a, int32_t& value) {
  std::string_view t = common::TrimView(a);
  bool negative = false;
  // The sign comes before the "$": "-$10" gives -16, but "$-10" fails on the "-" digit.
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (!t.empty() && t[0] == '$') {
    base = 16;
    t.remove_prefix(1);
  }
  // The digit limits keep v within long long: ten decimal digits reach at most 9999999999, and
  // eight hex digits at most 0xFFFFFFFF. Empty input, or "+" or "$" alone, fails here.
  if (t.empty() || t.size() > (base == 16 ? 8u : 10u)) return false;
  long long v = 0;
  for (char ch : t) {
    int d = ch >= '0' && ch <= '9'                 ? ch - '0'
            : base == 16 && ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
            : base == 16 && ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                   : -1;
    if (d < 0) return false;
    v = v * base + d;
  }
  // Hex wraps through uint32 and a sign then negates it, so "-$FFFFFFFF" gives 1. Decimal allows
  // one more when negative: "-2147483648" passes and "2147483648" fails.
  if (base == 16)
    v = static_cast<int32_t>(static_cast<uint32_t>(v));  // "$FFFFFFFF" is -1
  else if (v > 2147483647LL + negative)
    return false;
  value = static_cast<int32_t>(negative ? -v : v);
  return true;
}

// An exact match of one of the sixteen named values gives its word; otherwise the value is written
// in hex. For example, 0x123 becomes "Color=0123", which ParseColourArgument reads back as 0x123.
std::string ColourWord(BgrColor c) {
  static constexpr std::array<std::pair<BgrColor, const char*>, 16> kWords{{{0x000000, "Black"},
                                                                            {0x000080, "Maroon"},
                                                                            {0x0000FF, "Red"},
                                                                            {0x008000, "Green"},
                                                                            {0x008080, "Olive"},
                                                                            {0x00FF00, "Lime"},
                                                                            {0x00FFFF, "Yellow"},
                                                                            {0x800000, "Navy"},
                                                                            {0x800080, "Purple"},
                                                                            {0x808000, "Teal"},
                                                                            {0x808080, "DkGray"},
                                                                            {0xC0C0C0, "LtGray"},
                                                                            {0xFF0000, "Blue"},
                                                                            {0xFF00FF, "Fuchsia"},
                                                                            {0xFFFF00, "Aqua"},
                                                                            {0xFFFFFF, "White"}}};
  for (const auto& [value, word] : kWords)
    if (value == c) return word;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
  return std::string("Color=") + buf;
}

// An out-of-range pen is written as "Solid".
std::string PenWord(int pen) {
  static constexpr const char* kWords[] = {"Solid", "Dash", "Dot", "DashDot", "DashDotDot"};
  return pen >= 0 && pen < 5 ? kWords[pen] : kWords[0];
}

// An out-of-range brush is written as "brSolid". Each word here reads back through BrushStyleOf to
// its own index, since case is ignored there.
std::string BrushWord(int brush) {
  static constexpr const char* kWords[] = {"brSolid", "brClear", "brHor",   "brVer",
                                           "brFDiag", "brBDiag", "brCross", "BRDCROSS"};
  return brush >= 0 && brush < 8 ? kWords[brush] : kWords[0];
}

// Out of range gives "E". Otherwise the letters come from the same table DirectionOf matches
// exactly.
std::string DirectionWord(int direction) {
  return direction >= 0 && direction < kDirectionCount ? kDirectionLetters[direction] : "E";
}

// An unknown kind is written as "None", which reads back as 0 through "NON". "Rectangle" reads
// back through "REC", and "Wind" through "WIN".
std::string SymbolKindWord(int kind) {
  static constexpr const char* kWords[] = {"None", "Line",    "Arrow",  "Triangle",  "Circle",
                                           "Ring", "Ellipse", "Square", "Rectangle", "RBL",
                                           "RBC",  "RBR",     "Cross",  "Wind",      "Image"};
  return kind >= 0 && kind < kSymbolKindCount ? kWords[kind] : kWords[0];
}

// kLineOff and any unknown mode are written as "OFF".
std::string LineModeWord(int mode) { return mode == kLineOn ? "ON" : mode == kLineStart ? "AFTER" : "OFF"; }

}  // namespace annotations
