// Room for the tests' files. The tests write their files in the temporary folder ($TMPDIR
// when it is an absolute path, else /tmp): the whole test command took up to 1 GiB there at
// once, a single test up to 850 MiB, and wants kTestsRoomMiB (the README says so too). Where the room runs out, a write fails with "No space left on device", and a judge
// fails on a file cut short or stops early (LibreOffice exits with 77 when it cannot write
// its profile). What the helpers here give makes such a failure say that the room ran out:
//   - WriteTestFile writes a file of a test and, when it fails, says why, and that the disk
//     is full when it is;
//   - TTestFileWriter does the same for a file written piece by piece;
//   - RoomNote says whether the file system of a folder is full, RoomShortNote also whether
//     it has less room than the tests need, for a message;
//   - every test program adds a note after a failure met while the file system of the
//     temporary folder has less room than the tests need (TestRoom.cpp).
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "PlatformFiles.h"

// The room the whole test command wants in the temporary folder: what it took at most,
// with room to spare for the largest tests meeting at once.
constexpr long long kTestsRoomMiB = 3072;
// A file system with less than this free counts as full: a test that failed there may
// have failed for want of room.
constexpr long long kRoomShortBytes = 64LL << 20;

// The folder the tests write their files in: $TMPDIR when it is an absolute path, else /tmp.
inline std::string TestTempFolder() {
  std::string Dir = GetTempFolder();
  if (Dir.size() > 1) Dir.pop_back();  // its trailing slash
  return Dir;
}

// Bytes an ordinary user may still write in the file system that holds Path (a file or a
// folder, which need not exist yet: its nearest existing parent counts); -1 when unknown.
inline long long FreeBytesAt(std::string Path) {
  while (!Path.empty()) {
    struct statvfs St {};
    if (::statvfs(Path.c_str(), &St) == 0) return (long long)St.f_bavail * (long long)St.f_frsize;
    if (Path == "/") break;
    while (Path.size() > 1 && Path.back() == '/') Path.pop_back();
    const size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos) break;
    Path.resize(Slash == 0 ? 1 : Slash);
  }
  return -1;
}

// "12.3 MiB" for a count of bytes.
inline std::string RoomMiB(long long Bytes) {
  char Buf[32];
  std::snprintf(Buf, sizeof Buf, "%.1f MiB", double(Bytes) / double(1 << 20));
  return Buf;
}

// "the disk is full: ..." for Free bytes (-1: none) left in the file system of Path.
inline std::string RoomRanOutText(const std::string& Path, long long Free) {
  return "the disk is full: the file system of " + Path + " has " + (Free < 0 ? std::string("no room") : RoomMiB(Free)) +
         " free, and the tests need about " + std::to_string(kTestsRoomMiB) +
         " MiB in the temporary folder (TMPDIR, see the README)";
}

// "" when the file system of Path has room, else a sentence that says it is full.
inline std::string RoomNote(const std::string& Path) {
  const long long Free = FreeBytesAt(Path);
  return Free >= 0 && Free < kRoomShortBytes ? RoomRanOutText(Path, Free) : std::string();
}

// RoomNote, or when the file system of Path has room but less than the whole test command
// needs there, a sentence that says so: a test that met its end of room may have freed what
// it had written before it failed.
inline std::string RoomShortNote(const std::string& Path) {
  if (std::string Full = RoomNote(Path); !Full.empty()) return Full;
  const long long Free = FreeBytesAt(Path);
  if (Free < 0 || Free >= (kTestsRoomMiB << 20)) return "";
  return "the file system of " + Path + " has only " + RoomMiB(Free) + " free, less than the " +
         std::to_string(kTestsRoomMiB) + " MiB the tests need in the temporary folder (TMPDIR, see the README)";
}

// What a failed write of a file says: its path, how much of it was written and why it
// failed; when the disk is full (ENOSPC, or a quota), that the room ran out.
inline std::string WriteFailureText(const std::string& Path, int Error, size_t Written, size_t Size) {
  std::string Text = "cannot write " + Path + " (" + std::to_string(Written) + " of " + std::to_string(Size) +
                     " bytes written): " + std::strerror(Error);
  if (Error == ENOSPC || Error == EDQUOT) Text += "; " + RoomRanOutText(Path, std::max(0LL, FreeBytesAt(Path)));
  return Text;
}

// A file of a test written piece by piece, made anew. Finish closes it and tells whether
// every piece was written; its failure says why, and that the disk is full when it is.
class TTestFileWriter {
public:
  explicit TTestFileWriter(std::string Path) : FPath(std::move(Path)) {
    FFd = ::open(FPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (FFd < 0) FError = errno;
  }
  ~TTestFileWriter() {
    if (FFd >= 0) ::close(FFd);
  }
  TTestFileWriter(const TTestFileWriter&) = delete;
  TTestFileWriter& operator=(const TTestFileWriter&) = delete;

  // Writes Piece after what was written; after a failure, nothing more.
  void Write(std::string_view Piece) {
    FMeant += Piece.size();
    size_t Done = 0;
    while (FError == 0 && Done < Piece.size()) {
      const ssize_t W = ::write(FFd, Piece.data() + Done, std::min(Piece.size() - Done, size_t(1) << 30));
      if (W > 0) Done += size_t(W);
      else if (W == 0 || errno != EINTR) FError = W == 0 ? EIO : errno;
    }
    FWritten += Done;
  }
  ::testing::AssertionResult Finish() {
    if (FFd >= 0 && ::close(FFd) != 0 && FError == 0) FError = errno;
    FFd = -1;
    if (FError == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << WriteFailureText(FPath, FError, FWritten, FMeant);
  }

private:
  std::string FPath;
  int FFd = -1;
  int FError = 0;
  size_t FWritten = 0, FMeant = 0;
};

// Writes Data as the file Path (made anew); the failure says why, and that the disk is full
// when it is.
inline ::testing::AssertionResult WriteTestFile(const std::string& Path, std::string_view Data) {
  TTestFileWriter Out(Path);
  Out.Write(Data);
  return Out.Finish();
}
