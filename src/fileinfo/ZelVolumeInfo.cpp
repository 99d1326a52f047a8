/*
 * Looks up the label of the file system a path lies on and turns a std::exception from the lookup
 * into an empty label, the same as no label.
 */
#include "ZelVolumeInfo.h"

#include <exception>

#include "MountTable.h"

TVolumeInfo::TVolumeInfo(const std::string& FileName) {
  Tag = 0;
  Clear();
  if (!FileName.empty()) ReadFromFile(FileName);
}

void TVolumeInfo::Clear() { VolumeName.clear(); }

bool TVolumeInfo::ReadFromFile(const std::string& FileName) {
  if (FileName.empty()) return false;
  Clear();
  VolumeName = GetVolumeName(FileName);
  return true;
}

std::string GetVolumeName(const std::string& Path) {
  try {
    return VolumeLabelOfPath(Path);
  } catch (const std::exception&) {
    return std::string();
  }
}
