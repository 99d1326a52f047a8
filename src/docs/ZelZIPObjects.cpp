#include "ZelZIPObjects.h"

#include <zip.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>

#include "PlatformFiles.h"

namespace {

int ZipFaultAtEntry = -1;

// An archive of no entries: just the end-of-central-directory record.
std::string EmptyZipArchive() {
  std::string A = "PK\x05\x06";
  A.append(18, '\0');
  return A;
}

void SetError(std::string* ErrorText, const std::string& Text) {
  if (ErrorText) *ErrorText = Text;
}

bool PathExists(const std::string& Path) {
  struct stat St;
  return ::lstat(Path.c_str(), &St) == 0;
}

bool IsSep(char C) { return C == '/' || C == '\\'; }

// ---- Deflating large entries on several cores -----------------------------------------

// Entries from this size on are deflated in parallel pieces.
constexpr size_t ParallelDeflateMinSize = 4u << 20;
constexpr size_t DeflatePieceSize = 1u << 20;
constexpr size_t DeflateWindow = 32768;

// A raw deflate stream with the size and CRC-32 of the data it holds.
struct TDeflated {
  std::string Data;
  uint64_t Size = 0;
  uint32_t Crc = 0;
};

// Deflates In as one raw deflate stream made of independently compressed pieces (each
// primed with the 32 KiB before it, each but the last ending on a byte boundary), the
// way parallel gzip tools do. False when zlib fails.
bool DeflateInPieces(std::string_view In, int Level, TDeflated& Out) {
  const size_t N = (In.size() + DeflatePieceSize - 1) / DeflatePieceSize;
  std::vector<std::string> Pieces(N);
  std::vector<uint32_t> Crcs(N);
  std::atomic<size_t> NextPiece{0};
  std::atomic<bool> Failed{false};
  auto Work = [&] {
    std::string Buf;  // one output buffer per thread, reused for its pieces
    for (;;) {
      size_t I = NextPiece.fetch_add(1);
      if (I >= N || Failed) return;
      const size_t Start = I * DeflatePieceSize;
      const size_t Len = std::min(DeflatePieceSize, In.size() - Start);
      const Bytef* Src = reinterpret_cast<const Bytef*>(In.data() + Start);
      Crcs[I] = static_cast<uint32_t>(crc32(0L, Src, static_cast<uInt>(Len)));
      z_stream Z{};
      if (deflateInit2(&Z, Level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        Failed = true;
        return;
      }
      if (I > 0) {
        const size_t Dict = std::min(DeflateWindow, Start);
        deflateSetDictionary(&Z, reinterpret_cast<const Bytef*>(In.data() + Start - Dict),
                             static_cast<uInt>(Dict));
      }
      const size_t Bound = deflateBound(&Z, static_cast<uLong>(Len)) + 64;
      if (Buf.size() < Bound) Buf.resize(Bound);
      Z.next_in = const_cast<Bytef*>(Src);
      Z.avail_in = static_cast<uInt>(Len);
      Z.next_out = reinterpret_cast<Bytef*>(Buf.data());
      Z.avail_out = static_cast<uInt>(Bound);
      const bool Last = I + 1 == N;
      int Rc = deflate(&Z, Last ? Z_FINISH : Z_SYNC_FLUSH);
      const bool Ok = Last ? Rc == Z_STREAM_END : (Rc == Z_OK && Z.avail_in == 0 && Z.avail_out > 0);
      Pieces[I].assign(Buf.data(), Bound - Z.avail_out);
      deflateEnd(&Z);
      if (!Ok) {
        Failed = true;
        return;
      }
    }
  };
  unsigned Threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 8));
  Threads = static_cast<unsigned>(std::min<size_t>(Threads, N));
  std::vector<std::thread> Pool;
  try {
    for (unsigned T = 1; T < Threads; ++T) Pool.emplace_back(Work);
  } catch (...) {  // fewer threads than asked for: the others and this one do the rest
  }
  Work();
  for (auto& T : Pool) T.join();
  if (Failed || NextPiece < N) return false;
  size_t Total = 0;
  for (const auto& P : Pieces) Total += P.size();
  Out.Data.clear();
  Out.Data.reserve(Total);
  uint32_t Crc = 0;
  for (size_t I = 0; I < N; ++I) {
    Out.Data += Pieces[I];
    const size_t Len = std::min(DeflatePieceSize, In.size() - I * DeflatePieceSize);
    Crc = I == 0 ? Crcs[0] : static_cast<uint32_t>(crc32_combine(Crc, Crcs[I], static_cast<z_off_t>(Len)));
  }
  Out.Size = In.size();
  Out.Crc = Crc;
  return true;
}

// A libzip source handing out already deflated data, so that libzip copies it as it is.
struct TDeflatedSource {
  const TDeflated* Deflated;
  uint64_t Pos = 0;
  time_t MTime = 0;
  zip_error_t Error;
};

zip_int64_t DeflatedSourceCallback(void* UserData, void* Data, zip_uint64_t Len, zip_source_cmd_t Cmd) {
  auto* S = static_cast<TDeflatedSource*>(UserData);
  switch (Cmd) {
    case ZIP_SOURCE_OPEN:
      S->Pos = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const std::string& D = S->Deflated->Data;
      zip_uint64_t N = std::min<zip_uint64_t>(Len, D.size() - S->Pos);
      if (N) std::memcpy(Data, D.data() + S->Pos, N);
      S->Pos += N;
      return static_cast<zip_int64_t>(N);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* St = ZIP_SOURCE_GET_ARGS(zip_stat_t, Data, Len, &S->Error);
      if (!St) return -1;
      zip_stat_init(St);
      St->size = S->Deflated->Size;
      St->comp_size = S->Deflated->Data.size();
      St->comp_method = ZIP_CM_DEFLATE;
      St->crc = S->Deflated->Crc;
      St->mtime = S->MTime;
      St->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                  ZIP_STAT_MTIME;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&S->Error, Data, Len);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&S->Error);
      delete S;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_READABLE;
    default:
      zip_error_set(&S->Error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

void SetZipFaultForTesting(int FailAtEntry) { ZipFaultAtEntry = FailAtEntry; }

bool ZipMemoryEntries(const std::vector<TZipMemoryEntry>& Entries, std::string& Archive,
                      std::string* ErrorText) {
  Archive.clear();
  if (Entries.empty()) {
    Archive = EmptyZipArchive();
    return true;
  }
  zip_error_t Err;
  zip_error_init(&Err);
  zip_source_t* Out = zip_source_buffer_create(nullptr, 0, 0, &Err);
  if (!Out) {
    SetError(ErrorText, zip_error_strerror(&Err));
    zip_error_fini(&Err);
    return false;
  }
  zip_t* Za = zip_open_from_source(Out, ZIP_TRUNCATE, &Err);
  if (!Za) {
    SetError(ErrorText, zip_error_strerror(&Err));
    zip_error_fini(&Err);
    zip_source_free(Out);
    return false;
  }
  zip_error_fini(&Err);
  zip_source_keep(Out);  // the archive's bytes stay readable after zip_close

  auto Fail = [&](const std::string& Text) {
    SetError(ErrorText, Text);
    zip_discard(Za);
    zip_source_free(Out);
    Archive.clear();
    return false;
  };

  // Large entries are deflated beforehand on several cores; libzip then copies them.
  std::vector<TDeflated> Deflated(Entries.size());
  std::vector<bool> Predeflated(Entries.size(), false);
  for (size_t I = 0; I < Entries.size(); ++I)
    if (!Entries[I].Store && Entries[I].Content.size() >= ParallelDeflateMinSize)
      Predeflated[I] = DeflateInPieces(Entries[I].Content, ZipDeflateLevel, Deflated[I]);
  const time_t Now = std::time(nullptr);

  for (size_t I = 0; I < Entries.size(); ++I) {
    const auto& E = Entries[I];
    if (static_cast<int>(I) == ZipFaultAtEntry) return Fail("the archive could not be built");
    if (E.Name.empty()) return Fail("empty entry name");
    if (Predeflated[I]) {
      auto* D = new TDeflatedSource{&Deflated[I], 0, Now, {}};
      zip_error_init(&D->Error);
      zip_source_t* S = zip_source_function(Za, DeflatedSourceCallback, D);
      if (!S) {
        zip_error_fini(&D->Error);
        delete D;
        return Fail(zip_strerror(Za));
      }
      if (zip_file_add(Za, E.Name.c_str(), S, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(S);
        return Fail("cannot add \"" + E.Name + "\": " + zip_strerror(Za));
      }
      continue;
    }
    zip_source_t* S = zip_source_buffer(Za, E.Content.data(), E.Content.size(), 0);
    if (!S) return Fail(zip_strerror(Za));
    zip_int64_t Idx = zip_file_add(Za, E.Name.c_str(), S, ZIP_FL_ENC_UTF_8);
    if (Idx < 0) {
      zip_source_free(S);
      return Fail("cannot add \"" + E.Name + "\": " + zip_strerror(Za));
    }
    int Rc = E.Store ? zip_set_file_compression(Za, static_cast<zip_uint64_t>(Idx), ZIP_CM_STORE, 0)
                     : zip_set_file_compression(Za, static_cast<zip_uint64_t>(Idx), ZIP_CM_DEFLATE,
                                                ZipDeflateLevel);
    if (Rc < 0) return Fail(zip_strerror(Za));
  }
  if (zip_close(Za) < 0) return Fail(zip_strerror(Za));

  // Read the finished archive back out of the memory source.
  bool Ok = false;
  if (zip_source_open(Out) == 0) {
    zip_stat_t St;
    zip_stat_init(&St);
    if (zip_source_stat(Out, &St) == 0 && (St.valid & ZIP_STAT_SIZE)) {
      Archive.resize(St.size);
      zip_int64_t Got = St.size ? zip_source_read(Out, Archive.data(), St.size) : 0;
      Ok = Got == static_cast<zip_int64_t>(St.size);
    }
    zip_source_close(Out);
  }
  zip_source_free(Out);
  if (!Ok) {
    Archive.clear();
    SetError(ErrorText, "cannot read the built archive");
  }
  return Ok;
}

bool WriteZipFileAtomic(const std::string& FileName, const std::vector<TZipMemoryEntry>& Entries,
                        std::string* ErrorText) {
  std::string Archive;
  if (!ZipMemoryEntries(Entries, Archive, ErrorText)) return false;
  return WriteFileAtomic(FileName, Archive, ErrorText);
}

// ---------------------------------------------------------------------------------------

TZipperFilelist::TZipperFilelist(const std::string& ArchivePath, const TStrArray& AFiles)
    : Files(AFiles), ZipFileName(ArchivePath) {
  if (!Files.empty()) {
    const std::string& First = Files.front();
    size_t P = First.find_last_of("/\\");
    if (P != std::string::npos) SetBaseFolder(First.substr(0, P + 1));
  }
}

TZipperFilelist::~TZipperFilelist() { Files.clear(); }

void TZipperFilelist::SetBaseFolder(const std::string& Folder) {
  if (Folder == BaseFolder) return;
  BaseFolder = Folder;
  if (BaseFolder.empty() || !IsSep(BaseFolder.back())) BaseFolder += '/';
}

bool TZipperFilelist::ZipFileList() {
  ErrorText.clear();
  if (!ReplaceExisting && PathExists(ZipFileName)) {
    ErrorText = "the archive already exists";
    return false;
  }
  std::vector<std::string> Contents;
  std::vector<TZipMemoryEntry> Entries;
  Contents.reserve(Files.size());
  for (const auto& Path : Files) {
    if (!PathExists(Path)) continue;  // vanished files are left out
    std::string Data;
    std::string Err;
    if (!ReadWholeFile(Path, Data, &Err)) {
      ErrorText = "cannot read \"" + Path + "\": " + Err;
      return false;
    }
    std::string Name = Path;
    if (!BaseFolder.empty()) {
      size_t P = Name.find(BaseFolder);
      if (P != std::string::npos) Name.erase(P, BaseFolder.size());
    }
    std::replace(Name.begin(), Name.end(), '\\', '/');
    size_t Lead = 0;
    while (Lead < Name.size() && Name[Lead] == '/') ++Lead;
    Name.erase(0, Lead);
    Contents.push_back(std::move(Data));
    TZipMemoryEntry E;
    E.Name = std::move(Name);
    E.Store = StoreFirstEntry && Entries.empty();
    Entries.push_back(std::move(E));
  }
  for (size_t I = 0; I < Entries.size(); ++I) Entries[I].Content = Contents[I];
  return WriteZipFileAtomic(ZipFileName, Entries, &ErrorText);
}

// ---------------------------------------------------------------------------------------

TZipFileExtractor::TZipFileExtractor(const std::string& ArchivePath)
    : ArchiveFileName(ArchivePath) {}

TZipFileExtractor::~TZipFileExtractor() { ArchiveFileName.clear(); }

void TZipFileExtractor::ExtractFile(const std::string& EntryName, std::string& Content) {
  Content.clear();
  ExtractBuffer.clear();
  std::string Err;
  int Fd = OpenRegularFileForReading(ArchiveFileName, &Err);
  if (Fd < 0) throw EZipError("cannot open \"" + ArchiveFileName + "\": " + Err);
  int ErrCode = 0;
  zip_t* Za = zip_fdopen(Fd, ZIP_RDONLY, &ErrCode);
  if (!Za) {
    ::close(Fd);
    zip_error_t Ze;
    zip_error_init_with_code(&Ze, ErrCode);
    std::string Msg = zip_error_strerror(&Ze);
    zip_error_fini(&Ze);
    throw EZipError("\"" + ArchiveFileName + "\" is no readable ZIP archive: " + Msg);
  }
  std::unique_ptr<zip_t, void (*)(zip_t*)> Guard(Za, [](zip_t* Z) { zip_discard(Z); });

  zip_int64_t Idx = zip_name_locate(Za, EntryName.c_str(), 0);
  if (Idx < 0) return;  // no such entry
  zip_stat_t St;
  zip_stat_init(&St);
  if (zip_stat_index(Za, static_cast<zip_uint64_t>(Idx), 0, &St) != 0)
    throw EZipError(std::string("cannot read entry \"") + EntryName + "\": " + zip_strerror(Za));
  if ((St.valid & ZIP_STAT_SIZE) && St.size > MaxEntrySize)
    throw EZipError("entry \"" + EntryName + "\" is larger than " +
                    std::to_string(MaxEntrySize) + " bytes");
  zip_file_t* Zf = zip_fopen_index(Za, static_cast<zip_uint64_t>(Idx), 0);
  if (!Zf)
    throw EZipError(std::string("cannot open entry \"") + EntryName + "\": " + zip_strerror(Za));
  std::unique_ptr<zip_file_t, void (*)(zip_file_t*)> FGuard(Zf, [](zip_file_t* F) { zip_fclose(F); });

  // Read in pieces of a fixed buffer, never past the bound: the size in the directory
  // may lie, and a damaged stream may give a few bytes per read, so nothing is sized
  // (or zero-filled) by either in advance beyond the stated size within the bound.
  if ((St.valid & ZIP_STAT_SIZE) && St.size > 0)
    ExtractBuffer.reserve(static_cast<size_t>(std::min<uint64_t>(St.size, MaxEntrySize)));
  constexpr size_t PieceSize = 256 * 1024;
  std::unique_ptr<char[]> Piece(new char[PieceSize]);
  for (;;) {
    const uint64_t Room = MaxEntrySize + 1 - std::min<uint64_t>(ExtractBuffer.size(), MaxEntrySize + 1);
    if (Room == 0) {
      ExtractBuffer.clear();
      throw EZipError("entry \"" + EntryName + "\" is larger than " +
                      std::to_string(MaxEntrySize) + " bytes");
    }
    const zip_int64_t Got = zip_fread(Zf, Piece.get(), std::min<uint64_t>(PieceSize, Room));
    if (Got < 0) {
      std::string Msg = zip_file_strerror(Zf);
      ExtractBuffer.clear();
      throw EZipError("entry \"" + EntryName + "\" is damaged: " + Msg);
    }
    // Read on to the end: libzip checks the entry's CRC only there.
    if (Got == 0) break;
    ExtractBuffer.append(Piece.get(), static_cast<size_t>(Got));
  }
  if (ExtractBuffer.size() > MaxEntrySize) {
    ExtractBuffer.clear();
    throw EZipError("entry \"" + EntryName + "\" is larger than " +
                    std::to_string(MaxEntrySize) + " bytes");
  }
  Content.swap(ExtractBuffer);
  ExtractBuffer.clear();
}

// ---------------------------------------------------------------------------------------

void StripMarkupTags(const std::string& Text, std::string& Result) {
  Result.clear();
  Result.reserve(Text.size());
  size_t I = 0;
  const size_t N = Text.size();
  while (I < N) {
    char C = Text[I];
    if (C == '<') {
      size_t Close = Text.find('>', I + 1);
      if (Close == std::string::npos) break;  // the rest is dropped
      I = Close + 1;
      continue;
    }
    Result += C;
    ++I;
  }
}

int32_t MaxColumnTextLength(int32_t ColumnIndex, const TStrArray2D& Table) {
  if (ColumnIndex < 0) return 0;
  int64_t Max = 0;
  std::string Stripped;
  for (const auto& Row : Table) {
    if (static_cast<size_t>(ColumnIndex) >= Row.size()) continue;
    const std::string* T = &Row[static_cast<size_t>(ColumnIndex)];
    if (T->find('<') != std::string::npos && T->find('>') != std::string::npos) {
      StripMarkupTags(*T, Stripped);
      T = &Stripped;
    }
    int64_t Len = 0;
    for (unsigned char C : *T)
      if ((C & 0xC0) != 0x80) ++Len;
    Max = std::max(Max, Len);
  }
  return static_cast<int32_t>(std::min<int64_t>(Max, INT32_MAX));
}
