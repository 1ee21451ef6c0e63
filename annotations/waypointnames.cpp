/*
 * Builds waypoint names and descriptions in the character set GPS receivers take, and counts a
 * custom note up or down from one waypoint to the next. The filters are built from KeepOnly,
 * EraseAll and ReplaceAll. IncrementLastNumber works on digit strings through AddOne and
 * SubtractOne, so numbers of any length carry without overflow. NoteSettings keeps the choices in
 * one ini section, and WaypointNotes applies them while remembering the last name it made.
 */
#include "annotations/waypointnames.h"

#include <algorithm>
#include <array>

#include "common/text1252.h"
#include "maplib/inifile.h"

namespace annotations {

namespace {

// Every NoteSettings key is read from and written to this section.
constexpr char kNoteSection[] = "NoteDescription";

bool IsUpperOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsVowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

template <typename Keep>
std::string KeepOnly(std::string_view s, Keep keep) {
  std::string out;
  for (char c : s)
    if (keep(c)) out += c;
  return out;
}

// The search goes on from the erase point, so back-to-back matches all go. Each word carries its
// blanks, so "HOUSE OF CARDS" becomes "HOUSECARDS". A word at either end of the trimmed text has
// no outer blank and stays.
void EraseAll(std::string& s, std::string_view what) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

// The search resumes after the inserted text, so a replacement that contains `what` is not
// replaced again.
void ReplaceAll(std::string& s, std::string_view what, std::string_view by) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + by.size()))
    s.replace(at, what.size(), by);
}

// A decimal digit string (no sign, no leading zeros but for "0") plus or minus one.
std::string AddOne(std::string digits) {
  // Carries from the right: "199" gives "200". When every digit was 9 the loop leaves all zeros
  // and a leading 1 is added, so "99" gives "100".
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

// Borrows from the right, then strips the zeros the borrow leaves in front: "100" becomes "099"
// and then "99", and "1" becomes "0".
std::string SubtractOne(std::string digits) {  // digits > 0
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '0') {
      --digits[i];
      break;
    }
    digits[i] = '9';
  }
  const size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

}  // namespace

std::string AbbreviateName(std::string_view text) {
  std::string s(text);
  // Percent tokens go with what stands between their signs.
  for (size_t open = s.find('%'); open != std::string::npos; open = s.find('%', open)) {
    // Each pair of signs is erased with everything between them, and the search restarts at the
    // same place. An unpaired '%' is left here and is dropped by the filter below.
    const size_t close = s.find('%', open + 1);
    if (close == std::string::npos) break;
    s.erase(open, close - open + 1);
  }
  s = common::Trim(common::UpperAscii(s));
  // This runs before the filter, while the blanks around the small words are still there.
  for (std::string_view word : {" OF ", " THE ", " AT ", " AND ", " OR "}) EraseAll(s, word);
  s = KeepOnly(s, [](char c) { return c == '_' || IsUpperOrDigit(c); });
  for (size_t i = s.size(); i-- > 1 && s.size() > 6;)
    if (IsVowel(s[i])) s.erase(i, 1);
  // Example: "Mountain Peak 12" filters to "MOUNTAINPEAK12". The loop above then drops A, E, I, A,
  // U and O from the right, reaching "MNTNPK12" when only index 0 remains, and the cut gives
  // "MNTNPK".
  return s.substr(0, 6);
}

std::string CleanWaypointName(std::string_view name) {
  // Unlike AbbreviateName, this keeps no '_'. The six-character cut comes after filtering, so
  // dropped characters do not count toward it.
  return KeepOnly(common::UpperAscii(common::TrimView(name)), IsUpperOrDigit).substr(0, 6);
}

std::string CleanWaypointDescription(std::string_view desc) {
  std::string s(desc);
  // ", " is replaced first so that a comma followed by a blank leaves one blank, not two. '-'
  // becomes '_' before the filter, which would otherwise drop it.
  ReplaceAll(s, ", ", " ");
  ReplaceAll(s, ",", " ");
  ReplaceAll(s, "-", "_");
  s = common::UpperAscii(common::TrimView(s));
  return KeepOnly(s, [](char c) { return c == ' ' || c == '.' || c == '_' || IsUpperOrDigit(c); });
}

std::string ResolveWaypointName(std::string_view name, std::string_view desc, std::string_view note) {
  std::string n(name);
  // The description and note are tried only when `name` is empty as given. A name made only of
  // characters the cleaning drops ends as "W00001" without trying them.
  if (n.empty()) n = AbbreviateName(desc);
  if (n.empty()) n = AbbreviateName(note);
  n = CleanWaypointName(n);
  if (n.empty()) n = "W00001";
  return AbbreviateName(n);
}

std::string UniqueWaypointName(std::string_view name, std::vector<std::string>& used) {
  std::string upper = common::UpperAscii(name);
  const auto inUse = [&used](const std::string& n) {
    return std::any_of(used.begin(), used.end(), [&n](const std::string& u) { return common::EqualsNoCase(u, n); });
  };
  if (inUse(upper)) {
    // prefix, number (digits and "-"), suffix (the non-digits at the end)
    const auto split = [](const std::string& n, std::string& prefix, std::string& suffix) -> long long {
      size_t end = n.size();
      while (end > 0 && !IsDigit(n[end - 1])) --end;
      if (end == 0) {  // no number
        prefix = n;
        suffix.clear();
        return 0;
      }
      size_t begin = end;
      while (begin > 0 && (IsDigit(n[begin - 1]) || n[begin - 1] == '-')) --begin;
      prefix = n.substr(0, begin);
      suffix = n.substr(end);
      long long value = 0;
      for (size_t i = begin; i < end; ++i)
        if (IsDigit(n[i])) value = std::min(value * 10 + (n[i] - '0'), 999'999'999LL);
      return value;
    };
    std::string prefix, suffix;
    // Counting starts from the name's own number. For example, "camp2" with "CAMP2" and "CAMP5" in
    // use has prefix "CAMP" and highest 5, so it becomes "CAMP6".
    long long highest = split(upper, prefix, suffix);
    for (const std::string& u : used) {
      std::string p, s;
      const long long number = split(common::UpperAscii(u), p, s);
      if (p == prefix && s == suffix) highest = std::max(highest, number);
    }
    // A result over six characters loses suffix characters first, then prefix characters. For
    // example, "LAKE" with "LAKE" and "LAKE99" in use gets "100" and becomes "LAK100".
    const std::string number = std::to_string(highest + 1);
    while (prefix.size() + number.size() + suffix.size() > 6 && !suffix.empty()) suffix.pop_back();
    while (prefix.size() + number.size() + suffix.size() > 6 && !prefix.empty()) prefix.pop_back();
    upper = common::UpperAscii(prefix + number + suffix);
  }
  used.push_back(upper);
  return upper;
}

std::string IncrementLastNumber(std::string_view text, int delta) {
  size_t end = text.size();
  while (end > 0 && !IsDigit(text[end - 1])) --end;
  if (end == 0 || delta == 0) return std::string(text);
  size_t begin = end;
  while (begin > 0 && IsDigit(text[begin - 1])) --begin;
  std::string digits(text.substr(begin, end - begin));
  const size_t first = digits.find_first_not_of('0');
  // Leading zeros are dropped: "Camp 09" counts up from 9 to "Camp 10", and "000" reads as 0.
  digits = first == std::string::npos ? "0" : digits.substr(first);
  // A minus sign at the start or after a blank belongs to the number, so that a count
  // taken below zero goes on ("Camp -1", "Camp -2"); a hyphen inside a word ("WP-5") does
  // not.
  const bool negative = begin > 0 && text[begin - 1] == '-' && (begin == 1 || text[begin - 2] == ' ');
  if (negative) --begin;
  const bool up = delta > 0;
  std::string value;
  // The sign belongs to the replaced span, so the result writes its own sign or none. "Camp -1"
  // plus one gives "Camp 0", while "WP-5" less one keeps its hyphen as text and gives "WP-4".
  if (negative && digits == "0")
    value = up ? "1" : "-1";
  else if (negative)
    value = up ? (digits == "1" ? "0" : "-" + SubtractOne(digits)) : "-" + AddOne(digits);
  else if (up)
    value = AddOne(digits);
  else
    value = digits == "0" ? "-1" : SubtractOne(digits);
  return std::string(text.substr(0, begin)) + value + std::string(text.substr(end));
}

void NoteSettings::Read(const maplib::IniFile& ini) {
  const int type = ini.ReadInteger(kNoteSection, "Type", 0);
  Type = type >= 0 && type < kNoteTypeCount ? static_cast<NoteType>(type) : NoteType::Dms;
  AutoInc = ini.ReadBool(kNoteSection, "AutoInc", false);
  // This keeps AutoInc and AutoDec from both being on, whatever the file holds.
  AutoDec = !AutoInc && ini.ReadBool(kNoteSection, "AutoDec", false);
  AutoName = ini.ReadBool(kNoteSection, "AutoName", true);
  Custom = ini.ReadString(kNoteSection, "Custom", "");
}

void NoteSettings::Write(maplib::IniFile& ini) const {
  ini.WriteInteger(kNoteSection, "Type", static_cast<int>(Type));
  ini.WriteBool(kNoteSection, "AutoInc", AutoInc);
  ini.WriteBool(kNoteSection, "AutoDec", AutoDec);
  ini.WriteBool(kNoteSection, "AutoName", AutoName);
  ini.WriteString(kNoteSection, "Custom", Custom);
}

void NoteSettings::SetType(NoteType type) {
  Type = type;
  // Only the custom type keeps its counting and naming flags.
  if (type == NoteType::Custom) return;
  AutoInc = AutoDec = AutoName = false;
}

geodesy::CoordinateFormat NoteTypeFormat(NoteType type) {
  switch (type) {
    case NoteType::Dm: return geodesy::kFormatDMm;
    case NoteType::D: return geodesy::kFormatDd;
    case NoteType::Utm: return geodesy::kFormatUTM;
    case NoteType::Mgrs: return geodesy::kFormatMGRS1m;
    default: return geodesy::kFormatDMS;
  }
}

std::string NoteTypeDescription(NoteType type, const std::string& customNote) {
  switch (type) {
    case NoteType::Dms: return "%DMS%";
    case NoteType::Dm: return "%DM%";
    case NoteType::D: return "%D%";
    case NoteType::Utm: return "%UTM%";
    case NoteType::Mgrs: return "%MRGS%";
    case NoteType::Custom: break;
  }
  return customNote;
}

std::string NoteTypeItemText(NoteType type, const geodesy::LatLon& position, const geodesy::DisplaySettings& display) {
  if (type == NoteType::Custom) return "Custom Note: ";
  const geodesy::CoordinateFormat format = NoteTypeFormat(type);
  return "(" + geodesy::CoorFormatName(format) + "): " + geodesy::FormatCoordinate(format, position, true, display);
}

void WaypointNotes::AutoIncDec(std::string& desc, std::string& name) {
  if (Settings.Type != NoteType::Custom) return;
  // The note is counted before it is copied out, so each call yields the next value rather than
  // the current one.
  if (Settings.AutoInc) Settings.Custom = IncrementLastNumber(Settings.Custom, 1);
  if (Settings.AutoDec) Settings.Custom = IncrementLastNumber(Settings.Custom, -1);
  desc = Settings.Custom;
  if (Settings.AutoName) {
    const std::string made = AbbreviateName(Settings.Custom);
    // When the abbreviation repeats the last one made, `name` keeps whatever the caller passed in.
    if (made != lastName_) name = lastName_ = made;
  }
}

void WaypointNotes::CheckAutoInc(bool on) {
  Settings.AutoInc = on;
  if (!on) return;
  Settings.AutoDec = false;
  Settings.Custom = IncrementLastNumber(Settings.Custom, 1);
}

void WaypointNotes::CheckAutoDec(bool on) {
  Settings.AutoDec = on;
  if (on) Settings.AutoInc = false;
}

void WaypointNotes::QuickAddTexts(const geodesy::LatLon& position, const geodesy::DisplaySettings& display,
                                  std::string& desc, std::string& name) {
  if (Settings.Type != NoteType::Custom) {
    // Other types write the formatted position itself rather than a token, and leave `name` alone.
    desc = geodesy::FormatCoordinate(NoteTypeFormat(Settings.Type), position, true, display);
    return;
  }
  // AutoIncDec gets a throwaway name, so its last-name check decides nothing here. With AutoName
  // on, the name is set from the new description on every call.
  std::string unused;
  AutoIncDec(desc, unused);
  if (Settings.AutoName) name = AbbreviateName(desc);
}

}  // namespace annotations
