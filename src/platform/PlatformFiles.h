// Safe file writing, reading of regular files and the program's standard folders.
//
// Every user file the program writes goes through WriteFileAtomic or TAtomicFileWriter:
// the data goes to a new file in the target's folder, is flushed to disk and then renamed
// over the target. A write that fails for any reason leaves the old file as it was,
// removes the half-written file and returns false.
#pragma once

#include <dirent.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// The path with every link, "." and ".." resolved (the file system's real path); empty when
// it cannot be had (missing, a dangling link, no permission).
std::string RealPathOf(const std::string& path);

// A folder opened for listing, closed when it goes (also when memory runs out amid the list).
struct TFolderCloser {
  void operator()(DIR* D) const noexcept { ::closedir(D); }
};
using TOpenFolder = std::unique_ptr<DIR, TFolderCloser>;

// Writes Data to FileName atomically. Returns false (and fills ErrorText when given) when
// the file could not be written completely; the old file is then left untouched.
bool WriteFileAtomic(const std::string& FileName, std::string_view Data,
                     std::string* ErrorText = nullptr);

// Streaming form of WriteFileAtomic: data is written to a new file beside the target,
// Commit flushes, syncs and renames it over the target. Destroying the writer without a
// successful Commit removes the new file and leaves the target as it was.
class TAtomicFileWriter {
public:
  explicit TAtomicFileWriter(const std::string& FileName);
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  // True when the new file could be created and no write has failed so far.
  bool IsOk() const { return FFd >= 0 && !FFailed; }
  bool Write(const void* Data, std::size_t Size);
  bool Write(std::string_view Data) { return Write(Data.data(), Data.size()); }
  // Writing without a copy: GetRoom gives room for Size bytes in the writer's own block
  // (nullptr when the writer has failed), the caller fills it and hands over the first
  // Used bytes with PutRoom. Nothing else may be written in between. The blocks are kept
  // and reused for the whole file.
  char* GetRoom(std::size_t Size);
  bool PutRoom(std::size_t Used);
  // Flushes, syncs and renames; false when anything failed (then nothing was replaced).
  bool Commit();
  // Gives up: removes the new file, the target stays as it was.
  void Discard();

  const std::string& ErrorText() const { return FErrorText; }
  // The file name actually replaced (a symbolic link is followed to its file).
  const std::string& TargetFileName() const { return FTarget; }
  const std::string& TempFileName() const { return FTempName; }

private:
  // A block of memory that is never zero-filled: only the bytes up to Size are valid.
  struct TBlock {
    std::unique_ptr<char[]> Data;
    std::size_t Size = 0;
    std::size_t Capacity = 0;
    // Room for at least Want bytes in all; the bytes up to Size are kept.
    void Grow(std::size_t Want);
  };
  struct TBackground;

  // Writes the block being filled: directly, or for a large file through the background
  // thread (which takes the block and gives back an empty one). False when a write failed.
  bool FlushBuffer();
  // Writes bytes of the caller's: directly, or copied into blocks for the background thread.
  bool Hand(const char* Data, std::size_t Size);
  bool UsesBackground();
  bool StartBackground();
  bool WriteOut(const char* Data, std::size_t Size);
  bool WriteRaw(const char* Data, std::size_t Size, int& Err);
  // Waits for the background thread (dropping a block not yet written when Abandon);
  // false when one of its writes failed.
  bool StopBackground(bool Abandon);
  void Fail(const std::string& What, int Err);

  std::string FTarget;
  std::string FTempName;
  std::string FErrorText;
  TBlock FBuffer;  // the block being filled
  int FFd = -1;
  uint64_t FWritten = 0;  // bytes written to the new file
  uint64_t FStarted = 0;  // of them, bytes already handed to the disk
  // Large files are written by a second thread while the caller makes the next block.
  std::unique_ptr<TBackground> FBackground;
  bool FFailed = false;
  bool FCommitted = false;
  bool FHadOldFile = false;
  uint32_t FOldMode = 0;
  uint32_t FOldUid = 0;
  uint32_t FOldGid = 0;
};

// A fresh private folder (mode 0700, unique name) in the folder of BesideFileName, for
// writers that build several parts before packing them. The folder and everything in it
// is removed when the object is destroyed (or by Remove).
class TPrivateTempFolder {
public:
  explicit TPrivateTempFolder(const std::string& BesideFileName);
  ~TPrivateTempFolder();
  TPrivateTempFolder(const TPrivateTempFolder&) = delete;
  TPrivateTempFolder& operator=(const TPrivateTempFolder&) = delete;

  bool IsValid() const { return !FPath.empty(); }
  // The folder with a trailing "/", empty when it could not be created.
  const std::string& Path() const { return FPath; }
  const std::string& ErrorText() const { return FErrorText; }
  bool Remove();

private:
  std::string FPath;
  std::string FErrorText;
};

// Removes a folder and everything below it without following symbolic links and
// without entering a folder mounted inside it (another file system or a bind mount),
// which stays with everything in it. True when nothing of the folder is left.
bool RemoveFolderTree(const std::string& Folder);

// Creates a folder and any missing parents (mode 0777 less the umask). True when the
// folder exists afterwards.
bool MakeFolderPath(const std::string& Folder);

// Opens FileName for reading only when it is a regular file (never a FIFO, a device or a
// folder; a FIFO does not block the open). Returns the descriptor, or -1 (with ErrorText)
// on failure. Every read-only open of a file the program reads goes through here.
int OpenRegularFileForReading(const std::string& FileName, std::string* ErrorText = nullptr);

// Stopping the file reads of one thread. While a TReadStopScope lives, the file streams,
// the text-file readers and ReadWholeFile read on its thread in pieces of at most
// ReadStopPiece bytes and ask its flag before each piece: once the flag holds true they
// raise EReadStopped (ReadWholeFile returns false). A reader object working through a
// large file thus ends within one piece of a stop, wherever it is, without knowing of the
// stop itself. The file list's reader threads live in such a scope. Scopes nest; the
// innermost counts, and a thread outside any scope is never stopped.
class EReadStopped : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TReadStopScope {
public:
  explicit TReadStopScope(const std::atomic<bool>* Flag);
  ~TReadStopScope();
  TReadStopScope(const TReadStopScope&) = delete;
  TReadStopScope& operator=(const TReadStopScope&) = delete;

private:
  const std::atomic<bool>* FPrevious;
};

constexpr std::size_t ReadStopPiece = std::size_t(4) << 20;

// True when the flag of the current thread's innermost scope holds true.
bool ReadStopRequested();
// Raises EReadStopped (naming the file) when ReadStopRequested.
void CheckReadStop(const std::string& FileName);

// The system call behind OpenRegularFileForReading: it returns a descriptor or -1 with
// errno set. Tests swap it to make an open fail (they run as root, where permissions
// cannot); nullptr restores the default.
using TFileOpenFunc = int (*)(const char* path, int flags);
void SetFileOpenFunc(TFileOpenFunc func);

// Reads a whole regular file into Data. False when it cannot be opened or read.
bool ReadWholeFile(const std::string& FileName, std::string& Data,
                   std::string* ErrorText = nullptr);

bool FileExistsRegular(const std::string& FileName);
bool FolderExists(const std::string& Folder);

// True when the folder (after resolving links) lies on a pseudo file system (proc, sysfs,
// the device file system ..., see PseudoFileSystems.h). File dialogs never start there: a
// dialog that probes the files of such a folder can block for good (reading /proc/kmsg
// never ends).
bool IsPseudoFileSystemFolder(const std::string& Folder);
// The folder a file dialog should open in: Folder (empty means the current working
// folder) when it exists and is no pseudo file system folder, otherwise the home folder.
std::string DialogStartFolder(const std::string& Folder);

// The running program's file (/proc/self/exe) and its folder with a trailing "/".
std::string GetProgramFile();
std::string GetProgramFolder();

// The per-user configuration folder: $XDG_CONFIG_HOME when set to an absolute path,
// otherwise ~/.config; with a trailing "/". Not created here.
std::string GetUserConfigFolder();
// The user's home folder with a trailing "/" ($HOME, or the password database).
std::string GetUserHomeFolder();
// The home folder the password database gives the user's account, with a trailing "/"; ""
// when it names none.
std::string GetAccountHomeFolder();
// $XDG_RUNTIME_DIR when set to an absolute path, otherwise the temporary folder; trailing "/".
std::string GetUserRuntimeFolder();
// $TMPDIR when set to an absolute path, otherwise /tmp/; trailing "/".
std::string GetTempFolder();
