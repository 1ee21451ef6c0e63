// The configuration reader: Cartavo.ini and the network configuration file may come
// from anywhere. Parsing, every kind of read and a rewrite must not crash, and the
// rewritten file must read back every value that was not written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text1252.h"
#include "maplib/inifile.h"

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
  return 0;
}
