// cartavo-tool's writers (unpack, pack, cvm-extract) never damage the destination: a
// refused or failed run, a full file system or a kill leaves it as it was or complete.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include "maplib/bmp8.h"
#include "maplib/compressor.h"
#include "maplib/cvmfile.h"
#include "maplib/userinterface.h"
#include "tests/support/process.h"
#include "tests/support/safewritetest.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::KindOf;
using testsupport::RunProgram;

const std::string kTool = CARTAVO_TOOL_PATH;

std::string Bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}
void Put(const fs::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(s.data(), static_cast<std::streamsize>(s.size()));
}
std::vector<std::string> HiddenFiles(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().front() == '.') found.push_back(e.path().filename().string());
  return found;
}

maplib::PaletteImage Scan(int w, int h, unsigned seed) {
  maplib::PaletteImage im;
  im.width = w;
  im.height = h;
  for (int i = 0; i < 8; ++i) im.palette.push_back({static_cast<uint8_t>(i * 30), 0, static_cast<uint8_t>(255 - i)});
  im.pixels.resize(static_cast<size_t>(w) * h);
  std::mt19937 rng(seed);
  for (auto& p : im.pixels) p = static_cast<uint8_t>(rng() % 5 == 0 ? rng() % 8 : 0);
  return im;
}

// A map as bitmap, as compressed map (".CVM") and as container (".CV3") of the bitmap.
struct Map {
  fs::path bmp, cvm, cv3;
  std::string bitmap;
};
Map MakeMap(const fs::path& dir, const std::string& name, int w, int h, unsigned seed) {
  Map m{dir / (name + ".bmp"), dir / (name + ".cvm"), dir / (name + ".cv3"), ""};
  std::string error;
  const auto im = Scan(w, h, seed);
  EXPECT_TRUE(maplib::WriteBmp8(m.bmp, im, error)) << error;
  EXPECT_TRUE(maplib::WriteCvm(m.cvm, im, maplib::kDefaultCvmCallerId, error)) << error;
  maplib::SilentUserInterface ui;
  maplib::Compressor c(ui);
  EXPECT_EQ(c.Compress(m.bmp, m.cv3, 2, false), maplib::kCompressOk);
  m.bitmap = Bytes(m.bmp);
  return m;
}

// Runs that are refused or fail print why and leave the destination as it was; runs
// through a link write the file it points to and keep the link.
TEST(ToolWrites, RefusedOrFailedRunsLeaveTheDestinationAsItWas) {
  testsupport::TempDir dir;
  const Map map = MakeMap(dir.path(), "map", 60, 40, 1);
  const std::string old = "the destination as it was\r\n";
  const std::string cv3 = map.cv3.string(), cvm = map.cvm.string(), bmp = map.bmp.string();
  struct Case {
    const char* what;
    std::function<std::vector<std::string>(const fs::path& d)> run;  // makes the destination, gives the command
    std::string destination;                                         // what is checked afterwards
    int exit;
    std::string message;  // part of the standard error ("%" stands for the destination's path)
    std::string after;    // the destination's bytes afterwards
  };
  const Case cases[] = {
      {"unpack onto the container itself",
       [&](auto& d) {
         fs::copy_file(map.cv3, d / "x.cv3");
         return std::vector<std::string>{kTool, "unpack", (d / "x.cv3").string(), (d / "x.cv3").string()};
       },
       "x.cv3", 1, "Error while decompressing % to % Error: The output file is the input file.\n", Bytes(map.cv3)},
      {"unpack onto a link to the container",
       [&](auto& d) {
         fs::copy_file(map.cv3, d / "x.cv3");
         fs::create_symlink("x.cv3", d / "link");
         return std::vector<std::string>{kTool, "unpack", (d / "x.cv3").string(), (d / "link").string()};
       },
       "x.cv3", 1, "Error: The output file is the input file.\n", Bytes(map.cv3)},
      {"pack onto the source itself",
       [&](auto& d) {
         Put(d / "notes.txt", old);
         return std::vector<std::string>{kTool, "pack", (d / "notes.txt").string(), (d / "notes.txt").string()};
       },
       "notes.txt", 1, "Error while compressing % to % Error: The output file is the input file.\n", old},
      {"unpack a file that is no container",
       [&](auto& d) {
         Put(d / "out.bmp", old);
         return std::vector<std::string>{kTool, "unpack", bmp, (d / "out.bmp").string()};
       },
       "out.bmp", 1, "Error: Bad data during extraction.\n", old},
      {"unpack onto a read-only file",
       [&](auto& d) {
         Put(d / "out.bmp", old);
         chmod((d / "out.bmp").c_str(), 0444);
         return std::vector<std::string>{kTool, "unpack", cv3, (d / "out.bmp").string()};
       },
       "out.bmp", 1, "% is read-only\n", old},
      {"extract a damaged map",
       [&](auto& d) {
         std::string damaged = Bytes(map.cvm);
         damaged[damaged.size() - 5] ^= 0x55;
         Put(d / "bad.cvm", damaged);
         Put(d / "out.bmp", old);
         return std::vector<std::string>{kTool, "cvm-extract", (d / "bad.cvm").string(), (d / "out.bmp").string()};
       },
       "out.bmp", 1, "/bad.cvm has damaged packed rows\n", old},
      {"extract onto a read-only file",
       [&](auto& d) {
         Put(d / "out.bmp", old);
         chmod((d / "out.bmp").c_str(), 0400);
         return std::vector<std::string>{kTool, "cvm-extract", cvm, (d / "out.bmp").string()};
       },
       "out.bmp", 1, "Unabled to create uncomressed map (-3): % is read-only\n", old},
      {"extract onto a FIFO",
       [&](auto& d) {
         mkfifo((d / "fifo").c_str(), 0666);
         return std::vector<std::string>{kTool, "cvm-extract", cvm, (d / "fifo").string()};
       },
       "", 1, "% is not a regular file\n", ""},
      {"unpack onto a folder",
       [&](auto& d) {
         fs::create_directories(d / "folder");
         return std::vector<std::string>{kTool, "unpack", cv3, (d / "folder").string()};
       },
       "", 1, "% is a folder, not a regular file\n", ""},
      {"unpack through a link",
       [&](auto& d) {
         Put(d / "real.bmp", old);
         fs::create_symlink("real.bmp", d / "link.bmp");
         return std::vector<std::string>{kTool, "unpack", cv3, (d / "link.bmp").string()};
       },
       "real.bmp", 0, "", map.bitmap},
      {"extract through a link",
       [&](auto& d) {
         Put(d / "real.bmp", old);
         fs::create_symlink(d / "real.bmp", d / "link.bmp");
         return std::vector<std::string>{kTool, "cvm-extract", cvm, (d / "link.bmp").string()};
       },
       "real.bmp", 0, "", map.bitmap},
  };
  for (const Case& c : cases) {
    testsupport::TempDir d;
    const auto argv = c.run(d.path());
    const fs::path target = argv.back();
    const std::string kindBefore = KindOf(target);
    const auto r = RunProgram(argv);
    EXPECT_EQ(r.exitCode, c.exit) << c.what << ": " << r.err;
    std::string message = c.message;
    for (size_t at; (at = message.find('%')) != std::string::npos;) message.replace(at, 1, target.string());
    EXPECT_NE(r.err.find(message), std::string::npos) << c.what << ": " << r.err;
    if (!c.destination.empty()) {
      EXPECT_TRUE(Bytes(d / c.destination) == c.after) << c.what;
    }
    EXPECT_EQ(KindOf(target), kindBefore) << c.what;
    EXPECT_EQ(HiddenFiles(d.path()), std::vector<std::string>{}) << c.what;
  }
}

// On a real file system that runs full (a 64 KB tmpfs mounted in a private user and
// mount namespace) unpack and cvm-extract fail, say why naming the destination, exit
// non-zero, and leave the old destination byte for byte with no temporary beside it.
// Where this machine does not let a test mount one, the same assertions run against an
// injected full disk in the map library's tests.
TEST(ToolWrites, AFullFileSystemLeavesTheOldDestination) {
  testsupport::TempDir dir;
  const fs::path mount = dir / "small";
  fs::create_directories(mount);
  const auto probe = RunProgram({"unshare", "-rm", "sh", "-c", "mount -t tmpfs -o size=64k tmpfs \"$0\"", mount});
  if (probe.exitCode != 0) GTEST_SKIP() << "cannot mount a small file system here: " << probe.err;

  const Map map = MakeMap(dir.path(), "map", 900, 700, 2);  // a 630 KB bitmap
  std::string old(20000, '\0');
  for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>('A' + i % 23);
  Put(dir / "old", old);
  struct Case {
    const char* what;
    std::string command;
    std::string message;
  };
  const std::string out = (mount / "out.bmp").string();
  const Case cases[] = {
      {"unpack", "unpack " + map.cv3.string(), "writing " + out + " failed: No space left on device"},
      {"cvm-extract", "cvm-extract " + map.cvm.string(),
       "Error freeing allocated streams (-5): writing " + out + " failed: No space left on device"},
  };
  for (const Case& c : cases) {
    // Everything is checked inside the namespace: the file system goes with it.
    const std::string script =
        "mount -t tmpfs -o size=64k tmpfs \"$0\" && cp \"$1\" \"$0/out.bmp\" || exit 99\n"
        "\"$2\" " +
        c.command +
        " \"$0/out.bmp\"\n"
        "echo \"exit=$?\"\n"
        "cmp -s \"$1\" \"$0/out.bmp\" && echo same\n"
        "ls -A \"$0\"\n";
    const auto r = RunProgram({"unshare", "-rm", "sh", "-c", script, mount.string(), (dir / "old").string(), kTool});
    ASSERT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, "exit=1\nsame\nout.bmp\n") << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
  }
}

// The tool killed at random moments while it unpacks or extracts one of two maps over
// the destination: the destination is always one of the two bitmaps, whole. A kill
// can leave the killed run's temporary behind, no more than one per kill.
TEST(ToolWrites, KilledRunsLeaveTheOldOrTheNewDestination) {
  testsupport::TempDir dir;
  const Map maps[2] = {MakeMap(dir.path(), "a", 2000, 1500, 3), MakeMap(dir.path(), "b", 1500, 1200, 4)};
  struct Case {
    const char* command;
    fs::path Map::*source;
  };
  const Case cases[] = {{"unpack", &Map::cv3}, {"cvm-extract", &Map::cvm}};
  // Starts the tool writing map `which` over `target`; its output goes nowhere.
  auto start = [&](const Case& c, int which, const fs::path& target) {
    const std::string source = (maps[which].*c.source).string(), to = target.string();
    std::vector<char*> argv{const_cast<char*>(kTool.c_str()), const_cast<char*>(c.command),
                            const_cast<char*>(source.c_str()), const_cast<char*>(to.c_str()), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &fa, nullptr, argv.data(), environ) != 0) child = -1;
    posix_spawn_file_actions_destroy(&fa);
    return child;
  };
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    testsupport::TempDir out;
    const fs::path target = out / "map.bmp";
    Put(target, maps[1].bitmap);
    // The kills are spread over the time one whole run takes here.
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t first = start(c, 1, target);
    ASSERT_GT(first, 0);
    int status = 0;
    waitpid(first, &status, 0);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    const int rounds = 12;
    int whole = 0;
    for (int round = 0; round < rounds; ++round) {
      const pid_t child = start(c, round % 2, target);
      ASSERT_GT(child, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % (span.count() + 1)));
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      const std::string now = Bytes(target);
      const bool ok = now == maps[0].bitmap || now == maps[1].bitmap;
      EXPECT_TRUE(ok) << c.command << ", round " << round << ": " << now.size() << " bytes";
      whole += ok;
    }
    const auto leftovers = HiddenFiles(out.path());
    EXPECT_LE(leftovers.size(), static_cast<size_t>(rounds)) << c.command;
    for (const auto& l : leftovers) EXPECT_EQ(l.rfind(".map.bmp.", 0), 0u) << l;
    std::cout << "[ NOTE ] " << c.command << ": " << whole << " of " << rounds << " kills left a whole bitmap, "
              << leftovers.size() << " temporaries left (one run: " << span.count() << " us)\n";
  }
}

}  // namespace
