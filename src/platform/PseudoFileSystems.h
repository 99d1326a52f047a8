// The kernel's pseudo file systems, known here and nowhere else.
//
// Their files are made up by the kernel when they are read: the size a file reports (0, a
// page, 80 for a message queue) says nothing of its bytes, a read may never end
// (/proc/kmsg), and none of them holds files of the user's. So folder walks never enter
// them, file dialogs never start in them, the mount table shows none of them as a volume,
// and a checksum of one of their files is the checksum of the bytes read.
//
// Mounted ones are told by the type number statfs gives. Where several file systems
// share a number, the type name of the device's mount-table entry decides: devtmpfs
// reports the number of tmpfs (and a tmpfs that a container mounts on /dev holds real
// files), lxcfs (which makes up /proc/meminfo and its neighbours in LXC containers)
// the number of FUSE like sshfs and ntfs-3g, which hold real files. tmpfs, ramfs,
// overlay and the disk file systems hold real files and are none of them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "MountTable.h"

// A pseudo file system by the type name of the mount table ("proc", "sysfs", "devtmpfs",
// "mqueue", "binfmt_misc", "fuse.lxcfs" ...).
bool IsPseudoFileSystemType(std::string_view FSType);

// File systems that are no volume of the user's: the pseudo file systems, and those in
// memory, of system images and of the desktop's services (tmpfs, ramfs, overlay, squashfs,
// autofs, hugetlbfs, fuse.gvfsd-fuse, fuse.portal).
bool IsNoVolumeFileSystemType(std::string_view FSType);

// The verdict on a mounted file system from the type number statfs gives and its device
// number (a stat's st_dev), with the mount table at hand. A shared number whose device
// the table does not list is taken for a file system of real files.
bool IsPseudoFileSystemOf(uint32_t Magic, uint64_t Device, const TMountEntries& Mounts);

// True when the file or folder (links followed) lies on a pseudo file system; false when
// it does not or cannot be examined. The verdicts that take the mount table are kept per
// device until the table changes (CurrentMountTable); any thread may ask.
bool IsOnPseudoFileSystem(const std::string& Path);
// The same for an open file.
bool IsOnPseudoFileSystemFd(int Fd);

// The same answers for a walk through many folders, kept per device.
class TPseudoFileSystemCheck {
 public:
  // Path lies on the device Device (its stat's st_dev).
  bool IsPseudo(const std::string& Path, uint64_t Device);

 private:
  std::map<uint64_t, bool> FVerdicts;
};
