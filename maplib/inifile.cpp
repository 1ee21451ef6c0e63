/*
 * Loads an INI file into sections of lines that keep their original text, so lines nobody changed
 * are written back as they were. Section 0 is the unnamed part before the first header, and
 * lookups skip it. Section and key lookups ignore case, and the first match wins. Each write,
 * delete or erase edits the in-memory lines and is also logged in pending_. UpdateFile replays
 * that log onto a fresh read of the file before writing, then clears the log.
 */
#include "maplib/inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "common/numtext.h"
#include "common/text1252.h"
#include "maplib/readfile.h"
#include "maplib/safewrite.h"

namespace maplib {

namespace {

using common::EqualsNoCase;
using common::Trim;
using common::TrimView;

// "[Name]" with optional blanks around; the name is what lies between the brackets.
bool IsHeader(std::string_view line, std::string& name) {
  std::string_view t = TrimView(line);
  // Text after the closing bracket is ignored: "[Map] ; note" names "Map".
  if (t.size() < 2 || t.front() != '[') return false;
  size_t close = t.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

std::string OneLine(std::string_view value) {
  std::string s(value);
  // Line breaks become spaces so a written value cannot start a new line, which could read back as
  // a header or a key of its own.
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

}  // namespace

IniFile::IniFile(std::filesystem::path path, common::DiagnosticSink* problems) : path_(std::move(path)) {
  auto unreadable = [&] {
    if (problems)
      problems->Report({path_.string(), 0, common::Severity::Error, common::DiagnosticCode::IniUnreadable,
                        path_.string() + " " + loadError_});
  };
  const FileBytes file = ReadRegularFile(path_);
  // A missing file is not reported as a problem; the file then starts out empty and can be created
  // by UpdateFile.
  if (!file.ok()) {
    const bool missing = file.status == FileReadStatus::Missing;
    loadError_ = missing ? "does not exist" : file.problem;
    if (!missing) unreadable();
    return;
  }
  Parse(file.bytes, problems);
  loaded_ = true;
}

void IniFile::Parse(std::string_view text, common::DiagnosticSink* problems) {
  sections_.assign(1, Section{});
  pending_.clear();
  modified_ = false;
  // Editors that save "UTF-8 with BOM" put three bytes before the first section header;
  // read past them (or the header would not be one) and write them back.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  byteOrderMark_ = text.starts_with(kByteOrderMark);
  if (byteOrderMark_) text.remove_prefix(kByteOrderMark.size());
  size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    ++lineNo;
    // Lines split at '\n' with a trailing '\r' dropped, so LF and CRLF files both parse; a final
    // '\n' adds no empty line.
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::string name;
    if (IsHeader(line, name)) {
      sections_.push_back(Section{name, {Line{std::string(line), {}, {}}}});
      continue;
    }
    Line l{std::string(line), {}, {}};
    std::string_view t = TrimView(line);
    size_t eq = line.find('=');
    // The key ends at the first '=' and is trimmed; the value keeps its blanks until ReadString
    // trims them. A line such as "=x" gets an empty key and is never found.
    if (!t.empty() && t.front() != ';' && eq != std::string_view::npos) {
      l.key = Trim(line.substr(0, eq));
      l.value = std::string(line.substr(eq + 1));
    } else if (problems && !t.empty() && t.front() != ';') {
      problems->Report({path_.string(), lineNo, common::Severity::Warning, common::DiagnosticCode::IniStrayLine,
                        "Line ignored: " + std::string(line)});
    }
    // Stray lines and comments are kept as raw text so they are written back unchanged.
    sections_.back().lines.push_back(std::move(l));
  }
}

std::string IniFile::Text() const {
  std::string out = byteOrderMark_ ? "\xEF\xBB\xBF" : "";
  for (const Section& s : sections_)
    for (const Line& l : s.lines) {
      out += l.raw;
      // Every line is written with CRLF, whatever endings the file had.
      out += "\r\n";
    }
  return out;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  std::string n = Trim(name);
  for (size_t i = 1; i < sections_.size(); ++i)
    if (EqualsNoCase(sections_[i].name, n)) return &sections_[i];
  return nullptr;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  // The non-const overload reuses the const search rather than repeating it.
  return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

const IniFile::Line* IniFile::FindKey(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return nullptr;
  std::string k = Trim(key);
  for (const Line& l : s->lines)
    if (!l.key.empty() && EqualsNoCase(l.key, k)) return &l;
  return nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  const Line* l = FindKey(section, key);
  if (!l) return std::string(def);
  std::string_view v = TrimView(l->value);
  // One pair of matching quotes is stripped: "'abc'" reads as abc, while a lone quote character is
  // kept.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

namespace {

// Decimal with an optional sign, or hexadecimal after "$" or "0x". Hexadecimal values up
// to FFFFFFFF are 32-bit patterns (colours): "$FFFFFFFF" is -1.
bool ParseIniInteger(std::string_view t, int& out) {
  bool negative = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (!t.empty() && t.front() == '$') {
    base = 16;
    t.remove_prefix(1);
  } else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  if (t.empty()) return false;
  long long magnitude = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), magnitude, base);
  // The magnitude < 0 check rejects a second sign: "--5" leaves "-5" for from_chars.
  if (ec != std::errc() || ptr != t.data() + t.size() || magnitude < 0) return false;
  // Example: "$FFFFFFFF" parses to 4294967295 and becomes -1; "-$1" gives 0u - 1, also -1.
  // Hexadecimal above FFFFFFFF goes to the range check below and fails.
  if (base == 16 && magnitude <= 0xFFFFFFFFLL) {
    int32_t bits = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
    out = negative ? static_cast<int>(0u - static_cast<uint32_t>(bits)) : bits;
    return true;
  }
  long long value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  // A missing key gives def; so does a value that is present but does not parse.
  if (!ValueExists(section, key)) return def;
  int value = def;
  return ParseIniInteger(ReadString(section, key, ""), value) ? value : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  if (!ValueExists(section, key)) return def;
  std::string v = ReadString(section, key, "");
  if (EqualsNoCase(v, "true") || EqualsNoCase(v, "yes") || EqualsNoCase(v, "on")) return true;
  if (EqualsNoCase(v, "false") || EqualsNoCase(v, "no") || EqualsNoCase(v, "off")) return false;
  int n = 0;
  return ParseIniInteger(v, n) ? n != 0 : def;
}

long double IniFile::ReadFloat(std::string_view section, std::string_view key, long double def) const {
  if (!ValueExists(section, key)) return def;
  std::string v = ReadString(section, key, "");
  long double out = def;
  if (common::ParseFloat(v, out)) return out;
  // Accepts a decimal comma, turning "3,5" into 3.5. This happens only when there is no '.' and
  // exactly one ',', so "1,234.5" is not rewritten.
  if (v.find('.') == std::string::npos && std::count(v.begin(), v.end(), ',') == 1) {
    std::replace(v.begin(), v.end(), ',', '.');
    if (common::ParseFloat(v, out)) return out;
  }
  return def;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // The raw arguments are logged so that UpdateFile can replay them, and ApplyWrite trims them
  // again each time.
  pending_.push_back({Change::Write, std::string(section), std::string(key), std::string(value)});
  ApplyWrite(section, key, value);
}

void IniFile::ApplyWrite(std::string_view section, std::string_view key, std::string_view value) {
  std::string sec = OneLine(Trim(section));
  std::string k = OneLine(Trim(key));
  std::string v = OneLine(value);
  modified_ = true;
  Section* s = FindSection(sec);
  if (!s) {
    // New sections go at the end, a blank line apart from what is above.
    const Section& last = sections_.back();
    // The blank line is added only when the last line of the file is not already blank.
    if (!last.lines.empty() && !TrimView(last.lines.back().raw).empty()) sections_.back().lines.push_back(Line{});
    sections_.push_back(Section{sec, {Line{"[" + sec + "]", {}, {}}}});
    s = &sections_.back();
  }
  for (Line& l : s->lines)
    if (!l.key.empty() && EqualsNoCase(l.key, k)) {
      l.value = v;
      // The line is rebuilt as key=value in the stored key's spelling; its old spacing or text
      // after the value is not kept.
      l.raw = l.key + "=" + v;
      return;
    }
  // A new key goes after the section's last non-blank line, so the blank line that
  // separates it from the next section stays below it.
  size_t at = s->lines.size();
  while (at > 1 && TrimView(s->lines[at - 1].raw).empty()) --at;
  s->lines.insert(s->lines.begin() + at, Line{k + "=" + v, k, v});
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, long long value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  // ReadBool reads "1" and "0" back through its integer fallback.
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteFloat(std::string_view section, std::string_view key, long double value) {
  char buf[64];
  // to_chars is locale-free; the double's shortest round-trip form keeps the file
  // readable ("-111.88", not twenty digits of long double noise).
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value));
  // When to_chars fails, "0" is written in place of the value.
  WriteString(section, key, ec == std::errc() ? std::string(buf, ptr) : std::string("0"));
}

bool IniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindKey(section, key) != nullptr;
}

void IniFile::EraseSection(std::string_view section) {
  pending_.push_back({Change::Erase, std::string(section), {}, {}});
  ApplyErase(section);
}

void IniFile::ApplyErase(std::string_view section) {
  std::string n = Trim(section);
  // The loop runs backwards so erasing keeps the remaining indices valid. It removes every section
  // of that name but never section 0.
  for (size_t i = sections_.size(); i-- > 1;)
    if (EqualsNoCase(sections_[i].name, n)) {
      sections_.erase(sections_.begin() + static_cast<long>(i));
      modified_ = true;
    }
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  pending_.push_back({Change::Delete, std::string(section), std::string(key), {}});
  ApplyDelete(section, key);
}

void IniFile::ApplyDelete(std::string_view section, std::string_view key) {
  Section* s = FindSection(section);
  if (!s) return;
  std::string k = Trim(key);
  // Only the first matching key of the first matching section is removed.
  for (size_t i = 0; i < s->lines.size(); ++i)
    if (!s->lines[i].key.empty() && EqualsNoCase(s->lines[i].key, k)) {
      s->lines.erase(s->lines.begin() + static_cast<long>(i));
      modified_ = true;
      return;
    }
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = FindSection(section))
    for (const Line& l : s->lines)
      if (!l.key.empty()) keys.push_back(l.key);
  return keys;
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> names;
  // Names come in file order, duplicates included, without the unnamed leading part.
  for (size_t i = 1; i < sections_.size(); ++i) names.push_back(sections_[i].name);
  return names;
}

bool IniFile::UpdateFile(std::string* error) { return UpdateFile(path_, error); }

bool IniFile::UpdateFile(const std::filesystem::path& path, std::string* error) {
  if (path.empty()) {
    if (error) *error = "no file name";
    return false;
  }
  // The file may have changed on disk since it was read (edited by the user, written
  // by another program): the changes made here are replayed onto what is there now, so
  // that a batched write keeps others' keys as a key-by-key write would.
  std::error_code ec;
  // Replay happens only when saving to the file this object came from and that file still loads.
  // Otherwise the in-memory text is written as it is.
  if (path == path_ && std::filesystem::is_regular_file(path, ec)) {
    IniFile current(path);
    if (current.Loaded()) {
      for (const Change& c : pending_) {
        if (c.kind == Change::Write) current.ApplyWrite(c.section, c.key, c.value);
        if (c.kind == Change::Delete) current.ApplyDelete(c.section, c.key);
        if (c.kind == Change::Erase) current.ApplyErase(c.section);
      }
      sections_ = std::move(current.sections_);
      byteOrderMark_ = current.byteOrderMark_;
    }
  }
  path_ = path;
  if (!WriteFileSafely(path_, Text(), error)) return false;
  // The log is cleared only after a successful write, so a failed save keeps the changes for the
  // next attempt.
  pending_.clear();
  modified_ = false;
  return true;
}

}  // namespace maplib
