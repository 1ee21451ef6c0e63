#pragma once
// The port settings kept in section [COMSetup] of the tool's configuration file: list
// indices for the port, baud rate, data bits and parity, and the device path behind each
// of COM1..COM8.
#include <array>
#include <string>

#include "gps/serialport.h"
#include "maplib/inifile.h"

namespace gps {

inline constexpr std::array<const char*, 9> kComPortChoices = {"DISABLED", "COM1", "COM2", "COM3", "COM4",
                                                               "COM5",     "COM6", "COM7", "COM8"};
inline constexpr std::array<const char*, 11> kBaudChoices = {"150",  "300",   "600",   "1200",  "2400",  "4800",
                                                             "9600", "19200", "38400", "57600", "115200"};
inline constexpr std::array<const char*, 2> kDataBitsChoices = {"7", "8 (default)"};
inline constexpr std::array<const char*, 5> kParityChoices = {"None (default)", "Odd", "Even", "Mark", "Space"};

struct ComSetup {
  int ComPort = 0;   // 0 disabled, 1..8 COM1..COM8
  int BaudRate = 6;  // index into kBaudChoices
  int DataBits = 1;  // index into kDataBitsChoices
  int Parity = 0;    // index into kParityChoices
  // The device each COM name stands for; COMn defaults to /dev/ttyS(n-1).
  std::array<std::string, 8> Devices;

  ComSetup();
  void Read(const maplib::IniFile& ini);
  void Write(maplib::IniFile& ini) const;
  // The settings "&Defaults" gives for a brand ("Garmin" or none: 9600 baud; any other
  // brand 4800), 8 data bits, no parity.
  void SetDefaults(const std::string& brand);
  int Baud() const;          // the chosen text as a number, 9600 when it is not one
  int DataBitCount() const;  // 8 when the text is not a number ("8 (default)" gives 8)
  // The port settings, or false when the port is disabled.
  bool ToPortSettings(PortSettings& out) const;
};

// The number at the start of a list text; `fallback` when there is none.
int LeadingNumber(const std::string& text, int fallback);

}  // namespace gps
