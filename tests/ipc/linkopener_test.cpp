// What the user reads when a program or link cannot be opened.
#include "ipc/linkopener.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(LinkOpener, FailureMessagesNameTheFileTheFolderAndTheReason) {
  EXPECT_EQ(ipc::LinkFailureMessage("../WiseUpdt.exe", "/opt/cartavo/..", 2),
            "Failed linking to: '../WiseUpdt.exe' in path: '/opt/cartavo/..'. \"The specified file was not found.\"");
  struct Case {
    int result;
    const char* reason;
  } cases[] = {{0, "The operating system is out of memory or resources."},
               {5, "The operating system denied access to the specified file."},
               {32, "The specified dynamic-link library was not found."},
               {7, "Error number 7 was reported."},
               {-1, "Error number -1 was reported."}};
  for (const Case& c : cases) EXPECT_EQ(ipc::LinkFailureReason(c.result), c.reason) << c.result;
  EXPECT_EQ(ipc::LinkResultOfError(ENOENT), 2);
  EXPECT_EQ(ipc::LinkResultOfError(EACCES), 5);
  EXPECT_EQ(ipc::LinkResultOfError(ENOEXEC), 11);
  EXPECT_EQ(ipc::ProgramFolder("/opt/cartavo/crvgps", "/home/u"), "/opt/cartavo");
  EXPECT_EQ(ipc::ProgramFolder("crvgps", "/home/u"), "/home/u");
}

}  // namespace
