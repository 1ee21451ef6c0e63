#pragma once
// The compressed container (".CV3" maps among others): one file imploded into another
// behind a 64-byte header, all integers little-endian:
//    0  4  tag, always 3
//    4  4  CRC-32 of the unpacked bytes
//    8  4  unpacked size
//   12  4  size of the whole container, header included
//   16 13  the packed file's name: a length byte and up to 12 characters, zero-filled
//   29 35  zero
//   64     the imploded stream
// The header is written with CRC and sizes 0 first and rewritten once the stream is
// complete, so a container cut short by a crash never passes the checks.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "maplib/userinterface.h"

namespace maplib {

// Result codes: 1..4 are the coder's (ImplodeResult), 5..10 the container's own.
enum CompressorResult : int {
  kCompressOk = 0,
  kCompressWrongSize = 5,    // unpacked byte count differs from the header
  kCompressBadCrc = 6,       // CRC of the unpacked bytes differs from the header
  kCompressReentered = 7,    // another container operation is running
  kCompressException = 8,    // a file could not be opened, read or written
  kCompressBadFileSize = 9,  // the container's length differs from the header
  kCompressSameFile = 10,    // the output named is the input itself
};

// "Invalid dictionary size on implosion." ... "Unknown error (n)."
std::string CompressorErrorText(int code);

constexpr size_t kContainerHeaderSize = 64;
constexpr uint32_t kContainerTag = 3;

struct ContainerHeader {
  uint32_t tag = kContainerTag;
  uint32_t crc = 0;
  uint32_t unpackedSize = 0;
  uint32_t fileSize = 0;
  std::string name;  // Windows-1252, at most 12 characters are stored
};
void WriteContainerHeader(const ContainerHeader& h, uint8_t* p);  // 64 bytes
ContainerHeader ReadContainerHeader(const uint8_t* p);            // 64 bytes

// The progress bar value and the ratio label text:
//   "Input 1,234 / 5,678, Output 456\r\n22% Complete; 2.7:1 Compression"
// ("Expansion" with the inverse ratio when the output is the larger). "?" and 0 when the
// ratio or the percentage cannot be formed (nothing written yet, an empty input).
struct ProgressText {
  int percent = 0;
  std::string ratio;
};
ProgressText FormatProgress(uint64_t inputDone, uint64_t inputSize, uint64_t output);

// What the "Cartavo Archiver" window shows; the window implements it, tests record it.
class CompressorView {
 public:
  virtual ~CompressorView() = default;
  virtual void Show() {}
  // The window resets both labels to "..." and the bar to 0 when it hides.
  virtual void Hide() {}
  virtual void SetStatus(const std::string& text) {}
  virtual void SetProgress(const ProgressText& progress) {}
};

class Compressor {
 public:
  // `view` may be null (no window).
  explicit Compressor(UserInterface& ui, CompressorView* view = nullptr);

  // Packs `source` into the container `target`: level 0, 1, 2 for dictionaries of 1024,
  // 2048, 4096 bytes; text mode codes literals for text. A failure shows
  // "Error while compressing <source> to <target> Error: <text>", logs the cause and
  // leaves the target as it was (the output goes through the safe write, which also
  // refuses folders, devices and read-only files; the target named may not be the
  // source itself).
  int Compress(const std::filesystem::path& source, const std::filesystem::path& target, int level, bool textMode);
  // Unpacks the container `source` into `target` and checks size, CRC and length; only
  // a file that passes them replaces the target, as above.
  int Explode(const std::filesystem::path& source, const std::filesystem::path& target);
  // One line about a container: name, sizes and CRC, or why it is not one.
  std::string Info(const std::filesystem::path& file);

  bool Busy() const { return busy_; }
  // How often the callbacks refresh the view (the window's timer); 300 ms by default.
  void SetProgressInterval(std::chrono::milliseconds interval) { interval_ = interval; }

 private:
  struct Run;
  void Tick(Run& run, bool force = false);
  void Report(const char* verb, const std::filesystem::path& source, const std::filesystem::path& target, int code);

  UserInterface& ui_;
  CompressorView* view_;
  bool busy_ = false;
  std::chrono::milliseconds interval_{300};
};

}  // namespace maplib
