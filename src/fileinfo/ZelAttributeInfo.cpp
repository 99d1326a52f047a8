/*
 * Finds a file's link target or star rating, both for TAttributeInfo and for direct callers.
 * ReadFromFile picks at most one lookup per name: a symbolic link is resolved, a link file is
 * parsed as INI text, and a media file has its rating read. A rating passes through three scales:
 * half stars from the extended attribute, the raw value as text from GetShellDetail, then stars
 * from RawRatingToStars. Failed lookups come back as empty text, 0 or false.
 */
#include "ZelAttributeInfo.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>

#include "PlatformOpen.h"
#include "ZelStreams.h"
#include "ZelBasic.h"
#include "ZelDocINI.h"

namespace fs = std::filesystem;

namespace {

// lstat looks at the link itself, so a dangling symbolic link still counts as existing and
// ReadFromFile returns true for it, with Link empty.
bool PathExists(const std::string& Name) {
  struct stat st {};
  return !Name.empty() && ::lstat(Name.c_str(), &st) == 0;
}

std::string AsciiUpper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

bool IsRatedExtension(const std::string& Ext) {
  static const char* const exts[] = {"JPG", "JFIF", "TIF", "TIFF", "MP3", "MP4",
                                     "M4A", "M4B",  "MOV", "AVI",  "WMA", "WMV"};
  for (const char* e : exts)
    if (Ext == e) return true;
  return false;
}

// Half stars (0 to 10) as the shell's raw rating values.
int32_t HalfStarsToRaw(int32_t halfStars) {
  // Indexed by whole stars. An odd half star rounds up: 7 gives (7 + 1) / 2 = 4 and so 75.
  // Anything from 10 up is held at 5 stars, which keeps the index inside the table.
  static const int32_t raw[] = {0, 1, 25, 50, 75, 99};
  if (halfStars <= 0) return 0;
  const int32_t stars = halfStars >= 10 ? 5 : (halfStars + 1) / 2;
  return raw[stars];
}

}  // namespace

TAttributeInfo::TAttributeInfo(const std::string& AFileName) {
  Tag = 0;
  Clear();
  if (!AFileName.empty()) ReadFromFile(AFileName);
}

void TAttributeInfo::Clear() {
  FileName.clear();
  Link.clear();
  Rating = 0;
}

bool TAttributeInfo::ReadFromFile(const std::string& AFileName) {
  Clear();
  // Set before the existence check, so FileName keeps the requested name even when false is
  // returned.
  FileName = AFileName;
  if (!PathExists(AFileName)) return false;
  try {
    struct stat st {};
    const std::string ext = AsciiUpper(ExtractExtNoDot(AFileName));
    // The link test comes before the extensions: a symbolic link named "x.url" yields its target,
    // not a URL read from the file behind it.
    if (::lstat(AFileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      Link = GetShortcutTarget(AFileName);
    else if (ext == "LNK")
      Link = GetShortcutTarget(AFileName);
    else if (ext == "URL")
      Link = GetInternetShortcutURL(AFileName);
    else if (ext == "DESKTOP")
      Link = GetDesktopLinkURL(AFileName);
    else if (IsRatedExtension(ext))
      Rating = GetShellRating(AFileName);
  } catch (const std::exception&) {
    // A lookup that fails leaves Link empty and Rating 0.
    Link.clear();
    Rating = 0;
  }
  return true;
}

bool GetShellFolder2(const std::string& FolderPath, std::string& Folder) {
  Folder.clear();
  std::error_code ec;
  const fs::path p = fs::canonical(FolderPath.empty() ? "." : FolderPath, ec);
  if (ec || !fs::is_directory(p, ec)) return false;
  Folder = p.string();
  return true;
}

bool GetShellDetail(const std::string& FileName, std::string& Value) {
  Value.clear();
  const size_t slash = FileName.find_last_of('/');
  std::string folder;
  // The slash stays in the folder part, so "/a.mp3" gives the folder "/" and not an empty name,
  // which would mean the current folder.
  if (!GetShellFolder2(slash == std::string::npos ? std::string(".") : FileName.substr(0, slash + 1), folder))
    return false;
  const std::string item = folder + "/" + (slash == std::string::npos ? FileName : FileName.substr(slash + 1));
  char buf[64];
  // A value longer than the buffer makes getxattr fail instead of being cut, so it counts as no
  // rating. The bytes carry no terminator of their own; the loop goes by n.
  const ssize_t n = ::getxattr(item.c_str(), "user.baloo.rating", buf, sizeof(buf) - 1);
  if (n <= 0) return false;
  int32_t half = 0;
  for (ssize_t i = 0; i < n; ++i) {
    if (buf[i] < '0' || buf[i] > '9') {
      // A NUL after at least one digit ends the number; any other non-digit, or a leading NUL,
      // rejects the value.
      if (buf[i] == '\0' && i > 0) break;
      return false;
    }
    half = half * 10 + (buf[i] - '0');
    // Checked after each digit, so half cannot overflow however many digits follow. Values from 11
    // to 1000 pass and end as 99.
    if (half > 1000) return false;
  }
  Value = std::to_string(HalfStarsToRaw(half));
  return true;
}

int32_t RawRatingToStars(int32_t v) {
  // The limits below lie between the raw values of HalfStarsToRaw, so these come back as the same
  // stars: 75 falls in 67 to 85 and gives 4.
  if (v <= 0) return v;
  if (v <= 11) return 1;
  if (v <= 35) return 2;
  if (v <= 66) return 3;
  if (v <= 85) return 4;
  return 5;
}

int32_t GetShellRating(const std::string& FileName) {
  std::string text;
  if (!GetShellDetail(FileName, text)) return 0;
  int32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return RawRatingToStars(v);
}

std::string GetShortcutTarget(const std::string& FileName) { return ResolveShellLink(FileName); }

std::string ResolveShellLink(const std::string& FileName) {
  std::error_code ec;
  if (!fs::is_symlink(FileName, ec)) return std::string();  // ".lnk": a Windows path
  const fs::path target = fs::read_symlink(FileName, ec);
  if (ec) return std::string();
  const fs::path link = fs::absolute(FileName, ec);
  if (ec) return std::string();
  // A relative target counts from the link's folder, not from the current one: "/home/a/l"
  // pointing to "../b/f" gives "/home/b/f". Only one step is followed, so a link to a link yields
  // the second link's path.
  const fs::path abs = target.is_absolute() ? target : (link.parent_path() / target);
  return ShortToLongPath(abs.lexically_normal().string());
}

std::string ShortToLongPath(const std::string& Path) {
  std::error_code ec;
  if (Path.empty() || !fs::exists(Path, ec)) return std::string();
  const fs::path p = fs::absolute(Path, ec);
  return ec ? std::string() : p.lexically_normal().string();
}

namespace {

// A link file holds its address in its first lines: only its first 64 KiB are read, so a
// large file that merely has a link file's extension is neither read whole nor held in
// memory. Read as TDocINI reads a file: the bytes as they are, a UTF-8 byte-order mark
// left out.
constexpr int64_t LinkFileReadLimit = 64 * 1024;

void LoadLinkFile(const std::string& FileName, TDocINI& Ini) {
  std::string data;
  try {
    TFileReadStream stream(FileName);
    // The size is capped before memory is taken, then cut to the bytes really read. On an open or
    // read error Ini stays empty, and the callers' ReadString falls back to its default.
    data.resize(size_t(std::min<int64_t>(stream.Size(), LinkFileReadLimit)));
    data.resize(size_t(stream.Read(data.data(), int64_t(data.size()))));
  } catch (const EFOpenError&) {
    return;
  } catch (const EReadError&) {
    return;
  }
  if (data.rfind("\xEF\xBB\xBF", 0) == 0) data.erase(0, 3);
  Ini.LoadFromText(data);
}

}  // namespace

std::string GetInternetShortcutURL(const std::string& FileName) {
  if (!IsRegularFileName(FileName)) return std::string();
  TDocINI ini;
  LoadLinkFile(FileName, ini);
  return ini.ReadString("InternetShortcut", "URL", "");
}

std::string GetDesktopLinkURL(const std::string& FileName) {
  if (!IsRegularFileName(FileName)) return std::string();
  TDocINI ini;
  LoadLinkFile(FileName, ini);
  // Desktop entries of other types end here, and so does a file that could not be loaded, since
  // the default "" is not "Link".
  if (ini.ReadString("Desktop Entry", "Type", "") != "Link") return std::string();
  return ini.ReadString("Desktop Entry", "URL", "");
}

bool OpenWithAssociatedProgram(const std::string& Path) { return OpenDocument(Path); }
