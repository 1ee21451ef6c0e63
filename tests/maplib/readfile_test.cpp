// Files from outside that are no regular files (a FIFO, /dev/zero, a symbolic link to
// either, a folder) are refused at once by every reader, with the file named; headers
// that claim more than their file holds are refused before anything of that size is
// allocated. A FIFO is opened only by the code under test: a reader that waited for a
// writer would hang the test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <fstream>
#include <functional>
#include <string>

#include "common/binary.h"
#include "maplib/compressor.h"
#include "maplib/cvmfile.h"
#include "maplib/idzcodec.h"
#include "maplib/inifile.h"
#include "maplib/mapcache.h"
#include "maplib/mapinfo.h"
#include "maplib/mapsets.h"
#include "maplib/pkimplode.h"
#include "maplib/placenames.h"
#include "maplib/readfile.h"
#include "maplib/tilestore.h"
#include "tests/support/nonregular.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using maplib::FileReadStatus;
using maplib::OverLimit;
using testsupport::TempDir;

// Truncates any existing file and writes the bytes unchanged. The stream closes at the end of the
// statement, so the file is complete before anything reads it.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

using Target = testsupport::NonRegular;
constexpr auto& kTargets = testsupport::kNonRegularKinds;
const char* TargetName(Target t) { return testsupport::NonRegularName(t); }
void Make(Target t, const fs::path& path) { testsupport::MakeNonRegular(t, path); }

TEST(ReadRegularFile, ReadsExactlyTheFileAndRefusesEverythingElse) {
  TempDir dir;
  WriteBytes(dir / "six", "abcdef");
  WriteBytes(dir / "empty", "");
  // A FIFO the test never opens itself; only ReadRegularFile touches it.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir / "fifo", dir / "to-fifo");
  fs::create_symlink("/dev/zero", dir / "to-zero");
  // The link's target is never created, so it counts as Missing rather than NotRegular.
  fs::create_symlink(dir / "gone", dir / "dangling");
  fs::create_directory(dir / "folder");
  struct Case {
    const char* what;
    fs::path path;
    uint64_t limit;
    OverLimit over;
    FileReadStatus status;
    std::string bytes;
    // An empty expected problem is found in any text, so cases that succeed need no words.
    const char* problem;  // part of the problem text
  } cases[] = {
      {"a regular file", dir / "six", maplib::kNoSizeLimit, OverLimit::Refuse, FileReadStatus::Ok, "abcdef", ""},
      {"an empty file", dir / "empty", maplib::kNoSizeLimit, OverLimit::Refuse, FileReadStatus::Ok, "", ""},
      {"at its limit", dir / "six", 6, OverLimit::Refuse, FileReadStatus::Ok, "abcdef", ""},
      {"over the limit, refused", dir / "six", 5, OverLimit::Refuse, FileReadStatus::TooLarge, "", "holds 6 bytes"},
      {"over the limit, first part", dir / "six", 4, OverLimit::ReadFirstPart, FileReadStatus::Ok, "abcd", ""},
      {"missing", dir / "none", maplib::kNoSizeLimit, OverLimit::Refuse, FileReadStatus::Missing, "", "does not exist"},
      {"a dangling link", dir / "dangling", 10, OverLimit::Refuse, FileReadStatus::Missing, "", "does not exist"},
      {"a FIFO", dir / "fifo", 10, OverLimit::Refuse, FileReadStatus::NotRegular, "", "is a FIFO"},
      {"a link to a FIFO", dir / "to-fifo", 10, OverLimit::ReadFirstPart, FileReadStatus::NotRegular, "", "is a FIFO"},
      {"/dev/zero", "/dev/zero", maplib::kNoSizeLimit, OverLimit::Refuse, FileReadStatus::NotRegular, "",
       "is a character device"},
      {"a link to /dev/zero", dir / "to-zero", 10, OverLimit::ReadFirstPart, FileReadStatus::NotRegular, "",
       "is a character device"},
      {"a folder", dir / "folder", maplib::kNoSizeLimit, OverLimit::Refuse, FileReadStatus::NotRegular, "",
       "is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const maplib::FileBytes r = maplib::ReadRegularFile(c.path, c.limit, c.over);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.bytes, c.bytes);
    // fileSize is the whole file's size even when only the first part was read: 6 for the
    // four-byte case.
    if (r.ok()) {
      EXPECT_EQ(r.fileSize, fs::file_size(c.path));
    } else {
      EXPECT_NE(r.problem.find(c.problem), std::string::npos) << r.problem;
      // Reason() is the path, one blank, then the problem text.
      EXPECT_EQ(r.Reason(), c.path.string() + " " + r.problem);
    }
  }
}

// What a reader made of a file: whether it refused it and what it said (empty for
// readers that only return a code).
struct Outcome {
  // True only when the reader turned the file down in the way its family checks for.
  bool refused = false;
  std::string said;
};

struct ReaderFamily {
  const char* what;
  const char* fileName;  // the name the reader is given (or looks for)
  // False for readers that only return a code, so their words are not searched for the path.
  bool namesTheFile;     // whether the reader has words to say it with
  std::function<Outcome(const fs::path& folder, const fs::path& file)> read;
};

// One "file: text" line per diagnostic, so the file's path can be searched for in the joined text.
std::string Joined(const std::vector<common::Diagnostic>& ds) {
  std::string s;
  for (const auto& d : ds) s += d.file + ": " + d.text + "\n";
  return s;
}

// Every reader family meets every non-regular kind, each time in a fresh folder.
TEST(NonRegularFiles, EveryReaderRefusesThemAtOnceAndNamesThem) {
  const ReaderFamily families[] = {
      {"map information", "UT.MI", true,
       [](const fs::path&, const fs::path& f) {
         std::vector<maplib::MapInfoRecord> records;
         common::CollectingDiagnosticSink sink;
         const bool ok = maplib::ReadMapInfoFile(f, records, &sink);
         // Refusal needs both a false return and no records read.
         return Outcome{!ok && records.empty(), Joined(sink.reported)};
       }},
      {"the cache companion", "K40111G8.MI", true,
       [](const fs::path&, const fs::path& f) {
         maplib::RecordingUserInterface ui;
         maplib::MapInfoRecord record;
         const bool ok = maplib::ReadMapRecord(f, record, ui);
         // Only the first message shown to the user is kept.
         return Outcome{!ok, ui.messages.empty() ? "" : ui.messages[0].text};
       }},
      {"place names", "UTNAMES.PNF", true,
       [](const fs::path&, const fs::path& f) {
         std::vector<maplib::PlaceNameRecord> records;
         common::CollectingDiagnosticSink sink;
         const bool ok = maplib::ReadPlaceNameFile(f, records, &sink);
         return Outcome{!ok && records.empty(), Joined(sink.reported)};
       }},
      {"the configuration", "Cartavo.ini", true,
       [](const fs::path&, const fs::path& f) {
         common::CollectingDiagnosticSink sink;
         maplib::IniFile ini(f, &sink);
         return Outcome{!ini.Loaded(), Joined(sink.reported)};
       }},
      {"a compressed map", "K40111G8.CVM", true,
       [](const fs::path&, const fs::path& f) {
         maplib::PaletteImage image;
         std::string reason;
         const int32_t code = maplib::ReadCvm(f, maplib::kDefaultCvmCallerId, image, &reason);
         // ReadCvm reports these files as kExtractNotFound, with its reason text.
         return Outcome{code == maplib::kExtractNotFound, reason};
       }},
      {"a bitmap", "K40111G8.bmp", true,
       [](const fs::path&, const fs::path& f) {
         maplib::PaletteImage image;
         std::string error;
         return Outcome{!maplib::ReadBmp8(f, image, error), error};
       }},
      {"the palette repair of a cached bitmap", "K40111G8.bmp", false,
       [](const fs::path&, const fs::path& f) {
         // Any nonzero result counts as refused; this reader has no words.
         return Outcome{maplib::FixPalette(f) != 0, ""};
       }},
      {"a container", "K40111G8.CV3", true,
       [](const fs::path& folder, const fs::path& f) {
         maplib::RecordingUserInterface ui;
         maplib::Compressor compressor(ui);
         const int code = compressor.Explode(f, folder / "out.bmp");
         std::string said;
         for (const auto& l : ui.logged) said += l + "\n";
         // Refused only if the code is kCompressException and no output file was left behind.
         return Outcome{code == maplib::kCompressException && !fs::exists(folder / "out.bmp"), said};
       }},
      {"packing a file into a container", "K40111G8.bmp", true,
       [](const fs::path& folder, const fs::path& f) {
         maplib::RecordingUserInterface ui;
         maplib::Compressor compressor(ui);
         const int code = compressor.Compress(f, folder / "out.CV3", 2, false);
         std::string said;
         for (const auto& l : ui.logged) said += l + "\n";
         return Outcome{code == maplib::kCompressException && !fs::exists(folder / "out.CV3"), said};
       }},
      {"a container's information", "K40111G8.CV3", true,
       [](const fs::path&, const fs::path& f) {
         maplib::SilentUserInterface ui;
         const std::string text = maplib::Compressor(ui).Info(f);
         // Info returns text instead of a code, so refusal is recognised by this phrase.
         return Outcome{text.find("exception while evaluating") != std::string::npos, text};
       }},
      {"the All-States check file", "__.lck", false,
       [](const fs::path& folder, const fs::path&) {
         // The check looks for __.lck inside the folder by itself; the file argument is not used.
         return Outcome{maplib::CheckAllStatesLock(folder).result == maplib::AllStatesLockCheck::BadIndex, ""};
       }},
      {"an elevation tile", "40112F1.idz", true,
       [](const fs::path& folder, const fs::path&) {
         maplib::IDZTileStore store;
         store.SetPlaces({folder, {}, {}});
         std::string said;
         store.onMessage = [&](const std::string& s) { said += s + "\n"; };
         // The tile must fail to load and also be marked missing.
         return Outcome{store.GetFileInCache("40112F1") == -1 && store.IsMissing("40112F1"), said};
       }},
  };
  for (const ReaderFamily& family : families)
    for (Target t : kTargets) {
      SCOPED_TRACE(std::string(family.what) + " on " + TargetName(t));
      TempDir dir;
      const fs::path file = dir / family.fileName;
      Make(t, file);
      const Outcome o = family.read(dir.path(), file);
      EXPECT_TRUE(o.refused) << o.said;
      if (family.namesTheFile) {
        EXPECT_NE(o.said.find(file.string()), std::string::npos) << o.said;
      }
    }
}

// A compressed map: 64 bytes of header with valid checks, `entries` palette colours and
// `packed` bytes of stream, whose check is valid too (only unpacking would find it bad).
std::string CvmFile(uint32_t width, uint32_t height, uint16_t entries, uint32_t packed) {
  // The stream bytes do not need to unpack; they only need a CRC that matches the one in the
  // header.
  const std::string stream(packed, '\x5A');
  // Four signature bytes, then little-endian fields: width at 8, height at 12, palette entries at
  // 16, stream length at 20, stream CRC-32 at 28 and caller id at 32.
  uint8_t h[64] = {'C', 'V', 'M', 0x1A};
  common::WriteU16LE(h + 4, 1);
  common::WriteU16LE(h + 6, 64);
  common::WriteU32LE(h + 8, width);
  common::WriteU32LE(h + 12, height);
  common::WriteU16LE(h + 16, entries);
  common::WriteU16LE(h + 18, 1);
  common::WriteU32LE(h + 20, packed);
  common::WriteU32LE(h + 28,
                     static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(stream.data()), stream.size())));
  common::WriteU32LE(h + 32, maplib::kDefaultCvmCallerId);
  // The header CRC covers bytes 0 to 35, so it is computed after every other field is set.
  common::WriteU32LE(h + 36, static_cast<uint32_t>(crc32(0, h, 36)));
  // Header, 3 bytes per palette entry, then the stream. For the first case this is 64 + 3 + 72 =
  // 139 bytes.
  return std::string(reinterpret_cast<const char*>(h), 64) + std::string(3u * entries, '\0') + stream;
}

// A bitmap head claiming width x height 8-bit pixels, followed by `rows` bytes.
std::string BmpFile(int32_t width, int32_t height, size_t rows) {
  // The standard BMP layout: "BM", the pixel-data offset at 10, the 40-byte info header size at
  // 14, width and height at 18 and 22, one plane at 26 and 8 bits per pixel at 28.
  std::string b(maplib::kBmp8HeaderSize, '\0');
  auto* h = reinterpret_cast<uint8_t*>(b.data());
  h[0] = 'B';
  h[1] = 'M';
  common::WriteU32LE(h + 10, maplib::kBmp8HeaderSize);
  common::WriteU32LE(h + 14, 40);
  common::WriteI32LE(h + 18, width);
  common::WriteI32LE(h + 22, height);
  common::WriteU16LE(h + 26, 1);
  common::WriteU16LE(h + 28, 8);
  // The rows start right after the header, as the offset at 10 says.
  return b + std::string(rows, '\0');
}

// A container whose header claims `unpacked` bytes for the imploded stream of `content`.
std::string ContainerFile(uint32_t unpacked, const std::string& content) {
  std::string stream;
  EXPECT_EQ(maplib::ImplodeBytes(content, maplib::kImplodeBinary, 4096, stream), maplib::kImplodeOk);
  maplib::ContainerHeader h;
  h.unpackedSize = unpacked;
  // The file size is the real one; only unpackedSize may claim more than the stream gives.
  h.fileSize = static_cast<uint32_t>(maplib::kContainerHeaderSize + stream.size());
  h.name = "K40111G8.BMP";
  uint8_t raw[maplib::kContainerHeaderSize];
  maplib::WriteContainerHeader(h, raw);
  return std::string(reinterpret_cast<const char*>(raw), sizeof raw) + stream;
}

// Peak resident memory of this process so far, kB.
long PeakKilobytes() {
  // Reads the VmHWM line of the Linux status file. std::stol skips the blanks after the colon and
  // stops at " kB". Returns -1 if the line is absent.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST(SizeClaims, AHeaderClaimingMoreThanItsFileHoldsIsRefusedBeforeAllocating) {
  struct Case {
    const char* what;
    const char* fileName;
    std::string content;
    // Reads the file; true when refused, with what it said.
    std::function<bool(const fs::path& file, std::string& said)> read;
    const char* said;  // part of the words, after the file's name
  } cases[] = {
      {"a 139-byte map claiming 65,536 x 32,768 pixels", "K40111G8.CVM", CvmFile(65536, 32768, 1, 72),
       [](const fs::path& f, std::string& said) {
         maplib::PaletteImage image;
         return maplib::ReadCvm(f, maplib::kDefaultCvmCallerId, image, &said) == maplib::kExtractBadData;
       },
       "claims 65536 x 32768 pixels but holds only 72 bytes of packed rows"},
      {"a map claiming more pixels than any map has", "K40111G8.CVM", CvmFile(65536, 65536, 1, 4000000),
       [](const fs::path& f, std::string& said) {
         maplib::PaletteImage image;
         return maplib::ReadCvm(f, maplib::kDefaultCvmCallerId, image, &said) == maplib::kExtractBadData;
       },
       "claims 65536 x 65536 pixels, more than any map"},
      {"a bitmap claiming 60,000 x 60,000 pixels in 2 kB of rows", "K40111G8.bmp", BmpFile(60000, 60000, 2048),
       [](const fs::path& f, std::string& said) {
         maplib::PaletteImage image;
         return !maplib::ReadBmp8(f, image, said);
       },
       "claims 60000 x 60000 pixels but holds only 2048 bytes of rows"},
      {"a container claiming 4,000,000,000 bytes from a few", "K40111G8.CV3",
       ContainerFile(4000000000u, std::string(1000, 'x')),
       [](const fs::path& f, std::string& said) {
         maplib::RecordingUserInterface ui;
         maplib::Compressor compressor(ui);
         const fs::path out = f.parent_path() / "out.bmp";
         const int code = compressor.Explode(f, out);
         for (const auto& l : ui.logged) said += l;
         return code == maplib::kCompressWrongSize && !fs::exists(out);
       },
       "claims 4000000000 bytes but holds only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path file = dir / c.fileName;
    WriteBytes(file, c.content);
    // The high-water mark only grows, so the difference measures any new peak during the read. It
    // must stay under 64 × 1024 kB, which is 64 MiB.
    const long before = PeakKilobytes();
    std::string said;
    EXPECT_TRUE(c.read(file, said));
    EXPECT_NE(said.find(file.string()), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024) << "kB more at the peak";
  }
}

TEST(SizeClaims, AContainerThatUnpacksToMoreThanItClaimsStopsAtTheClaim) {
  TempDir dir;
  // A long run implodes to little; the header says it is 100 bytes.
  WriteBytes(dir / "K.CV3", ContainerFile(100, std::string(1 << 20, 'x')));
  maplib::RecordingUserInterface ui;
  maplib::Compressor compressor(ui);
  // Explode must stop at the claim and return kCompressWrongSize.
  EXPECT_EQ(compressor.Explode(dir / "K.CV3", dir / "out.bmp"), maplib::kCompressWrongSize);
  EXPECT_FALSE(fs::exists(dir / "out.bmp"));  // and nothing of it under the target's name
}

TEST(SizeClaims, AnElevationTileLargerThanAnyTileIsNotRead) {
  TempDir dir;
  // One byte over kIdzMaxFileBytes is enough to be refused.
  WriteBytes(dir / "40112F1.idz", std::string(maplib::kIdzMaxFileBytes + 1, 'x'));
  maplib::IDZTileStore store;
  store.SetPlaces({dir.path(), {}, {}});
  std::string said;
  store.onMessage = [&](const std::string& s) { said += s + "\n"; };
  EXPECT_EQ(store.GetFileInCache("40112F1"), -1);
  // The message gives the path, then " holds ", then the file's actual size.
  EXPECT_NE(said.find((dir / "40112F1.idz").string() + " holds " + std::to_string(maplib::kIdzMaxFileBytes + 1)),
            std::string::npos)
      << said;
}

TEST(SizeClaims, ATileStreamIsUnpackedOnlyAsFarAsAnyTileReaches) {
  // A flat tile followed by far more difference bytes than any tile has: the tile reads,
  // and the stream is unpacked no further than the longest tile's bytes.
  const std::string residuals(maplib::kIdzMaxResidualBytes * 4, '\0');
  std::string file;
  ASSERT_EQ(maplib::ImplodeBytes(residuals, maplib::kImplodeBinary, 4096, file), maplib::kImplodeOk);
  std::string out;
  // The third argument caps the output: unpacking stops at exactly kIdzMaxResidualBytes and
  // returns kImplodeAbort rather than kImplodeOk.
  EXPECT_EQ(maplib::ExplodeBytes(file, out, maplib::kIdzMaxResidualBytes), maplib::kImplodeAbort);
  EXPECT_EQ(out.size(), maplib::kIdzMaxResidualBytes);
  std::vector<int32_t> values;
  // DecodeIdz still succeeds on the same stream. The zero bytes give kIdzValues values, each 0.
  ASSERT_TRUE(maplib::DecodeIdz(file, values));
  EXPECT_EQ(values, std::vector<int32_t>(maplib::kIdzValues, 0));
}

}  // namespace
