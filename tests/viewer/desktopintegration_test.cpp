/*
 * Tests the viewer's desktop integration. Registering the annotation file type writes a
 * shared-MIME package and a desktop entry under a given data folder. The user data folder is taken
 * from XDG_DATA_HOME or from HOME. SingleInstance finds a running copy through a lock under
 * XDG_RUNTIME_DIR. The tests that change environment variables save them first and restore or
 * unset them at the end, so later tests see the process environment as it was.
 */
#include "viewer/desktopintegration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/tempdir.h"

namespace {

// Reads the whole file as text. A file that cannot be opened gives an empty string, so the find
// checks below fail instead of crashing.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DesktopIntegration, RegistersTheAnnotationFileTypeInTheUsersDataFolder) {
  testsupport::TempDir dir;
  std::string error;
  ASSERT_TRUE(viewer::RegisterAnnotationFileType(dir.path(), "/opt/my maps/cartavo", error)) << error;
  const std::string mime = Slurp(dir / "mime" / "packages" / "cartavo-hwp.xml");
  EXPECT_NE(mime.find("<glob pattern=\"*.hwp\"/>"), std::string::npos);
  EXPECT_NE(mime.find("Hypertext WayPoint"), std::string::npos);
  const std::string desktop = Slurp(dir / "applications" / "cartavo.desktop");
  // The program path holds a space, so the Exec line must quote it; %f is the desktop-entry field
  // for the one file opened.
  EXPECT_NE(desktop.find("Exec=\"/opt/my maps/cartavo\" %f\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("MimeType=application/x-cartavo-hwp;"), std::string::npos);
  // A data folder that is a file cannot take the entries: reported, not thrown.
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(viewer::RegisterAnnotationFileType(dir / "file", "/usr/bin/cartavo", error));
  EXPECT_FALSE(error.empty());
}

TEST(DesktopIntegration, UserDataFolderFollowsXdg) {
  const char* oldData = std::getenv("XDG_DATA_HOME");
  const std::string saved = oldData ? oldData : "";
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
  EXPECT_EQ(viewer::UserDataFolder(), std::filesystem::path("/tmp/xdg-data"));
  // A relative XDG_DATA_HOME is ignored, so the folder falls back to HOME followed by
  // .local/share.
  setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(viewer::UserDataFolder(), std::filesystem::path("/home/someone/.local/share"));
  if (oldData)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  if (oldHome)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
}

TEST(SingleInstance, ASecondCopyFindsTheFirst) {
  testsupport::TempDir dir;
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  {
    viewer::SingleInstance first;
    EXPECT_FALSE(first.OtherCopyRunning());
    viewer::SingleInstance second;  // another open file description: flock refuses it
    EXPECT_TRUE(second.OtherCopyRunning());
  }
  viewer::SingleInstance again;  // the first one ended
  EXPECT_FALSE(again.OtherCopyRunning());
  // Points the runtime folder at a path that does not exist, so the lock file cannot be created
  // there.
  setenv("XDG_RUNTIME_DIR", (dir / "missing").c_str(), 1);
  viewer::SingleInstance nowhere;  // cannot make the lock: runs anyway
  EXPECT_FALSE(nowhere.OtherCopyRunning());
  if (old)
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
