#include "maplib/safewrite.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "maplib/bmp8.h"
#include "maplib/compressor.h"
#include "maplib/cvmfile.h"
#include "maplib/inifile.h"
#include "maplib/mapinfotext.h"
#include "maplib/maptable.h"
#include "maplib/userinterface.h"
#include "tests/support/safewritetest.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using namespace maplib;
using testsupport::FullDisk;
using testsupport::KindOf;

std::string ReadBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}
void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes that do not repeat in short runs, so that a cut-off or shifted copy shows.
std::string Noise(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>('a' + rng() % 26);
  return s;
}

// Hidden files anywhere under `dir`: the safe write's temporaries (".NAME.XXXXXX");
// the tests here make none of their own.
std::vector<std::string> HiddenFiles(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().front() == '.') found.push_back(e.path().string());
  return found;
}

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

mode_t CurrentUmask() {
  const mode_t m = umask(022);
  umask(m);
  return m;
}

// The ways a caller writes through the safe write: whole, in pieces (with a header
// rewritten at the end, as the container packer does), and as a copy of another file.
struct Writer {
  const char* name;
  std::function<bool(const fs::path& target, const std::string& bytes, std::string* error)> write;
};
std::vector<Writer> Writers(const fs::path& scratch) {
  return {
      {"whole", [](const fs::path& t, const std::string& b, std::string* e) { return WriteFileSafely(t, b, e); }},
      {"in pieces",
       [](const fs::path& t, const std::string& b, std::string* e) {
         SafeFile f;
         if (!f.Open(t, e)) return false;
         const std::string head(16, '\0');
         f.Write(head);
         size_t at = head.size();
         for (size_t piece = 1; at < b.size(); piece = piece * 3 + 1) {  // small and large pieces
           const size_t n = std::min(piece, b.size() - at);
           f.Write(b.data() + at, n);
           at += n;
         }
         f.WriteAt(0, b.data(), head.size());
         return f.Commit(e);
       }},
      {"copy",
       [scratch](const fs::path& t, const std::string& b, std::string* e) {
         WriteBytes(scratch / "source", b);
         return CopyFileSafely(scratch / "source", t, e);
       }},
  };
}

// Every kind of target a user can name, through every kind of writer: regular files and
// links to them are written (the link stays a link), anything else is refused with the
// reason naming the file and left as it was.
TEST(SafeWrite, TargetKinds) {
  struct Case {
    const char* what;
    std::function<std::string(const fs::path& dir)> make;  // the target's name; "" when it cannot be made here
    const char* written;                                   // the file that gets the bytes; null when refused
    const char* refusal;                                   // what the error says, naming `named`
    const char* named;
    mode_t mode;  // the written file's mode afterwards; 0: what the umask allows a new file
  };
  const Case cases[] = {
      {"plain file",
       [](const fs::path& d) { return WriteBytes(d / "a.txt", "old"), chmod((d / "a.txt").c_str(), 0640), "a.txt"; },
       "a.txt", nullptr, nullptr, 0640},
      {"new file", [](const fs::path&) { return "new.txt"; }, "new.txt", nullptr, nullptr, 0},
      {"file named like a side file", [](const fs::path& d) { return WriteBytes(d / "trip.~", "old"), "trip.~"; },
       "trip.~", nullptr, nullptr, 0666 & ~CurrentUmask()},
      {"symbolic link",
       [](const fs::path& d) {
         WriteBytes(d / "real.txt", "old");
         chmod((d / "real.txt").c_str(), 0600);
         fs::create_symlink(d / "real.txt", d / "link.txt");
         return "link.txt";
       },
       "real.txt", nullptr, nullptr, 0600},
      {"chain of links",
       [](const fs::path& d) {
         WriteBytes(d / "real.txt", "old");
         fs::create_symlink(d / "real.txt", d / "one");
         fs::create_symlink("one", d / "two");
         fs::create_symlink(d / "two", d / "three");
         return "three";
       },
       "real.txt", nullptr, nullptr, 0666 & ~CurrentUmask()},
      {"relative link into another folder",
       [](const fs::path& d) {
         fs::create_directories(d / "data");
         fs::create_directories(d / "links");
         WriteBytes(d / "data" / "real.txt", "old");
         fs::create_symlink("../data/real.txt", d / "links" / "rel");
         return "links/rel";
       },
       "data/real.txt", nullptr, nullptr, 0666 & ~CurrentUmask()},
      {"dangling link",
       [](const fs::path& d) {
         fs::create_directories(d / "data");
         fs::create_symlink("data/made.txt", d / "dangling");
         return "dangling";
       },
       "data/made.txt", nullptr, nullptr, 0},
      {"link loop",
       [](const fs::path& d) {
         fs::create_symlink("loop2", d / "loop1");
         fs::create_symlink("loop1", d / "loop2");
         return "loop1";
       },
       nullptr, ": too many levels of symbolic links", "loop1", 0},
      {"read-only file",
       [](const fs::path& d) { return WriteBytes(d / "ro.txt", "old"), chmod((d / "ro.txt").c_str(), 0444), "ro.txt"; },
       nullptr, " is read-only", "ro.txt", 0},
      {"link to a read-only file",
       [](const fs::path& d) {
         WriteBytes(d / "ro.txt", "old");
         chmod((d / "ro.txt").c_str(), 0400);
         fs::create_symlink("ro.txt", d / "to-ro");
         return "to-ro";
       },
       nullptr, " is read-only", "ro.txt", 0},
      {"folder", [](const fs::path& d) { return fs::create_directories(d / "folder" / "x"), "folder"; }, nullptr,
       " is a folder, not a regular file", "folder", 0},
      {"FIFO", [](const fs::path& d) { return mkfifo((d / "fifo").c_str(), 0666), "fifo"; }, nullptr,
       " is not a regular file", "fifo", 0},
      {"link to a FIFO",
       [](const fs::path& d) {
         mkfifo((d / "fifo").c_str(), 0666);
         fs::create_symlink("fifo", d / "to-fifo");
         return "to-fifo";
       },
       nullptr, " is not a regular file", "fifo", 0},
      {"socket",
       [](const fs::path& d) -> std::string {
         const int s = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un a{};
         a.sun_family = AF_UNIX;
         const std::string p = (d / "sock").string();
         if (s < 0 || p.size() >= sizeof a.sun_path) return "";
         std::copy(p.begin(), p.end(), a.sun_path);
         const bool bound = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
         close(s);
         return bound ? "sock" : "";
       },
       nullptr, " is not a regular file", "sock", 0},
      {"device (as /dev/null)",
       [](const fs::path& d) -> std::string { return testsupport::MakeNullDevice(d / "null") ? "null" : ""; }, nullptr,
       " is not a regular file", "null", 0},
  };
  const mode_t newMode = 0666 & ~CurrentUmask();
  const std::string bytes = Noise(200000, 7);  // more than the write buffer holds
  testsupport::TempDir scratch;
  for (const Writer& w : Writers(scratch.path())) {
    for (const Case& c : cases) {
      testsupport::TempDir dir;
      const std::string name = c.make(dir.path());
      if (name.empty()) {
        std::cout << "[ NOTE ] " << c.what << ": cannot be made here (" << std::strerror(errno) << "), not tried\n";
        continue;
      }
      const std::string label = std::string(w.name) + ", " + c.what;
      const fs::path target = dir / name;
      const std::string kindBefore = KindOf(target);
      std::string error;
      const bool ok = w.write(target, bytes, &error);
      if (c.written) {
        ASSERT_TRUE(ok) << label << ": " << error;
        EXPECT_TRUE(ReadBytes(dir / c.written) == bytes) << label;
        EXPECT_EQ(ModeOf(dir / c.written), c.mode ? c.mode : newMode) << label;
      } else {
        EXPECT_FALSE(ok) << label;
        EXPECT_NE(error.find((dir / c.named).string() + c.refusal), std::string::npos) << label << ": " << error;
        if (KindOf(dir / c.named) == "file") {
          EXPECT_EQ(ReadBytes(dir / c.named), "old") << label;
        }
      }
      if (kindBefore != "none") {
        EXPECT_EQ(KindOf(target), kindBefore) << label;
      }
      EXPECT_EQ(HiddenFiles(dir.path()), std::vector<std::string>{}) << label;
    }
  }
}

// A new file gets the mode the user's umask allows, as any program's new file does;
// a replaced file keeps its own (tested with the configuration file).
TEST(SafeWrite, ANewFileGetsWhatTheUmaskAllows) {
  struct Case {
    mode_t umask;
    mode_t expected;
  };
  const Case cases[] = {{077, 0600}, {022, 0644}, {002, 0664}, {0, 0666}};
  testsupport::TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    const std::filesystem::path file = dir / ("new" + std::to_string(n++) + ".txt");
    const mode_t saved = umask(c.umask);
    std::string error;
    const bool written = maplib::WriteFileSafely(file, "text\r\n", &error);
    umask(saved);
    ASSERT_TRUE(written) << error;
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.expected) << "umask " << std::oct << c.umask;
  }
}

// A temporary's name stays within the file system's limit however long the file's is.
TEST(SafeWrite, ALongNameStillGetsATemporary) {
  testsupport::TempDir dir;
  const fs::path file = dir / std::string(250, 'n');
  std::string error;
  ASSERT_TRUE(WriteFileSafely(file, "text", &error)) << error;
  EXPECT_EQ(ReadBytes(file), "text");
  EXPECT_EQ(HiddenFiles(dir.path()), std::vector<std::string>{});
}

// Test images and containers big enough that writing them takes a while.
PaletteImage Scan(int w, int h, unsigned seed) {
  PaletteImage im;
  im.width = w;
  im.height = h;
  for (int i = 0; i < 16; ++i)
    im.palette.push_back({static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16), static_cast<uint8_t>(i)});
  im.pixels.resize(static_cast<size_t>(w) * h);
  std::mt19937 rng(seed);
  for (auto& p : im.pixels) p = static_cast<uint8_t>(rng() % 4 == 0 ? rng() % 16 : 0);
  return im;
}

// Every writer that puts a user's file in place, on a disk that runs full part-way:
// the writer fails and says why, naming the file; the old file is byte for byte as it
// was; no temporary is left. (The same proof on a real full file system is in the
// program tests, where this machine allows mounting one.)
TEST(SafeWrite, AFullDiskLeavesTheOldFileWhole) {
  testsupport::TempDir dir;
  const std::string old = Noise(5000, 1);
  std::string error;
  ASSERT_TRUE(WriteBmp8(dir / "big.bmp", Scan(600, 500, 3), error)) << error;
  ASSERT_TRUE(WriteCvm(dir / "big.cvm", Scan(600, 500, 4), kDefaultCvmCallerId, error)) << error;
  RecordingUserInterface ui;
  Compressor compressor(ui);
  ASSERT_EQ(compressor.Compress(dir / "big.bmp", dir / "big.cv3", 2, false), kCompressOk);

  struct Case {
    const char* what;
    std::function<bool(const fs::path& target, std::string& error)> write;
    const char* name = "out.dat";  // the target's name
    bool says = true;              // the writer tells why it failed
  };
  const Case cases[] = {
      {"whole", [](const fs::path& t, std::string& e) { return WriteFileSafely(t, Noise(300000, 2), &e); }},
      {"bitmap", [](const fs::path& t, std::string& e) { return WriteBmp8(t, Scan(600, 500, 5), e); }},
      {"map extraction",
       [&](const fs::path& t, std::string& e) {
         return DLL_ExtractMap(dir / "big.cvm", t, kDefaultCvmCallerId, &e) == kExtractOk;
       }},
      {"container unpack",
       [&](const fs::path& t, std::string& e) {
         RecordingUserInterface ui;
         Compressor c(ui);
         const bool ok = c.Explode(dir / "big.cv3", t) == kCompressOk;
         for (const auto& line : ui.logged) e += line;
         return ok;
       }},
      {"container pack",
       [&](const fs::path& t, std::string& e) {
         RecordingUserInterface ui;
         Compressor c(ui);
         const bool ok = c.Compress(dir / "big.bmp", t, 0, false) == kCompressOk;
         for (const auto& line : ui.logged) e += line;
         return ok;
       }},
      {"configuration",
       [](const fs::path& t, std::string& e) {
         IniFile ini;
         for (int i = 0; i < 5000; ++i) ini.WriteString("MAPS", "Key" + std::to_string(i), Noise(50, i));
         return ini.UpdateFile(t, &e);
       }},
      {"map change log",
       [](const fs::path& t, std::string&) {
         MapInfoRecord r;
         r.Filename = "F40111E1";
         return LogMapChange(
             t.parent_path(), r, Noise(300000, 6), MapTable(), [](const std::string&) { return std::string("Utah"); },
             46368.5L);
       },
       "F40111E1.LOG", false},
  };
  for (const size_t room : {size_t{0}, size_t{1000}, size_t{100000}}) {
    for (const Case& c : cases) {
      const std::string label = std::string(c.what) + ", room for " + std::to_string(room);
      testsupport::TempDir out;
      const fs::path target = out / c.name;
      WriteBytes(target, old);
      std::string why;
      bool ok;
      {
        FullDisk full(room);
        ok = c.write(target, why);
      }
      EXPECT_FALSE(ok) << label;
      if (c.says) {
        EXPECT_NE(why.find(target.string()), std::string::npos) << label << ": " << why;
        EXPECT_NE(why.find("No space left on device"), std::string::npos) << label << ": " << why;
      }
      EXPECT_TRUE(ReadBytes(target) == old) << label;
      EXPECT_EQ(HiddenFiles(out.path()), std::vector<std::string>{}) << label;
    }
  }
}

// Writers killed at random moments while they write one of two contents in turn: the
// file is always one of them, whole. A kill can leave the killed writer's temporary
// behind (no more than one per kill); a later write does not clean up other
// processes' leftovers.
TEST(SafeWrite, KilledWritersLeaveTheOldOrTheNewFile) {
  testsupport::TempDir dir;
  std::string error;
  RecordingUserInterface ui;
  Compressor compressor(ui);
  const PaletteImage images[2] = {Scan(1200, 900, 11), Scan(700, 500, 12)};
  std::string bitmaps[2], iniTexts[2];
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i);
    ASSERT_TRUE(WriteBmp8(dir / ("s" + n + ".bmp"), images[i], error)) << error;
    bitmaps[i] = ReadBytes(dir / ("s" + n + ".bmp"));
    ASSERT_EQ(compressor.Compress(dir / ("s" + n + ".bmp"), dir / ("s" + n + ".cv3"), 2, false), kCompressOk);
    ASSERT_TRUE(WriteCvm(dir / ("s" + n + ".cvm"), images[i], kDefaultCvmCallerId, error)) << error;
    std::string text = "[S" + n + "]\r\n";
    for (int k = 0; k < (i ? 10 : 6000); ++k) text += "Key" + std::to_string(k) + "=" + Noise(20, k) + "\r\n";
    WriteBytes(dir / ("s" + n + ".ini"), text);
    ASSERT_TRUE(IniFile(dir / ("s" + n + ".ini")).UpdateFile(dir / ("r" + n + ".ini"), &error)) << error;
    iniTexts[i] = ReadBytes(dir / ("r" + n + ".ini"));
  }
  struct Case {
    const char* what;
    const std::string* contents;  // the two possible files
    std::function<void(const fs::path& target, int which)> write;
  };
  const Case cases[] = {
      {"configuration save", iniTexts,
       [&](const fs::path& t, int which) { IniFile(dir / ("s" + std::to_string(which) + ".ini")).UpdateFile(t); }},
      {"container unpack", bitmaps,
       [&](const fs::path& t, int which) {
         SilentUserInterface quiet;
         Compressor c(quiet);
         c.Explode(dir / ("s" + std::to_string(which) + ".cv3"), t);
       }},
      {"map extraction", bitmaps,
       [&](const fs::path& t, int which) {
         DLL_ExtractMap(dir / ("s" + std::to_string(which) + ".cvm"), t, kDefaultCvmCallerId);
       }},
  };
  std::mt19937 rng(42);
  for (const Case& c : cases) {
    testsupport::TempDir out;
    const fs::path target = out / "target";
    WriteBytes(target, c.contents[1]);
    const int rounds = 10;
    int seen[2] = {0, 0};
    for (int round = 0; round < rounds; ++round) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        for (int i = 0;; ++i) c.write(target, i % 2);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(10000 + rng() % 90000));
      kill(child, SIGKILL);
      int status = 0;
      waitpid(child, &status, 0);
      const std::string now = ReadBytes(target);
      const bool whole = now == c.contents[0] || now == c.contents[1];
      EXPECT_TRUE(whole) << c.what << ", round " << round << ": " << now.size() << " bytes";
      if (whole) ++seen[now == c.contents[0] ? 0 : 1];
    }
    const auto leftovers = HiddenFiles(out.path());
    EXPECT_LE(leftovers.size(), static_cast<size_t>(rounds)) << c.what;
    for (const auto& l : leftovers) EXPECT_EQ(fs::path(l).filename().string().rfind(".target.", 0), 0u) << l;
    std::cout << "[ NOTE ] " << c.what << ": " << seen[0] << " + " << seen[1] << " whole files seen, "
              << leftovers.size() << " temporaries left by kills\n";
  }
}

}  // namespace
