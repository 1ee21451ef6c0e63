// Saving never loses what was saved before: failures leave the old file whole and the
// set marked modified; a save killed at any moment leaves the old or the new file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <thread>

#include "tests/annotations/harness.h"
#include "tests/support/safewritetest.h"

using namespace annotations;
using annotest::Harness;

namespace {

void AddWaypoints(AnnotationSet& set, int count, const std::string& prefix) {
  for (int i = 0; i < count; ++i) {
    int slot = -1;
    set.AddAnnotation(slot, prefix + std::to_string(i), "d", kKindUser, geodesy::MakeLatLon(40 + i * 1e-4L, -111), "",
                      FactoryStyle(), "");
  }
}

// The number of waypoints in a complete file, or -1 when it is cut short.
int CompleteWaypointCount(const std::filesystem::path& file) {
  const std::string text = annotest::ReadAll(file);
  if (text.size() < 4 || text.compare(text.size() - 4, 4, "\r\n\r\n") != 0) return -1;
  Harness h;
  h.reader.LoadAnnotations(file, {}, {}, false, kKindUser);
  return static_cast<int>(h.Used().size());
}

}  // namespace

TEST(AnnotationSave, KeepsTheOldFileAsBackup) {
  Harness h;
  const auto file = h.dir / "trip.hwp";
  AddWaypoints(h.set, 2, "old");
  ASSERT_TRUE(WriteAnnotationsToHWPFile(h.set, file, h.env));
  AddWaypoints(h.set, 3, "new");
  EXPECT_TRUE(h.set.IsModified());
  ASSERT_TRUE(WriteAnnotationsToHWPFile(h.set, file, h.env));
  EXPECT_FALSE(h.set.IsModified());
  EXPECT_EQ(CompleteWaypointCount(file), 5);
  EXPECT_EQ(CompleteWaypointCount(h.dir / "trip.bak"), 2);
  EXPECT_FALSE(std::filesystem::exists(h.dir / "trip.~"));
  EXPECT_TRUE(h.Logged("Annotations written to " + file.string()));
}

TEST(AnnotationSave, APrivateFileStaysPrivate) {
  Harness h;
  const auto file = h.dir / "trip.hwp";
  AddWaypoints(h.set, 1, "a");
  ASSERT_TRUE(WriteAnnotationsToHWPFile(h.set, file, h.env));
  ::chmod(file.c_str(), 0600);
  AddWaypoints(h.set, 1, "b");
  ASSERT_TRUE(WriteAnnotationsToHWPFile(h.set, file, h.env));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AnnotationSave, UnwritableTemporaryLeavesEverythingAsItWas) {
  Harness h;
  const auto file = h.dir / "trip.hwp";
  AddWaypoints(h.set, 2, "old");
  ASSERT_TRUE(WriteAnnotationsToHWPFile(h.set, file, h.env));
  AddWaypoints(h.set, 1, "new");
  // A folder where the temporary file goes cannot be written, not even by root (a
  // read-only folder would not stop root).
  std::filesystem::create_directories(h.dir / "trip.~" / "x");
  const bool ok = WriteAnnotationsToHWPFile(h.set, file, h.env);
  EXPECT_FALSE(ok);
  EXPECT_EQ(CompleteWaypointCount(h.dir / "trip.bak"), -1);  // no backup made either
  EXPECT_TRUE(h.set.IsModified());                           // exit still asks
  EXPECT_EQ(CompleteWaypointCount(file), 2);
  EXPECT_TRUE(
      h.Logged("ERR.uWPI.WriteAnnotationsToHWPFile Unable to save annotations (" + (h.dir / "trip.~").string() + ")"));
  ASSERT_FALSE(h.ui.messages.empty());
  EXPECT_EQ(h.ui.messages.back().text, "There was an error writing the annotations to " + (h.dir / "trip.~").string() +
                                           ". Check the output file/path and try again.");
}

int FailingRename(const char*, const char*) {
  errno = EIO;
  return -1;
}

TEST(AnnotationSave, FailedFinalRenameKeepsTheSetModifiedAndTheNewTextInTheTemporary) {
  Harness h;
  const auto file = h.dir / "trip.hwp";
  AddWaypoints(h.set, 2, "old");
  ASSERT_TRUE(WriteAnnotationsToHWPFile(h.set, file, h.env));
  AddWaypoints(h.set, 2, "w");
  maplib::SetSafeWriteCallsForTesting(nullptr, FailingRename);
  const bool ok = WriteAnnotationsToHWPFile(h.set, file, h.env);
  maplib::SetSafeWriteCallsForTesting(nullptr, nullptr);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(h.set.IsModified());
  EXPECT_EQ(CompleteWaypointCount(file), 2);
  EXPECT_EQ(CompleteWaypointCount(h.dir / "trip.~"), 4);
  EXPECT_TRUE(h.Logged("ERR.uWPI.WriteAnnotationsToHWPFile Unable to rename " + (h.dir / "trip.~").string() + " to " +
                       file.string()));
  ASSERT_FALSE(h.ui.messages.empty());
  EXPECT_EQ(h.ui.messages.back().text, "There was an error writing the annotations to " + file.string() +
                                           "\r\nCurrent annotations may be saved to " + (h.dir / "trip.~").string());
}

// Every kind of target a user can name for the save. Regular files and links to them
// are saved (into the file the link points to, the link stays a link, "NAME.~" and
// "NAME.bak" beside that file); a file named like a side file is not written in place
// nor backed up onto itself; anything else is refused with the reason, before anything
// is written, and the set stays modified.
TEST(AnnotationSave, TargetKinds) {
  struct Case {
    const char* what;
    std::function<std::string(const std::filesystem::path& dir)> make;  // "" when it cannot be made here
    const char* saved;                                                  // the file that gets the set; null when refused
    const char* backup;  // where the old file stays; null when there was none
    const char* reason;  // the refusal, naming `refused`
    const char* refused;
  };
  auto old = [](const std::filesystem::path& file) {
    Harness h;
    AddWaypoints(h.set, 2, "old");
    std::filesystem::create_directories(file.parent_path());
    return WriteAnnotationsToHWPFile(h.set, file, h.env);
  };
  const Case cases[] = {
      {"plain file", [&](auto& d) { return old(d / "trip.hwp"), "trip.hwp"; }, "trip.hwp", "trip.bak", nullptr,
       nullptr},
      {"new file", [](auto&) { return "new.hwp"; }, "new.hwp", nullptr, nullptr, nullptr},
      {"named like the temporary", [&](auto& d) { return old(d / "trip.~"), "trip.~"; }, "trip.~", "trip.~.bak",
       nullptr, nullptr},
      {"named like the backup", [&](auto& d) { return old(d / "trip.bak"), "trip.bak"; }, "trip.bak", "trip.bak.bak",
       nullptr, nullptr},
      {"link",
       [&](auto& d) {
         old(d / "real" / "trip.hwp");
         std::filesystem::create_symlink(d / "real" / "trip.hwp", d / "link.hwp");
         return "link.hwp";
       },
       "real/trip.hwp", "real/trip.bak", nullptr, nullptr},
      {"relative chain of links",
       [&](auto& d) {
         old(d / "real" / "trip.hwp");
         std::filesystem::create_directories(d / "links");
         std::filesystem::create_symlink("../real/trip.hwp", d / "links" / "one.hwp");
         std::filesystem::create_symlink("one.hwp", d / "links" / "two.hwp");
         return "links/two.hwp";
       },
       "real/trip.hwp", "real/trip.bak", nullptr, nullptr},
      {"dangling link",
       [](auto& d) {
         std::filesystem::create_directories(d / "real");
         std::filesystem::create_symlink("real/made.hwp", d / "dangling.hwp");
         return "dangling.hwp";
       },
       "real/made.hwp", nullptr, nullptr, nullptr},
      {"read-only file", [&](auto& d) { return old(d / "ro.hwp"), ::chmod((d / "ro.hwp").c_str(), 0444), "ro.hwp"; },
       nullptr, nullptr, " is read-only", "ro.hwp"},
      {"folder", [](auto& d) { return std::filesystem::create_directories(d / "dir.hwp" / "x"), "dir.hwp"; }, nullptr,
       nullptr, " is a folder, not a regular file", "dir.hwp"},
      {"FIFO", [](auto& d) { return ::mkfifo((d / "fifo.hwp").c_str(), 0666), "fifo.hwp"; }, nullptr, nullptr,
       " is not a regular file", "fifo.hwp"},
      {"device (as /dev/null)",
       [](auto& d) -> std::string { return testsupport::MakeNullDevice(d / "null.hwp") ? "null.hwp" : ""; }, nullptr,
       nullptr, " is not a regular file", "null.hwp"},
  };
  for (const Case& c : cases) {
    Harness h;
    const std::string name = c.make(h.dir.path());
    if (name.empty()) {
      std::cout << "[ NOTE ] " << c.what << ": cannot be made here, not tried\n";
      continue;
    }
    const auto target = h.dir / name;
    const std::string kindBefore = testsupport::KindOf(target);
    AddWaypoints(h.set, 5, "new");
    const bool ok = WriteAnnotationsToHWPFile(h.set, target, h.env);
    if (c.saved) {
      EXPECT_TRUE(ok) << c.what;
      EXPECT_FALSE(h.set.IsModified()) << c.what;
      EXPECT_EQ(CompleteWaypointCount(h.dir / c.saved), 5) << c.what;
      if (c.backup) {
        EXPECT_EQ(CompleteWaypointCount(h.dir / c.backup), 2) << c.what;
      }
    } else {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_TRUE(h.set.IsModified()) << c.what;
      const std::string reason = (h.dir / c.refused).string() + c.reason;
      EXPECT_TRUE(h.Logged(reason)) << c.what;
      ASSERT_FALSE(h.ui.messages.empty()) << c.what;
      EXPECT_NE(h.ui.messages.back().text.find(reason), std::string::npos) << c.what;
      if (testsupport::KindOf(target) == "file") {
        EXPECT_EQ(CompleteWaypointCount(target), 2) << c.what;
      }
    }
    if (kindBefore != "none") {
      EXPECT_EQ(testsupport::KindOf(target), kindBefore) << c.what;
    }
    // No temporary is left anywhere: "*.~" only where it is the file saved.
    for (const auto& e : std::filesystem::recursive_directory_iterator(h.dir.path())) {
      const std::string n = e.path().filename().string();
      const bool temporary = n.size() >= 2 && n.compare(n.size() - 2, 2, ".~") == 0;
      if (temporary) {
        EXPECT_EQ(e.path(), h.dir / name) << c.what;
      }
    }
  }
}

// A save on a disk that runs full part-way keeps the old file and its backup, leaves
// no temporary and keeps the set modified.
TEST(AnnotationSave, AFullDiskLeavesTheOldFileWhole) {
  for (const size_t room : {size_t{0}, size_t{4000}}) {
    Harness h;
    const auto file = h.dir / "trip.hwp";
    AddWaypoints(h.set, 2, "old");
    ASSERT_TRUE(WriteAnnotationsToHWPFile(h.set, file, h.env));
    const std::string before = annotest::ReadAll(file);
    AddWaypoints(h.set, 3000, "new");
    bool ok;
    {
      testsupport::FullDisk full(room);
      ok = WriteAnnotationsToHWPFile(h.set, file, h.env);
    }
    EXPECT_FALSE(ok) << room;
    EXPECT_TRUE(h.set.IsModified()) << room;
    EXPECT_EQ(annotest::ReadAll(file), before) << room;
    EXPECT_FALSE(std::filesystem::exists(h.dir / "trip.~")) << room;
    EXPECT_TRUE(h.Logged("No space left on device")) << room;
  }
}

// A writer process is killed at random moments while it saves a small and a large set
// in turn; the file on disk is always one of them, complete. Also for a file named like
// the temporary (which must not be written in place) and for a link to the file.
TEST(AnnotationSave, KilledMidSaveLeavesTheOldOrTheNewFile) {
  for (const std::string name : {"trip.hwp", "trip.~", "link.hwp"}) {
    testsupport::TempDir dir;
    const auto file = dir / (name == "link.hwp" ? "trip.hwp" : name);
    const auto target = dir / name;
    {
      Harness h;
      AddWaypoints(h.set, 1, "first");
      ASSERT_TRUE(WriteAnnotationsToHWPFile(h.set, file, h.env));
    }
    if (file != target) std::filesystem::create_symlink(file, target);
    std::mt19937 rng(42);
    for (int round = 0; round < 12; ++round) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        Harness small, large;
        AddWaypoints(small.set, 1, "small");
        AddWaypoints(large.set, 3000, "large");
        for (int i = 0;; ++i) WriteAnnotationsToHWPFile(i % 2 ? small.set : large.set, target, small.env);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(20000 + rng() % 60000));
      ::kill(child, SIGKILL);
      int status = 0;
      ::waitpid(child, &status, 0);
      const int n = CompleteWaypointCount(file);
      EXPECT_TRUE(n == 1 || n == 3000) << name << ", round " << round << ": " << n << " waypoints";
      EXPECT_EQ(testsupport::KindOf(target), file == target ? "file" : "link") << name;
    }
  }
}
