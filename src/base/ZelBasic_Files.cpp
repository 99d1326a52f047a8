// ZelBasic: file names, extensions, path parts, the program folder, the command line and
// byte sizes and aspect ratios as text.
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

#include "PlatformFiles.h"
#include "ZelBasic.h"

namespace {

// Only "/" separates the parts of a path; "\" and ":" are characters of a name
// ('a\b.txt', 'Meeting 10:30.txt').
inline bool IsPathSep(char c) { return c == '/'; }

// Position of the name part: behind the last "/".
size_t NameStart(std::string_view s) {
  size_t p = s.find_last_of('/');
  return p == std::string_view::npos ? 0 : p + 1;
}

// Position of the last "." that belongs to the name part, npos when there is none.
size_t LastDotOfName(std::string_view s) {
  // Searching for both characters at once shows which comes last. In "/a.b/c" that is the "/", so
  // the dot belongs to a folder and does not count.
  size_t p = s.find_last_of("/.");
  if (p == std::string_view::npos || s[p] != '.') return std::string_view::npos;
  return p;
}

// Drops every dot and lower-cases ASCII letters, so ".TXT" and "txt" compare equal; other bytes
// stay as they are.
std::string NormalizedExt(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    if (c == '.') continue;
    r += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  return r;
}

// The extension by the platform's rule: from the last "." of the name part; none when that
// dot is the name part's first character.
std::string_view PlatformExt(std::string_view fileName) {
  size_t dot = LastDotOfName(fileName);
  // A name such as ".bashrc" has no extension by this rule, though ExtractExtNoDot returns
  // "bashrc" for it.
  if (dot == std::string_view::npos || dot == NameStart(fileName)) return {};
  return fileName.substr(dot);
}

// Holds the same characters as the literal in IsValidFileName; a change to one needs the same
// change in the other.
const char* const kInvalidFileNameChars[] = {"/", "\\", ":", "*", "?", "\"", ">", "<", "|"};

// Guards gProgramFolderOverride, which ProgramFolder reads and SetProgramFolderOverride writes.
std::mutex gProgramFolderMutex;
std::string gProgramFolderOverride;

constexpr int64_t kKB = 1024;
constexpr int64_t kMB = kKB * 1024;
constexpr int64_t kGB = kMB * 1024;
constexpr int64_t kTB = kGB * 1024;

}  // namespace

// ---------------------------------------------------------------------------
// Extensions and names
// ---------------------------------------------------------------------------

bool HasExtension(std::string_view fileName, std::string_view extension) {
  // The given extension may have a dot or not, in any ASCII case. Only the last extension of the
  // name is compared, so "a.tar.gz" matches "gz" but not "tar.gz". An empty extension matches
  // names that have none.
  return NormalizedExt(PlatformExt(fileName)) == NormalizedExt(extension);
}

bool HasExtension2(std::string_view fileName, std::string_view ext1, std::string_view ext2) {
  return HasExtension(fileName, ext1) || HasExtension(fileName, ext2);
}

bool HasExtension4(std::string_view fileName, std::string_view ext1, std::string_view ext2,
                   std::string_view ext3, std::string_view ext4) {
  return HasExtension2(fileName, ext1, ext2) || HasExtension2(fileName, ext3, ext4);
}

// Keeps the letter case and, unlike HasExtension, accepts a dot at the start of the name.
std::string ExtractExtNoDot(std::string_view fileName) {
  size_t dot = LastDotOfName(fileName);
  if (dot == std::string_view::npos) return std::string();
  return std::string(fileName.substr(dot + 1));
}

// Removes the folders and the last extension only: "/a/b.tar.gz" gives "b.tar".
std::string FileNameWithoutExt(std::string_view fileName) {
  std::string_view name = fileName.substr(NameStart(fileName));
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::string(name);
  return std::string(name.substr(0, dot));  // empty for '.htaccess'
}

std::string FileNameWithoutAllExt(std::string_view fileName) {
  std::string s = FileNameWithoutExt(fileName);
  // The last extension is already gone, so cutting at the first remaining dot removes the others:
  // "b.tar" becomes "b".
  size_t dot = s.find('.');
  if (dot != std::string::npos) s.erase(dot);
  return s;
}

// The folder stays in pathAndName. A name that ends in a dot loses it and returns false, because
// its extension is empty. fileName must not be a view into either output string, since the first
// assignment would change the text still to be read.
bool SplitNameExt(std::string_view fileName, std::string& pathAndName, std::string& extension) {
  size_t dot = LastDotOfName(fileName);
  if (dot == std::string_view::npos) {
    pathAndName = std::string(fileName);
    extension.clear();
  } else {
    pathAndName = std::string(fileName.substr(0, dot));
    extension = std::string(fileName.substr(dot + 1));
  }
  return !extension.empty();
}

// The last "." is taken first, so a dotted folder above a file without extension gives an
// "extension" that holds a separator ('D:\dir.x\file' -> 'D:', 'dir', 'x\file'); callers
// rely on that.
bool SplitPathNameExt(std::string_view path, std::string& folder, std::string& name,
                      std::string& extension) {
  // The outputs are cleared before path is read, so path must not be a view into one of them.
  folder.clear();
  name.clear();
  extension.clear();
  std::string_view rest = path;
  size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) {
    extension = std::string(path.substr(dot + 1));
    rest = path.substr(0, dot);
  }
  size_t sep = rest.find_last_of('/');
  if (sep == std::string_view::npos) {
    name = std::string(rest);
    // Without a separator the result is false even if an extension was found; name and extension
    // are filled in all the same.
    return false;
  }
  folder = std::string(rest.substr(0, sep));
  name = std::string(rest.substr(sep + 1));
  return dot != std::string_view::npos;
}

// Returns one folder of the path, counted from the front from 0 or from the back from -1. For
// "/a/b/c.txt" the parts are "", "a" and "b", so both 1 and -2 give "a". An index out of range
// gives an empty text.
std::string PathFolderPart(std::string_view path, int32_t index) {
  std::string_view s = path;
  // Without its trailing "/" the last folder counts as the name part, so "/a/b/" has just the
  // parts "" and "a".
  if (!s.empty() && IsPathSep(s.back())) s.remove_suffix(1);
  s = s.substr(0, NameStart(s));
  if (!s.empty() && IsPathSep(s.back())) s.remove_suffix(1);
  TStrArray parts;
  size_t start = 0;
  // Runs one step past the end so that the part behind the last "/" is stored too.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || IsPathSep(s[i])) {
      parts.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  const int64_t n = static_cast<int64_t>(parts.size());
  if (index >= 0 && index < n) return parts[size_t(index)];
  // Negated in 64 bits, because -INT32_MIN does not fit int32_t. The first part is not reachable
  // from the back.
  if (index < 0 && -int64_t(index) < n) return parts[size_t(n + index)];
  return std::string();
}

// Counts the separators less one: "/a/b/c.txt" has three and gives 2. Paths with one or none give
// 0.
int32_t PathDepth(std::string_view path) {
  int32_t n = 0;
  for (char c : path)
    if (IsPathSep(c)) ++n;
  return n > 0 ? n - 1 : 0;
}

// Resolves "." and ".." by text alone, without asking the file system, so symbolic links are not
// followed: "/a/./b/../c" gives "a", "c". The parts are views into path, whose characters must
// outlive them. They do not show whether the path was absolute.
void LexicalPathParts(std::string_view path, std::vector<std::string_view>& parts) {
  parts.clear();
  const bool absolute = !path.empty() && IsPathSep(path[0]);
  std::string_view rest = path;
  while (!rest.empty()) {
    const size_t p = rest.find('/');
    const std::string_view part = rest.substr(0, p);
    rest = p == std::string_view::npos ? std::string_view() : rest.substr(p + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // ".." removes the part before it. With nothing left to remove it is dropped at the root of
      // an absolute path but kept in a relative one, so "../../x" stays whole.
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (!absolute) parts.push_back(part);
      continue;
    }
    parts.push_back(part);
  }
}

TStrArray InvalidFileNameChars() {
  TStrArray r;
  for (const char* c : kInvalidFileNameChars) r.emplace_back(c);
  return r;
}

std::string InvalidFileNameCharsText(std::string_view separator) {
  return Implode(InvalidFileNameChars(), separator);
}

// Only characters are tested, so an empty text passes too.
bool IsValidFileName(std::string_view text) {
  return text.find_first_of("/\\:*?\"><|") == std::string_view::npos;
}

bool IsFolder(std::string_view path) {
  if (path.empty()) return false;
  std::string p(path);
  // A trailing "/" is removed, except from the root folder "/", which would become empty.
  if (p.size() > 1 && IsPathSep(p.back())) p.pop_back();
  struct stat st {};
  // stat follows symbolic links, so a link to a folder counts as a folder. Any failure, such as a
  // missing path, gives false.
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---------------------------------------------------------------------------
// Program folder and command line
// ---------------------------------------------------------------------------

std::string ProgramFolder() {
  {
    // The inner block ends the lock before GetProgramFolder is called. The override is returned as
    // a copy made while the lock is held.
    std::lock_guard<std::mutex> lock(gProgramFolderMutex);
    if (!gProgramFolderOverride.empty()) return gProgramFolderOverride;
  }
  return GetProgramFolder();
}

std::string ApplicationFolder() { return ProgramFolder(); }

void SetProgramFolderOverride(const std::string& folder) {
  std::lock_guard<std::mutex> lock(gProgramFolderMutex);
  // An empty folder switches the override off again. Any other gets a closing "/", so file names
  // can be appended directly.
  gProgramFolderOverride = folder;
  if (!gProgramFolderOverride.empty() && gProgramFolderOverride.back() != '/')
    gProgramFolderOverride += '/';
}

bool RunsFromZipFolder() {
  // An archive is unpacked (or mounted as a real folder) before anything in it can run here,
  // so the program folder is always a real folder.
  return false;
}

// The whole argument must equal param, case included. If the command line cannot be read, the
// answer is false.
bool HasCommandLineParam(std::string_view param) {
  std::string cmdline;
  if (!ReadWholeFile("/proc/self/cmdline", cmdline)) return false;
  // NUL-separated; the first entry is the program itself.
  size_t pos = cmdline.find('\0');
  while (pos != std::string::npos && pos + 1 <= cmdline.size()) {
    size_t start = pos + 1;
    // The final NUL has no entry behind it, so the search ends there.
    if (start >= cmdline.size()) break;
    size_t end = cmdline.find('\0', start);
    std::string_view arg(cmdline.data() + start,
                         (end == std::string::npos ? cmdline.size() : end) - start);
    if (arg == param) return true;
    // Moves to the NUL that ends this argument; npos after an unterminated last one ends the loop.
    pos = end;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Sizes and ratios
// ---------------------------------------------------------------------------

std::string FormatByteSize(int64_t count) {
  if (count < 1000) return std::to_string(count) + " Byte";
  // The unit follows the number of decimal digits, while the divisor is a power of 1024. So 1000
  // bytes are already shown in KB, as 1000 / 1024 = 0.9765625 with three decimals asked for.
  const int digits = static_cast<int>(std::to_string(count).size());
  double divisor;
  const char* suffix;
  if (digits <= 6) { divisor = double(kKB); suffix = " KB"; }
  else if (digits <= 9) { divisor = double(kMB); suffix = " MB"; }
  else if (digits <= 12) { divisor = double(kGB); suffix = " GB"; }
  else { divisor = double(kTB); suffix = " TB"; }
  return FormatFloatFixed(double(count) / divisor, 3, true) + suffix;
}

std::string FormatSize(TSizeType sizeType, int32_t decimals, bool appendUnit, int64_t count,
                       bool thousandSeparators) {
  TSizeType unit = sizeType;
  // Here the unit changes at powers of 1024, unlike in FormatByteSize: 1000 stays in bytes and
  // 1024 becomes KB. Negative counts stay in bytes.
  if (unit == sizeTypeBestUnit) {
    if (count < kKB) unit = sizeTypeByte;
    else if (count < kMB) unit = sizeTypeKB;
    else if (count < kGB) unit = sizeTypeMB;
    else if (count < kTB) unit = sizeTypeGB;
    else unit = sizeTypeTB;
  }
  int64_t unitSize;
  const char* suffix;
  switch (unit) {
    case sizeTypeKB: unitSize = kKB; suffix = " KB"; break;
    case sizeTypeMB: unitSize = kMB; suffix = " MB"; break;
    case sizeTypeGB: unitSize = kGB; suffix = " GB"; break;
    case sizeTypeTB: unitSize = kTB; suffix = " TB"; break;
    default: unitSize = 1; suffix = " Byte"; break;
  }
  std::string s;
  if (decimals > 0 || thousandSeparators) {
    // Bytes are written without decimals, whatever the caller asked for.
    if (unitSize == 1) s = FormatFloatFixed(double(count), 0, thousandSeparators);
    else s = FormatFloatFixed(double(count) / double(unitSize), decimals, thousandSeparators);
  } else {
    // Integer division cuts the rest off: 1536 in KB gives 1, while one decimal would divide to
    // 1.5.
    s = std::to_string(count / unitSize);
  }
  if (appendUnit) s += suffix;
  return s;
}

int32_t GreatestCommonDivisor(int32_t a, int32_t b) {
  // Works on absolute values in 64 bits, because -INT32_MIN does not fit int32_t. 1920 and 1080
  // leave the remainders 840, 240, 120 and 0, so the result is 120.
  int64_t x = a < 0 ? -int64_t(a) : a, y = b < 0 ? -int64_t(b) : b;
  while (y != 0) {
    int64_t t = x % y;
    x = y;
    y = t;
  }
  // Only 2^31 can exceed the limit, for instance from INT32_MIN and 0. Two zeros give 0.
  return x > INT32_MAX ? INT32_MAX : int32_t(x);
}

// Mode 1 writes the quotient, mode 2 the reduced pair, and other modes the pair unless both of its
// numbers are large. A zero side gives an empty text, which also rules out dividing by zero below.
std::string FormatAspectRatio(int32_t a, int32_t b, int32_t mode, bool largerFirst,
                              std::string_view separator) {
  if (a == 0 || b == 0) return std::string();
  const std::string sep(separator);
  if (a == b) return mode == 1 ? FormatFloatFixed(1.0, 2, false) : "1" + sep + "1";
  if (mode == 1) {
    double q = (largerFirst && b > a) ? double(b) / double(a) : double(a) / double(b);
    return FormatFloatFixed(q, 2, false);
  }
  const int64_t g = GreatestCommonDivisor(a, b);
  int64_t x = a / g, y = b / g;
  int64_t first = x, second = y;
  // Puts the larger number in front, so 1080 by 1920 reads 16 and 9 instead of 9 and 16.
  if (largerFirst && y > x) { first = y; second = x; }
  // 1920 by 1080 reduces to 16 and 9 and stays a pair. 1366 by 768 reduces to 683 and 384, both at
  // least 20, so the quotient of about 1.78 is written instead.
  if (mode != 2 && x >= 20 && y >= 20) return FormatFloatFixed(double(first) / double(second), 2, false);
  return std::to_string(first) + sep + std::to_string(second);
}
