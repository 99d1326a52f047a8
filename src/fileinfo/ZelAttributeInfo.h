// Attribute information of a file: the target of a link or internet shortcut, or the star
// rating of a picture, music or video file.
//
// On the Linux desktop a link is a symbolic link (its target made absolute; empty when it
// dangles), a desktop entry of Type=Link (its URL) or a ".url" file ("InternetShortcut" /
// "URL"). Windows shortcut files (".lnk") name Windows paths and give no target. The rating
// is the desktop's "user.baloo.rating" attribute (0 to 10 half stars), taken as the shell's
// raw values 1, 25, 50, 75 and 99 and turned into stars.
#pragma once

#include <cstdint>
#include <string>

class TAttributeInfo {
 public:
  explicit TAttributeInfo(const std::string& FileName = std::string());
  TAttributeInfo(const TAttributeInfo&) = delete;
  TAttributeInfo& operator=(const TAttributeInfo&) = delete;

  std::string FileName;
  std::string Link;
  int32_t Rating = 0;
  int32_t Tag = 0;

  void Clear();
  // False for a name that is neither a file nor a folder; never raises.
  bool ReadFromFile(const std::string& AFileName);
};

// The folder of the file system that holds the file's attributes (the folder made absolute,
// links resolved); false when it is no folder.
bool GetShellFolder2(const std::string& FolderPath, std::string& Folder);
// The raw rating of a file as text ("1" to "99"); false when the file has none or its file
// system keeps no user attributes.
bool GetShellDetail(const std::string& FileName, std::string& Value);
// 0 to 5 stars.
int32_t GetShellRating(const std::string& FileName);
// Stars of a raw rating: 1 for 1-11, 2 for 12-35, 3 for 36-66, 4 for 67-85, 5 above;
// values of 0 or less unchanged.
int32_t RawRatingToStars(int32_t Raw);
// The target of a link file; empty when it cannot be resolved.
std::string GetShortcutTarget(const std::string& FileName);
std::string ResolveShellLink(const std::string& FileName);
// The path with every link resolved; empty when it does not exist.
std::string ShortToLongPath(const std::string& Path);
// "InternetShortcut" / "URL" of a ".url" file (names compared case-sensitively).
std::string GetInternetShortcutURL(const std::string& FileName);
// The URL key of a desktop entry of Type=Link.
std::string GetDesktopLinkURL(const std::string& FileName);

// Opens a file or folder with the program the desktop associates with it; false without a
// desktop opener or when it failed.
bool OpenWithAssociatedProgram(const std::string& Path);
