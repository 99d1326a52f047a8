// The mount table and the labels of file systems: where Linux keeps what Windows calls
// drives and volume labels.
//
// Both sources can be pointed at fixture trees (SetMountTableRoots), so that tests see a
// mount table and a /dev/disk/by-label folder of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TMountEntry {
  uint32_t Major = 0;
  uint32_t Minor = 0;
  std::string MountPoint;  // unescaped
  std::string FSType;
  std::string Source;      // the mounted device or pseudo source, unescaped
};
using TMountEntries = std::vector<TMountEntry>;

// Lines of /proc/self/mountinfo; malformed lines are skipped.
TMountEntries ParseMountInfo(std::string_view Text);
// The current mount table (empty when it cannot be read), read now.
TMountEntries ReadMountTable();

// The mount table as read last, read again only when it may have changed: the kernel
// reports every change of /proc/self/mountinfo to poll() on a descriptor held open
// for that; a table in another file (SetMountTableRoots) is read again when its
// inode, size or times change. Every read gives a new table, so that what a caller
// derives from the table can be kept while it gets the same one. Any thread may call it.
std::shared_ptr<const TMountEntries> CurrentMountTable();

// The mount a path lies on: the entry whose device number is the path's (the last such
// entry that contains the path, else the last of them), else the longest mount point that
// contains the path. nullptr when nothing fits.
const TMountEntry* FindMountOf(const TMountEntries& Mounts, const std::string& Path);

// The mount of a file system by its device number (a stat's st_dev): the last entry of
// that major:minor (its bind mounts share the file system and its type). nullptr when
// none has it.
const TMountEntry* FindMountOfDevice(const TMountEntries& Mounts, uint64_t Device);

// The label of a device from the links in the by-label folder ("\x20" escapes decoded);
// empty when it has none.
std::string DeviceLabel(const std::string& Device);

// The label of the file system a path lies on; empty when it has none or the path is not
// found. It and UserVolumeMountPoints take the table from CurrentMountTable: the file
// list asks for every file it shows.
std::string VolumeLabelOfPath(const std::string& Path);

// The mount points a user sees as volumes: below /media, /run/media and /mnt, without
// the file systems that are no volumes (IsNoVolumeFileSystemType), in mount-table order.
std::vector<std::string> UserVolumeMountPoints();

// Points the readers at other files: the mountinfo file and the device folder ("/dev",
// whose disk/by-label holds the labels). Empty strings restore the system's. The
// next CurrentMountTable reads the table again.
void SetMountTableRoots(const std::string& MountInfoFile, const std::string& DevFolder);

// Undoes udev's escapes ("\x20" and the like) in a link name.
std::string DecodeUdevEscapes(std::string_view Name);
