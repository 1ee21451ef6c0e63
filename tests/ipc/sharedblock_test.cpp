// The shared block: the name rule outside programs rely on, one block seen by two
// mappings, and the blocks that are refused because someone else could have written them.
#include "ipc/sharedblock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {

std::string Unique(const std::string& what) { return "test-" + std::to_string(getpid()) + "-" + what; }

// Makes the object directly, as another program (or user) would.
void MakeRawBlock(const std::string& name, mode_t mode, off_t size) {
  const std::string object = ipc::SharedBlock::ObjectNameOf(name);
  const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
  ASSERT_GE(fd, 0) << object;
  ASSERT_EQ(fchmod(fd, mode), 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

TEST(SharedBlock, NameRuleGivesOneObjectPerUserAndSession) {
  const std::string uid = std::to_string(geteuid());
  const char* old = std::getenv("CARTAVO_SESSION");
  const std::string saved = old ? old : "";
  unsetenv("CARTAVO_SESSION");
  EXPECT_EQ(ipc::SharedBlock::ObjectNameOf("Cartavo_IPC_Block"), "/cartavo-" + uid + "-Cartavo_IPC_Block");
  EXPECT_EQ(ipc::SharedBlock::ObjectNameOf("CartavoViewer RunningTest"),
            "/cartavo-" + uid + "-CartavoViewer_RunningTest");
  EXPECT_EQ(ipc::SharedBlock::ObjectNameOf("a/b\\c"), "/cartavo-" + uid + "-a_b_c");
  setenv("CARTAVO_SESSION", "t 1/x", 1);
  EXPECT_EQ(ipc::SharedBlock::ObjectNameOf("CRV_SM_TAG_CARTAVO"), "/cartavo-" + uid + "-t_1_x-CRV_SM_TAG_CARTAVO");
  if (old)
    setenv("CARTAVO_SESSION", saved.c_str(), 1);
  else
    unsetenv("CARTAVO_SESSION");
}

TEST(SharedBlock, TwoMappingsShareOneZeroFilledPrivateBlock) {
  const std::string name = Unique("share");
  {
    ipc::SharedBlock a(name, 976);
    EXPECT_TRUE(a.Created());
    for (size_t i = 0; i < 976; ++i) ASSERT_EQ(a.Data()[i], 0) << i;
    ipc::SharedBlock b(name, 976, ipc::SharedBlock::Open::ExistingOnly);
    EXPECT_FALSE(b.Created());
    a.Data()[975] = 0x5A;
    EXPECT_EQ(b.Data()[975], 0x5A);
    EXPECT_EQ(a.Unshared(), "");
    struct stat st {};
    ASSERT_EQ(stat(("/dev/shm" + ipc::SharedBlock::ObjectNameOf(name)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A smaller view of a larger block is fine; a larger one is not.
    ipc::SharedBlock smaller(name, 12);
    EXPECT_THROW(ipc::SharedBlock(name, 2000), ipc::SharedBlockError);
  }
  // Left behind as after a crash: opened again with its contents.
  ipc::SharedBlock again(name, 976);
  EXPECT_FALSE(again.Created());
  EXPECT_EQ(again.Data()[975], 0x5A);
  EXPECT_TRUE(ipc::SharedBlock::Remove(name));
}

TEST(SharedBlock, MissingOrUntrustedBlocksAreRefusedWithTheReason) {
  try {
    ipc::SharedBlock missing(Unique("missing"), 16, ipc::SharedBlock::Open::ExistingOnly);
    FAIL() << "opened a missing block";
  } catch (const ipc::SharedBlockError& e) {
    EXPECT_EQ(e.Code(), ENOENT);
    EXPECT_EQ(std::string(e.what()),
              "Error creating shared memory " + Unique("missing") + " (" + std::to_string(ENOENT) + ")");
  }
  const std::string wide = Unique("wide");
  MakeRawBlock(wide, 0644, 976);
  try {
    ipc::SharedBlock block(wide, 976);
    FAIL() << "opened a block others can read";
  } catch (const ipc::SharedBlockError& e) {
    EXPECT_EQ(e.Code(), EACCES);
    EXPECT_NE(std::string(e.what()).find("grants access to other users (mode 0644)"), std::string::npos) << e.what();
  }
  ipc::SharedBlock::Remove(wide);
  // A block whose maker stopped before sizing it is sized and used.
  const std::string empty = Unique("empty");
  MakeRawBlock(empty, 0600, 0);
  ipc::SharedBlock sized(empty, 216);
  EXPECT_EQ(sized.Data()[215], 0);
  ipc::SharedBlock::Remove(empty);
  // A block too small for its layout.
  const std::string small = Unique("small");
  MakeRawBlock(small, 0600, 100);
  EXPECT_THROW(ipc::SharedBlock(small, 976), ipc::SharedBlockError);
  ipc::SharedBlock::Remove(small);
}

// Only root can give a block to another user.
TEST(SharedBlock, ABlockOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand a block to another user";
  const std::string name = Unique("foreign");
  MakeRawBlock(name, 0600, 976);
  const std::string path = "/dev/shm" + ipc::SharedBlock::ObjectNameOf(name);
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  try {
    ipc::SharedBlock block(name, 976);
    FAIL() << "opened another user's block";
  } catch (const ipc::SharedBlockError& e) {
    EXPECT_NE(std::string(e.what()).find("belongs to user 65534"), std::string::npos) << e.what();
  }
  // A block that changes hands while open is no longer trusted with file names.
  ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
  ipc::SharedBlock mine(name, 976);
  EXPECT_EQ(mine.Unshared(), "");
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  EXPECT_NE(mine.Unshared(), "");
  ipc::SharedBlock::Remove(name);
}

}  // namespace
