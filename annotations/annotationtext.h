#pragma once
// The text of an annotation line: the metatag scanner's pieces (finding a metatag,
// normalising it, cutting it into words) and the waypoint text after the coordinate cut
// into name, description and note. No state: the reader applies what these find.
#include <string>
#include <string_view>

namespace annotations {

// The pieces of the metatag scanner, exposed for tests and for the lint.
namespace metatag {
// The next metatag of `line`: from a "<" to the next ">" outside quoted text ("...",
// '...', (...)). False when there is none (a "<" without a closing ">" is text).
bool Find(std::string_view line, size_t& begin, size_t& end);
// Tabs to blanks, runs of blanks to one, trimmed, " =" and "= " to "=", and the blank
// between a number and a unit word (fe, ft, ya, yd, me, mi) removed.
std::string Normalise(std::string_view tag);
// Cuts the next word off `rest`: at the first of `separators` (tried in order) that
// occurs; a quoted word runs to its closing quote and comes back in double quotes.
std::string NextWord(std::string& rest, std::string_view separators);
inline constexpr std::string_view kSeparators{" ;,\t", 4};
inline constexpr std::string_view kBlankSeparators{" \t", 2};
// The text between the first two quotes (single quotes count as double), if any.
bool QuotedPart(std::string_view argument, std::string& inside);
// The argument with one pair of enclosing double or single quotes removed.
std::string Unquote(std::string_view argument);
}  // namespace metatag

// The waypoint text after the coordinate, cut into name, description and note.
struct WaypointFields {
  std::string Name, Desc, Note;
};
WaypointFields SplitWaypointText(std::string_view text);

}  // namespace annotations
