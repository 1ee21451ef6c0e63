// The container: header layout, round trips at every level and mode, each failure code
// with its message, the busy flag, progress texts and the Info line.
#include "maplib/compressor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "maplib/crc32.h"
#include "maplib/pkimplode.h"
#include "tests/support/tempdir.h"

namespace {

using namespace maplib;
namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}
// Binary mode writes the bytes exactly as given, \r\n included.
void WriteFile(const fs::path& p, std::string_view s) {
  std::ofstream f(p, std::ios::binary);
  f.write(s.data(), static_cast<std::streamsize>(s.size()));
}

// Thousands of near-identical lines, so the coder compresses them well.
std::string SampleText() {
  std::string s;
  for (int i = 0; i < 3000; ++i) s += "Line " + std::to_string(i) + ": Bonneville Salt Flats 1:24,000\r\n";
  return s;
}

// Counts calls to Show and Hide and keeps every status and progress update in the order received.
struct RecordingView : CompressorView {
  int shown = 0, hidden = 0;
  std::vector<std::string> statuses;
  std::vector<ProgressText> progress;
  void Show() override { ++shown; }
  void Hide() override { ++hidden; }
  void SetStatus(const std::string& t) override { statuses.push_back(t); }
  void SetProgress(const ProgressText& p) override { progress.push_back(p); }
};

TEST(Compressor, ErrorTexts) {
  // Codes 1 to 10 have fixed texts; any other code, including 0 and negative ones, is reported as
  // an unknown error with its number.
  const std::pair<int, const char*> cases[] = {
      {1, "Invalid dictionary size on implosion."},
      {2, "Invalid BIN/ASCII mode on implosion."},
      {3, "Bad data during extraction."},
      {4, "Abort during extraction."},
      {5, "Extracted file has incorrect filesize."},
      {6, "Extracted file has bad CRC! Filesystem error?"},
      {7, "Compress/Decompress called reentrantly!"},
      {8, "Exception during Compress/Decompress!"},
      {9, "Compressed file is incorrect size!"},
      {10, "The output file is the input file."},
      {0, "Unknown error (0)."},
      {11, "Unknown error (11)."},
      {-2, "Unknown error (-2)."},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(CompressorErrorText(code), text);
}

TEST(Compressor, ProgressTexts) {
  // The percent is rounded: 1234567 of 2000000 is 61.7, giving 62, and 2 of 3 gives 67. The ratio
  // is input over output when the output is smaller (1234567 / 123456 = 10.0, Compression);
  // otherwise it is output over input (250 / 100 = 2.5, Expansion), and equal sizes count as 1.0:1
  // Expansion.
  struct Case {
    uint64_t done, size, output;
    int percent;
    const char* text;
  } cases[] = {
      {1234567, 2000000, 123456, 62, "Input 1,234,567 / 2,000,000, Output 123,456\r\n62% Complete; 10.0:1 Compression"},
      {100, 100, 250, 100, "Input 100 / 100, Output 250\r\n100% Complete; 2.5:1 Expansion"},
      {300, 300, 300, 100, "Input 300 / 300, Output 300\r\n100% Complete; 1.0:1 Expansion"},
      {1, 3, 1, 33, "Input 1 / 3, Output 1\r\n33% Complete; 1.0:1 Expansion"},
      {2, 3, 1, 67, "Input 2 / 3, Output 1\r\n67% Complete; 2.0:1 Compression"},
      // Nothing written yet or nothing to read: the label cannot be formed.
      {500, 1000, 0, 0, "?"},
      {0, 0, 0, 0, "?"},
  };
  for (const auto& c : cases) {
    const ProgressText p = FormatProgress(c.done, c.size, c.output);
    EXPECT_EQ(p.percent, c.percent) << c.text;
    EXPECT_EQ(p.ratio, c.text);
  }
}

TEST(Compressor, RoundTripsEveryLevelAndModeWithAFullHeader) {
  testsupport::TempDir dir;
  std::mt19937 rng(1);
  std::string random(20000, '\0');
  for (auto& c : random) c = static_cast<char>(rng());
  const std::pair<const char*, std::string> inputs[] = {
      {"empty.txt", ""}, {"one.bin", "Q"}, {"mountain_quadrangle.txt", SampleText()}, {"noise.bin", random}};
  // Three levels, two modes and four inputs give 24 round trips, each with a fresh Compressor.
  for (int level = 0; level <= 2; ++level)
    for (bool text : {false, true})
      for (const auto& [name, data] : inputs) {
        SCOPED_TRACE(std::string(name) + " level " + std::to_string(level) + (text ? " text" : " binary"));
        RecordingUserInterface ui;
        Compressor comp(ui);
        const fs::path src = dir / name, packed = dir / "packed.cv3", back = dir / "back.out";
        WriteFile(src, data);
        ASSERT_EQ(comp.Compress(src, packed, level, text), kCompressOk);
        const std::string file = ReadFile(packed);
        // The header fields sit at fixed offsets: the tag, then the CRC at byte 4, the unpacked
        // size at 8 and the file size at 12. Bytes 29 to 63 are zero, and the stream starts at
        // byte 64.
        ASSERT_GE(file.size(), kContainerHeaderSize);
        const auto* raw = reinterpret_cast<const uint8_t*>(file.data());
        const ContainerHeader h = ReadContainerHeader(raw);
        EXPECT_EQ(h.tag, 3u);
        EXPECT_EQ(h.crc, Crc32Of(data));
        EXPECT_EQ(h.unpackedSize, data.size());
        EXPECT_EQ(h.fileSize, file.size());
        // The name field holds at most 12 characters, so "mountain_quadrangle.txt" is stored as
        // "mountain_qua".
        EXPECT_EQ(h.name, std::string(name).substr(0, 12));
        EXPECT_EQ(file.substr(29, 35), std::string(35, '\0'));
        // The stream behind the header names the mode and the level's dictionary.
        EXPECT_EQ(raw[64], text ? 1 : 0);
        // The dictionary byte is 4, 5 or 6 for levels 0, 1 and 2.
        EXPECT_EQ(raw[65], 4 + level);
        ASSERT_EQ(comp.Explode(packed, back), kCompressOk);
        EXPECT_TRUE(ReadFile(back) == data);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_FALSE(comp.Busy());
      }
}

TEST(Compressor, ExploadFailuresGiveTheirCodesAndMessages) {
  testsupport::TempDir dir;
  const fs::path src = dir / "source.txt", good = dir / "good.cv3";
  WriteFile(src, SampleText());
  {
    SilentUserInterface quiet;
    ASSERT_EQ(Compressor(quiet).Compress(src, good, 2, true), kCompressOk);
  }
  const std::string file = ReadFile(good);
  // Adds delta to a single byte of a copy, with wraparound, leaving the original container as it
  // was.
  auto patched = [&](size_t at, uint8_t delta) {
    std::string s = file;
    s[at] = static_cast<char>(s[at] + delta);
    return s;
  };
  // Each damaged part maps to its own code: a short header, an empty file, a wrong tag or a bad
  // stream header give 3; a truncated stream gives 4; the size field gives 5, the CRC field 6, and
  // the file size field or extra bytes give 9.
  struct Case {
    const char* name;
    std::string container;
    int code;
  } cases[] = {
      {"header cut off", file.substr(0, 63), 3}, {"empty file", "", 3},
      {"other tag", patched(0, 1), 3},           {"stream cut short", file.substr(0, file.size() - 20), 4},
      {"bad stream header", patched(65, 7), 3},  {"unpacked size field", patched(8, 1), 5},
      {"CRC field", patched(4, 1), 6},           {"file size field", patched(12, 1), 9},
      {"bytes appended", file + "trailing", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path container = dir / "case.cv3", out = dir / "case.out";
    WriteFile(container, c.container);
    RecordingUserInterface ui;
    Compressor comp(ui);
    EXPECT_EQ(comp.Explode(container, out), c.code);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(ui.messages[0].text, "Error while decompressing " + container.string() + " to " + out.string() +
                                       " Error: " + CompressorErrorText(c.code));
    EXPECT_FALSE(comp.Busy());
  }
  // Damaged data inside the stream never passes: it fails in the coder or in a check.
  for (size_t at = 70; at < file.size(); at += 97) {
    const fs::path container = dir / "flip.cv3";
    WriteFile(container, patched(at, 0x5A));
    SilentUserInterface quiet;
    EXPECT_NE(Compressor(quiet).Explode(container, dir / "flip.out"), kCompressOk) << at;
  }
}

TEST(Compressor, CompressFailures) {
  testsupport::TempDir dir;
  const fs::path src = dir / "a.txt";
  WriteFile(src, "some text");
  struct Case {
    const char* name;
    fs::path source, target;
    int level, code;
  } cases[] = {
      {"level 3", src, dir / "a.cv3", 3, 1},
      {"level -1", src, dir / "a.cv3", -1, 1},
      {"no source", dir / "missing.txt", dir / "b.cv3", 0, 8},
      {"target folder missing", src, dir / "nowhere" / "c.cv3", 0, 8},
  };
  for (const auto& c : cases) {
    RecordingUserInterface ui;
    Compressor comp(ui);
    EXPECT_EQ(comp.Compress(c.source, c.target, c.level, false), c.code) << c.name;
    ASSERT_EQ(ui.messages.size(), 1u) << c.name;
    EXPECT_EQ(ui.messages[0].text, "Error while compressing " + c.source.string() + " to " + c.target.string() +
                                       " Error: " + CompressorErrorText(c.code));
  }
  RecordingUserInterface ui;
  // A missing container also gives 8 when exploding.
  EXPECT_EQ(Compressor(ui).Explode(dir / "missing.cv3", dir / "x"), 8);
}

// A window that lets the user start another operation while one runs.
struct MeddlingUI : RecordingUserInterface {
  Compressor* comp = nullptr;
  fs::path a, b;
  std::vector<int> nested;
  // Runs while an operation is under way; the size check limits the nested pair to one attempt, so
  // it does not recurse.
  void ProcessEvents() override {
    if (nested.size() < 2) {
      nested.push_back(comp->Explode(a, b));
      nested.push_back(comp->Compress(a, b, 0, false));
    }
  }
};

TEST(Compressor, SecondOperationWhileBusyReturnsSevenAndTouchesNothing) {
  testsupport::TempDir dir;
  const fs::path src = dir / "s.txt", packed = dir / "s.cv3", back = dir / "s.out";
  WriteFile(src, SampleText());
  MeddlingUI ui;
  Compressor comp(ui);
  ui.comp = &comp;
  ui.a = packed;
  ui.b = dir / "never";
  ASSERT_EQ(comp.Compress(src, packed, 1, false), kCompressOk);
  // Both nested calls are refused with 7, and the outer operation still succeeds.
  EXPECT_EQ(ui.nested, (std::vector<int>{7, 7}));
  EXPECT_FALSE(fs::exists(dir / "never"));
  EXPECT_TRUE(ui.messages.empty());  // the refused call shows nothing
  ui.nested.clear();
  ASSERT_EQ(comp.Explode(packed, back), kCompressOk);
  EXPECT_EQ(ui.nested, (std::vector<int>{7, 7}));
  EXPECT_EQ(ReadFile(back), SampleText());
}

TEST(Compressor, ShowsStatusProgressAndHides) {
  testsupport::TempDir dir;
  const fs::path src = dir / "s.txt", packed = dir / "s.cv3", back = dir / "s.out";
  const std::string data = SampleText();
  WriteFile(src, data);
  SilentUserInterface ui;
  RecordingView view;
  Compressor comp(ui, &view);
  // A zero interval lets every progress step through, so the final 100% update is recorded.
  comp.SetProgressInterval(std::chrono::milliseconds(0));
  ASSERT_EQ(comp.Compress(src, packed, 2, true), kCompressOk);
  ASSERT_EQ(view.statuses.size(), 1u);
  EXPECT_EQ(view.statuses[0], "Compressing\r\n" + src.string() + "\r\nto\r\n" + packed.string());
  EXPECT_EQ(view.shown, 1);
  EXPECT_EQ(view.hidden, 1);
  ASSERT_FALSE(view.progress.empty());
  // The compression ratio compares the input with the stream alone, leaving out the header.
  const uint64_t streamSize = fs::file_size(packed) - kContainerHeaderSize;
  const ProgressText last = view.progress.back();
  EXPECT_EQ(last.percent, 100);
  EXPECT_EQ(last.ratio, FormatProgress(data.size(), data.size(), streamSize).ratio);
  EXPECT_NE(last.ratio.find("Compression"), std::string::npos);

  view = RecordingView{};
  ASSERT_EQ(comp.Explode(packed, back), kCompressOk);
  EXPECT_EQ(view.statuses.at(0), "Decompressing\r\n" + packed.string() + "\r\nto\r\n" + back.string());
  EXPECT_EQ(view.hidden, 1);
  // Expansion follows the container's bytes read.
  EXPECT_EQ(view.progress.back().ratio,
            FormatProgress(fs::file_size(packed), fs::file_size(packed), data.size()).ratio);
}

TEST(Compressor, InfoLines) {
  testsupport::TempDir dir;
  const fs::path src = dir / "averylongfilename.txt", packed = dir / "p.cv3";
  WriteFile(src, std::string(5000, 'x'));
  SilentUserInterface ui;
  Compressor comp(ui);
  ASSERT_EQ(comp.Compress(src, packed, 0, false), kCompressOk);
  const std::string raw = ReadFile(packed);
  const ContainerHeader h = ReadContainerHeader(reinterpret_cast<const uint8_t*>(raw.data()));
  char crc[9];
  // The CRC appears as eight upper-case hex digits.
  std::snprintf(crc, sizeof crc, "%08X", h.crc);
  // The name is cut to its 12 stored characters, and both sizes shown are the whole container.
  EXPECT_EQ(comp.Info(packed), packed.string() + " info; CmpSize " + std::to_string(raw.size()) +
                                   ";  OrgName 'averylongfil';  OrgSize 5000 bytes;  CRC " + crc +
                                   ";  Compressed Size " + std::to_string(raw.size()) + " bytes;");

  const fs::path big = dir / "big.bin", shortFile = dir / "short.bin";
  WriteFile(big, std::string(1234567, 'a'));
  WriteFile(shortFile, "abc");
  // A file that is not a container shows its size with thousands separators; one shorter than the
  // header gives "Bad file header", and a missing file gives the exception text.
  EXPECT_EQ(comp.Info(big), big.string() + " info; CmpSize 1,234,567; not a compressed file!");
  EXPECT_EQ(comp.Info(shortFile), shortFile.string() + " info; CmpSize 3; Bad file header");
  EXPECT_EQ(comp.Info(dir / "none.cv3"), (dir / "none.cv3").string() + " info; exception while evaluating.");
}

}  // namespace
