// The 16 x 16 icons of files, folders and volumes, fetched on demand and cached, and three
// small desktop helpers (special folders, file times in local time, the properties window).
//
// Icons that depend only on the extension come from the MIME type the shared MIME database
// gives for "*." + extension and the icon theme, fetched once per upper-case extension;
// programs (EXE), icon files (ICO), folders, volumes and special folders are fetched per
// path.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "ZelBasic.h"
#include "ZelHashTables.h"

class TSysIconsImageList : public QObject {
  Q_OBJECT
 public:
  enum class TIconMode { ByExtension, ByPath };

  explicit TSysIconsImageList(QObject* AOwner = nullptr);
  ~TSysIconsImageList() override;

  // The one icon of all ordinary folders; -1 until a folder icon was had.
  int32_t FolderIconIndex = -1;

  int32_t GetFileIconIndex(const std::string& FileName);
  int32_t GetFolderIconIndex(const std::string& FolderPath);
  int32_t GetPathIconIndex(const std::string& Path);
  int32_t GetCachedIconIndex(const std::string& Ext) const;
  int32_t GetIconIndex(const std::string& NameOrExt, TIconMode Mode);

  int32_t Count() const { return static_cast<int32_t>(FIcons.size()); }
  QIcon Icon(int32_t Index) const;
  int32_t Width() const { return FIconSize; }
  int32_t Height() const { return FIconSize; }

 protected:
  // The desktop's icon for files with the extension (upper case, without dot).
  virtual QIcon FetchExtensionIcon(const std::string& Ext);
  // The icon of an existing file, folder or volume.
  virtual QIcon FetchPathIcon(const std::string& Path);

 private:
  TStrIntHashTable FCache{263};
  std::vector<QIcon> FIcons;
  int32_t FIconSize = 16;
};

// 0: the desktop folder, 1: the home folder ($HOME, or the account's where HOME names no
// folder); "" for any other kind or when unknown.
std::string GetSpecialFolderPath(int32_t Kind);

// A file time (100-ns units since 1 January 1601 UTC) in the local time zone; 0 when it
// cannot be converted.
TDateTime FileTimeToLocalDateTime(int64_t FileTime);
// The same for a Unix time of stat / statx.
TDateTime FileTimeToLocalDateTime(const struct timespec& UnixTime);

// Asks the file manager to show the properties of the file (org.freedesktop.FileManager1,
// ShowItemProperties); returns at once, nothing happens when no file manager answers.
void ShowFilePropertiesDialog(const std::string& Path);
// Replaces the D-Bus call (tests); an empty function restores it. The argument is the
// file's URI.
using TShowPropertiesFunc = std::function<void(const QString& Uri)>;
void SetShowPropertiesFunc(TShowPropertiesFunc Func);
