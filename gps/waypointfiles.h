#pragma once
// The coordinate list's files: waypoint (annotation) files written from selected lines
// and read back, the two waypoint text exports, and the clipboard's text.
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/daydate.h"
#include "geodesy/coordinates.h"
#include "gps/coordinatelist.h"

namespace gps {

using StatusFunction = std::function<void(const std::string&)>;

// The local date and time as the file headers show it: "12/31/2024 11:59:59 PM".
std::string LocalDateTimeText(const common::CivilDateTime& t);
common::CivilDateTime LocalNow();

// The lines of a waypoint file: a header with `now`, "<+>", "<@ GetDef>", the lines
// (as a route: "<S M=2 W=1>", a line tag wherever the line state changes, starting from
// 1, and "<Line OFF>" at the end), "<->" and a footer with `now`.
std::vector<std::string> WaypointFileLines(const CoordinateList& lines, bool asRoute, const std::string& now);

// Writes them to `file` (appended to what it holds when `append` and the file can be
// read), CRLF line ends, through a safe write. The number of lines written, or nothing
// with `error`. `status` hears the progress every 10 lines and the result.
std::optional<size_t> WriteListToWaypointFile(const std::filesystem::path& file, const CoordinateList& lines,
                                              bool asRoute, bool append, const StatusFunction& status,
                                              std::string& error);

// A text with its tags ("<...>", where a quoted text inside may hold ">") taken out.
std::string RemoveTags(std::string_view text);

// Reads lines of waypoint or annotation files. Keeps the last position, from which
// relative lines ("@ N45E 100 FT") go on.
class WaypointLineReader {
 public:
  // The list line of one text line (number `lineNumber`, from 1, of `source`), or
  // nothing when it holds no position. Its name is resolved; an empty note becomes
  // `source` + " L" + the line number.
  std::optional<std::string> Read(std::string_view text, const std::string& source, int lineNumber);

 private:
  geodesy::UtmCoord last_{};
};

// Every line of the file that reads as a waypoint. False with the reason when the file
// cannot be read.
bool ReadWaypointFileToList(const std::filesystem::path& file, CoordinateList& out, const StatusFunction& status,
                            std::string& error);

// The two export formats: 1 "Waypoint+" text, 2 tab-delimited; positions in WGS84.
enum class ExportFormat : int { WaypointPlus = 1, TabDelimited = 2 };
// One list line as an export line; nothing for a line whose position cannot be read.
std::optional<std::string> ExportLine(ExportFormat format, std::string_view line, const common::CivilDateTime& now,
                                      geodesy::Nad27Region conversion = geodesy::Nad27Region::CONUS);
// Rewrites `file` with the export lines of `lines`. False with the reason.
bool ExportCoordinates(const std::filesystem::path& file, const CoordinateList& lines, ExportFormat format,
                       const common::CivilDateTime& now, geodesy::Nad27Region conversion, std::string& error);

// The clipboard: copied lines each end with CR LF; pasted text (at most
// kMostPastedCharacters are read) gives the lines that read as waypoint-file lines.
inline constexpr size_t kMostPastedCharacters = 20001;
std::string ClipboardTextOf(const CoordinateList& lines);
CoordinateList LinesOfClipboardText(std::string_view text);

}  // namespace gps
