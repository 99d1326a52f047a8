// Fuzz target for the mount-table reader: any bytes parse without a fault into entries
// whose mount points are absolute; udev escapes never grow a name.
// fuzz-link: platform
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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
  (void)FindMountOf(m, "/");
  (void)FindMountOf(m, "relative/path");
  if (DecodeUdevEscapes(text).size() > size) Fault("escapes grew the name");
  return 0;
}
