#include "PlatformFiles.h"

#include <algorithm>
#include <bit>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <thread>

#include "PseudoFileSystems.h"

namespace {

constexpr std::size_t WriteBufferSize = 256 * 1024;

std::string ErrnoText(int Err) {
  return std::string(std::strerror(Err));
}

int DefaultOpen(const char* path, int flags) { return ::open(path, flags); }

std::atomic<TFileOpenFunc> GFileOpenFunc{&DefaultOpen};

std::string WithSlash(std::string Folder) {
  if (Folder.empty() || Folder.back() != '/') Folder += '/';
  return Folder;
}

// Folder part of a path including the trailing "/"; "./" for a bare name.
std::string FolderOf(const std::string& FileName) {
  auto p = FileName.rfind('/');
  if (p == std::string::npos) return "./";
  return FileName.substr(0, p + 1);
}

std::string NameOf(const std::string& FileName) {
  auto p = FileName.rfind('/');
  return p == std::string::npos ? FileName : FileName.substr(p + 1);
}

// A name fragment unlikely to repeat: process id, a counter and the clock.
std::string UniqueSuffix() {
  static std::atomic<uint64_t> Counter{0};
  uint64_t n = Counter.fetch_add(1);
  uint64_t t = static_cast<uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  uint64_t mix = (t * 0x9E3779B97F4A7C15ull) ^ (n << 20) ^ static_cast<uint64_t>(getpid());
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d.%llu.%06llx", static_cast<int>(getpid()),
                static_cast<unsigned long long>(n),
                static_cast<unsigned long long>(mix & 0xFFFFFF));
  return buf;
}

// Hidden name beside the target that stays within the 255-byte name limit.
std::string TempNameBeside(const std::string& FileName, const char* Tag) {
  std::string name = NameOf(FileName);
  if (name.size() > 150) name.resize(150);
  return FolderOf(FileName) + "." + name + "." + Tag + "." + UniqueSuffix();
}

bool WriteAll(int Fd, const char* Data, std::size_t Size, int& Err) {
  while (Size > 0) {
    ssize_t w = ::write(Fd, Data, Size);
    if (w < 0) {
      if (errno == EINTR) continue;
      Err = errno;
      return false;
    }
    if (w == 0) {
      Err = ENOSPC;
      return false;
    }
    Data += w;
    Size -= static_cast<std::size_t>(w);
  }
  return true;
}

void SyncFolder(const std::string& Folder) {
  int fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);  // best effort: some file systems refuse syncing folders
    ::close(fd);
  }
}

// Closes a descriptor on a thread of its own, so that the caller does not wait while
// closing it frees a large file that has no name left.
void CloseInBackground(int Fd) {
  try {
    std::thread([Fd] { ::close(Fd); }).detach();
  } catch (const std::exception&) {
    ::close(Fd);
  }
}

// Where a folder lives: its device and, where the kernel tells it, its mount. A bind
// mount of a folder of the same file system has the same device but its own mount.
struct TMountIdentity {
  dev_t Device = 0;
  uint64_t MountID = 0;
  bool HasMountID = false;
  bool operator==(const TMountIdentity& O) const {
    return Device == O.Device && (!HasMountID || !O.HasMountID || MountID == O.MountID);
  }
};

bool MountIdentityOf(int Fd, TMountIdentity& Id) {
  struct stat st;
  if (::fstat(Fd, &st) != 0) return false;
  Id.Device = st.st_dev;
  struct statx sx;
  if (::statx(Fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) == 0 && (sx.stx_mask & STATX_MNT_ID)) {
    Id.MountID = sx.stx_mnt_id;
    Id.HasMountID = true;
  }
  return true;
}

// Removes Name below ParentFd without following links and without descending into a
// folder mounted from elsewhere (another file system or a bind mount), as
// "rm --one-file-system" does; such a folder and the folders above it stay, and the
// result is false. Root is the identity of the tree's top folder (null for the top itself).
bool RemoveTreeAt(int ParentFd, const char* Name, const TMountIdentity* Root) {
  struct stat st;
  if (::fstatat(ParentFd, Name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(ParentFd, Name, 0) == 0 || errno == ENOENT;
  int fd = ::openat(ParentFd, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  TMountIdentity here;
  if (!MountIdentityOf(fd, here) || (Root && !(here == *Root))) {
    ::close(fd);
    return false;
  }
  const TOpenFolder d(::fdopendir(fd));
  if (!d) {
    ::close(fd);
    return false;
  }
  bool ok = true;
  while (struct dirent* e = ::readdir(d.get())) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (!RemoveTreeAt(::dirfd(d.get()), e->d_name, Root ? Root : &here)) ok = false;
  }
  if (ok && ::unlinkat(ParentFd, Name, AT_REMOVEDIR) != 0 && errno != ENOENT) ok = false;
  return ok;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TAtomicFileWriter

TAtomicFileWriter::TAtomicFileWriter(const std::string& FileName) : FTarget(FileName) {
  if (FileName.empty() || FileName.back() == '/') {
    Fail("No file name given", EINVAL);
    return;
  }
  struct stat st;
  if (::lstat(FTarget.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Replace the file the link points to, not the link itself.
    if (std::string real = RealPathOf(FTarget); !real.empty()) FTarget = std::move(real);
  }
  if (::stat(FTarget.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      Fail("Cannot replace \"" + FTarget + "\"", S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
      return;
    }
    FHadOldFile = true;
    FOldMode = st.st_mode & 07777;
    FOldUid = st.st_uid;
    FOldGid = st.st_gid;
  } else if (errno != ENOENT) {
    Fail("Cannot write \"" + FTarget + "\"", errno);
    return;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tmp = TempNameBeside(FTarget, "tmp");
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      FFd = fd;
      FTempName = tmp;
      break;
    }
    if (errno != EEXIST) {
      Fail("Cannot create a file in \"" + FolderOf(FTarget) + "\"", errno);
      return;
    }
  }
  if (FFd < 0) {
    Fail("Cannot create a file in \"" + FolderOf(FTarget) + "\"", EEXIST);
    return;
  }
  if (FHadOldFile) {
    ::fchmod(FFd, FOldMode);
    if (::geteuid() == 0) {
      if (::fchown(FFd, FOldUid, FOldGid) != 0) {
        // keeping the owner is a courtesy; the data matters
      }
    }
  }
}

TAtomicFileWriter::~TAtomicFileWriter() {
  if (!FCommitted) Discard();
}

void TAtomicFileWriter::Fail(const std::string& What, int Err) {
  if (!FFailed) FErrorText = What + ": " + ErrnoText(Err);
  FFailed = true;
}

void TAtomicFileWriter::TBlock::Grow(std::size_t Want) {
  if (Want <= Capacity) return;
  // Rounded up to a power of two: pieces of about one size (a writer's blocks of up to a
  // megabyte, a few bytes more or less each time) then keep reusing the same blocks, where
  // a block of exactly the first size would be replaced by fresh memory again and again.
  const std::size_t cap = std::bit_ceil(std::max(Want, WriteBufferSize));
  std::unique_ptr<char[]> d(new char[cap]);
  if (Size > 0) std::memcpy(d.get(), Data.get(), Size);
  Data = std::move(d);
  Capacity = cap;
}

struct TAtomicFileWriter::TBackground {
  std::mutex M;
  std::condition_variable Cv;
  TBlock Slot;  // full: the next block to write; otherwise an empty block to fill next
  bool Full = false;
  bool Stop = false;
  bool Failed = false;
  int Err = 0;
  std::thread Thread;
};

bool TAtomicFileWriter::WriteRaw(const char* Data, std::size_t Size, int& Err) {
  if (!WriteAll(FFd, Data, Size, Err)) return false;
  FWritten += Size;
#ifdef SYNC_FILE_RANGE_WRITE
  // Large files: start writing what is there to the disk now, while the rest is being
  // made, so that the flush in Commit has less left to wait for. Only a hint; Commit's
  // fsync is what makes the file durable and reports errors.
  constexpr uint64_t StartEvery = 2u << 20;
  if (FWritten - FStarted >= StartEvery) {
    ::sync_file_range(FFd, static_cast<off_t>(FStarted), static_cast<off_t>(FWritten - FStarted),
                      SYNC_FILE_RANGE_WRITE);
    FStarted = FWritten;
  }
#endif
  return true;
}

bool TAtomicFileWriter::WriteOut(const char* Data, std::size_t Size) {
  int err = 0;
  if (!WriteRaw(Data, Size, err)) {
    Fail("Cannot write \"" + FTarget + "\"", err);
    return false;
  }
  return true;
}

bool TAtomicFileWriter::StartBackground() {
  try {
    auto B = std::make_unique<TBackground>();
    TBackground* Raw = B.get();
    B->Thread = std::thread([this, Raw] {
      TBlock Mine;
      for (;;) {
        std::unique_lock<std::mutex> L(Raw->M);
        Raw->Cv.wait(L, [Raw] { return Raw->Full || Raw->Stop; });
        if (!Raw->Full) return;
        // The full block is taken; the one written last goes back to be filled again.
        std::swap(Mine, Raw->Slot);
        Raw->Slot.Size = 0;
        Raw->Full = false;
        const bool Failed = Raw->Failed;
        L.unlock();
        Raw->Cv.notify_all();
        if (Failed) continue;
        int Err = 0;
        if (!WriteRaw(Mine.Data.get(), Mine.Size, Err)) {
          std::lock_guard<std::mutex> G(Raw->M);
          Raw->Failed = true;
          Raw->Err = Err;
        }
      }
    });
    FBackground = std::move(B);
    return true;
  } catch (const std::exception&) {
    return false;  // no thread to be had: the caller writes
  }
}

bool TAtomicFileWriter::UsesBackground() {
  // Small files are written directly; past the first megabyte a second thread takes over
  // the writing (the thread alone touches the file and its counters from then on).
  constexpr uint64_t BackgroundFrom = 1u << 20;
  if (FBackground) return true;
  return FWritten >= BackgroundFrom && StartBackground();
}

bool TAtomicFileWriter::FlushBuffer() {
  if (FBuffer.Size == 0) return true;
  if (!UsesBackground()) {
    const bool ok = WriteOut(FBuffer.Data.get(), FBuffer.Size);
    FBuffer.Size = 0;
    return ok;
  }
  TBackground& B = *FBackground;
  std::unique_lock<std::mutex> L(B.M);
  B.Cv.wait(L, [&B] { return !B.Full; });
  if (B.Failed) {
    const int Err = B.Err;
    L.unlock();
    FBuffer.Size = 0;
    Fail("Cannot write \"" + FTarget + "\"", Err);
    return false;
  }
  std::swap(B.Slot, FBuffer);
  FBuffer.Size = 0;
  B.Full = true;
  L.unlock();
  B.Cv.notify_all();
  return true;
}

bool TAtomicFileWriter::Hand(const char* Data, std::size_t Size) {
  constexpr std::size_t Piece = std::size_t{4} << 20;
  if (!UsesBackground()) {
    // Written here in pieces: the disk starts on the first pieces (WriteRaw starts their
    // write-out) while the later ones are still being handed to the system.
    while (Size > 0) {
      const std::size_t n = std::min(Size, Piece);
      if (!WriteOut(Data, n)) return false;
      Data += n;
      Size -= n;
    }
    return true;
  }
  // The caller's bytes are copied into blocks, so that the caller may go on at once.
  while (Size > 0) {
    const std::size_t n = std::min(Size, Piece);
    FBuffer.Grow(n);
    std::memcpy(FBuffer.Data.get(), Data, n);
    FBuffer.Size = n;
    if (!FlushBuffer()) return false;
    Data += n;
    Size -= n;
  }
  return true;
}

bool TAtomicFileWriter::StopBackground(bool Abandon) {
  if (!FBackground) return true;
  TBackground& B = *FBackground;
  {
    std::lock_guard<std::mutex> G(B.M);
    if (Abandon) B.Full = false;
    B.Stop = true;
  }
  B.Cv.notify_all();
  B.Thread.join();
  const bool Ok = !B.Failed;
  const int Err = B.Err;
  FBackground.reset();
  if (!Ok) Fail("Cannot write \"" + FTarget + "\"", Err);
  return Ok;
}

bool TAtomicFileWriter::Write(const void* Data, std::size_t Size) {
  if (!IsOk() || FCommitted) return false;
  if (Size == 0) return true;
  const char* p = static_cast<const char*>(Data);
  try {
    if (FBuffer.Size + Size > WriteBufferSize) {
      if (!FlushBuffer()) return false;
      if (Size >= WriteBufferSize) return Hand(p, Size);
    }
    FBuffer.Grow(WriteBufferSize);
    std::memcpy(FBuffer.Data.get() + FBuffer.Size, p, Size);
    FBuffer.Size += Size;
    return true;
  } catch (const std::bad_alloc&) {
    Fail("Cannot write \"" + FTarget + "\"", ENOMEM);
    return false;
  }
}

char* TAtomicFileWriter::GetRoom(std::size_t Size) {
  if (!IsOk() || FCommitted) return nullptr;
  try {
    if (FBuffer.Capacity - FBuffer.Size < Size) {
      if (!FlushBuffer()) return nullptr;
      FBuffer.Grow(Size);
    }
  } catch (const std::bad_alloc&) {
    Fail("Cannot write \"" + FTarget + "\"", ENOMEM);
    return nullptr;
  }
  return FBuffer.Data.get() + FBuffer.Size;
}

bool TAtomicFileWriter::PutRoom(std::size_t Used) {
  if (!IsOk() || FCommitted) return false;
  FBuffer.Size += std::min(Used, FBuffer.Capacity - FBuffer.Size);
  return FBuffer.Size < WriteBufferSize || FlushBuffer();
}

bool TAtomicFileWriter::Commit() {
  if (FCommitted) return true;
  if (!IsOk()) {
    Discard();
    return false;
  }
  if (!FlushBuffer() || !StopBackground(false)) {
    Discard();
    return false;
  }
  if (::fsync(FFd) != 0) {
    Fail("Cannot write \"" + FTarget + "\"", errno);
    Discard();
    return false;
  }
  int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0) {
    Fail("Cannot write \"" + FTarget + "\"", errno);
    FFd = -1;
    Discard();
    return false;
  }
  // The target may have become a folder or something else meanwhile: rename would
  // replace an empty folder, so check once more.
  struct stat st;
  const bool old = ::lstat(FTarget.c_str(), &st) == 0;
  if (old && S_ISDIR(st.st_mode)) {
    Fail("Cannot replace \"" + FTarget + "\"", EISDIR);
    Discard();
    return false;
  }
  // A large old file whose last name goes now is held open across the rename: its pages
  // and blocks are then given back when that descriptor is closed, after the save.
  constexpr off_t LargeOldFile = off_t{4} << 20;
  const int oldFd = old && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_size >= LargeOldFile
                        ? ::open(FTarget.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)
                        : -1;
  if (::rename(FTempName.c_str(), FTarget.c_str()) != 0) {
    Fail("Cannot replace \"" + FTarget + "\"", errno);
    if (oldFd >= 0) ::close(oldFd);
    Discard();
    return false;
  }
  FCommitted = true;
  SyncFolder(FolderOf(FTarget));
  if (oldFd >= 0) CloseInBackground(oldFd);
  return true;
}

void TAtomicFileWriter::Discard() {
  StopBackground(true);
  if (FFd >= 0) {
    ::close(FFd);
    FFd = -1;
  }
  if (!FTempName.empty() && !FCommitted) {
    ::unlink(FTempName.c_str());
  }
  FBuffer.Size = 0;
  if (!FFailed) {
    FFailed = true;
    if (FErrorText.empty()) FErrorText = "Writing \"" + FTarget + "\" was abandoned";
  }
}

bool WriteFileAtomic(const std::string& FileName, std::string_view Data,
                     std::string* ErrorText) {
  TAtomicFileWriter w(FileName);
  bool ok = w.Write(Data) && w.Commit();
  if (!ok) {
    if (w.IsOk()) w.Discard();
    if (ErrorText) *ErrorText = w.ErrorText();
  }
  return ok;
}

// ---------------------------------------------------------------------------------------
// TPrivateTempFolder

TPrivateTempFolder::TPrivateTempFolder(const std::string& BesideFileName) {
  std::string base = TempNameBeside(BesideFileName.empty() ? "./x" : BesideFileName, "parts");
  std::string tmpl = base + ".XXXXXX";
  std::string buf = tmpl;
  if (::mkdtemp(buf.data()) == nullptr) {
    FErrorText = "Cannot create a folder in \"" + FolderOf(BesideFileName) + "\": " +
                 ErrnoText(errno);
    return;
  }
  FPath = WithSlash(buf);
}

TPrivateTempFolder::~TPrivateTempFolder() { Remove(); }

bool TPrivateTempFolder::Remove() {
  if (FPath.empty()) return true;
  bool ok = RemoveFolderTree(FPath);
  if (ok) FPath.clear();
  return ok;
}

bool RemoveFolderTree(const std::string& Folder) {
  std::string f = Folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  if (f.empty()) return false;
  return RemoveTreeAt(AT_FDCWD, f.c_str(), nullptr);
}

bool MakeFolderPath(const std::string& Folder) {
  if (Folder.empty()) return false;
  std::string path;
  std::size_t i = 0;
  while (i <= Folder.size()) {
    std::size_t j = Folder.find('/', i);
    if (j == std::string::npos) j = Folder.size();
    path = Folder.substr(0, j);
    if (!path.empty() && path != "." && path != "..") {
      if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    i = j + 1;
  }
  return FolderExists(Folder);
}

// ---------------------------------------------------------------------------------------
// Reading

void SetFileOpenFunc(TFileOpenFunc func) { GFileOpenFunc.store(func ? func : &DefaultOpen); }

namespace {
thread_local const std::atomic<bool>* GReadStopFlag = nullptr;
}  // namespace

TReadStopScope::TReadStopScope(const std::atomic<bool>* Flag) : FPrevious(GReadStopFlag) { GReadStopFlag = Flag; }

TReadStopScope::~TReadStopScope() { GReadStopFlag = FPrevious; }

bool ReadStopRequested() {
  const std::atomic<bool>* flag = GReadStopFlag;
  return flag && flag->load(std::memory_order_relaxed);
}

void CheckReadStop(const std::string& FileName) {
  if (ReadStopRequested()) throw EReadStopped("Reading of \"" + FileName + "\" stopped");
}

int OpenRegularFileForReading(const std::string& FileName, std::string* ErrorText) {
  // O_NONBLOCK keeps a FIFO from blocking the open; it is cleared again for files.
  int fd = GFileOpenFunc.load()(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (ErrorText) *ErrorText = "Cannot open \"" + FileName + "\": " + ErrnoText(errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (ErrorText) *ErrorText = "\"" + FileName + "\" is not a regular file";
    return -1;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool ReadWholeFile(const std::string& FileName, std::string& Data, std::string* ErrorText) {
  Data.clear();
  int fd = OpenRegularFileForReading(FileName, ErrorText);
  if (fd < 0) return false;
  struct stat st;
  std::size_t stated = 0;  // the size fstat gives; reads are sized by it, not zero-filled beyond it
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    stated = static_cast<std::size_t>(st.st_size);
    try {
      Data.reserve(static_cast<std::size_t>(st.st_size));
    } catch (...) {
      ::close(fd);
      if (ErrorText) *ErrorText = "\"" + FileName + "\" is too large";
      return false;
    }
  }
  constexpr std::size_t Chunk = 1 << 20;
  for (;;) {
    std::size_t old = Data.size();
    // One byte more than the stated rest shows the end (or a file that grew) at once.
    const std::size_t want = stated > old ? std::min(Chunk, stated - old + 1) : std::min<std::size_t>(Chunk, 64 * 1024);
    try {
      if (Data.capacity() < old + want) Data.reserve(std::max(old + want, 2 * Data.capacity()));
      Data.resize(old + want);
    } catch (...) {
      ::close(fd);
      Data.clear();
      if (ErrorText) *ErrorText = "\"" + FileName + "\" is too large";
      return false;
    }
    if (ReadStopRequested()) {
      ::close(fd);
      Data.clear();
      if (ErrorText) *ErrorText = "Reading of \"" + FileName + "\" stopped";
      return false;
    }
    ssize_t r = ::read(fd, Data.data() + old, want);
    if (r < 0) {
      if (errno == EINTR) {
        Data.resize(old);
        continue;
      }
      int err = errno;
      ::close(fd);
      Data.clear();
      if (ErrorText) *ErrorText = "Cannot read \"" + FileName + "\": " + ErrnoText(err);
      return false;
    }
    Data.resize(old + static_cast<std::size_t>(r));
    if (r == 0) break;
  }
  ::close(fd);
  return true;
}

bool FileExistsRegular(const std::string& FileName) {
  struct stat st;
  return !FileName.empty() && ::stat(FileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& Folder) {
  struct stat st;
  return !Folder.empty() && ::stat(Folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsPseudoFileSystemFolder(const std::string& Folder) {
  if (Folder.empty()) return false;
  std::string path = Folder;
  if (std::string real = RealPathOf(Folder); !real.empty()) path = std::move(real);
  return IsOnPseudoFileSystem(path);
}

std::string DialogStartFolder(const std::string& Folder) {
  std::string folder = Folder;
  if (folder.empty()) {
    if (char* cwd = ::getcwd(nullptr, 0)) {
      folder = cwd;
      std::free(cwd);
    }
  }
  if (FolderExists(folder) && !IsPseudoFileSystemFolder(folder)) return folder;
  const std::string home = GetUserHomeFolder();
  return FolderExists(home) && !IsPseudoFileSystemFolder(home) ? home : std::string("/");
}

// ---------------------------------------------------------------------------------------
// Folders

std::string GetProgramFile() {
  std::string buf(PATH_MAX, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::string();
    if (static_cast<std::size_t>(n) < buf.size()) {
      buf.resize(static_cast<std::size_t>(n));
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}

std::string GetProgramFolder() {
  std::string exe = GetProgramFile();
  if (exe.empty()) return std::string("./");
  return FolderOf(exe);
}

std::string GetUserHomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return WithSlash(home);
  const std::string account = GetAccountHomeFolder();
  return account.empty() ? GetTempFolder() : account;
}

std::string GetAccountHomeFolder() {
  struct passwd pw;
  struct passwd* res = nullptr;
  char buf[4096];
  if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &res) == 0 && res && res->pw_dir &&
      res->pw_dir[0] == '/')
    return WithSlash(res->pw_dir);
  return std::string();
}

std::string GetUserConfigFolder() {
  const char* x = std::getenv("XDG_CONFIG_HOME");
  if (x && x[0] == '/') return WithSlash(x);
  return GetUserHomeFolder() + ".config/";
}

std::string GetUserRuntimeFolder() {
  const char* x = std::getenv("XDG_RUNTIME_DIR");
  if (x && x[0] == '/') return WithSlash(x);
  return GetTempFolder();
}

std::string RealPathOf(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> r(::realpath(path.c_str(), nullptr), &std::free);
  return r ? std::string(r.get()) : std::string();
}

std::string GetTempFolder() {
  const char* x = std::getenv("TMPDIR");
  if (x && x[0] == '/') return WithSlash(x);
  return "/tmp/";
}
