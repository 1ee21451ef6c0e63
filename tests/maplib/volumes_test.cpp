/*
 * Checks that a mounts table is turned into volumes. Only entries with a device under /dev are
 * kept, optical ones first, each in table order. Labels come from the by-label links that point at
 * the device, or else from the last part of the mount point. Blanks escaped as `\040` in the table
 * and `\x20` in link names are decoded.
 */
#include "maplib/volumes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/tempdir.h"

namespace {

using namespace maplib;
namespace fs = std::filesystem;

// A mounts table as the kernel writes it: blanks in mount points as "\040".
const char* kMounts =
    "proc /proc proc rw,nosuid 0 0\n"
    "/dev/sda1 / ext4 rw,relatime 0 0\n"
    "tmpfs /run tmpfs rw 0 0\n"
    "/dev/sdb1 /media/usb vfat rw 0 0\n"
    "/dev/sr0 /media/cdrom0 iso9660 ro 0 0\n"
    "/dev/sr1 /media/Map\\040Disc udf ro 0 0\n"
    "overlay /var/lib/x overlay rw 0 0\n";

// Writes the sample table and a by-label folder of symbolic links, one of which points at a device
// the table does not mount.
struct Fixture {
  testsupport::TempDir dir;
  fs::path mounts = dir / "mounts";
  fs::path byLabel = dir / "by-label";
  Fixture() {
    std::ofstream(mounts) << kMounts;
    fs::create_directory(byLabel);
    // Link targets need not exist: the device nodes of the table are not on this machine.
    fs::create_symlink("/dev/sr0", byLabel / "UT_DISK2");
    // The link name holds a `\x20` escape, which must come out as a blank in the label.
    fs::create_symlink("/dev/sdb1", byLabel / "MY\\x20STICK");
    fs::create_symlink("/dev/sdz9", byLabel / "UNMOUNTED");
  }
};

// Of the seven table lines, proc, tmpfs and overlay are dropped, leaving four. The two optical
// volumes come first, then root and the USB stick.
TEST(MountedVolumes, OpticalFirstDevicesOnlyWithLabels) {
  Fixture f;
  std::vector<Volume> v = MountedVolumes(f.mounts, f.byLabel);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].MountPoint, "/media/cdrom0");
  EXPECT_TRUE(v[0].Optical);
  EXPECT_EQ(v[0].Label, "UT_DISK2");
  EXPECT_EQ(v[1].MountPoint, "/media/Map Disc");
  EXPECT_TRUE(v[1].Optical);
  EXPECT_EQ(v[1].Label, "Map Disc");  // no label link: the mount point's name
  EXPECT_EQ(v[2].MountPoint, "/");
  EXPECT_FALSE(v[2].Optical);
  EXPECT_EQ(v[3].MountPoint, "/media/usb");
  EXPECT_EQ(v[3].Label, "MY STICK");

  // FirstOpticalVolume returns a pointer into the given vector, here the cdrom entry.
  const Volume* first = FirstOpticalVolume(v);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Device, "/dev/sr0");
}

// A missing by-label folder still yields the volume. A missing table yields an empty list, even
// through the one-argument call.
TEST(MountedVolumes, NoOpticalVolumeAndNoTable) {
  testsupport::TempDir dir;
  std::ofstream(dir / "mounts") << "/dev/sda1 / ext4 rw 0 0\n";
  std::vector<Volume> v = MountedVolumes(dir / "mounts", dir / "none");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(FirstOpticalVolume(v), nullptr);
  EXPECT_TRUE(MountedVolumes(dir / "missing").empty());
}

// When the same mount point appears twice, the later line replaces the earlier one, so only one
// volume is listed.
TEST(MountedVolumes, AMountPointMountedTwiceCountsOnceAsTheLaterMount) {
  testsupport::TempDir dir;
  std::ofstream(dir / "mounts") << "/dev/sdc1 /media/cdrom0 ext4 rw 0 0\n"
                                   "/dev/sr0 /media/cdrom0 iso9660 ro 0 0\n";
  std::vector<Volume> v = MountedVolumes(dir / "mounts", dir / "none");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].Device, "/dev/sr0");
}

// Only `\x` followed by two hex digits is decoded. A short escape or any other backslash is kept
// as written.
TEST(DecodeLabelEscapes, HexEscapesOnly) {
  EXPECT_EQ(DecodeLabelEscapes("MAP\\x20DISK"), "MAP DISK");
  EXPECT_EQ(DecodeLabelEscapes("A\\x2fB"), "A/B");
  EXPECT_EQ(DecodeLabelEscapes("plain\\x2"), "plain\\x2");
  EXPECT_EQ(DecodeLabelEscapes("back\\slash"), "back\\slash");
}

}  // namespace
