#pragma once
// The sentence map: which NMEA sentences carry the receiver's position, and in which
// fields. One entry a line, "$GPGGA, 2, 3, 4, 5, 6": the sentence identifier, then the
// field numbers (the identifier is field 0) of latitude, north/south, longitude,
// east/west and the fix status. In the file (NEMADEF.TXT beside the program) each line
// has a seventh field, "1" for an entry in use and "0" for one that is not.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gps {

// An entry's line read as what it says; nothing when a field number is not a number.
struct SentenceFields {
  std::string Identifier;  // trimmed and upper-cased
  size_t Latitude = 0, NorthSouth = 0, Longitude = 0, EastWest = 0, Status = 0;
  size_t Highest() const;
};
std::optional<SentenceFields> ReadSentenceFields(const std::string& line);

class NmeaSentenceMap {
 public:
  static constexpr const char* kFileName = "NEMADEF.TXT";

  struct Entry {
    std::string Line;  // as shown and stored; from the file with its seventh field
    bool Checked = false;
  };

  // GGA, GLL and RMC in use. RMB is listed but not in use: its position fields are the
  // destination's, not where the receiver is.
  static NmeaSentenceMap BuiltIn();

  // Reads the file: each line an entry, checked when its seventh field is "1". False
  // with the reason when the file cannot be read; the map is then left as it was.
  bool Load(const std::filesystem::path& file, std::string& error);
  // Writes the lines as they stand; a line whose seventh field does not say its check
  // state (a built-in one has none) is written as SetChecked writes it.
  bool Save(const std::filesystem::path& file, std::string& error) const;
  // Checks or unchecks an entry. Every line is then written again from its first six
  // fields, each trimmed, joined with ", ".
  void SetChecked(size_t index, bool checked);

  const std::vector<Entry>& Entries() const { return entries_; }
  void Add(std::string line, bool checked) { entries_.push_back({std::move(line), checked}); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace gps
