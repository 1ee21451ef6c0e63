#include "maplib/safewrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/tempdir.h"

namespace {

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

}  // namespace
