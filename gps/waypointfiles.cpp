/*
 * Turns coordinate-list lines into waypoint files, text exports and clipboard text, and reads
 * waypoint files or pasted text back into list lines. Writing builds the whole file in memory
 * (header, optional route tags, lines, footer) and hands it to one safe write. Reading passes each
 * text line to one WaypointLineReader, which strips tags, parses the position, with relative lines
 * measured from its last position, and rebuilds a list line with a resolved name. Exports convert
 * NAD27 positions to WGS84 in one of two layouts.
 */
#include "gps/waypointfiles.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "annotations/waypointnames.h"
#include "common/numtext.h"
#include "common/text1252.h"
#include "geodesy/coordline.h"
#include "geodesy/datum.h"
#include "maplib/safewrite.h"

namespace gps {

namespace {

constexpr int kProgressEvery = 10;

// CR, LF and CR LF each end a line, and a CR LF pair counts once. Empty lines between breaks are
// kept, but a final break adds no empty line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find_first_of("\r\n", from);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(from, end - from));
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    from = end + 1;
  }
  return lines;
}

std::string Unquoted(std::string_view text) {
  std::string s = common::Trim(text);
  // Quotes are removed only when a pair encloses the whole trimmed text, and the inside is trimmed
  // again: ` " x " ` gives "x".
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = common::Trim(s.substr(1, s.size() - 2));
  return s;
}

// Maps list-line states 1 to 3 to their route tags; any other state has no tag.
const char* LineTag(int state) {
  switch (state) {
    case 1: return "<Line OFF>";
    case 2: return "<Line ON>";
    case 3: return "<Line AFTER>";
    default: return nullptr;
  }
}

}  // namespace

common::CivilDateTime LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm counts years from 1900 and months from 0, hence the +1900 and +1.
  return common::CivilDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

std::string LocalDateTimeText(const common::CivilDateTime& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

std::vector<std::string> WaypointFileLines(const CoordinateList& lines, bool asRoute, const std::string& now) {
  std::vector<std::string> out = {"; Start CRVGPS " + now, "<+>", "<@ GetDef>"};
  if (asRoute) out.emplace_back("<S M=2 W=1>");
  // Starts at 1, so a first line with state 1 needs no tag. States 2, 2, 1 give "<Line ON>" before
  // the first line and "<Line OFF>" before the third.
  int previous = 1;
  for (const std::string& line : lines) {
    if (asRoute) {
      const int state = SplitLine(line).State;
      if (state != previous)
        if (const char* tag = LineTag(state)) out.emplace_back(tag);
      // Updated even when the state has no tag: with states 2, 0, 2 the third line gets a second
      // "<Line ON>".
      previous = state;
    }
    out.push_back(line);
  }
  if (asRoute) out.emplace_back("<Line OFF>");
  out.emplace_back("<->");
  out.push_back("; End CRVGPS " + now);
  return out;
}

std::optional<size_t> WriteListToWaypointFile(const std::filesystem::path& file, const CoordinateList& lines,
                                              bool asRoute, bool append, const StatusFunction& status,
                                              std::string& error) {
  const std::string name = file.string();
  std::string bytes;
  if (append) {
    std::ifstream in(file, std::ios::binary);
    if (in) {  // a file that cannot be read is written anew
      std::ostringstream held;
      held << in.rdbuf();
      bytes = held.str();
      // A held file not ending in a newline gets CR LF, so the new block starts on its own line.
      if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
    }
  }
  const std::vector<std::string> out = WaypointFileLines(lines, asRoute, LocalDateTimeText(LocalNow()));
  for (size_t i = 0; i < out.size(); ++i) {
    if (status && (i + 1) % kProgressEvery == 0)
      status("Write waypoints to '" + name + "', line " + std::to_string(i + 1));
    bytes += out[i] + "\r\n";
  }
  // Nothing is written until the whole text is built; on failure WriteFileSafely sets `error` and
  // no count is returned.
  if (!maplib::WriteFileSafely(file, bytes, &error)) return std::nullopt;
  if (status) status(std::to_string(out.size()) + " lines written to '" + name + "'");
  // The count covers header, tag and footer lines, not only the list lines.
  return out.size();
}

// Outside a tag every character is kept. Inside a tag, quotes toggle, so a '>' within quotes does
// not close the tag: `A<x ">" y>B` gives "AB". A tag that never closes drops the rest of the text.
std::string RemoveTags(std::string_view text) {
  std::string out;
  bool inTag = false, quoted = false;
  for (char c : text) {
    if (!inTag) {
      if (c == '<')
        inTag = true, quoted = false;
      else
        out += c;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '>' && !quoted) {
      inTag = false;
    }
  }
  return out;
}

std::optional<std::string> WaypointLineReader::Read(std::string_view text, const std::string& source, int lineNumber) {
  const std::string rest = RemoveTags(text);
  // A line that holds only tags or blanks gives nothing.
  if (common::TrimView(rest).empty()) return std::nullopt;
  geodesy::LatLon ll;
  std::string cleaned, relative, comment;
  // last_ goes to the parser as the position that relative lines are measured from.
  if (!geodesy::ParseCoordinateLine(rest, ll, cleaned, 0, last_, geodesy::kNAD27, relative, comment))
    return std::nullopt;
  // The comment's items: a description; a name and a description; or all three.
  std::vector<std::string> items;
  // The comment is split at each ';' and each item is unquoted. A comment with no ';', even an
  // empty one, gives exactly one item.
  size_t from = 0;
  for (;;) {
    const size_t end = comment.find(';', from);
    items.push_back(Unquoted(std::string_view(comment).substr(from, end == std::string::npos ? end : end - from)));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  std::string name, description, note;
  // One item is the description. Two or more give name, description and an optional note; items
  // after the third are dropped.
  if (items.size() == 1) {
    description = items[0];
  } else {
    name = items[0];
    description = items[1];
    if (items.size() > 2) note = items[2];
  }
  name = annotations::ResolveWaypointName(name, description, note);
  if (note.empty()) note = source + " L" + std::to_string(lineNumber);
  ll.Datum = geodesy::kNAD27;
  // The list line is position; name; description; note; 0, with the position tagged NAD27 before
  // it is written out.
  return PositionText(ll) + "; " + name + "; " + description + "; " + note + "; 0";
}

bool ReadWaypointFileToList(const std::filesystem::path& file, CoordinateList& out, const StatusFunction& status,
                            std::string& error) {
  std::error_code ec;
  std::ifstream in(file, std::ios::binary);
  // A directory is refused even when the stream opened.
  if (!in || std::filesystem::is_directory(file, ec)) {
    error = "Cannot read '" + file.string() + "'";
    return false;
  }
  const std::string name = file.string();
  WaypointLineReader reader;
  std::string text;
  int number = 0;
  size_t read = 0;
  while (std::getline(in, text)) {
    ++number;
    // getline splits only at LF, so the CR of a CR LF ending is removed here.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (status && number % kProgressEvery == 0)
      status("Reading waypoints from '" + name + "', line " + std::to_string(number));
    // Every text line is numbered, including those that give no waypoint, so each default note
    // points at the right file line.
    if (auto line = reader.Read(text, file.filename().string(), number)) {
      out.push_back(*line);
      ++read;
    }
  }
  // Only bad() is an error; reaching the end of the file is the normal way the loop ends.
  if (in.bad()) {
    error = "Error reading '" + name + "'";
    return false;
  }
  if (status) status(std::to_string(read) + " waypoints read from '" + name + "'");
  return true;
}

std::optional<std::string> ExportLine(ExportFormat format, std::string_view line, const common::CivilDateTime& now,
                                      geodesy::Nad27Region conversion) {
  const LineFields f = SplitLine(line);
  geodesy::LatLon ll;
  // A line whose position cannot be read gives nothing, and ExportCoordinates skips it.
  if (!ReadPositionField(f.Position, ll)) return std::nullopt;
  // `conversion` picks the NAD27 parameter set used for the shift to WGS84.
  const geodesy::LatLon wgs = geodesy::DatumToWGS84(ll, conversion);
  if (format == ExportFormat::WaypointPlus) {
    char when[64];
    // Fields are not zero-padded, so a time of 9:05:03 is written as 9:5:3.
    std::snprintf(when, sizeof when, "%d/%d/%d,%d:%d:%d", now.month, now.day, now.year, now.hour, now.minute,
                  now.second);
    // Latitude (Y) comes before longitude (X), with 9 decimals here; the tab layout uses 6
    // decimals and adds the datum name and the note.
    return "Waypoint,D," + f.Name + "," + common::FixedText(wgs.Y, 9) + "," + common::FixedText(wgs.X, 9) + "," + when +
           "," + f.Description;
  }
  return common::FixedText(wgs.Y, 6) + "\t" + common::FixedText(wgs.X, 6) + "\tWGS84\t" + f.Name + "\t" +
         f.Description + "\t" + f.Note;
}

bool ExportCoordinates(const std::filesystem::path& file, const CoordinateList& lines, ExportFormat format,
                       const common::CivilDateTime& now, geodesy::Nad27Region conversion, std::string& error) {
  std::string bytes;
  for (const std::string& line : lines)
    if (auto out = ExportLine(format, line, now, conversion)) bytes += *out + "\r\n";
  return maplib::WriteFileSafely(file, bytes, &error);
}

std::string ClipboardTextOf(const CoordinateList& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

CoordinateList LinesOfClipboardText(std::string_view text) {
  CoordinateList out;
  WaypointLineReader reader;
  int number = 0;
  // Only the first kMostPastedCharacters characters are read, and a line cut at that point is
  // parsed as it stands. Every line, empty or not, gets a number, and one reader carries the last
  // position from line to line.
  for (const std::string& line : SplitTextLines(text.substr(0, kMostPastedCharacters)))
    if (auto read = reader.Read(line, "", ++number)) out.push_back(*read);
  return out;
}

}  // namespace gps
