// Volume information: the label of the file system a path lies on (the mount table and the
// labels of /dev/disk/by-label take the place of drive letters and volume labels).
#pragma once

#include <cstdint>
#include <string>

class TVolumeInfo {
 public:
  explicit TVolumeInfo(const std::string& FileName = std::string());

  std::string VolumeName;
  int32_t Tag = 0;

  void Clear();
  // False for an empty name (nothing changed); else true, VolumeName empty when the file
  // system has no label.
  bool ReadFromFile(const std::string& FileName);
};

// The label of the file system that holds Path; empty when it has none.
std::string GetVolumeName(const std::string& Path);
