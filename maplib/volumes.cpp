/*
 * Lists the mounted volumes that sit on a device node and names them. MountedVolumes reads the
 * mount table with the mntent functions and keeps one entry per mount point. It then gives each
 * volume the decoded name of the by-label link that leads to its device, or else the mount point's
 * folder name. Finally it puts optical volumes first, and FirstOpticalVolume picks from that
 * ordered list.
 */
#include "maplib/volumes.h"

#include <mntent.h>

#include <cstdio>
#include <system_error>

#include "common/text1252.h"

namespace maplib {

namespace fs = std::filesystem;

std::string DecodeLabelEscapes(const std::string& name) {
  // Returns the value of one hex digit in either case, or -1 for any other character.
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // An escape needs a backslash, 'x' and two hex digits, combined as high * 16 + low; a shorter
    // or invalid sequence such as a trailing "\x4" is copied unchanged.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hex(name[i + 2]) >= 0 &&
        hex(name[i + 3]) >= 0) {
      out += static_cast<char>(hex(name[i + 2]) * 16 + hex(name[i + 3]));
      i += 3;
    } else {
      out += name[i];
    }
  }
  return out;
}

std::vector<Volume> MountedVolumes(const fs::path& mountsFile, const fs::path& byLabelDir) {
  std::vector<Volume> all;
  FILE* f = setmntent(mountsFile.c_str(), "r");
  if (!f) return all;
  while (mntent* m = getmntent(f)) {
    std::string device = m->mnt_fsname ? m->mnt_fsname : "";
    // A prefix test: only file systems named by a "/dev/" node are kept, so pseudo and network
    // mounts drop out.
    if (device.rfind("/dev/", 0) != 0) continue;
    Volume v;
    v.MountPoint = m->mnt_dir ? m->mnt_dir : "";
    v.Device = device;
    v.FsType = m->mnt_type ? m->mnt_type : "";
    v.Optical = v.FsType == "iso9660" || v.FsType == "udf";
    // The earlier entry is removed and the later one appended, so a point mounted twice takes the
    // later mount's place in the order.
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].MountPoint == v.MountPoint) {
        all.erase(all.begin() + static_cast<long>(i));
        break;
      }
    all.push_back(std::move(v));
  }
  endmntent(f);

  // Labels: each link in by-label points at a device node ("../../sr0"). The link is
  // followed by hand first, so that the comparison does not depend on the node existing;
  // then both sides are compared canonically (mounts may name /dev/cdrom, a link).
  std::error_code ec;
  std::vector<std::pair<fs::path, std::string>> labels;
  for (fs::directory_iterator it(byLabelDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    fs::path target = fs::read_symlink(it->path(), ec2);
    if (ec2) continue;
    // A relative link target is taken against the by-label folder that holds the link.
    if (target.is_relative()) target = it->path().parent_path() / target;
    labels.emplace_back(target.lexically_normal(), DecodeLabelEscapes(it->path().filename().string()));
  }
  for (Volume& v : all) {
    fs::path dev = fs::path(v.Device).lexically_normal();
    std::error_code e1;
    fs::path devCanon = fs::weakly_canonical(dev, e1);
    for (const auto& [target, label] : labels) {
      std::error_code e2;
      // Equal normalised paths match at once; the canonical comparison is tried only when the
      // volume's own device resolved without error.
      if (target == dev || (!e1 && fs::weakly_canonical(target, e2) == devCanon && !e2)) {
        v.Label = label;
        break;
      }
    }
    // For a mount point ending in '/', filename() is empty and the folder above it is used; the
    // root "/" leaves the label empty.
    if (v.Label.empty()) {
      v.Label = v.MountPoint.filename().string();
      if (v.Label.empty()) v.Label = v.MountPoint.parent_path().filename().string();
    }
  }

  // Two passes keep mount order inside the optical group and inside the rest.
  std::vector<Volume> ordered;
  for (const Volume& v : all)
    if (v.Optical) ordered.push_back(v);
  for (const Volume& v : all)
    if (!v.Optical) ordered.push_back(v);
  return ordered;
}

// The pointer refers into `volumes` and stays valid only while that vector is unchanged.
const Volume* FirstOpticalVolume(const std::vector<Volume>& volumes) {
  for (const Volume& v : volumes)
    if (v.Optical) return &v;
  return nullptr;
}

}  // namespace maplib
