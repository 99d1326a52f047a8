// Which folders lie on the kernel's pseudo file systems, judged by the file
// system type that findmnt reports for the mounts of this machine.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "Judges.h"
#include "MountTable.h"
#include "PlatformFiles.h"
#include "PseudoFileSystems.h"
#include "RunCommand.h"

namespace {

// The kernel's own file systems, whose files it makes up when they are read.
// tmpfs, ramfs, overlay and the disk file systems hold real files.
const std::set<std::string> kKernelTypes = {
    "proc",  "sysfs",   "devtmpfs", "devpts", "cgroup",      "cgroup2",  "securityfs", "pstore",   "bpf",
    "debugfs", "tracefs", "mqueue", "configfs", "fusectl", "binfmt_misc", "efivarfs", "selinuxfs", "smackfs",
    "nsfs",  "rpc_pipefs"};

// The mount points below the system's own folders (not the user's volumes), each
// with the type of the file system that is mounted there last (findmnt --target
// gives the one a path reaches).
std::vector<std::pair<std::string, std::string>> SystemMounts() {
  std::vector<std::pair<std::string, std::string>> r;
  std::istringstream targets(CommandOutput("findmnt -rn -o TARGET"));
  std::set<std::string> seen;
  for (std::string line; std::getline(targets, line);) {
    const std::string target = DecodeUdevEscapes(line);
    bool system = target == "/";
    for (const std::string root : {"/proc", "/sys", "/dev", "/run", "/tmp"})
      system = system || target == root || target.rfind(root + "/", 0) == 0;
    if (!system || !seen.insert(target).second) continue;
    // Mounts over mounts give a line each, the top one last.
    std::istringstream types(CommandOutput("findmnt -n -o FSTYPE --target '" + target + "'"));
    std::string type;
    for (std::string t; std::getline(types, t);) type = t;
    r.emplace_back(target, type);
  }
  return r;
}

TEST(PseudoFileSystems, FolderChecksFollowTheMountedFileSystem) {
  REQUIRE_JUDGE("findmnt");
  const auto mounts = SystemMounts();
  std::set<std::string> types;
  for (const auto& [target, type] : mounts) {
    // An automount point becomes what is mounted once it is entered.
    if (type == "autofs") continue;
    SCOPED_TRACE(target + " (" + type + ")");
    const bool kernel = kKernelTypes.count(type) > 0;
    EXPECT_EQ(IsPseudoFileSystemFolder(target), kernel);
    EXPECT_EQ(IsOnPseudoFileSystem(target), kernel);
    EXPECT_EQ(IsPseudoFileSystemType(type), kernel);
    types.insert(type);
  }
  // Every machine has these two.
  EXPECT_EQ(types.count("proc"), 1u);
  EXPECT_EQ(types.count("sysfs"), 1u);
}

}  // namespace
