// Saving never loses what was saved before: failures leave the old file whole and the
// set marked modified; a save killed at any moment leaves the old or the new file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "tests/annotations/harness.h"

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

TEST(SafeWrite, KeepsTheOldFileAsBackup) {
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

TEST(SafeWrite, APrivateFileStaysPrivate) {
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

TEST(SafeWrite, UnwritableTemporaryLeavesEverythingAsItWas) {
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

TEST(SafeWrite, FailedFinalRenameKeepsTheSetModifiedAndTheNewTextInTheTemporary) {
  Harness h;
  const auto file = h.dir / "trip.hwp";
  // A folder of that name (with something in it) cannot be replaced by a file.
  std::filesystem::create_directories(file / "inside");
  AddWaypoints(h.set, 4, "w");
  EXPECT_FALSE(WriteAnnotationsToHWPFile(h.set, file, h.env));
  EXPECT_TRUE(h.set.IsModified());
  EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
  EXPECT_EQ(CompleteWaypointCount(h.dir / "trip.~"), 4);
  EXPECT_TRUE(h.Logged("ERR.uWPI.WriteAnnotationsToHWPFile Unable to rename " + (h.dir / "trip.~").string() + " to " +
                       file.string()));
  ASSERT_FALSE(h.ui.messages.empty());
  EXPECT_EQ(h.ui.messages.back().text, "There was an error writing the annotations to " + file.string() +
                                           "\r\nCurrent annotations may be saved to " + (h.dir / "trip.~").string());
}

// A writer process is killed at random moments while it saves a small and a large set
// in turn; the file on disk is always one of them, complete.
TEST(SafeWrite, KilledMidSaveLeavesTheOldOrTheNewFile) {
  testsupport::TempDir dir;
  const auto file = dir / "trip.hwp";
  {
    Harness h;
    AddWaypoints(h.set, 1, "first");
    ASSERT_TRUE(WriteAnnotationsToHWPFile(h.set, file, h.env));
  }
  std::mt19937 rng(42);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Harness small, large;
      AddWaypoints(small.set, 1, "small");
      AddWaypoints(large.set, 3000, "large");
      for (int i = 0;; ++i) WriteAnnotationsToHWPFile(i % 2 ? small.set : large.set, file, small.env);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(20000 + rng() % 60000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const int n = CompleteWaypointCount(file);
    EXPECT_TRUE(n == 1 || n == 3000) << "round " << round << ": " << n << " waypoints";
  }
}
