#pragma once
// Names and descriptions of new waypoints: the six-character GPS name made from a text,
// the cleaning of names and descriptions a GPS receiver accepts, and the numbering of
// the custom note that each new waypoint of a series counts up or down. Shared by the
// viewer's waypoint commands and the GPS tool.
#include <string>
#include <string_view>
#include <vector>

#include "geodesy/coordformat.h"
#include "geodesy/coordinates.h"

namespace maplib {
class IniFile;
}

namespace annotations {

// At most six characters: percent tokens ("%DMS%") and the small words " OF ", " THE ",
// " AT ", " AND ", " OR " dropped, only "_", A..Z and 0..9 kept, then vowels taken out
// from the end (never the first character) while it is longer than six, then cut.
std::string AbbreviateName(std::string_view text);
// A name as a receiver takes it: trimmed, upper-case, A..Z and 0..9, at most six.
std::string CleanWaypointName(std::string_view name);
// A description as a receiver takes it: commas become blanks, "-" becomes "_",
// trimmed, upper-case, only blank, ".", "_", A..Z and 0..9 kept.
std::string CleanWaypointDescription(std::string_view desc);
// The name of one waypoint of a list: its own, else made from the description, else
// from the note; cleaned; "W00001" when nothing is left.
std::string ResolveWaypointName(std::string_view name, std::string_view desc, std::string_view note);
// `name` made unique among `used` (upper-case names, compared without case): a name in
// use gets the number after the highest one used with the same prefix and suffix, and
// is shortened to six characters. The result is added to `used`.
std::string UniqueWaypointName(std::string_view name, std::vector<std::string>& used);

// The last run of digits in `text` replaced by its value plus or minus one (by the sign
// of `delta`), written without leading zeros; "0" less one is "-1", and a minus sign at
// the start or after a blank is the number's own ("Camp -1" less one is "Camp -2"). The
// text around it stays; a text without digits is returned unchanged.
std::string IncrementLastNumber(std::string_view text, int delta);

// "Default Map Note Type": what a new waypoint's description is.
enum class NoteType { Dms = 0, Dm = 1, D = 2, Utm = 3, Mgrs = 4, Custom = 5 };
inline constexpr int kNoteTypeCount = 6;

// The note settings ([NoteDescription] of the configuration).
struct NoteSettings {
  NoteType Type = NoteType::Dms;
  bool AutoInc = false;
  bool AutoDec = false;  // never together with AutoInc
  bool AutoName = true;
  std::string Custom;  // the custom note

  // "AutoDec" is read only when "AutoInc" is off.
  void Read(const maplib::IniFile& ini);
  void Write(maplib::IniFile& ini) const;
  // A type of 0..4 turns the counting off and "A&uto Name" with it.
  void SetType(NoteType type);
};

// The display format a note type writes the position in (types 0..4).
geodesy::CoordinateFormat NoteTypeFormat(NoteType type);
// The description the editor gives a waypoint for `type`: a position token ("%DMS%",
// "%DM%", "%D%", "%UTM%", "%MRGS%") or, for the custom type, the custom note.
std::string NoteTypeDescription(NoteType type, const std::string& customNote);
// The radio item of `type` for a waypoint at `position`: "(D M S): 40° 30' ..." and so
// on; "Custom Note: " for the custom type.
std::string NoteTypeItemText(NoteType type, const geodesy::LatLon& position, const geodesy::DisplaySettings& display);

// The counting of the custom note from one waypoint to the next.
class WaypointNotes {
 public:
  NoteSettings Settings;

  // For the custom note type: the custom note counted on (with "Auto &Inc" or
  // "Auto D&ec") becomes `desc`; with "A&uto Name" `name` becomes its abbreviation when
  // that differs from the last name made here. Other types change nothing.
  void AutoIncDec(std::string& desc, std::string& name);
  // "Auto &Inc" checked: "Auto D&ec" goes off and the custom note counts up at once.
  void CheckAutoInc(bool on);
  void CheckAutoDec(bool on);
  // The description and name of a quick-added waypoint at `position`: the position as
  // the note type writes it, or the counted custom note (and its name, see AutoIncDec).
  void QuickAddTexts(const geodesy::LatLon& position, const geodesy::DisplaySettings& display, std::string& desc,
                     std::string& name);

 private:
  std::string lastName_;
};

}  // namespace annotations
