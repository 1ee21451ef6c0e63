#pragma once
// The national gazetteer's place names, as its dBase tables and its pipe-delimited text
// files hold them, turned into the viewer's place-name records.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "maplib/placenames.h"

namespace pnfbuild {

// One place as the gazetteer gives it; texts in UTF-8. The position is decimal degrees
// ("36.7533") or packed degrees-minutes-seconds ("364512N", "0840730W").
struct GazetteerRow {
  std::string name, featureClass, county, latitude, longitude, elevationFeet, mapName;
};

// The record the viewer's search reads: texts in Windows-1252 (cut at their fields when
// written), the position packed to the whole second, the class in the short lower-case
// form the viewer shows ("ppl" for a populated place), the elevation in whole feet.
// A position that does not read (missing, unknown) leaves the position text empty.
maplib::PlaceNameRecord PlaceFromRow(const GazetteerRow& row);
// The class text of a place-name record: "Populated Place" -> "ppl", "Post Office" ->
// "po", others lower-cased.
std::string ClassCode(const std::string& featureClass);
// The rows as the viewer's place-name data set at `path` (PlaceFromRow, then the sorted,
// safe write). False with `error`.
bool WritePlaceNames(const std::vector<GazetteerRow>& rows, const std::filesystem::path& path, std::string& error);
// Decimal degrees or a packed D M S text with its hemisphere letter; false when neither.
bool ReadDegrees(const std::string& text, long double& degrees);

// Reads a dBase table of gazetteer places. Field names are matched without regard to
// case and as dBase cuts them to ten characters (FEATURE_NA, PRIM_LAT_D, ...). Texts are
// read as the table's code page says (UTF-8, or Windows-1252 for the Windows and Latin-1
// pages and when it says none). False with `error` naming the table and the cause: not
// a table, cut short, no name or position field.
bool ReadDbfTable(const std::filesystem::path& table, std::vector<GazetteerRow>& rows, std::string& error);

// Reads a gazetteer text file (pipe-delimited, a heading line, UTF-8 with or without a
// byte-order mark; the national file or a state's) and keeps the rows of `state`, a
// two-letter code: by the STATE_ALPHA column, or by the state's name in a state_name
// column. `progress` hears the share read, 0..1. False with `error` when the file
// cannot be read or lacks the columns.
bool ReadGazetteerText(const std::filesystem::path& file, const std::string& state, std::vector<GazetteerRow>& rows,
                       std::string& error, const std::function<void(double)>& progress = {});

// The full name of a state or territory by its postal code ("TN" -> "Tennessee"); empty
// when the code is not one.
std::string StateName(const std::string& code);

}  // namespace pnfbuild
