// Fuzz target for the mount-table reader: any bytes parse without a fault into entries
// whose mount points are absolute, each found again by its device number and judged
// by the type numbers that several file systems share; udev escapes never grow a name.
// fuzz-link: platform
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <sys/sysmacros.h>

#include "MountTable.h"
#include "PseudoFileSystems.h"

static void Fault(const char* what) {
  std::fprintf(stderr, "mount table fault: %s\n", what);
  std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TMountEntries m = ParseMountInfo(text);
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  if (m.size() > lines) Fault("more entries than lines");
  for (const auto& e : m) {
    if (e.MountPoint.empty() || e.MountPoint[0] != '/') Fault("relative mount point");
    if (e.MountPoint.size() > size) Fault("mount point longer than the input");
    (void)IsNoVolumeFileSystemType(e.FSType);
  }
  // The first entries only: each lookup walks the whole table.
  for (size_t i = 0; i < m.size() && i < 64; ++i) {
    const uint64_t device = makedev(m[i].Major, m[i].Minor);
    const TMountEntry* found = FindMountOfDevice(m, device);
    if (found == nullptr || found->Major != m[i].Major || found->Minor != m[i].Minor) Fault("device not found again");
    const bool lxcfs = IsPseudoFileSystemOf(0x65735546, device, m);
    const bool devtmpfs = IsPseudoFileSystemOf(0x01021994, device, m);
    if (lxcfs != devtmpfs || lxcfs != IsPseudoFileSystemType(found->FSType)) Fault("shared number judged apart from the type");
  }
  (void)FindMountOf(m, "/");
  (void)FindMountOf(m, "relative/path");
  if (DecodeUdevEscapes(text).size() > size) Fault("escapes grew the name");
  return 0;
}
