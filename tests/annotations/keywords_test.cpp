// The words of annotation files: what the reader recognises and what the writer spells.
#include <gtest/gtest.h>

#include "annotations/annokeywords.h"
#include "annotations/annotationreader.h"

using namespace annotations;

namespace {

// One row of a keyword table: the text handed to a parse function and the value it must give back.
// A negative expected value means the parser must return an empty optional.
struct WordCase {
  const char* argument;
  int expected;  // -1: not recognised
};

// Runs `parse` on each row and tags every failure with the table name and the quoted argument.
// EXPECT keeps going past a wrong value, so every mismatch in a table is reported. ASSERT_TRUE
// returns from the whole call, which stops *v from being read off an empty optional.
template <typename F>
void CheckTable(const char* what, F&& parse, std::initializer_list<WordCase> cases) {
  for (const WordCase& c : cases) {
    auto v = parse(c.argument);
    if (c.expected < 0) {
      EXPECT_FALSE(v.has_value()) << what << " '" << c.argument << "'";
    } else {
      ASSERT_TRUE(v.has_value()) << what << " '" << c.argument << "'";
      EXPECT_EQ(*v, c.expected) << what << " '" << c.argument << "'";
    }
  }
}

}  // namespace

// Case does not matter ("dash", "Dotted"), and the longer keyword wins: "DASHDOTDOT" gives 4, not
// the 3 of "DASHDOT". The symbol spellings map as well, "-**" to 4 and "-*" to 3. "DA" is refused,
// so a short prefix is not enough.
TEST(Keywords, LongerKeywordWinsAndPrefixRules) {
  CheckTable("pen", PenStyleOf,
             {{"DASHDOT", 3},
              {"dash", 1},
              {"DASHDOTDOT", 4},
              {"Dotted", 2},
              {"solid", 0},
              {"-**", 4},
              {"-*", 3},
              {"--", 1},
              {"**", 2},
              {"__", 0},
              {"DA", -1},
              {"", -1}});
  // The full name and the compass letters both work ("NORTHEAST" and "NE" give 1). A word that
  // begins with a full name still counts ("NORTHWESTERLY" gives 7), but "NNE" is refused. "C" and
  // "CENTER" share the value 8.
  CheckTable("direction", DirectionOf,
             {{"NORTHEAST", 1},
              {"NE", 1},
              {"N", 0},
              {"north", 0},
              {"NORTHWESTERLY", 7},
              {"southwest", 5},
              {"C", 8},
              {"CENTER", 8},
              {"NNE", -1},
              {"X", -1}});
  // The "br" prefix may be left off "Solid", yet "Cross" alone is refused while "brCross" gives 6,
  // so whether the prefix can be dropped varies from word to word.
  CheckTable("brush", BrushStyleOf,
             {{"brSolid", 0},
              {"Solid", 0},
              {"CLEAR", 1},
              {"brHor", 2},
              {"brVer", 3},
              {"brFDiag", 4},
              {"brBDiag", 5},
              {"brCross", 6},
              {"BRDCROSS", 7},
              {"Cross", -1}});
  // "ONE" is refused even though it begins with "ON". Here a word must match as a whole, unlike
  // the direction table.
  CheckTable("line mode", LineModeOf,
             {{"ON", 1}, {"enabled", 1}, {"OFF", 0}, {"Disabled", 0}, {"none", 0}, {"After", 2}, {"ONE", -1}});
  // Several aliases share a value ("Square"/"Box" give 7; "Rectangle", "RC" and "RCC" give 8).
  // "Ci" is refused even though "Circle" begins with it.
  CheckTable(
      "symbol kind", SymbolKindOf,
      {{"None", 0},    {"Off", 0},    {"Lines", 1},  {"Arrow", 2},     {"Triangle", 3}, {"Circle", 4}, {"Ring", 5},
       {"Ellipse", 6}, {"Square", 7}, {"Box", 7},    {"Rectangle", 8}, {"RC", 8},       {"RCC", 8},    {"RBL", 9},
       {"RBC", 10},    {"RBR", 11},   {"Cross", 12}, {"Wind", 13},     {"IMG", 14},     {"Image", 14}, {"Ci", -1}});
}

// Each row says whether the word is a colour at all, whether a leading "_" or "bk" made it a
// background colour, whether its value parsed, and what that value is. Values are in BGR order, so
// "Red" is 0x0000FF and "Color=ABCDEF" keeps its hex digits exactly as written.
TEST(Keywords, Colours) {
  struct Case {
    const char* argument;
    bool colour, background, valid;
    BgrColor value;
  };
  const Case cases[] = {
      {"Red", true, false, true, 0x0000FF},
      {"BLUEISH", true, false, true, 0xFF0000},
      {"_Yellow", true, true, true, 0x00FFFF},
      {"bkGreen", true, true, true, 0x008000},
      {"Gray", true, false, true, 0x808080},
      {"Silver", true, false, true, 0xC0C0C0},
      {"Color=ABCDEF", true, false, true, 0xABCDEF},
      {"_COLOR=12", true, true, true, 0x12},
      {"Color=xyz", true, false, false, 0},
      {"Colour", false, false, true, 0},
      {"Bold", false, false, true, 0},
  };
  for (const Case& c : cases) {
    auto v = ParseColourArgument(c.argument);
    // Words that are not colours ("Colour", "Bold") must give nothing. The other fields are read
    // only after this check passes.
    ASSERT_EQ(v.has_value(), c.colour) << c.argument;
    if (!v) continue;
    EXPECT_EQ(v->background, c.background) << c.argument;
    EXPECT_EQ(v->valid, c.valid) << c.argument;
    if (c.valid) {
      EXPECT_EQ(v->value, c.value) << c.argument;
    }
  }
  // "Color=xyz" is still a colour word, but an invalid one. badText keeps the text after "=", the
  // same text the reader's "Bad color argument" log quotes.
  EXPECT_EQ(ParseColourArgument("Color=xyz")->badText, "xyz");
}

// Decimal or "$" hex, and the whole text must be a number: "12pt", "1.5", empty text and
// "99999999999" all fail. "$ffffffff" gives -1, so hex is taken as the 32-bit pattern of an
// int32_t, while "2147483647" is accepted as the largest decimal.
TEST(Keywords, PlainIntegers) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {{"12", true, 12},        {"-3", true, -3},          {"$FF", true, 255},
               {"$ffffffff", true, -1}, {"1.5", false, 0},         {"12pt", false, 0},
               {"", false, 0},          {"99999999999", false, 0}, {"2147483647", true, 2147483647}};
  for (const Case& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(ParsePlainInteger(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// Every word the writer produces must read back to the value it was written for.
TEST(Keywords, WriterWordsReadBack) {
  // Sixteen basic colour values plus 0x123456, 0x000001 and 0xFFFFFFFF, which has bits above the
  // 24 colour bits. Each must read back unchanged from ColourWord, both as a foreground and again
  // with a "_" prefix as a background.
  for (BgrColor c :
       {0x000000u, 0x000080u, 0x0000FFu, 0x008000u, 0x008080u, 0x00FF00u, 0x00FFFFu, 0x800000u, 0x800080u, 0x808000u,
        0x808080u, 0xC0C0C0u, 0xFF0000u, 0xFF00FFu, 0xFFFF00u, 0xFFFFFFu, 0x123456u, 0x000001u, 0xFFFFFFFFu}) {
    const auto fore = ParseColourArgument(ColourWord(c));
    ASSERT_TRUE(fore && fore->valid) << ColourWord(c);
    EXPECT_EQ(fore->value, c) << ColourWord(c);
    const auto back = ParseColourArgument("_" + ColourWord(c));
    ASSERT_TRUE(back && back->background);
    EXPECT_EQ(back->value, c);
  }
  // A value with no name is written as "Color=" and zero-padded hex, so 0x12 comes out as
  // "Color=0012". The reader takes the shorter "_COLOR=12" as well.
  EXPECT_EQ(ColourWord(0x12), "Color=0012");
  // The loop bounds set the ranges that must round-trip: 5 pens, 8 brushes and 3 line modes, with
  // directions and symbol kinds bounded by their count constants.
  for (int p = 0; p < 5; ++p) EXPECT_EQ(PenStyleOf(PenWord(p)), p) << PenWord(p);
  for (int b = 0; b < 8; ++b) EXPECT_EQ(BrushStyleOf(BrushWord(b)), b) << BrushWord(b);
  for (int d = 0; d < kDirectionCount; ++d) EXPECT_EQ(DirectionOf(DirectionWord(d)), d) << DirectionWord(d);
  for (int k = 0; k < kSymbolKindCount; ++k) EXPECT_EQ(SymbolKindOf(SymbolKindWord(k)), k) << SymbolKindWord(k);
  for (int m = 0; m < 3; ++m) EXPECT_EQ(LineModeOf(LineModeWord(m)), m);
}

// Runs of blanks and tabs become one blank and both ends are trimmed. A number is joined to a
// following unit word, and blanks around "=" are dropped. For example, "X = 100 ft" becomes
// "X=100ft".
TEST(Metatag, Normalise) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  Font\t\tBold   Red ", "Font Bold Red"},
      {"Symbol X = 100 ft Y= 2 me", "Symbol X=100ft Y=2me"},
      {"Symbol L=1.5 MI", "Symbol L=1.5MI"},
      {"Symbol X=3. Feet", "Symbol X=3.Feet"},
      {"Font 12 Arial", "Font 12 Arial"},             // no unit word after the number
      {"Font \"Times  New\"", "Font \"Times New\""},  // quoted text is normalised too
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(metatag::Normalise(c.in), c.out) << c.in;
}

// NextWord takes words off the front of `rest`. If the remaining text still holds a blank, only
// blanks cut words. Quoted words stay whole, single quotes come back as double quotes, and an
// unclosed quote runs to the end and is closed.
TEST(Metatag, WordsAreCutAtTheFirstSeparatorKindPresent) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"Font Arial,12 Bold", {"Font", "Arial,12", "Bold"}},  // a blank is present: commas do not cut
      {"Font Arial,12", {"Font", "Arial", "12"}},            // the rest holds no blank: the comma cuts
      {"Line,ON,Dash", {"Line", "ON", "Dash"}},
      {"Line ON;;DASH", {"Line", "ON"}},  // the empty word between the semicolons ends it
      {"Font \"Times New Roman\" 12", {"Font", "\"Times New Roman\"", "12"}},
      {"Font 'Courier' Bold", {"Font", "\"Courier\"", "Bold"}},
      {"Font \"unclosed 12", {"Font", "\"unclosed 12\""}},
  };
  for (const Case& c : cases) {
    std::string rest = c.text;
    std::vector<std::string> got;
    // The loop stops at the first empty word, so it collects exactly the words the reader would
    // take as arguments.
    for (std::string w; !(w = metatag::NextWord(rest, metatag::kSeparators)).empty();) got.push_back(w);
    EXPECT_EQ(got, c.words) << c.text;
  }
  // Two separators in a row give an empty word, which ends an argument list.
  std::string rest = "ON;;DASH";
  EXPECT_EQ(metatag::NextWord(rest, metatag::kSeparators), "ON");
  EXPECT_EQ(metatag::NextWord(rest, metatag::kSeparators), "");
}

// Find gives the first and last character of the tag, both included, hence e - b + 1. A ">" inside
// double quotes, single quotes or parentheses does not close the tag, and a doubled single quote
// stays inside the quoted text.
TEST(Metatag, FindSkipsQuotedClosers) {
  struct Case {
    const char* line;
    bool found;
    const char* tag;
  } cases[] = {
      {"40 -111 <Font \"a>b\" Bold>; x", true, "<Font \"a>b\" Bold>"},
      {"<Symbol (x>y) Circle> 1 2", true, "<Symbol (x>y) Circle>"},
      {"<Font 'it''s'>", true, "<Font 'it''s'>"},
      {"no tags here", false, ""},
      {"40 -111; height < 5 ft", false, ""},     // a "<" without ">" is text
      {"<Font \"unclosed> 40 -111", false, ""},  // the quote runs to the end of the line
  };
  for (const Case& c : cases) {
    size_t b = 0, e = 0;
    const std::string line = c.line;
    ASSERT_EQ(metatag::Find(line, b, e), c.found) << c.line;
    if (c.found) {
      EXPECT_EQ(line.substr(b, e - b + 1), c.tag) << c.line;
    }
  }
}

// Splits at semicolons outside quotes. With no semicolon the whole text becomes the description;
// otherwise the fields are name, description and note, each trimmed, and any fields after the
// third are dropped.
TEST(WaypointText, FieldsFromSemicolons) {
  struct Case {
    const char* text;
    const char* name;
    const char* desc;
    const char* note;
  } cases[] = {
      {"Camp", "", "Camp", ""},
      {"Camp;", "Camp", "", ""},
      {" Camp ; by the lake ", "Camp", "by the lake", ""},
      {"Camp; lake; water; fourth; fifth", "Camp", "lake", "water"},
      {"\"a;b\"; desc", "\"a;b\"", "desc", ""},
      {"'x;y' tail; d", "'x;y' tail", "d", ""},
      {"; ; only a note", "", "", "only a note"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const WaypointFields f = SplitWaypointText(c.text);
    EXPECT_EQ(f.Name, c.name) << c.text;
    EXPECT_EQ(f.Desc, c.desc) << c.text;
    EXPECT_EQ(f.Note, c.note) << c.text;
  }
}
