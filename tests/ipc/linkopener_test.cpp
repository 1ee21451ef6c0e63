// What the user reads when a program or link cannot be opened.
#include "ipc/linkopener.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "tests/support/tempdir.h"

namespace {

// The message quotes the link and the folder exactly as given, leaving ".." as it is, and appends
// the reason for the result code in double quotes.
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
  // Codes with no text of their own, negative ones included, fall back to "Error number N was
  // reported."
  for (const Case& c : cases) EXPECT_EQ(ipc::LinkFailureReason(c.result), c.reason) << c.result;
  // errno values are mapped to the same result codes that LinkFailureReason describes.
  EXPECT_EQ(ipc::LinkResultOfError(ENOENT), 2);
  EXPECT_EQ(ipc::LinkResultOfError(EACCES), 5);
  EXPECT_EQ(ipc::LinkResultOfError(ENOEXEC), 11);
  // A program path that has a folder gives that folder. A bare name gives the second argument.
  EXPECT_EQ(ipc::ProgramFolder("/opt/cartavo/crvgps", "/home/u"), "/opt/cartavo");
  EXPECT_EQ(ipc::ProgramFolder("crvgps", "/home/u"), "/home/u");
}

}  // namespace

namespace {

TEST(LinkOpener, WhatALinkNames) {
  testsupport::TempDir dir;
  namespace fs = std::filesystem;
  const auto touch = [&dir](const std::string& name) {
    fs::create_directories((dir / name).parent_path());
    // Each file is created with one byte of content. None is executable except the one marked
    // below.
    std::ofstream(dir / name) << "x";
  };
  touch("photos/camp.jpg");
  touch("notes.txt");
  touch("run.sh");         // a script without the executable bit
  touch("Tool.AppImage");  // extensions in any case
  touch("setup.EXE");
  touch("launch.desktop");
  touch("plainname");
  touch("marked");
  // Only marked gets the owner's execute bit, so its Program kind comes from that bit alone.
  fs::permissions(dir / "marked", fs::perms::owner_exec, fs::perm_options::add);
  fs::create_directories(dir / "folder");

  using ipc::LinkKind;
  const struct {
    std::string link;
    LinkKind kind;
    std::string target;
  } cases[] = {
      {"photos/camp.jpg", LinkKind::Document, (dir / "photos/camp.jpg").string()},   // beside the annotation file
      {"photos\\camp.jpg", LinkKind::Document, (dir / "photos/camp.jpg").string()},  // a Windows name
      {(dir / "notes.txt").string(), LinkKind::Document, (dir / "notes.txt").string()},
      {"file://" + (dir / "notes.txt").string(), LinkKind::Document, (dir / "notes.txt").string()},
      {"  notes.txt ", LinkKind::Document, (dir / "notes.txt").string()},
      {"folder", LinkKind::Document, (dir / "folder").string()},
      {"plainname", LinkKind::Document, (dir / "plainname").string()},
      {"https://example.org/trail?id=3", LinkKind::WebAddress, "https://example.org/trail?id=3"},
      {"mailto:ranger@example.org", LinkKind::WebAddress, "mailto:ranger@example.org"},
      {"www.example.org", LinkKind::WebAddress, "http://www.example.org"},
      {"run.sh", LinkKind::Program, (dir / "run.sh").string()},
      {"Tool.AppImage", LinkKind::Program, (dir / "Tool.AppImage").string()},
      {"setup.EXE", LinkKind::Program, (dir / "setup.EXE").string()},
      {"launch.desktop", LinkKind::Program, (dir / "launch.desktop").string()},
      {"marked", LinkKind::Program, (dir / "marked").string()},  // the executable bit alone
      {"../" + dir.path().filename().string() + "/run.sh", LinkKind::Program, (dir / "run.sh").string()},
      {"gone.jpg", LinkKind::Missing, (dir / "gone.jpg").string()},
      {"C:\\photos\\camp.jpg", LinkKind::Missing, (dir / "C:\\photos\\camp.jpg").string()},  // a drive is no scheme
      {"", LinkKind::Missing, dir.path().string() + "/"},
  };
  // Kind and target are both checked for every link. A missing link still gets a resolved target:
  // the folder joined with the name, with backslashes kept for the drive name, and just the folder
  // plus "/" for an empty link.
  for (const auto& c : cases) {
    const ipc::LinkTarget t = ipc::ClassifyLink(c.link, dir.path());
    EXPECT_EQ(t.kind, c.kind) << c.link;
    EXPECT_EQ(t.target, c.target) << c.link;
  }
}

}  // namespace
