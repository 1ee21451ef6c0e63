/*
 * Checks how Windows-style folder settings become local paths. Drive letters are looked up in a
 * DriveMap read from [DRIVES]. Relative paths are resolved against a base folder and normalised.
 * Also checks folder text with a trailing slash, and file lookup by name in any case that cannot
 * leave the given folder.
 */
#include "maplib/winpath.h"

#include <gtest/gtest.h>

#include <fstream>

#include "maplib/inifile.h"
#include "tests/support/tempdir.h"

namespace {

using namespace maplib;
namespace fs = std::filesystem;

void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

// Of these five keys, only C and e pass: XY is two letters, F is relative and G is empty.
DriveMap Drives() {
  IniFile ini;
  ini.Parse("[DRIVES]\nC=/mnt/windows\ne=/media/cdrom0/\nXY=/nope\nF=relative/path\nG=\n");
  return DriveMap::FromIni(ini);
}

TEST(DriveMap, OneLetterKeysWithAbsoluteFoldersOnly) {
  DriveMap d = Drives();
  ASSERT_EQ(d.Drives.size(), 2u);
  // Letters are found in any case.
  EXPECT_EQ(d.Find('c'), fs::path("/mnt/windows"));
  EXPECT_EQ(d.Find('E'), fs::path("/media/cdrom0/"));
  EXPECT_FALSE(d.Find('F'));
  EXPECT_FALSE(d.Find('G'));
}

// Backslashes become slashes, blanks around the setting are trimmed and `.`/`..` are resolved,
// while a trailing slash is kept. A relative setting starts at base. A drive letter is replaced by
// its mapped folder, and `C:MAPS` is taken as relative to that drive's root. An unmapped letter, a
// server share and an empty setting give no path.
TEST(ResolveSettingPath, WindowsStyleSettingsBecomeLocalPaths) {
  const fs::path base = "/opt/cartavo/bin/";
  struct Case {
    const char* setting;
    const char* expected;  // nullptr: unresolvable
  } cases[] = {
      {"..\\CACHE\\", "/opt/cartavo/CACHE/"},
      {"..\\Images", "/opt/cartavo/Images"},
      {"sub\\dir\\", "/opt/cartavo/bin/sub/dir/"},
      {"/abs/path", "/abs/path"},
      {"/abs/./x/../path/", "/abs/path/"},
      {"  /trimmed/  ", "/trimmed/"},
      {"C:\\MAPS\\", "/mnt/windows/MAPS/"},
      {"c:\\maps", "/mnt/windows/maps"},
      {"C:MAPS", "/mnt/windows/MAPS"},
      {"E:\\MAPDATA\\", "/media/cdrom0/MAPDATA/"},
      {"E:\\", "/media/cdrom0/"},
      {"E:\\..\\..\\etc", "/etc"},  // the user's own setting; normalised, not refused
      {"D:\\MAPS\\", nullptr},      // no mapping: never rooted somewhere else
      {"\\\\server\\share\\maps", nullptr},
      {"", nullptr},
      {"   ", nullptr},
  };
  DriveMap d = Drives();
  for (const Case& c : cases) {
    auto p = ResolveSettingPath(c.setting, base, d);
    if (!c.expected) {
      EXPECT_FALSE(p) << c.setting << " -> " << (p ? p->string() : "");
    } else {
      ASSERT_TRUE(p) << c.setting;
      EXPECT_EQ(p->generic_string(), c.expected) << c.setting;
    }
  }
}

TEST(ResolveSettingPath, DriveLettersNeedAMappingEvenWhenNoneIsConfigured) {
  // The two-argument call has no drive mapping, so every drive-letter setting fails.
  EXPECT_FALSE(ResolveSettingPath("C:\\CARTAVO\\CACHE\\", "/opt/cartavo/bin/"));
}

// An empty path stays empty instead of becoming a lone slash.
TEST(FolderText, AlwaysEndsWithOneSlash) {
  EXPECT_EQ(FolderText("/a/b"), "/a/b/");
  EXPECT_EQ(FolderText("/a/b/"), "/a/b/");
  EXPECT_EQ(FolderText(""), "");
}

// An exact name is returned first. Otherwise the first case-insensitive match in sorted order is
// returned: `Ut.Mi` finds `UT.MI` before `ut.mi`.
TEST(FindNoCase, ExactNameFirstThenAnyCase) {
  testsupport::TempDir dir;
  Touch(dir / "UT.MI");
  Touch(dir / "ut.mi");
  Touch(dir / "K40111G8.cvm");
  Touch(dir / "UTnames.Pnf");
  struct Case {
    const char* name;
    const char* found;  // nullptr: none
  } cases[] = {
      {"UT.MI", "UT.MI"},
      {"ut.mi", "ut.mi"},
      {"Ut.Mi", "UT.MI"},  // several case matches: the first in sorted order
      {"K40111G8.CVM", "K40111G8.cvm"},
      {"UTNAMES.PNF", "UTnames.Pnf"},
      {"ID.MI", nullptr},
  };
  for (const Case& c : cases) {
    auto p = FindNoCase(dir.path(), c.name);
    if (!c.found) {
      EXPECT_FALSE(p) << c.name;
    } else {
      ASSERT_TRUE(p) << c.name;
      EXPECT_EQ(p->filename(), c.found) << c.name;
    }
  }
  // PathNoCase falls back to the folder joined with the name as given when no file matches.
  EXPECT_EQ(PathNoCase(dir.path(), "id.mi"), dir / "id.mi");
  // A folder that does not exist gives no match instead of an error.
  EXPECT_FALSE(FindNoCase(dir / "missing folder", "UT.MI"));
}

// A name with a separator, `.`, `..`, an empty name, an absolute path or an embedded NUL is
// refused by FindNoCase, and PathNoCase gives an empty path.
TEST(FindNoCase, NamesFromDataCannotLeaveTheFolder) {
  testsupport::TempDir dir;
  fs::create_directory(dir / "db");
  Touch(dir / "secret");
  for (const char* name : {"../secret", "..\\secret", "..", ".", "", "a/b", "/etc/passwd"}) {
    EXPECT_FALSE(FindNoCase(dir / "db", name)) << name;
    EXPECT_TRUE(PathNoCase(dir / "db", name).empty()) << name;
  }
  EXPECT_FALSE(FindNoCase(dir / "db", std::string("x\0y", 3)));
}

}  // namespace
