/*
 * Holds the built-in map-set rows (code, display name, start position) and answers lookups on
 * them. Each MapSetTable copies the rows when it is built, so the All-States row's name can be
 * rewritten for that instance only. Lookups ignore ASCII case and fall back to an empty string or
 * the default start text when nothing matches. KnownMapSets hands out one shared table.
 */
#include "maplib/mapsettable.h"

#include "common/text1252.h"

namespace maplib {

namespace {

// Start positions are the state capitals (regional sets: a central town or landmark),
// NAD27-close enough for a first view, in degrees and decimal minutes unless quoted
// from the original table.
const MapSetRow kRows[] = {
    {"__", "All States", kDefaultStartText},
    {"AK", "Alaska", "N 58 18.11 W 134 25.18"},
    {"AL", "Alabama", "N 32 22.65558 W 86 18.02901"},
    {"AR", "Arkansas", "N 34 44.79 W 92 17.38"},
    {"AZ", "Arizona", "N 33 26.90 W 112 4.44"},
    {"CA", "California", "N 38 34.60 W 121 29.60"},
    {"CO", "Colorado", "N 39 44.35 W 104 59.42"},
    {"CT", "Connecticut", "N 41 45.82 W 72 41.11"},
    {"DC", "District of Columbia", "N 38 53.71 W 77 2.18"},
    {"DE", "Delaware", "N 39 9.49 W 75 31.46"},
    {"FL", "Florida", "N 30 26.30 W 84 16.84"},
    {"GA", "Georgia", "N 33 44.94 W 84 23.28"},
    {"HI", "Hawaii", "N 21 18.41 W 157 51.50"},
    {"IA", "Iowa", "N 41 35.21 W 93 37.50"},
    {"ID", "Idaho", "N 43 36.90 W 116 12.14"},
    {"IL", "Illinois", "N 39 46.90 W 89 39.01"},
    {"IN", "Indiana", "N 39 46.10 W 86 9.49"},
    {"KS", "Kansas", "N 39 2.84 W 95 40.51"},
    {"KY", "Kentucky", "N 38 12.05 W 84 52.40"},
    {"LA", "Louisiana", "N 30 27.09 W 91 11.23"},
    {"MA", "Massachusetts", "N 42 21.61 W 71 3.53"},
    {"MD", "Maryland", "N 38 58.70 W 76 29.53"},
    // ME, NY and PA are regional sets that carry the neighbouring states as well.
    {"ME", "ME,VT,NH", "N 44 18.64 W 69 46.77"},
    {"MI", "Michigan", "N 42 43.95 W 84 33.33"},
    {"MN", "Minnesota", "N 44 57.22 W 93 5.40"},
    {"MO", "Missouri", "N 38 34.60 W 92 10.41"},
    {"MS", "Mississippi", "N 32 17.93 W 90 11.09"},
    {"MT", "Montana", "N 46 35.35 W 112 2.35"},
    {"NC", "North Carolina", "N 35 46.78 W 78 38.29"},
    {"ND", "North Dakota", "N 46 48.50 W 100 47.02"},
    {"NE", "Nebraska", "N 40 48.82 W 96 42.16"},
    {"NH", "New Hampshire", "N 43 12.49 W 71 32.26"},
    {"NJ", "New Jersey", "N 40 13.24 W 74 45.58"},
    {"NM", "New Mexico", "N 35 41.22 W 105 56.27"},
    {"NV", "Nevada", "N 39 9.83 W 119 46.04"},
    {"NY", "NY, MA, CT, RI", "N 42 39.16 W 73 45.37"},
    {"OH", "Ohio", "N 39 57.67 W 82 59.93"},
    {"OK", "Oklahoma", "N 35 28.06 W 97 30.98"},
    {"OR", "Oregon", "N 44 56.57 W 123 2.11"},
    {"PA", "PA & NJ", "N 40 16.39 W 76 53.20"},
    {"RI", "Rhode Island", "N 41 49.44 W 71 24.77"},
    {"SC", "South Carolina", "N 34 0.04 W 81 2.09"},
    {"SD", "South Dakota", "N 44 22.10 W 100 21.06"},
    {"TN", "Tennessee", "N 36 9.76 W 86 46.90"},
    {"TX", "Texas", "N 30 16.03 W 97 44.59"},
    {"UT", "Utah", "N 40 46 38.7 W 111 53 14.8"},
    {"VA", "Virginia", "N 37 32.44 W 77 26.16"},
    {"VT", "Vermont", "N 44 15.61 W 72 34.52"},
    {"WA", "Washington", "N 47 2.27 W 122 54.04"},
    {"WI", "Wisconsin", "N 43 4.39 W 89 24.07"},
    {"WV", "West Virginia", "N 38 20.99 W 81 37.96"},
    {"WY", "Wyoming", "N 41 8 26.0 W 104 49 11.0"},
    // Regional and special sets.
    {"AM", "DC,DE,MD,VA,WV", "N 38 53.71 W 77 2.18"},
    {"CL", "Carolinas", "N 35 13.62 W 80 50.61"},
    {"K1", "Idaho Utah 100K", "N 42 52.30 W 112 26.70"},
    {"YS", "Yellowstone NP", "N 44 27.63 W 110 49.67"},
    {"TR", "Tahoe Rim Trail", "N 39 5.80 W 120 2.60"},
    {"AB", "Alberta", "N 51 2.70 W 114 4.30"},
    {"GC", "Grand Canyon NP", "N 36 3.40 W 112 8.30"},
    {"GN", "Glacier NP", "N 48 41.80 W 113 43.10"},
    {"RM", "Rocky Mountain NP", "N 40 20.60 W 105 41.00"},
    {"BC", "British Columbia", "N 49 16.90 W 123 7.20"},
    {"CA100", "California 100K", "N 38 34.60 W 121 29.60"},
};

}  // namespace

// Copying keeps kRows untouched by SetAllStatesMembers and keeps the row order, so the first
// matching row wins.
MapSetTable::MapSetTable() : rows_(std::begin(kRows), std::end(kRows)) {}

std::string MapSetTable::MapSetNameOf(std::string_view code) const {
  // Upper-casing the code and comparing exactly has the same effect as a case-free match. For
  // example, "ut" finds "Utah", while "CA100" finds only its own row and not "CA".
  std::string up = common::UpperAscii(code);
  for (const MapSetRow& r : rows_)
    if (r.Code == up) return r.Name;
  return {};
}

std::string MapSetTable::MapSetStartText(std::string_view code) const {
  for (const MapSetRow& r : rows_)
    if (common::EqualsNoCase(r.Code, code)) return r.StartPosition;
  // An unknown code starts at the default text, the same text the All-States row uses.
  return kDefaultStartText;
}

std::string MapSetTable::MatchMapSetCode(std::string_view token) const {
  constexpr std::string_view kDelims(" ;,\t");
  // A token that is empty or made only of space, ';', ',' or tab has no first word, so no code is
  // returned.
  size_t b = token.find_first_not_of(kDelims);
  if (b == std::string_view::npos) return {};
  size_t e = token.find_first_of(kDelims, b);
  // Only the first word is compared, and the table's own spelling is returned, so " ca100;x" gives
  // "CA100".
  std::string_view first = token.substr(b, e == std::string_view::npos ? e : e - b);
  for (const MapSetRow& r : rows_)
    if (common::EqualsNoCase(r.Code, first)) return r.Code;
  return {};
}

std::string MapSetTable::MemberListText(std::string_view runTogether) {
  std::string name;
  // The codes are cut into pairs and joined with commas, so "AZCOUT" becomes "AZ,CO,UT". An odd
  // length leaves a one-character last piece.
  for (size_t i = 0; i < runTogether.size(); i += 2) {
    if (i) name += ',';
    name += runTogether.substr(i, 2);
  }
  // The joined list is cut to the name capacity, which can split a code at the end.
  if (name.size() > kMapSetNameCapacity) name.resize(kMapSetNameCapacity);
  return name;
}

void MapSetTable::SetAllStatesMembers(std::string_view runTogether) {
  // Every row with the All-States code is renamed; the built-in rows hold one.
  for (MapSetRow& r : rows_)
    if (r.Code == kAllStatesCode) r.Name = MemberListText(runTogether);
}

MapSetTable& KnownMapSets() {
  // The function-local static is built on the first call, and changes made to it through
  // SetAllStatesMembers last as long as the program runs.
  static MapSetTable table;
  return table;
}

}  // namespace maplib
