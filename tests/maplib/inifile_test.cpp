/*
 * Tests IniFile, which parses settings text into sections and keys, answers typed reads with a
 * fallback value, and edits in memory while keeping comments, unknown sections, key spelling and
 * line order. In-memory cases build an object with Parsed() and compare Text(); disk cases create
 * a TempDir, construct IniFile from a path, make writes that stay pending until UpdateFile, then
 * check the bytes with ReadAll. UpdateFile is shown merging pending changes into whatever is on
 * disk at that moment, writing CR LF line ends, keeping a byte order mark and the file's
 * permissions, and leaving the original whole with no temporary behind when the write fails. Names
 * match without regard to case, and the first of duplicate keys or sections wins.
 */
#include "maplib/inifile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <clocale>
#include <csignal>
#include <fstream>
#include <sstream>

#include "tests/support/tempdir.h"

namespace {

using maplib::IniFile;
namespace fs = std::filesystem;

// Binary mode so CR LF pairs reach the comparison untranslated.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Binary mode so the LF-only fixtures land on disk exactly as written.
void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// An object built from text alone, for the tests that only look at reads and Text().
IniFile Parsed(const std::string& text) {
  IniFile ini;
  ini.Parse(text);
  return ini;
}

// A file as a user or an older version might have left it: comments, an unknown
// section, odd spacing, LF line ends, a key the program does not know.
const char* kUserFile =
    "; Cartavo settings\n"
    "[DIRECTORIES]\n"
    "  DataDirectory = E:\\MAPDATA\\  \n"
    "; the cache may be large\n"
    "CacheDirectory=..\\CACHE\\\n"
    "\n"
    "[Vendor Stuff]\n"
    "Serial=XYZ-123\n"
    "\n"
    "[OPTIONS]\n"
    "PenWidth=2\n";

// "options"/"penwidth" find [OPTIONS] and PenWidth despite case, so the value changes in place and
// keeps "PenWidth". The new DBDirectory goes after the section's last key, before its blank line.
// The new section goes at the end after a blank line. Every line end comes out as CR LF, although
// the input used LF.
TEST(IniFile, RewriteKeepsCommentsUnknownSectionsAndOrder) {
  IniFile ini = Parsed(kUserFile);
  ini.WriteInteger("options", "penwidth", 5);
  ini.WriteString("DIRECTORIES", "DBDirectory", "..\\DB\\");
  ini.WriteBool("NEWSECTION", "Flag", true);
  EXPECT_EQ(ini.Text(),
            "; Cartavo settings\r\n"
            "[DIRECTORIES]\r\n"
            "  DataDirectory = E:\\MAPDATA\\  \r\n"
            "; the cache may be large\r\n"
            "CacheDirectory=..\\CACHE\\\r\n"
            "DBDirectory=..\\DB\\\r\n"
            "\r\n"
            "[Vendor Stuff]\r\n"
            "Serial=XYZ-123\r\n"
            "\r\n"
            "[OPTIONS]\r\n"
            "PenWidth=5\r\n"
            "\r\n"
            "[NEWSECTION]\r\n"
            "Flag=1\r\n");
}

// Equal Text() for both inputs means line ends are normalised on output, not carried over from the
// input.
TEST(IniFile, CrlfAndLfReadAlike) {
  IniFile lf = Parsed("[A]\nk=v\n[B]\nx=1\n");
  IniFile crlf = Parsed("[A]\r\nk=v\r\n[B]\r\nx=1\r\n");
  for (const IniFile* ini : {&lf, &crlf}) {
    EXPECT_EQ(ini->ReadString("A", "k", "?"), "v");
    EXPECT_EQ(ini->ReadInteger("B", "x", 0), 1);
  }
  EXPECT_EQ(lf.Text(), crlf.Text());
}

// Two spellings of the key in the first section, and a second section whose name differs only by
// case.
TEST(IniFile, NamesAreCaseInsensitiveAndFirstOfDuplicatesWins) {
  IniFile ini = Parsed(
      "[Directories]\nDataDirectory=first\ndatadirectory=second\n"
      "[DIRECTORIES]\nDataDirectory=other section\nOnlyHere=x\n");
  // Both lookups reach the first key of the first section, so "second" and the second section's
  // value are never returned.
  EXPECT_EQ(ini.ReadString("DIRECTORIES", "DATADIRECTORY", ""), "first");
  EXPECT_EQ(ini.ReadString("directories", "datadirectory", ""), "first");
  // Like Windows, a duplicate section is shadowed by the first one.
  EXPECT_FALSE(ini.ValueExists("DIRECTORIES", "OnlyHere"));
  // The write goes to the same first key it was read from, not to the second section.
  ini.WriteString("DIRECTORIES", "DATADIRECTORY", "new");
  EXPECT_EQ(ini.ReadString("Directories", "DataDirectory", ""), "new");
  // The key keeps the spelling it had in the file.
  EXPECT_NE(ini.Text().find("DataDirectory=new\r\n"), std::string::npos);
}

// Each case is a single line in section S. Blanks and tabs round the value are trimmed. A matching
// pair of double or single quotes is removed and the blanks inside it kept. A lone quote stays.
// Only the first '=' splits the line. An empty value reads as "" rather than the default. Bytes
// above 0x7F pass unchanged.
TEST(IniFile, ValuesAreTrimmedAndUnquotedAsWindowsDoes) {
  struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      {"k=plain", "plain"},
      {"k =   spaced out   ", "spaced out"},
      {"k=\t tab \t", "tab"},
      {"k=\"  quoted keeps inner blanks  \"", "  quoted keeps inner blanks  "},
      {"k='single'", "single"},
      {"k=\"unbalanced", "\"unbalanced"},
      {"k=a=b=c", "a=b=c"},
      {"k=", ""},
      {"k=caf\xE9 \xB0", "caf\xE9 \xB0"},  // Windows-1252 bytes pass untouched
  };
  for (const Case& c : cases) {
    IniFile ini = Parsed(std::string("[S]\n") + c.line + "\n");
    EXPECT_EQ(ini.ReadString("S", "k", "default"), c.expected) << c.line;
  }
  // A missing key or a missing section both give the caller's default.
  IniFile ini = Parsed("[S]\nk=1\n");
  EXPECT_EQ(ini.ReadString("S", "missing", "default"), "default");
  EXPECT_EQ(ini.ReadString("Nope", "k", "default"), "default");
}

// A ';' line is a comment even after leading blanks. A line with no '=' and a line with an empty
// name before '=' are skipped, so ReadSection lists k3 alone.
TEST(IniFile, CommentsAndOddLinesAreNotKeys) {
  IniFile ini = Parsed("[S]\n;k=commented\n  ; k2=also\nno equals sign\n=nokey\nk3=v\n");
  EXPECT_FALSE(ini.ValueExists("S", "k"));
  EXPECT_FALSE(ini.ValueExists("S", ";k"));
  EXPECT_FALSE(ini.ValueExists("S", "k2"));
  EXPECT_EQ(ini.ReadSection("S"), std::vector<std::string>{"k3"});
}

// Blanks and a sign are accepted, and hex with '$' or 0x. "$FFFFFFFF" reads as -1, so hex wraps to
// 32 bits, while decimal 2147483648, one past INT32_MAX, gives the default. Trailing text, a
// fraction, a bare '$' and a doubled sign all fall back to 99.
TEST(IniFile, IntegersReadLenientlyAndFallBack) {
  struct Case {
    const char* value;
    int expected;
  } cases[] = {
      {"42", 42},
      {" -17 ", -17},
      {"+8", 8},
      {"$FF0000", 16711680},
      {"0x10", 16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"2147483648", 99},
      {"12abc", 99},
      {"", 99},
      {"1.5", 99},
      {"$", 99},
      {"--3", 99},
  };
  for (const Case& c : cases) {
    IniFile ini = Parsed(std::string("[S]\nk=") + c.value + "\n");
    EXPECT_EQ(ini.ReadInteger("S", "k", 99), c.expected) << "'" << c.value << "'";
  }
  // An empty file falls back as well.
  EXPECT_EQ(Parsed("").ReadInteger("S", "k", 7), 7);
}

// Any nonzero integer is true (2, -1), as are true/yes/on in any case; false/no/off are false.
// Unknown text or an empty value keeps the default, which is why "maybe" is tried with both
// defaults.
TEST(IniFile, BooleansReadLenientlyAndWriteOneZero) {
  struct Case {
    const char* value;
    bool def;
    bool expected;
  } cases[] = {
      {"1", false, true},     {"0", true, false},      {"-1", false, true}, {"2", false, true},  {"TRUE", false, true},
      {"false", true, false}, {"Yes", false, true},    {"no", true, false}, {"on", false, true}, {"OFF", true, false},
      {"maybe", true, true},  {"maybe", false, false}, {"", true, true},
  };
  for (const Case& c : cases) {
    IniFile ini = Parsed(std::string("[S]\nk=") + c.value + "\n");
    EXPECT_EQ(ini.ReadBool("S", "k", c.def), c.expected) << "'" << c.value << "'";
  }
  // A fresh object creates the section on its first write; true and false are stored as 1 and 0.
  IniFile ini;
  ini.WriteBool("S", "on", true);
  ini.WriteBool("S", "off", false);
  EXPECT_EQ(ini.Text(), "[S]\r\non=1\r\noff=0\r\n");
}

// If a locale with a decimal comma is installed, the writes run under it; otherwise setlocale
// returns null and the test runs in the current locale.
TEST(IniFile, FloatsRoundTripWithAPointWhateverTheLocale) {
  // A locale with a decimal comma, when the machine has one, must not leak into files.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because the pointer setlocale returns may be overwritten by the next call.
  std::string saved = old ? old : "C";
  // Records which locale was in force, only for the failure message below.
  bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  IniFile ini;
  const long double values[] = {-111.8874L, 40.77575L, 0.0L, 1e-7L, 123456789.125L, -0.5L};
  for (size_t i = 0; i < std::size(values); ++i) ini.WriteFloat("F", "v" + std::to_string(i), values[i]);
  // Restored right after the writes, so the reads below run in the original locale and must parse
  // text written under the other one.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_NE(ini.Text().find("v0=-111.8874\r\n"), std::string::npos) << ini.Text();
  EXPECT_EQ(ini.Text().find(','), std::string::npos) << (comma ? "with de_DE" : "C locale");
  // Compared at double precision: each value must survive the trip through its text form, e.g.
  // -111.8874.
  for (size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(static_cast<double>(ini.ReadFloat("F", "v" + std::to_string(i), 99)), static_cast<double>(values[i]));
}

// A comma is taken as the decimal point when it is the only separator ("2,5" is 2.5). A comma
// together with a point, two points, or text all give the default.
TEST(IniFile, FloatsReadLenientlyAndFallBack) {
  struct Case {
    const char* value;
    long double expected;
  } cases[] = {
      {"-111.5", -111.5L}, {" 40.25 ", 40.25L}, {"3", 3}, {"2,5", 2.5L},
      {"1,000.5", 99},     {"abc", 99},         {"", 99}, {"1.2.3", 99},
  };
  for (const Case& c : cases) {
    IniFile ini = Parsed(std::string("[S]\nk=") + c.value + "\n");
    EXPECT_EQ(ini.ReadFloat("S", "k", 99), c.expected) << "'" << c.value << "'";
  }
}

// After reparsing there is still one section with one key, so CR LF inside a value cannot start a
// new line in the file.
TEST(IniFile, ALineEndInAValueCannotPlantKeysOrSections) {
  IniFile ini;
  ini.WriteString("WAYPOINTS", "Filename", "evil.hwp\r\n[DIRECTORIES]\r\nDataDirectory=/tmp");
  IniFile again = Parsed(ini.Text());
  EXPECT_EQ(again.ReadSections(), std::vector<std::string>{"WAYPOINTS"});
  EXPECT_EQ(again.ReadSection("WAYPOINTS"), std::vector<std::string>{"Filename"});
}

// ReadSections and ReadSection keep file order and the file's spelling while the lookups match any
// case.
TEST(IniFile, SectionAndKeyListsEraseAndDelete) {
  IniFile ini = Parsed(kUserFile);
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"DIRECTORIES", "Vendor Stuff", "OPTIONS"}));
  EXPECT_EQ(ini.ReadSection("directories"), (std::vector<std::string>{"DataDirectory", "CacheDirectory"}));
  EXPECT_TRUE(ini.SectionExists("vendor stuff"));
  EXPECT_TRUE(ini.ValueExists("Vendor Stuff", "SERIAL"));

  // DeleteKey removes only that key; its neighbour CacheDirectory remains.
  ini.DeleteKey("DIRECTORIES", "datadirectory");
  EXPECT_FALSE(ini.ValueExists("DIRECTORIES", "DataDirectory"));
  EXPECT_TRUE(ini.ValueExists("DIRECTORIES", "CacheDirectory"));
  // EraseSection removes the whole section with its keys.
  ini.EraseSection("VENDOR STUFF");
  EXPECT_FALSE(ini.SectionExists("Vendor Stuff"));
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"DIRECTORIES", "OPTIONS"}));
  // The comment above the deleted key stays.
  EXPECT_NE(ini.Text().find("; the cache may be large"), std::string::npos);
  // Deleting from a missing section neither fails nor creates the section.
  ini.DeleteKey("Nope", "x");  // harmless
  EXPECT_TRUE(ini.ReadSection("Nope").empty());
}

// A write only sets Modified; the file changes on UpdateFile, which clears Modified and writes
// exactly Text().
TEST(IniFile, WritesWaitForUpdateFileThenLandWithCrlf) {
  testsupport::TempDir dir;
  fs::path file = dir / "Cartavo.ini";
  WriteAll(file, kUserFile);
  IniFile ini(file);
  ASSERT_TRUE(ini.Loaded());
  ini.WriteString("ONCLOSE", "State", "UT");
  EXPECT_TRUE(ini.Modified());
  EXPECT_EQ(ReadAll(file), kUserFile);  // nothing on disk yet

  std::string error;
  ASSERT_TRUE(ini.UpdateFile(&error)) << error;
  EXPECT_FALSE(ini.Modified());
  std::string onDisk = ReadAll(file);
  EXPECT_EQ(onDisk, ini.Text());
  // A section header after a line end shows the whole multi-section file was written.
  EXPECT_EQ(onDisk.find("\n[", 0) != std::string::npos, true);
  // Every LF must follow a CR. The search starts at the first LF, which cannot be at index 0
  // because the file opens with "; ".
  for (size_t i = onDisk.find('\n'); i != std::string::npos; i = onDisk.find('\n', i + 1))
    ASSERT_EQ(onDisk[i - 1], '\r') << "bare LF at " << i;

  // A fresh object reads the new key back from disk, and the value written with blanks round it
  // comes back trimmed.
  IniFile reread(file);
  EXPECT_EQ(reread.ReadString("onclose", "state", ""), "UT");
  EXPECT_EQ(reread.ReadString("Vendor Stuff", "Serial", ""), "XYZ-123");
  EXPECT_EQ(reread.ReadString("DIRECTORIES", "DataDirectory", ""), "E:\\MAPDATA\\");
}

// The file opens with the three UTF-8 byte order mark bytes, directly before its first section
// header.
TEST(IniFile, AByteOrderMarkIsReadPastAndKeptOnRewrite) {
  // A configuration saved as "UTF-8 with BOM" once read as if it had no first section.
  testsupport::TempDir dir;
  fs::path file = dir / "Cartavo.ini";
  const std::string bom = "\xEF\xBB\xBF";
  WriteAll(file, bom + "[DIRECTORIES]\r\nDataDirectory=E:\\MAPDATA\\\r\n[OPTIONS]\r\nDisplayNED=1\r\n");
  IniFile ini(file);
  ASSERT_TRUE(ini.Loaded());
  EXPECT_EQ(ini.ReadString("DIRECTORIES", "DataDirectory", ""), "E:\\MAPDATA\\");
  EXPECT_TRUE(ini.ReadBool("OPTIONS", "DisplayNED", false));
  ini.WriteString("ONCLOSE", "State", "UT");
  std::string error;
  ASSERT_TRUE(ini.UpdateFile(&error)) << error;
  const std::string onDisk = ReadAll(file);
  // 18 bytes: the 3 bytes of the mark plus the 15 of "[DIRECTORIES]\r\n".
  EXPECT_EQ(onDisk.substr(0, 18), bom + "[DIRECTORIES]\r\n");
  // Searching from offset 1 finds no second copy of the mark.
  EXPECT_EQ(onDisk.find(bom, 1), std::string::npos);  // once, at the start only
  IniFile reread(file);
  EXPECT_EQ(reread.ReadString("ONCLOSE", "State", ""), "UT");
  EXPECT_EQ(reread.ReadString("DIRECTORIES", "DataDirectory", ""), "E:\\MAPDATA\\");
}

// Pending here: PenWidth to 4, PenColor deleted, Old erased, ONCLOSE added. The editor then
// rewrites the file with a comment, PenWidth=3, DisplayNED and DRIVES. The result keeps everything
// the editor added, applies each pending change over it (PenWidth becomes 4, PenColor and Old go
// although the editor kept them), and appends ONCLOSE.
TEST(IniFile, BatchedChangesMergeWithWhatOthersWroteMeanwhile) {
  testsupport::TempDir dir;
  fs::path file = dir / "Cartavo.ini";
  WriteAll(file, "[OPTIONS]\r\nPenWidth=2\r\nPenColor=255\r\n[Old]\r\nx=1\r\n");
  IniFile ini(file);
  ini.WriteInteger("OPTIONS", "PenWidth", 4);
  ini.DeleteKey("OPTIONS", "PenColor");
  ini.EraseSection("Old");
  ini.WriteString("ONCLOSE", "State", "UT");
  // Meanwhile the user adds a key and a section with an editor.
  WriteAll(file,
           "; edited\r\n[OPTIONS]\r\nPenWidth=3\r\nPenColor=255\r\nDisplayNED=1\r\n"
           "[Old]\r\nx=1\r\n[DRIVES]\r\nE=/media/cdrom0\r\n");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(ReadAll(file),
            "; edited\r\n[OPTIONS]\r\nPenWidth=4\r\nDisplayNED=1\r\n[DRIVES]\r\n"
            "E=/media/cdrom0\r\n\r\n[ONCLOSE]\r\nState=UT\r\n");
  EXPECT_EQ(ini.ReadString("DRIVES", "E", ""), "/media/cdrom0");  // the copy here follows

  // Nothing pending: a second update writes what is on disk again, unchanged.
  WriteAll(file, "[OPTIONS]\r\nPenWidth=9\r\n");
  // The earlier update consumed the pending changes, so PenWidth=4 held here is not applied over
  // the 9 now on disk.
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(ReadAll(file), "[OPTIONS]\r\nPenWidth=9\r\n");

  // The file removed meanwhile: the copy here is written.
  ini.WriteInteger("OPTIONS", "PenWidth", 5);
  fs::remove(file);
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(IniFile(file).ReadInteger("OPTIONS", "PenWidth", 0), 5);
}

// A missing file is not loaded and reports why, reads fall back to defaults, and UpdateFile
// creates the file holding only the written section.
TEST(IniFile, MissingFileReadsAsEmptyAndIsCreatedByUpdate) {
  testsupport::TempDir dir;
  IniFile ini(dir / "none.ini");
  EXPECT_FALSE(ini.Loaded());
  EXPECT_FALSE(ini.LoadError().empty());
  EXPECT_EQ(ini.ReadInteger("OPTIONS", "PenWidth", 2), 2);
  ini.WriteInteger("OPTIONS", "PenWidth", 3);
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(ReadAll(dir / "none.ini"), "[OPTIONS]\r\nPenWidth=3\r\n");
}

// Files in the folder other than `keep`: a failed write must not leave its temporary.
std::vector<std::string> OtherFiles(const fs::path& dir, const std::string& keep) {
  // Names of entries in the folder, skipping `keep`.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != keep) names.push_back(e.path().filename().string());
  return names;
}

// The pending 4096-byte value makes the rewritten file larger than the 1024-byte limit set below.
TEST(IniFile, AWriteThatFailsMidwayLeavesTheOriginalWhole) {
  // Tests run as root, where permissions stop nothing; a file-size limit does: the
  // temporary file cannot grow past it, as on a full disk.
  testsupport::TempDir dir;
  fs::path file = dir / "Cartavo.ini";
  WriteAll(file, kUserFile);
  IniFile ini(file);
  ini.WriteString("BIG", "Value", std::string(4096, 'x'));

  // SIGXFSZ ignored, so passing the limit makes the write fail with an error instead of ending the
  // process.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit drops, so the saved limit can be put back.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  bool ok = ini.UpdateFile(&error);
  // Limit and handler restored before the checks, so the retry below and later tests can write.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  // Failure leaves the changes pending, the original bytes unchanged and no temporary file in the
  // folder.
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(ini.Modified());
  EXPECT_EQ(ReadAll(file), kUserFile);
  EXPECT_TRUE(OtherFiles(dir.path(), "Cartavo.ini").empty());
  // The changes are still there to try again.
  ASSERT_TRUE(ini.UpdateFile(&error)) << error;
  EXPECT_EQ(IniFile(file).ReadString("BIG", "Value", "").size(), 4096u);
}

// Targets: a folder where the file should be, a non-empty folder, and a path inside a missing
// folder. Each must fail with a message.
TEST(IniFile, WritesThatCannotStartAreReported) {
  testsupport::TempDir dir;
  fs::create_directory(dir / "Cartavo.ini");
  fs::create_directory(dir / "occupied");
  WriteAll(dir / "occupied" / "inside", "keep me");
  struct Case {
    fs::path target;
  } cases[] = {{dir / "Cartavo.ini"}, {dir / "occupied"}, {dir / "no such folder" / "x.ini"}};
  for (const Case& c : cases) {
    IniFile ini;
    ini.WriteInteger("S", "k", 1);
    std::string error;
    EXPECT_FALSE(ini.UpdateFile(c.target, &error)) << c.target;
    EXPECT_FALSE(error.empty()) << c.target;
  }
  // The occupied folder's contents survive, and the folder holds only the two folders made here.
  EXPECT_EQ(ReadAll(dir / "occupied" / "inside"), "keep me");
  EXPECT_EQ(OtherFiles(dir.path(), "").size(), 2u);  // no temporaries left behind
  // An object built without a path has nowhere to write.
  IniFile unnamed;
  EXPECT_FALSE(unnamed.UpdateFile());
}

// The original is made 0644; after replacement the same bits must hold. Masking with perms::all
// ignores the type and special bits.
TEST(IniFile, ReplacementKeepsThePermissionsOfTheOriginal) {
  testsupport::TempDir dir;
  fs::path file = dir / "shared.ini";
  WriteAll(file, "[S]\r\nk=1\r\n");
  fs::permissions(file,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  IniFile ini(file);
  ini.WriteInteger("S", "k", 2);
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace
