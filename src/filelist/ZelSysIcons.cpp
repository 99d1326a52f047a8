/*
 * Hands out indexes into a growing list of icons and holds a few desktop helpers for folders, file
 * times and the properties window. The index lookups end in GetIconIndex, which answers extensions
 * from the cache where it can and otherwise fetches an icon and appends it. Extension results are
 * shared, while each successful path lookup appends an entry of its own. Entries are not removed
 * or reordered, so an index stays valid as long as the list lives. The helpers after the class
 * code do not use the list.
 */
#include "ZelSysIcons.h"

#include "ZelFileFinderObjects.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>
#include <cstdlib>
#include <sys/stat.h>

#include "MountTable.h"
#include "PlatformFiles.h"

namespace {

TShowPropertiesFunc ShowPropertiesFunc;

// Tries the exact icon of the MIME type, then the generic one of its family, and takes the
// provider's icon only when the theme has neither.
QIcon ThemeIconOf(const QMimeType& mime, QFileIconProvider::IconType fallback) {
  QIcon icon = QIcon::fromTheme(mime.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(mime.genericIconName());
  if (icon.isNull()) icon = QFileIconProvider().icon(fallback);
  return icon;
}

// Plain text comparison, so Path must be absolute and clean: "/media/x/" would not match the mount
// point "/media/x".
bool IsVolumeRoot(const std::string& Path) {
  if (Path == "/") return true;
  for (const auto& m : UserVolumeMountPoints())
    if (m == Path) return true;
  return false;
}

}  // namespace

TSysIconsImageList::TSysIconsImageList(QObject* AOwner) : QObject(AOwner) {}

TSysIconsImageList::~TSysIconsImageList() = default;

int32_t TSysIconsImageList::GetFileIconIndex(const std::string& FileName) {
  // Cutting the folders off first keeps a dot in a folder name from counting: "/a.b/readme" is
  // looked up as "readme".
  const size_t slash = FileName.find_last_of('/');
  const std::string name = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
  // Upper case makes "a.txt" and "b.TXT" share the one cache entry "TXT".
  const std::string ext = UTF8UpperCase(ExtractExtNoDot(name));
  // EXE and ICO files may each look different, so they go by their full path; such a file must
  // exist, or the result is -1.
  if (ext != "EXE" && ext != "ICO") return GetIconIndex(ext, TIconMode::ByExtension);
  return GetIconIndex(FileName, TIconMode::ByPath);
}

int32_t TSysIconsImageList::GetFolderIconIndex(const std::string& FolderPath) {
  // The first successful fetch decides the icon for all later folders, whatever their path; after
  // a failure the index is still -1 and the next call tries again.
  if (FolderIconIndex == -1) FolderIconIndex = GetIconIndex(FolderPath, TIconMode::ByPath);
  return FolderIconIndex;
}

int32_t TSysIconsImageList::GetPathIconIndex(const std::string& Path) {
  return GetIconIndex(Path, TIconMode::ByPath);
}

int32_t TSysIconsImageList::GetCachedIconIndex(const std::string& Ext) const {
  // Only looks and never fetches. Ext must be in upper case, as GetFileIconIndex stores it.
  return FCache.Get(Ext, -1);
}

int32_t TSysIconsImageList::GetIconIndex(const std::string& NameOrExt, TIconMode Mode) {
  if (Mode == TIconMode::ByExtension) {
    int32_t cached;
    if (FCache.TryGet(NameOrExt, cached)) return cached;
  }
  const QIcon icon = Mode == TIconMode::ByExtension ? FetchExtensionIcon(NameOrExt) : FetchPathIcon(NameOrExt);
  if (icon.isNull()) return -1;  // nothing cached: a later call asks again
  FIcons.push_back(icon);
  // The index of the icon just appended: with three icons before, Count() is now 4 and the index
  // 3.
  const int32_t index = Count() - 1;
  if (Mode == TIconMode::ByExtension) FCache.Put(NameOrExt, index);
  return index;
}

QIcon TSysIconsImageList::Icon(int32_t Index) const {
  // A failed lookup's -1 ends here as an empty icon, so callers may pass it on unchecked.
  if (Index < 0 || Index >= Count()) return QIcon();
  return FIcons[static_cast<size_t>(Index)];
}

QIcon TSysIconsImageList::FetchExtensionIcon(const std::string& Ext) {
  // The name alone decides: the disk is not touched.
  const QMimeType mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("*.") + QString::fromStdString(Ext),
                                                         QMimeDatabase::MatchExtension);
  return ThemeIconOf(mime, QFileIconProvider::File);
}

QIcon TSysIconsImageList::FetchPathIcon(const std::string& Path) {
  const QFileInfo info(QString::fromStdString(Path));
  // The null icon becomes -1 in GetIconIndex. A symbolic link whose target is gone counts as not
  // existing too.
  if (!info.exists()) return QIcon();
  QFileIconProvider provider;
  if (info.isDir()) {
    // cleanPath takes away trailing slashes and ".." parts, which the text comparison in
    // IsVolumeRoot depends on.
    if (IsVolumeRoot(QDir::cleanPath(info.absoluteFilePath()).toStdString())) {
      QIcon icon = QIcon::fromTheme(QStringLiteral("drive-harddisk"));
      return icon.isNull() ? provider.icon(QFileIconProvider::Drive) : icon;
    }
    QIcon icon = QIcon::fromTheme(QStringLiteral("folder"));
    return icon.isNull() ? provider.icon(QFileIconProvider::Folder) : icon;
  }
  const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
  return ThemeIconOf(mime, QFileIconProvider::File);
}

std::string GetSpecialFolderPath(int32_t Kind) {
  QString p;
  if (Kind == 0)
    p = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  else if (Kind == 1)
    p = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
  else
    return std::string();
  // Where HOME names no absolute folder, Qt takes the root (or a folder below the working
  // one) for the home: the home is the account's then, as for the program's other folders of
  // the user, and the desktop lies in it where Qt finds it in its own; without an account's
  // home there is neither.
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const std::string account = GetAccountHomeFolder();
    if (account.empty()) return std::string();
    const QString qtHome = QFileInfo(QDir::homePath()).absoluteFilePath();
    p = QDir::cleanPath(QString::fromStdString(account) + QDir(qtHome).relativeFilePath(QFileInfo(p).absoluteFilePath()));
  }
  return p.toStdString();
}

TDateTime FileTimeToLocalDateTime(const struct timespec& UnixTime) {
  return UnixTimeToLocalDateTime(UnixTime.tv_sec, UnixTime.tv_nsec);
}

TDateTime FileTimeToLocalDateTime(int64_t FileTime) {
  // 100-ns ticks between 1601-01-01 and 1970-01-01.
  constexpr int64_t UnixEpochTicks = 116444736000000000LL;
  if (FileTime < 0) return 0;
  const int64_t ticks = FileTime - UnixEpochTicks;
  int64_t sec = ticks / 10000000;
  int64_t rest = ticks % 10000000;
  // Division truncates towards zero, so times before 1970 leave a negative rest, which tv_nsec
  // must not have. One second is borrowed: -1 tick gives sec 0 and rest -1, then sec -1 and rest
  // 9999999.
  if (rest < 0) {
    rest += 10000000;
    --sec;
  }
  struct timespec ts {};
  ts.tv_sec = static_cast<time_t>(sec);
  ts.tv_nsec = static_cast<long>(rest * 100);
  return FileTimeToLocalDateTime(ts);
}

void SetShowPropertiesFunc(TShowPropertiesFunc Func) { ShowPropertiesFunc = std::move(Func); }

void ShowFilePropertiesDialog(const std::string& Path) {
  QString p = QString::fromStdString(Path).trimmed();
  // Drops one trailing slash; the size check keeps "/" itself.
  if (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
  if (p.isEmpty()) return;
  const QString uri = QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath()).toString(QUrl::FullyEncoded);
  if (ShowPropertiesFunc) {
    ShowPropertiesFunc(uri);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
  call << QStringList{uri} << QString();
  // NoBlock sends the message without waiting for a reply, so a slow file manager does not hold up
  // the caller.
  QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}
