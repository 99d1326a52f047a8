// ZIP packaging of the document writers (over libzip) and two small helpers of the
// spreadsheet writers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ZelBasic.h"

// Raised by the archive reader for archives it cannot read (missing file, no ZIP archive,
// damaged entry, an entry above the size bound).
class EZipError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// An entry's bytes deflated beforehand: one raw deflate stream, with the size and CRC-32
// of the bytes it holds. The stream is the parts one after the other (kept as the threads
// deflated them, so that they are written out without being joined first).
struct TZipDeflated {
  std::vector<std::string> Parts;
  uint64_t Size = 0;
  uint32_t Crc = 0;
  // The bytes of the deflated stream.
  uint64_t DeflatedSize() const {
    uint64_t N = 0;
    for (const auto& P : Parts) N += P.size();
    return N;
  }
};

// One entry of an archive built in memory. Content (or Deflated) must stay valid until the
// archive has been built.
struct TZipMemoryEntry {
  std::string Name;          // archive name, "/" separated
  std::string_view Content;  // the entry's bytes
  bool Store = false;        // true: stored uncompressed, false: deflated
  // When set, the entry's bytes deflated already (Content and Store are not used).
  const TZipDeflated* Deflated = nullptr;
};

// Deflate level used for the entries of every package.
inline constexpr int ZipDeflateLevel = 6;
// Deflate level of the large parts made block by block (a document of a million
// paragraphs; sheets have levels of their own below): nearly the size of level 6 at well
// over twice its speed.
inline constexpr int ZipDeflateLevelStreamed = 3;

// Deflates bytes as they are made, for entries too large to hold whole in memory: the
// bytes are cut into pieces of about a megabyte, which worker threads deflate while the
// caller makes the next ones (each piece primed with the 32 KiB before it and ended on a
// byte boundary, so the pieces join into one deflate stream, as parallel gzip tools do).
// At most a few pieces wait at any time: a caller faster than the workers waits for them.
class TZipDeflater {
public:
  static constexpr size_t PieceSize = size_t{1} << 20;

  explicit TZipDeflater(int Level = ZipDeflateLevel);
  ~TZipDeflater();
  TZipDeflater(const TZipDeflater&) = delete;
  TZipDeflater& operator=(const TZipDeflater&) = delete;

  // Appends bytes.
  void Write(std::string_view Data);
  // Appends the bytes of Block and leaves it empty, often holding the memory of an
  // earlier piece instead of its own, so that a caller handing over its buffer again and
  // again works without new memory.
  void Take(std::string& Block);
  // Appends the bytes Make writes into the string it is given. Make runs on a worker
  // thread, while the caller goes on: it must hold by value what it uses, or things that
  // outlive Finish. The piece is deflated on its own (without the bytes before it as
  // dictionary), so it should be large, about PieceSize.
  void WriteMade(std::function<void(std::string& Piece)> Make);
  // Ends the stream and hands over the deflated bytes. False when zlib failed; the
  // deflater cannot be used afterwards.
  bool Finish(TZipDeflated& Out);

  // Deflates bytes that are all there already (pieces on several cores when large).
  static bool Deflate(std::string_view In, TZipDeflated& Out, int Level = ZipDeflateLevel);

private:
  struct TState;
  std::unique_ptr<TState> F;
};

class TDocBlockOut;

// Deflate levels of the sheets of a million cells, measured on such sheets: on the
// worksheet of an XLSX level 2 takes two thirds of the time of level 3 for 2.5 % more
// bytes; on the content of an ODS, whose markup repeats more, level 1 is both the fastest
// and the smallest of the three.
inline constexpr int ZipDeflateLevelSheetXLSX = 2;
inline constexpr int ZipDeflateLevelSheetODS = 1;

// Deflates the text that Write makes, block by block as it is made, so that the whole text
// is never in memory; pieces Write hands to the block's Put are made on the deflater's
// worker threads. False when deflating failed.
bool ZipDeflateWritten(const std::function<void(TDocBlockOut& Out)>& Write, TZipDeflated& Deflated,
                       int Level = ZipDeflateLevelStreamed);

// For tests: makes the archive building fail at the entry of this index (-1: never), so
// that the callers' handling of a failed ZIP step can be checked.
void SetZipFaultForTesting(int FailAtEntry);

// For tests: WriteZipFileAtomic writes sizes and offsets from this value up in the
// ZIP64 records (as it does beyond 4 GiB), so that those records can be checked with
// small archives. 0xFFFFFFFF restores the usual rule.
void SetZip64FromForTesting(uint64_t From);

// Writes the archive of the entries, in their order, to FileName through the atomic file
// write: an existing file is replaced only by a complete archive, and kept on any failure
// (false, with ErrorText when given; also when two entries share a name). Entries that
// are not deflated already are deflated first (large ones on several cores), then each
// entry's header and bytes follow, the directory at the end (ZIP64 records where sizes or
// offsets need them), the headers as libzip writes them.
bool WriteZipFileAtomic(const std::string& FileName, const std::vector<TZipMemoryEntry>& Entries,
                        std::string* ErrorText = nullptr);

// Packs a list of files from disk into a new archive; each entry is named by the file's
// path relative to BaseFolder.
class TZipperFilelist {
public:
  TZipperFilelist(const std::string& ArchivePath, const TStrArray& AFiles);
  ~TZipperFilelist();

  // Sets BaseFolder to Folder with a trailing separator, when it differs.
  void SetBaseFolder(const std::string& Folder);
  // Writes the archive. False when the target exists (unless ReplaceExisting), when a
  // listed file exists but cannot be read, or when the archive cannot be written
  // completely; the target is then left as it was. Files that no longer exist are
  // skipped.
  bool ZipFileList();

  std::string BaseFolder;
  TStrArray Files;
  std::string ZipFileName;
  bool StoreFirstEntry = false;
  // When set, an existing target is replaced atomically instead of refused.
  bool ReplaceExisting = false;
  // Why the last ZipFileList failed.
  std::string ErrorText;
};

// Reads single entries of an archive into memory.
class TZipFileExtractor {
public:
  // Entries above this size are refused (EZipError) instead of filling memory.
  static constexpr uint64_t DefaultMaxEntrySize = 512ull * 1024 * 1024;

  explicit TZipFileExtractor(const std::string& ArchivePath);
  ~TZipFileExtractor();

  // The whole content of the entry, bytes unchanged; empty when the archive has no entry
  // of that name (names match exactly as stored, "/" separated). Raises EZipError when
  // the archive cannot be read or the entry is damaged or larger than MaxEntrySize.
  void ExtractFile(const std::string& EntryName, std::string& Content);
  // Hands the entry's bytes to Consume in pieces as they are unpacked, so that the whole
  // entry is never in memory; Consume returns false to stop early. False when the archive
  // has no entry of that name. Raises EZipError as ExtractFile does (an entry larger than
  // MaxSize, or damaged), also after pieces were handed on.
  bool ExtractFilePieces(const std::string& EntryName, uint64_t MaxSize,
                         const std::function<bool(std::string_view Piece)>& Consume);

  std::string ArchiveFileName;
  std::string ExtractBuffer;
  uint64_t MaxEntrySize = DefaultMaxEntrySize;

private:
  uint64_t FStatedSize = 0;  // the size the directory states for the entry being read
};

// The text without markup tags: a "<" starts a tag that runs to the next ">" (both
// dropped); a "<" without a following ">" drops the rest of the text.
void StripMarkupTags(const std::string& Text, std::string& Result);

// The number of UTF-8 code points of the longest text of the column (markup removed
// from texts holding both "<" and ">"); 0 when no row has the column.
int32_t MaxColumnTextLength(int32_t ColumnIndex, const TStrArray2D& Table);
