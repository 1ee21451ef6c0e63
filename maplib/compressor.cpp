#include "maplib/compressor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "common/binary.h"
#include "common/numtext.h"
#include "common/text1252.h"
#include "geodesy/numberformat.h"
#include "maplib/crc32.h"
#include "maplib/pkimplode.h"
#include "maplib/readfile.h"
#include "maplib/safewrite.h"

namespace maplib {
namespace {

using Clock = std::chrono::steady_clock;

// Opens the output by way of the safe write: the target is only replaced by Commit.
void OpenOutput(SafeFile& out, const std::filesystem::path& target) {
  std::string error;
  if (!out.Open(target, &error)) throw std::runtime_error(error);
}

void WriteAll(SafeFile& out, const void* data, size_t size) {
  if (!out.Write(data, size)) throw std::runtime_error(out.Error());
}

// Unpacking or packing a file onto itself would destroy it before it is read.
bool SameFile(const std::filesystem::path& source, const std::filesystem::path& target) {
  std::error_code ec;
  return std::filesystem::equivalent(source, target, ec) && !ec;
}

// Texts hold Windows-1252 bytes; file names on this system are UTF-8.
std::string PathText(const std::filesystem::path& p) { return common::Cp1252FromUtf8(p.string()); }

std::string Grouped(uint64_t n) { return geodesy::FormatGrouped(0, static_cast<long double>(n)); }

// Clears the busy flag and hides the window whatever way the operation ends.
struct BusyGuard {
  bool& busy;
  CompressorView* view;
  ~BusyGuard() {
    if (view) view->Hide();
    busy = false;
  }
};

}  // namespace

std::string CompressorErrorText(int code) {
  switch (code) {
    case 1: return "Invalid dictionary size on implosion.";
    case 2: return "Invalid BIN/ASCII mode on implosion.";
    case 3: return "Bad data during extraction.";
    case 4: return "Abort during extraction.";
    case 5: return "Extracted file has incorrect filesize.";
    case 6: return "Extracted file has bad CRC! Filesystem error?";
    case 7: return "Compress/Decompress called reentrantly!";
    case 8: return "Exception during Compress/Decompress!";
    case 9: return "Compressed file is incorrect size!";
    case 10: return "The output file is the input file.";
    default: return "Unknown error (" + std::to_string(code) + ").";
  }
}

void WriteContainerHeader(const ContainerHeader& h, uint8_t* p) {
  std::memset(p, 0, kContainerHeaderSize);
  common::WriteU32LE(p, h.tag);
  common::WriteU32LE(p + 4, h.crc);
  common::WriteU32LE(p + 8, h.unpackedSize);
  common::WriteU32LE(p + 12, h.fileSize);
  common::WriteShortString(p + 16, 12, h.name);
}

ContainerHeader ReadContainerHeader(const uint8_t* p) {
  ContainerHeader h;
  h.tag = common::ReadU32LE(p);
  h.crc = common::ReadU32LE(p + 4);
  h.unpackedSize = common::ReadU32LE(p + 8);
  h.fileSize = common::ReadU32LE(p + 12);
  h.name = common::ReadShortString(p + 16, 12);
  return h;
}

ProgressText FormatProgress(uint64_t inputDone, uint64_t inputSize, uint64_t output) {
  // The window divided without looking and showed "?" when a division failed.
  if (inputSize == 0 || inputDone == 0 || output == 0) return {0, "?"};
  ProgressText p;
  p.percent = static_cast<int>(std::llround(static_cast<double>(inputDone) * 100.0 / static_cast<double>(inputSize)));
  const double ratio = static_cast<double>(inputDone) / static_cast<double>(output);
  p.ratio =
      "Input " + Grouped(inputDone) + " / " + Grouped(inputSize) + ", Output " + Grouped(output) + "\r\n" +
      std::to_string(p.percent) + "% Complete; " +
      (ratio > 1 ? common::FixedText(ratio, 1) + ":1 Compression" : common::FixedText(1 / ratio, 1) + ":1 Expansion");
  return p;
}

struct Compressor::Run {
  uint64_t inputDone = 0;
  uint64_t inputSize = 0;
  uint64_t output = 0;
  Clock::time_point nextTick;
};

Compressor::Compressor(UserInterface& ui, CompressorView* view) : ui_(ui), view_(view) {}

void Compressor::Tick(Run& run, bool force) {
  const auto now = Clock::now();
  if (!force && now < run.nextTick) return;
  run.nextTick = now + interval_;
  if (view_) view_->SetProgress(FormatProgress(run.inputDone, run.inputSize, run.output));
}

void Compressor::Report(const char* verb, const std::filesystem::path& source, const std::filesystem::path& target,
                        int code) {
  if (code == kCompressOk) return;
  ui_.Message(MessageKind::Error, std::string("Error while ") + verb + " " + PathText(source) + " to " +
                                      PathText(target) + " Error: " + CompressorErrorText(code));
}

int Compressor::Compress(const std::filesystem::path& source, const std::filesystem::path& target, int level,
                         bool textMode) {
  if (busy_) return kCompressReentered;
  if (SameFile(source, target)) {  // nothing is touched
    Report("compressing", source, target, kCompressSameFile);
    return kCompressSameFile;
  }
  busy_ = true;
  int result = kCompressOk;
  {
    BusyGuard guard{busy_, view_};
    try {
      if (view_) view_->SetStatus("Compressing\r\n" + PathText(source) + "\r\nto\r\n" + PathText(target));
      ContainerHeader header;
      header.name = PathText(source.filename()).substr(0, 12);
      if (view_) view_->Show();
      // A regular file only (a FIFO would block, a device never end), and one whose size
      // the header's 32 bits can give.
      const FileBytes in = ReadRegularFile(source, UINT32_MAX);
      if (!in.ok()) throw std::runtime_error(common::Cp1252FromUtf8(in.Reason()));
      SafeFile out;
      OpenOutput(out, target);
      uint8_t raw[kContainerHeaderSize];
      WriteContainerHeader(header, raw);
      WriteAll(out, raw, sizeof raw);

      Run run;
      run.inputSize = in.bytes.size();
      run.nextTick = Clock::now() + interval_;
      uint32_t crc = kCrc32Start;
      auto reader = [&](uint8_t* buf, size_t size) -> size_t {
        const size_t n = std::min(size, in.bytes.size() - run.inputDone);
        std::memcpy(buf, in.bytes.data() + run.inputDone, n);
        run.inputDone += n;
        crc = crc32(buf, n, crc);
        Tick(run);
        ui_.ProcessEvents();
        return n;
      };
      auto writer = [&](const uint8_t* buf, size_t size) {
        WriteAll(out, buf, size);
        run.output += size;
        Tick(run);
        return true;
      };
      const int dictSize = level >= 0 && level <= 2 ? 1024 << level : 0;
      result = implode(reader, writer, textMode ? kImplodeAscii : kImplodeBinary, dictSize);
      if (result == kCompressOk) {
        header.crc = Crc32Final(crc);
        header.unpackedSize = static_cast<uint32_t>(run.inputDone);
        header.fileSize = static_cast<uint32_t>(out.Size());
        WriteContainerHeader(header, raw);
        if (!out.WriteAt(0, raw, sizeof raw)) throw std::runtime_error(out.Error());
        Tick(run, true);
        std::string error;
        if (!out.Commit(&error)) throw std::runtime_error(error);
      }
    } catch (const std::exception& e) {
      // Open, write and seek failures, and the file system's; the message box says
      // "Exception during Compress/Decompress!", the log what it was.
      if (result == kCompressOk) result = kCompressException;
      ui_.Log("Error while compressing " + PathText(source) + ": " + e.what());
    }
  }
  Report("compressing", source, target, result);
  return result;
}

int Compressor::Explode(const std::filesystem::path& source, const std::filesystem::path& target) {
  if (busy_) return kCompressReentered;
  if (SameFile(source, target)) {  // nothing is touched
    Report("decompressing", source, target, kCompressSameFile);
    return kCompressSameFile;
  }
  busy_ = true;
  int result = kCompressOk;
  {
    BusyGuard guard{busy_, view_};
    try {
      if (view_) view_->SetStatus("Decompressing\r\n" + PathText(source) + "\r\nto\r\n" + PathText(target));
      // The whole container, refused when it is no regular file (a FIFO would block, a
      // device never end). Its header's sizes fit 32 bits, so a larger file is none.
      const FileBytes in = ReadRegularFile(source, UINT32_MAX);
      if (!in.ok()) throw std::runtime_error(common::Cp1252FromUtf8(in.Reason()));
      if (view_) view_->Show();
      const auto* bytes = reinterpret_cast<const uint8_t*>(in.bytes.data());
      ContainerHeader header;
      header.tag = 0;  // cut off before the end of the header: no container
      if (in.bytes.size() >= kContainerHeaderSize) header = ReadContainerHeader(bytes);
      const uint64_t streamSize = in.bytes.size() - std::min(in.bytes.size(), kContainerHeaderSize);
      if (header.tag != kContainerTag) {
        result = 3;  // cut off before the end of the header, or not a container; the target is not touched
        ui_.Log(PathText(source) + " is not a compressed container: bad header");
      } else if (header.unpackedSize > streamSize * kMaxExplodeRatio) {
        // More than its stream can unpack to: refused before anything is written.
        result = kCompressWrongSize;
        ui_.Log("Error while decompressing " + PathText(source) + ": it claims " + std::to_string(header.unpackedSize) +
                " bytes but holds only " + std::to_string(streamSize) + " bytes of packed data");
      } else {
        SafeFile out;
        OpenOutput(out, target);
        Run run;
        run.inputSize = in.bytes.size();
        run.inputDone = kContainerHeaderSize;
        run.nextTick = Clock::now() + interval_;
        uint32_t crc = kCrc32Start;
        size_t at = kContainerHeaderSize;
        bool overran = false;
        auto reader = [&](uint8_t* buf, size_t size) -> size_t {
          const size_t n = std::min(size, in.bytes.size() - at);
          std::memcpy(buf, bytes + at, n);
          at += n;
          run.inputDone += n;
          Tick(run);
          ui_.ProcessEvents();
          return n;
        };
        auto writer = [&](const uint8_t* buf, size_t size) {
          // Never more than the header claims: the rest could only fail the size check.
          if (run.output + size > header.unpackedSize) {
            overran = true;
            return false;
          }
          WriteAll(out, buf, size);
          crc = crc32(buf, size, crc);
          run.output += size;
          Tick(run);
          return true;
        };
        result = explode(reader, writer);
        if (overran) result = kCompressWrongSize;
        if (result == kCompressOk) {
          // The coder stops at its end code; whatever follows still counts, so that bytes
          // appended to a container fail the length check.
          Tick(run, true);
          if (run.output != header.unpackedSize)
            result = kCompressWrongSize;
          else if (Crc32Final(crc) != header.crc)
            result = kCompressBadCrc;
          else if (in.bytes.size() != header.fileSize)
            result = kCompressBadFileSize;
        }
        // Only a complete, checked file replaces the target; on any failure `out` goes
        // with its temporary and the target is as it was.
        std::string error;
        if (result == kCompressOk && !out.Commit(&error)) throw std::runtime_error(error);
      }
    } catch (const std::exception& e) {
      if (result == kCompressOk) result = kCompressException;
      ui_.Log("Error while decompressing " + PathText(source) + ": " + e.what());
    }
  }
  Report("decompressing", source, target, result);
  return result;
}

std::string Compressor::Info(const std::filesystem::path& file) {
  std::string text = PathText(file) + " info;";
  try {
    const FileBytes in = ReadRegularFile(file, kContainerHeaderSize, OverLimit::ReadFirstPart);
    if (!in.ok()) throw std::runtime_error(in.Reason());
    text += " CmpSize " + Grouped(in.fileSize) + "; ";
    const auto* raw = reinterpret_cast<const uint8_t*>(in.bytes.data());
    if (in.bytes.size() != kContainerHeaderSize) {
      text += "Bad file header";
    } else {
      const ContainerHeader h = ReadContainerHeader(raw);
      if (h.tag == kContainerTag) {
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08X", h.crc);
        text += " OrgName '" + h.name + "'; " + " OrgSize " + std::to_string(h.unpackedSize) + " bytes; " + " CRC " +
                crc + "; " + " Compressed Size " + std::to_string(h.fileSize) + " bytes;";
      } else {
        text += "not a compressed file!";
      }
    }
  } catch (const std::exception&) {
    // The file's size or opening failed (std::filesystem_error, std::runtime_error); the
    // text says so and the reason matters no more than that.
    text += " exception while evaluating.";
  }
  return text;
}

}  // namespace maplib
