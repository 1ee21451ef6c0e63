#pragma once
// Initialisation files with Windows semantics: "[Section]" headers and "key=value"
// lines, section and key names compared case-insensitively (ASCII letters only), the
// first of duplicate sections or keys wins, and a rewrite keeps everything it does not
// touch — comments (";"), blank lines, unknown sections and keys, their order and the
// spelling of their names. Text stays Windows-1252 bytes; nothing is converted.
//
// Writes are batched: Write*/EraseSection/DeleteKey change the copy in memory only, and
// UpdateFile() puts the whole file on disk in one safe step (temporary file in the same
// folder, flushed and synced, then renamed over the original). The viewer writes dozens
// of keys at shut-down, which this makes one write, and a failed write leaves the old
// file whole. UpdateFile re-reads the file first and replays the changes made since it
// was read, so keys that someone else wrote in the meantime survive, as they would with
// key-by-key writes. The destructor does not write: a failure there could not be
// reported.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/diagnostics.h"

namespace maplib {

class IniFile {
 public:
  IniFile() = default;
  // Reads the file at once. A missing or unreadable file gives an empty one (every
  // Read returns its default); LoadError() tells which. `problems`, when given, is told
  // of an unreadable file and of lines the reader ignores (neither a header, nor
  // key=value, nor a comment, nor blank); a missing file is none.
  explicit IniFile(std::filesystem::path path, common::DiagnosticSink* problems = nullptr);

  const std::filesystem::path& Path() const { return path_; }
  bool Loaded() const { return loaded_; }  // the file existed and was read
  const std::string& LoadError() const { return loadError_; }
  bool Modified() const { return modified_; }

  // Replaces the contents by the text of a file (LF or CRLF line ends); ignored lines
  // are told to `problems` as lines of Path().
  void Parse(std::string_view text, common::DiagnosticSink* problems = nullptr);
  // The file as it would be written: CRLF line ends.
  std::string Text() const;

  // Values are trimmed of blanks at both ends, and one pair of matching double or
  // single quotes around the whole value is removed, as the Windows reader does.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  // Decimal, "$1F" or "0x1F"; anything else (or a missing key) gives `def`.
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  // Any integer (non-zero is true), or true/false, yes/no, on/off in any case;
  // anything else gives `def`.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  // Locale-free decimal text with "." (a lone "," is accepted as the decimal mark for
  // files edited on machines that write one); anything else gives `def`.
  long double ReadFloat(std::string_view section, std::string_view key, long double def) const;

  // Values are written as given, except that carriage returns and line feeds become
  // blanks: a value is one line, and a name or path carrying a line end would
  // otherwise plant extra keys or sections in the file.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, long long value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // 1 / 0
  // The shortest decimal text that reads back to the same double; "." always.
  void WriteFloat(std::string_view section, std::string_view key, long double value);

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  void EraseSection(std::string_view section);  // every section of that name
  void DeleteKey(std::string_view section, std::string_view key);
  // Key names of a section in file order, spelled as in the file.
  std::vector<std::string> ReadSection(std::string_view section) const;
  // Section names in file order.
  std::vector<std::string> ReadSections() const;

  // Writes the file (to Path(), or to `path`, which then becomes Path()). Writing to
  // Path() merges the changes since the last read or write into the file's present
  // contents. False with `error` set on any failure; the file on disk is then the old
  // one, untouched, and the changes stay pending for another try.
  bool UpdateFile(std::string* error = nullptr);
  bool UpdateFile(const std::filesystem::path& path, std::string* error = nullptr);

 private:
  struct Line {
    std::string raw;    // the line as read or last written, without its line end
    std::string key;    // trimmed key; empty for comments, blanks and other lines
    std::string value;  // raw text right of the first "="
  };
  struct Section {
    std::string name;  // as spelled in the header; the preamble has none
    std::vector<Line> lines;
  };

  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  const Line* FindKey(std::string_view section, std::string_view key) const;
  void ApplyWrite(std::string_view section, std::string_view key, std::string_view value);
  void ApplyDelete(std::string_view section, std::string_view key);
  void ApplyErase(std::string_view section);

  // The changes since the file was read or last written, replayed by UpdateFile.
  struct Change {
    enum Kind { Write, Delete, Erase } kind;
    std::string section, key, value;
  };
  std::vector<Change> pending_;

  std::filesystem::path path_;
  bool loaded_ = false;
  bool modified_ = false;
  bool byteOrderMark_ = false;  // the file began with a UTF-8 byte-order mark, kept on writing
  std::string loadError_;
  // sections_[0] is the preamble: lines before the first header.
  std::vector<Section> sections_{Section{}};
};

}  // namespace maplib
