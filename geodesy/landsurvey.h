#pragma once
// The Public Land Survey: township records of the ".plx" data file (decoded and
// encoded field by field), their scrambling, the search for the quarter-quarter cell
// that holds a position, the seven land-description texts, the position of a section
// and the section text the tools accept. No file access here; maplib/landsurveyfile.h
// reads and writes the files.
//
// A township is a 25 x 25 grid of surveyed corners, one every quarter-quarter (1/4 mile
// nominal): corner (e, f) is column e from the west edge and row f from the south edge.
// A section spans 4 x 4 cells, the township 6 x 6 sections. Texts are Windows-1252
// bytes (the quarter sign is 0xBC).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geodesy/coordinates.h"

namespace geodesy {

inline constexpr size_t kPlsRecordSize = 20184;
inline constexpr size_t kPlsIndexEntrySize = 76;
inline constexpr int kPlsGridSize = 25;        // corners along each side
inline constexpr size_t kPlsCornerSize = 32;   // bytes of one corner record
inline constexpr size_t kPlsGridOffset = 184;  // the corner grid inside a record
inline constexpr int kPlsFormCount = 7;        // display forms 0 .. 6

// The display forms, in the order of the stored setting (0 .. 6).
enum class PlsForm {
  QuarterQuarter = 0,  // "SW¼ NE¼ Sec 12 T 3N R 4W PM Salt Lake"
  Best = 1,            // offsets from the best or nearest section corner
  NorthWest = 2,
  NorthEast = 3,
  SouthEast = 4,
  SouthWest = 5,
  Compact = 6,  // "PM26 T03N R04W S12ACD"
};

// Which township: numbers are signed (negative = south / west), halves are flags.
struct PlsTownshipId {
  int32_t township = 0;
  bool townshipHalf = false;
  int32_t range = 0;
  bool rangeHalf = false;
  int32_t meridian = 0;  // principal meridian code (MeridianName)
  bool operator==(const PlsTownshipId&) const = default;
};

struct PlsCorner {
  uint8_t state = 0;             // 0 unknown; 1, 2, 3 known; anything else is read as unknown
  long double lat = 0, lon = 0;  // NAD27 degrees, east positive
  long double uncertainty = 0;   // one unit for all corners; only compared and combined
  bool Known() const { return state >= 1 && state <= 3; }
};

// The bounding box and version of a township, as the record and the index hold them.
struct PlsTownshipBox {
  double versionDate = 0;  // days since 1899-12-30
  bool valid = false;
  long double north = 0, south = 0, east = 0, west = 0;
  bool Holds(long double lon, long double lat) const {
    return valid && south <= lat && lat <= north && west <= lon && lon <= east;
  }
};

struct PlsTownship {
  bool inUse = false;
  PlsTownshipId id;
  int32_t recordNumber = 0;  // as stored in the record (logged after an index rebuild)
  PlsTownshipBox box;
  std::array<PlsCorner, kPlsGridSize * kPlsGridSize> corners;  // corner (e, f) at e * 25 + f
  PlsCorner& At(int e, int f) { return corners[static_cast<size_t>(e * kPlsGridSize + f)]; }
  const PlsCorner& At(int e, int f) const { return corners[static_cast<size_t>(e * kPlsGridSize + f)]; }
};

// One entry of the ".pln" index: where a non-empty record is and what it covers.
struct PlsIndexEntry {
  uint32_t recordNumber = 0;  // 0-based position in the data file
  PlsTownshipBox box;
  PlsTownshipId id;
};

// Scrambling. Every byte of record n (0-based) is XOR-ed with PlsScrambleKey(n), the
// low byte of a reflected CRC-style reduction of the 32-bit integer n + 1: its four
// bytes low first, each bit low first, are run through a shift register that starts at
// kPlsScrambleSeed and folds in kPlsScramblePolynomial whenever the register's low bit
// differs from the input bit. The polynomial is the reflected CRC-32 one; the seed is
// this file format's own. Reader and writer share both.
inline constexpr uint32_t kPlsScrambleSeed = 0x5A3C96E1u;
inline constexpr uint32_t kPlsScramblePolynomial = 0xEDB88320u;
uint8_t PlsScrambleKey(uint32_t recordNumber);
// Scrambles or unscrambles (the same operation) one record in place.
void PlsScramble(uint8_t* record, uint32_t recordNumber);

// Field codecs of an unscrambled record (kPlsRecordSize bytes). Encoding writes every
// field the reader uses and zeroes the bytes it does not.
PlsTownship DecodePlsTownship(const uint8_t* record);
void EncodePlsTownship(const PlsTownship& t, uint8_t* record);
bool PlsRecordInUse(const uint8_t* record);
// The bytes of an index entry (kPlsIndexEntrySize) for an unscrambled record, and back.
void EncodePlsIndexEntry(const uint8_t* record, uint32_t recordNumber, uint8_t* entry);
PlsIndexEntry DecodePlsIndexEntry(const uint8_t* entry);

// "Salt Lake" for 26, "Forth" for 4, ...; a code without a name is written as its number.
std::string PlsMeridianName(int32_t code);
// The codes that have a name, in the order of the table.
const std::vector<int32_t>& PlsNamedMeridians();

// The south-west corner (e, f) of section 1 .. 36 in the grid; false outside 1 .. 36.
bool PlsSectionOrigin(int section, int& e, int& f);
// "SW¼ SW¼" .. "NE¼ NE¼" for q = 0 .. 15 (Windows-1252).
std::string PlsQuarterQuarterName(int q);
// "Sec 12 T 3N R 4W PM Salt Lake".
std::string PlsSectionText(const PlsTownshipId& id, int section);

// The quarter-quarter cell of a township that holds a position.
struct PlsCell {
  int section = 0;  // 1 .. 36
  int quarter = 0;  // q, 0 .. 15
};
// Sections 1 .. 36, and in each q = 0 .. 15, the first cell with four known corners
// whose quadrilateral holds the point (crossing-number test, half-open in latitude).
std::optional<PlsCell> FindPlsCell(const PlsTownship& t, long double lon, long double lat);

// The seven texts of a position in a cell of a township, in form order.
using PlsTexts = std::array<std::string, kPlsFormCount>;
PlsTexts PlsDescriptions(const PlsTownship& t, const PlsCell& cell, long double lon, long double lat);

// The position shown for a section: its first known corner from the centre outwards
// (the centre, the inner ring, then the outline), else the centre of the township's
// box. Nothing for a section outside 1 .. 36.
std::optional<LatLon> PlsSectionPositionIn(const PlsTownship& t, int section);

// The caution shown before the descriptions are first displayed.
std::string PlsWarningText();

// A section as the tools take it: blank-separated words in any order, any case:
//   T<n>[H]N or T<n>[H]S     township, e.g. T1S, T03N, T9HS
//   R<n>[H]E or R<n>[H]W     range
//   S<n>                     section 1 .. 36
//   PM<code>                 meridian by its code (PM26), or the abbreviation of a named
//                            meridian: the initials of its name's words and "M" (SLM
//                            Salt Lake, BHM Black Hills, GSRM Gila & Salt River). An
//                            abbreviation that fits more than one meridian (SM: Second,
//                            Sixth, Seward) is refused.
// Each word once. On failure `error` names the cause in one line.
struct PlsSectionRequest {
  PlsTownshipId id;
  int section = 0;
};
std::optional<PlsSectionRequest> ParsePlsSection(std::string_view text, std::string& error);

}  // namespace geodesy
