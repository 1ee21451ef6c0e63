/*
 * Loads, saves and converts the serial-port choices of ComSetup. Read brings each stored list
 * index back into its list's range and uses the default when the index falls outside it.
 * ToPortSettings turns the indices into a PortSettings holding the device path and the numeric
 * baud rate and data bits.
 */
#include "gps/comsetup.h"

#include <cctype>

namespace gps {

namespace {
constexpr const char* kSection = "COMSetup";

// A value outside 0..hi gives -1 so the caller can put its own default in its place. With 11 baud
// choices hi is 10, so a stored 11 gives -1, which Read replaces with 6.
int Clamp(int v, int hi) { return v < 0 || v > hi ? -1 : v; }
}  // namespace

ComSetup::ComSetup() {
  // COM1 maps to /dev/ttyS0 and COM8 to /dev/ttyS7.
  for (size_t i = 0; i < Devices.size(); ++i) Devices[i] = "/dev/ttyS" + std::to_string(i);
}

void ComSetup::Read(const maplib::IniFile& ini) {
  ComPort = Clamp(ini.ReadInteger(kSection, "ComPort", 0), 8);
  if (ComPort < 0) ComPort = 0;
  BaudRate = Clamp(ini.ReadInteger(kSection, "BaudRate", 6), static_cast<int>(kBaudChoices.size()) - 1);
  if (BaudRate < 0) BaudRate = 6;
  DataBits = Clamp(ini.ReadInteger(kSection, "DataBits", 1), 1);
  if (DataBits < 0) DataBits = 1;
  Parity = Clamp(ini.ReadInteger(kSection, "Parity", 0), 4);
  if (Parity < 0) Parity = 0;
  for (size_t i = 0; i < Devices.size(); ++i) {
    const std::string key = "COM" + std::to_string(i + 1);
    // A missing key keeps the current path, which is the constructor default unless set earlier.
    Devices[i] = ini.ReadString(kSection, key, Devices[i]);
  }
}

void ComSetup::Write(maplib::IniFile& ini) const {
  ini.WriteInteger(kSection, "ComPort", ComPort);
  ini.WriteInteger(kSection, "BaudRate", BaudRate);
  ini.WriteInteger(kSection, "DataBits", DataBits);
  ini.WriteInteger(kSection, "Parity", Parity);
  for (size_t i = 0; i < Devices.size(); ++i) ini.WriteString(kSection, "COM" + std::to_string(i + 1), Devices[i]);
}

void ComSetup::SetDefaults(const std::string& brand) {
  // Index 6 is "9600" and index 5 is "4800" in kBaudChoices.
  BaudRate = brand.empty() || brand == "Garmin" ? 6 : 5;
  DataBits = 1;
  Parity = 0;
}

int LeadingNumber(const std::string& text, int fallback) {
  size_t i = 0;
  int v = 0;
  // Reading stops at the first non-digit, and the v < 10000000 bound keeps an int from
  // overflowing. "8 (default)" gives 8, "115200" gives 115200, and "x" gives the fallback.
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && v < 10000000) {
    v = v * 10 + (text[i] - '0');
    ++i;
  }
  return i == 0 ? fallback : v;
}

int ComSetup::Baud() const { return LeadingNumber(kBaudChoices[static_cast<size_t>(BaudRate)], 9600); }
int ComSetup::DataBitCount() const { return LeadingNumber(kDataBitsChoices[static_cast<size_t>(DataBits)], 8); }

bool ComSetup::ToPortSettings(PortSettings& out) const {
  // 0 (disabled) or any value outside 1..8 gives false. COMn uses Devices[n-1].
  if (ComPort < 1 || ComPort > 8) return false;
  out.Device = Devices[static_cast<size_t>(ComPort - 1)];
  out.Baud = Baud();
  out.DataBits = DataBitCount();
  out.Parity = Parity;
  return true;
}

}  // namespace gps
