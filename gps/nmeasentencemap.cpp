/*
 * Keeps the sentence-map entries, reads and writes them as a file, and parses one line into field
 * numbers. Each entry holds its raw line and a check flag: Load takes the flag from the seventh
 * field, SetChecked rewrites every line so its seventh field carries the flag, and Save writes a
 * line unchanged when its seventh field already agrees and in rewritten form otherwise.
 * ReadSentenceFields reads only the first six fields and ignores the flag.
 */
#include "gps/nmeasentencemap.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "common/numtext.h"
#include "common/text1252.h"
#include "maplib/safewrite.h"

namespace gps {

namespace {

// Always returns at least one field: an empty line gives one empty field, and a trailing comma
// gives an empty last one.
std::vector<std::string> SplitAtCommas(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(',', start);
    fields.push_back(common::Trim(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// The line's first six fields, trimmed, and the check state, joined with ", ".
std::string Normalised(const std::string& line, bool checked) {
  std::vector<std::string> fields = SplitAtCommas(line);
  // "$GPGGA,2,3,4,5,6,0" checked becomes "$GPGGA, 2, 3, 4, 5, 6, 1".
  fields.resize(std::min<size_t>(fields.size(), 6));
  std::string out;
  for (const std::string& f : fields) out += f + ", ";
  return out + (checked ? "1" : "0");
}

// The seventh field says the entry is in use.
bool SeventhFieldChecked(const std::string& line) {
  const std::vector<std::string> fields = SplitAtCommas(line);
  // Only an exact "1" after trimming counts; anything else, or no seventh field, is unchecked.
  return fields.size() >= 7 && fields[6] == "1";
}

bool SeventhFieldSays(const std::string& line, bool checked) {
  const std::vector<std::string> fields = SplitAtCommas(line);
  // The built-in lines have six fields, so they fail this and Save rewrites them.
  return fields.size() >= 7 && fields[6] == (checked ? "1" : "0");
}

}  // namespace

size_t SentenceFields::Highest() const { return std::max({Latitude, NorthSouth, Longitude, EastWest, Status}); }

std::optional<SentenceFields> ReadSentenceFields(const std::string& line) {
  const std::vector<std::string> fields = SplitAtCommas(line);
  // A seventh or later field, such as the check flag, is ignored.
  if (fields.size() < 6) return std::nullopt;
  SentenceFields out;
  out.Identifier = common::UpperAscii(fields[0]);
  size_t* const slots[] = {&out.Latitude, &out.NorthSouth, &out.Longitude, &out.EastWest, &out.Status};
  for (size_t i = 0; i < 5; ++i) {
    int n = 0;
    // Parsed as int and checked for negative before the cast, so -1 cannot wrap to a huge size_t.
    if (!common::ParseInt(fields[i + 1], n) || n < 0) return std::nullopt;
    *slots[i] = static_cast<size_t>(n);
  }
  return out;
}

NmeaSentenceMap NmeaSentenceMap::BuiltIn() {
  NmeaSentenceMap map;
  map.Add("$GPGGA, 2, 3, 4, 5, 6", true);
  map.Add("$GPGLL, 1, 2, 3, 4, 6", true);
  map.Add("$GPRMB, 6, 7, 8, 9, 1", false);
  map.Add("$GPRMC, 3, 4, 5, 6, 2", true);
  return map;
}

bool NmeaSentenceMap::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file.string();
    return false;
  }
  std::vector<Entry> entries;
  std::string line;
  while (std::getline(in, line)) {
    // Strips CR so a file with CR LF line ends reads like one with LF alone.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are dropped, so entry indices count only non-blank lines; kept lines are stored
    // untrimmed.
    if (common::Trim(line).empty()) continue;
    entries.push_back({line, SeventhFieldChecked(line)});
  }
  // Only bad() is an error; getline ending at end of file sets failbit, which is normal.
  if (in.bad()) {
    error = "cannot read " + file.string();
    return false;
  }
  // Entries are replaced only after the whole file was read.
  entries_ = std::move(entries);
  return true;
}

bool NmeaSentenceMap::Save(const std::filesystem::path& file, std::string& error) const {
  std::string text;
  for (const Entry& e : entries_)
    text += (SeventhFieldSays(e.Line, e.Checked) ? e.Line : Normalised(e.Line, e.Checked)) + "\r\n";
  // The whole text is built first and handed over in one call.
  return maplib::WriteFileSafely(file, text, &error);
}

void NmeaSentenceMap::SetChecked(size_t index, bool checked) {
  if (index >= entries_.size()) return;
  entries_[index].Checked = checked;
  // Every line is rewritten, not just the one at `index`.
  for (Entry& e : entries_) e.Line = Normalised(e.Line, e.Checked);
}

}  // namespace gps
