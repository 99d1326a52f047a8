// ZelFileAndDirFuncs: copying a file that may be briefly unavailable, listing the direct
// subfolders of a folder and counting files, folders and bytes below a folder.
//
// Walks never follow a link back into a folder they have already visited, and nothing here
// opens anything but regular files for reading.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "PlatformFiles.h"
#include "ZelStreams.h"

struct TDirInfoRec {
  std::string Name;  // the folder's own name
  std::string Path;  // its full path
  bool HasSubfolders = false;
};
using TDirInfoRecArr = std::vector<TDirInfoRec>;

// Copy flags.
constexpr uint32_t cfOverwrite = 1;        // replace an existing target
constexpr uint32_t cfCreateFolder = 2;     // create the target's folder when missing
constexpr uint32_t cfKeepFileTime = 4;     // give the target the source's modification time

// Raised by CopyFileWithRetry (only when asked to), with EFOpenError of ZelStreams.
class EFCreateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class EWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Copies source to target. Three attempts are made to open the source (10 ms apart). The
// target is replaced as one step: a failed copy leaves an existing target as it was. A file is
// never copied onto itself. True when afterwards the target exists with the source's size.
bool CopyFileWithRetry(const std::string& source, const std::string& target, bool raiseErrors,
                       uint32_t flags);

// True when the folder holds a subfolder that is not hidden.
bool FolderHasSubfolders(const std::string& folder);
// The direct subfolders as a file manager lists them (natural order without regard to letter
// case); empty for a missing folder.
TDirInfoRecArr ListSubfolders(const std::string& folder);

// RealPathOf and TOpenFolder come with PlatformFiles.h.

// Files, folders and bytes below the folder; false (and all outputs 0) for a missing folder.
// depth: 0 without subfolders, else 1 + the deepest subfolder's depth.
bool GetFolderStatistics(const std::string& folder, int32_t& files, int32_t& folders,
                         int64_t& totalSize, int32_t& depth, bool recursive, bool includeHidden);
bool GetFolderStatisticsEx(const std::string& folder, int32_t& totalFiles, int32_t& directFiles,
                           int32_t& totalFolders, int32_t& directFolders, int64_t& totalSize,
                           int64_t& directSize, int32_t& depth, bool includeHidden);
