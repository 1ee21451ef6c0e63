// The configuration reader: Cartavo.ini and the network configuration file may come
// from anywhere, saved by editors that put a UTF-8 byte-order mark in front. Parsing,
// every kind of read and a rewrite must not crash, and the rewritten file must read
// back every value that was not written. Read from a file and written back to it, the
// file keeps its byte-order mark (or its lack of one) and reads back the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "common/text1252.h"
#include "maplib/inifile.h"

namespace {

const std::filesystem::path& Scratch() {
  static const std::filesystem::path dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "cartavo-fuzz-XXXXXX").string();
    return std::filesystem::path(mkdtemp(t.data()));
  }();
  return dir;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using maplib::IniFile;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  IniFile before;
  before.Parse(text);
  for (const std::string& section : before.ReadSections())
    for (const std::string& key : before.ReadSection(section)) {
      before.ReadInteger(section, key, 0);
      before.ReadBool(section, key, false);
      before.ReadFloat(section, key, 0);
    }

  IniFile changed = before;
  changed.WriteString("ONCLOSE", "State", "UT\r\n[X]");
  changed.WriteFloat("UT_MeasurementBase", "LLX", -111.5L);
  IniFile after;
  after.Parse(changed.Text());
  for (const std::string& section : before.ReadSections()) {
    if (common::EqualsNoCase(common::Trim(section), "ONCLOSE") ||
        common::EqualsNoCase(common::Trim(section), "UT_MeasurementBase"))
      continue;
    for (const std::string& key : before.ReadSection(section))
      if (before.ReadString(section, key, "") != after.ReadString(section, key, "")) __builtin_trap();
  }
  if (after.ReadString("ONCLOSE", "State", "") != "UT  [X]") __builtin_trap();

  // The mark is no part of the first line: with or without it the file reads the same
  // (a second mark after it is text, which a reader without the first would take for
  // the mark).
  if (text.starts_with(kByteOrderMark) && !text.substr(kByteOrderMark.size()).starts_with(kByteOrderMark)) {
    IniFile bare;
    bare.Parse(text.substr(kByteOrderMark.size()));
    if (bare.Text() != before.Text().substr(kByteOrderMark.size())) __builtin_trap();
  }

  const auto file = Scratch() / "Cartavo.ini";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
  IniFile onDisk(file);
  if (!onDisk.Loaded() || onDisk.Text() != before.Text()) __builtin_trap();
  onDisk.WriteString("ONCLOSE", "State", "UT");
  if (!onDisk.UpdateFile()) __builtin_trap();
  IniFile reread(file);
  if (reread.Text().starts_with(kByteOrderMark) != text.starts_with(kByteOrderMark)) __builtin_trap();
  if (reread.ReadString("ONCLOSE", "State", "") != "UT") __builtin_trap();
  return 0;
}
