#pragma once
// Mounted volumes standing in for the CD-ROM drive letters of the map discs: the
// start-up scan takes the first optical volume as the data disc, and the disc dialog
// lists them with their labels.
#include <filesystem>
#include <string>
#include <vector>

namespace maplib {

struct Volume {
  std::filesystem::path MountPoint;
  std::string Device;    // "/dev/sr0"
  std::string FsType;    // "iso9660"
  std::string Label;     // volume label, else the mount point's last component
  bool Optical = false;  // CD/DVD file system (iso9660, udf)
};

// Volumes backed by a device ("/dev/..."), read with getmntent from `mountsFile`:
// optical ones first, each group in mount order; a mount point listed twice counts
// once (the later mount hides the earlier). Labels come from the links in
// `byLabelDir` whose target is the volume's device ("\x20"-style escapes decoded).
std::vector<Volume> MountedVolumes(const std::filesystem::path& mountsFile = "/proc/self/mounts",
                                   const std::filesystem::path& byLabelDir = "/dev/disk/by-label");

// The first optical volume of the list, or nullptr.
const Volume* FirstOpticalVolume(const std::vector<Volume>& volumes);

// "\x20" escapes of udev link names decoded ("MAP\x20DISK" -> "MAP DISK").
std::string DecodeLabelEscapes(const std::string& name);

}  // namespace maplib
