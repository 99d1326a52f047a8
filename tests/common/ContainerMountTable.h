// Mount tables (/proc/self/mountinfo) as hosts of many containers have them: the
// system's own mounts, then for every container its overlay root (lower folders by
// the dozen in its options), its shm tmpfs, its network namespace and a secret
// volume, until the table has the number of lines asked for. The mounts the caller
// names come last, where a search of the table finds them after all the others.
//
//   std::string Table = ContainerHostMountInfo(1022, {{Device, "/dev/shm", "tmpfs"}});
#pragma once

#include <sys/sysmacros.h>
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

struct TNamedMount {
  dev_t Device;
  std::string MountPoint;
  std::string FSType;
};

inline std::string ContainerHostMountInfo(size_t Lines, const std::vector<TNamedMount>& Named) {
  std::vector<std::string> rows = {
      "22 1 252:1 / / rw,relatime shared:1 - ext4 /dev/mapper/vg-root rw,errors=remount-ro",
      "23 22 0:21 / /sys rw,nosuid,nodev,noexec,relatime shared:7 - sysfs sysfs rw",
      "24 22 0:22 / /proc rw,nosuid,nodev,noexec,relatime shared:13 - proc proc rw",
      "25 22 0:5 / /dev rw,nosuid,relatime shared:2 - devtmpfs udev rw,size=65872436k,nr_inodes=16468109,mode=755",
      "26 25 0:23 / /dev/pts rw,nosuid,noexec,relatime shared:3 - devpts devpts rw,gid=5,mode=620,ptmxmode=000",
      "27 22 0:24 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs rw,size=13179900k,mode=755",
      "28 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 cgroup2 rw",
  };
  const size_t tail = Named.size();
  auto hex = [](unsigned seed, size_t digits) {
    std::string s;
    for (size_t i = 0; i < digits; ++i) {
      seed = seed * 1103515245u + 12345u;
      s += "0123456789abcdef"[(seed >> 16) & 15];
    }
    return s;
  };
  for (unsigned n = 0; rows.size() + tail < Lines; ++n) {
    const std::string id = std::to_string(100 + rows.size());
    const std::string dev = "0:" + std::to_string(1000 + rows.size());
    const std::string c = hex(n, 64);
    std::string row;
    switch (n % 4) {
      case 0: {
        std::string lower;
        for (unsigned l = 0; l < 12; ++l)
          lower += (l ? ":" : "") + std::string("/var/lib/docker/overlay2/l/") + hex(n * 31 + l, 26);
        row = id + " 22 " + dev + " / /var/lib/docker/overlay2/" + c + "/merged rw,relatime shared:" + id +
              " - overlay overlay rw,lowerdir=" + lower + ",upperdir=/var/lib/docker/overlay2/" + c +
              "/diff,workdir=/var/lib/docker/overlay2/" + c + "/work,nouserxattr";
        break;
      }
      case 1:
        row = id + " 22 " + dev + " / /var/lib/docker/containers/" + c +
              "/mounts/shm rw,nosuid,nodev,noexec,relatime shared:" + id + " - tmpfs shm rw,size=65536k,inode64";
        break;
      case 2:
        row = id + " 27 0:4 net:[4026" + std::to_string(530000 + n) + "] /run/docker/netns/" + c.substr(0, 12) +
              " rw shared:" + id + " - nsfs nsfs rw";
        break;
      default:
        row = id + " 22 " + dev + " / /var/lib/kubelet/pods/" + c.substr(0, 8) + "-" + c.substr(8, 4) + "-" +
              c.substr(12, 4) + "-" + c.substr(16, 4) + "-" + c.substr(20, 12) +
              "/volumes/kubernetes.io~projected/kube-api-access-" + c.substr(32, 5) + " rw,relatime shared:" + id +
              " - tmpfs tmpfs rw,size=1048576k,inode64,noswap";
        break;
    }
    rows.push_back(row);
  }
  for (const TNamedMount& m : Named)
    rows.push_back(std::to_string(100 + rows.size()) + " 22 " + std::to_string(major(m.Device)) + ":" +
                   std::to_string(minor(m.Device)) + " / " + m.MountPoint + " rw,relatime - " + m.FSType + " " +
                   m.FSType + " rw");
  std::string text;
  for (const std::string& r : rows) text += r + "\n";
  return text;
}
