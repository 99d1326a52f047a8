#include "ZelZIPObjects.h"

#include <zip.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "PlatformFiles.h"
#include "ZelDocBuffers.h"

namespace {

int ZipFaultAtEntry = -1;
// Sizes and offsets from this value up go into the ZIP64 records.
uint64_t Zip64From = 0xFFFFFFFFu;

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

// Frees the memory of S (assigning an empty string keeps it).
void ReleaseString(std::string& S) { std::string().swap(S); }

constexpr size_t DeflateWindow = 32768;

}  // namespace

void SetZipFaultForTesting(int FailAtEntry) { ZipFaultAtEntry = FailAtEntry; }
void SetZip64FromForTesting(uint64_t From) { Zip64From = From; }

// ---- TZipDeflater ------------------------------------------------------------------------

struct TZipDeflater::TState {
  // One piece of the stream: its bytes (held here, or a view of the caller's), the bytes
  // before it that prime the deflater, and what deflating it gave.
  struct TPiece {
    std::string Own;
    std::string_view In;
    // When set, makes the piece's bytes (into Own) on the thread that deflates it.
    std::function<void(std::string&)> Make;
    std::string DictOwn;
    std::string_view Dict;
    bool Last = false;
    size_t Size = 0;
    std::string Out;
    uint32_t Crc = 0;
    bool Ok = false;
  };

  // A deflate stream reused from piece to piece by one thread.
  struct TStream {
    z_stream Z{};
    bool Ready = false;
    std::string Buf;
    ~TStream() {
      if (Ready) deflateEnd(&Z);
    }
  };

  explicit TState(int ALevel) : Level(ALevel) {}

  ~TState() { StopWorkers(); }

  // Deflates one piece with S; false when zlib failed.
  bool DeflatePiece(TPiece& P, TStream& S) {
    try {
      if (P.Make) {
        P.Make(P.Own);
        P.Make = nullptr;
        P.In = P.Own;
      }
      P.Size = P.In.size();
      if (S.Ready ? deflateReset(&S.Z) != Z_OK
                  : deflateInit2(&S.Z, Level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
      S.Ready = true;
      P.Crc = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(P.In.data()),
                                          static_cast<uInt>(P.In.size())));
      if (!P.Dict.empty() &&
          deflateSetDictionary(&S.Z, reinterpret_cast<const Bytef*>(P.Dict.data()),
                               static_cast<uInt>(P.Dict.size())) != Z_OK)
        return false;
      // The output goes through a small buffer of the thread: deflated text is a fraction
      // of the piece, so only that much memory is taken for it.
      constexpr size_t Chunk = 64 * 1024;
      if (S.Buf.size() < Chunk) S.Buf.resize(Chunk);
      // Deflated text is seldom above a quarter of its size: room for that at once (pages
      // are taken only as they are written).
      P.Out.reserve(P.In.size() / 4 + 1024);
      S.Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(P.In.data()));
      S.Z.avail_in = static_cast<uInt>(P.In.size());
      // Every piece but the last ends on a byte boundary (an empty stored block), so the
      // next piece's output can follow it directly.
      const int Flush = P.Last ? Z_FINISH : Z_SYNC_FLUSH;
      for (;;) {
        S.Z.next_out = reinterpret_cast<Bytef*>(S.Buf.data());
        S.Z.avail_out = static_cast<uInt>(Chunk);
        const int Rc = deflate(&S.Z, Flush);
        if (Rc != Z_OK && Rc != Z_STREAM_END && Rc != Z_BUF_ERROR) return false;
        P.Out.append(S.Buf.data(), Chunk - S.Z.avail_out);
        if (Rc == Z_STREAM_END) return true;
        // Done with a flush when the input is used up and the output did not fill the chunk.
        if (!P.Last && S.Z.avail_in == 0 && S.Z.avail_out > 0) return true;
        if (Rc == Z_BUF_ERROR && S.Z.avail_out > 0) return false;  // no progress possible
      }
    } catch (const std::exception&) {  // no memory for the output
      return false;
    }
  }

  void WorkerLoop() {
    TStream S;
    for (;;) {
      TPiece* P;
      {
        std::unique_lock<std::mutex> L(M);
        WorkCv.wait(L, [&] { return Stop || !Queue.empty(); });
        if (Queue.empty()) return;
        P = Queue.front();
        Queue.pop_front();
        TakeSpare(*P);
      }
      const bool Ok = DeflatePiece(*P, S);
      std::lock_guard<std::mutex> L(M);
      Done(*P, Ok);
    }
  }

  // A piece made on the thread that deflates it takes a spare buffer (under the lock).
  void TakeSpare(TPiece& P) {
    if (P.Make && !Free.empty()) {
      P.Own = std::move(Free.back());
      Free.pop_back();
    }
  }

  // Marks a piece as done (under the lock when workers run) and keeps its buffer for reuse.
  void Done(TPiece& P, bool Ok) {
    P.Ok = Ok;
    if (!Ok) Failed = true;
    P.In = std::string_view();
    P.Dict = std::string_view();
    ReleaseString(P.DictOwn);
    if (P.Own.capacity() >= PieceSize && Free.size() < 2) {
      P.Own.clear();
      Free.push_back(std::move(P.Own));
    }
    ReleaseString(P.Own);
    --InFlight;
    DoneCv.notify_all();
  }

  void StartWorkers() {
    if (WorkersStarted) return;
    WorkersStarted = true;
    // Six cores deflate (at the level of large parts) about as fast as one thread makes a
    // document's text; more would only hold more pieces in memory.
    const unsigned N = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 6));
    try {
      for (unsigned T = 0; T < N; ++T) Workers.emplace_back([this] { WorkerLoop(); });
    } catch (...) {  // fewer threads than asked for; with none the caller deflates alone
    }
    MaxInFlight = Workers.size() + 1;
  }

  void StopWorkers() {
    {
      std::lock_guard<std::mutex> L(M);
      Stop = true;
    }
    WorkCv.notify_all();
    for (auto& T : Workers) T.join();
    Workers.clear();
  }

  // Hands a piece to the workers (or deflates it at once without them).
  void Submit(std::unique_ptr<TPiece> Piece) {
    TPiece* P = Piece.get();
    Pieces.push_back(std::move(Piece));
    if (!P->Last) StartWorkers();
    if (Workers.empty() || P->Last) {
      // The last piece is deflated here: the caller waits for the rest anyway.
      const bool Ok = DeflatePiece(*P, CallerStream);
      std::lock_guard<std::mutex> L(M);
      ++InFlight;
      Done(*P, Ok);
      return;
    }
    std::unique_lock<std::mutex> L(M);
    // A piece still to be made holds no memory while it waits: it is queued at once, and
    // only the pieces being worked on (one per thread) hold their bytes.
    if (!P->Make) DoneCv.wait(L, [&] { return InFlight < MaxInFlight; });
    Queue.push_back(P);
    ++InFlight;
    WorkCv.notify_one();
  }

  // Hands on the collected bytes as a piece of their own, primed with the bytes before.
  void SubmitCollected(bool Last) {
    auto P = std::make_unique<TPiece>();
    P->Own = std::move(Cur);
    P->In = P->Own;
    P->DictOwn = Tail;
    P->Dict = P->DictOwn;
    P->Last = Last;
    if (P->In.size() >= DeflateWindow) {
      Tail.assign(P->In.data() + P->In.size() - DeflateWindow, DeflateWindow);
    } else {
      Tail.append(P->In);
      if (Tail.size() > DeflateWindow) Tail.erase(0, Tail.size() - DeflateWindow);
    }
    Submit(std::move(P));
    std::lock_guard<std::mutex> L(M);
    if (!Free.empty()) {
      Cur = std::move(Free.back());
      Free.pop_back();
    } else {
      Cur = std::string();
    }
  }

  bool Finish(TZipDeflated& Result) {
    {
      // The caller works through the queue beside the workers, then waits for them.
      std::unique_lock<std::mutex> L(M);
      while (!Queue.empty()) {
        TPiece* P = Queue.front();
        Queue.pop_front();
        TakeSpare(*P);
        L.unlock();
        const bool Ok = DeflatePiece(*P, CallerStream);
        L.lock();
        Done(*P, Ok);
      }
      DoneCv.wait(L, [&] { return InFlight == 0; });
    }
    StopWorkers();
    // The spare buffers go before the result takes memory of its own.
    std::vector<std::string>().swap(Free);
    ReleaseString(Cur);
    ReleaseString(Tail);
    Result = TZipDeflated();
    if (Failed) return false;
    Result.Parts.reserve(Pieces.size());
    uint32_t Crc = 0;
    bool First = true;
    for (auto& P : Pieces) {
      Total += P->Size;
      if (!P->Out.empty()) Result.Parts.push_back(std::move(P->Out));
      Crc = First ? P->Crc
                  : static_cast<uint32_t>(crc32_combine(Crc, P->Crc, static_cast<z_off_t>(P->Size)));
      First = false;
    }
    Result.Size = Total;
    Result.Crc = Crc;
    Pieces.clear();
    return true;
  }

  const int Level;
  std::mutex M;
  std::condition_variable WorkCv, DoneCv;
  std::deque<TPiece*> Queue;
  std::vector<std::unique_ptr<TPiece>> Pieces;  // in stream order
  std::vector<std::string> Free;                // buffers of deflated pieces, for reuse
  std::vector<std::thread> Workers;
  TStream CallerStream;  // the stream of the calling thread
  size_t InFlight = 0;
  size_t MaxInFlight = 2;
  bool WorkersStarted = false;
  bool Stop = false;
  bool Failed = false;
  bool Finished = false;
  uint64_t Total = 0;
  std::string Cur;   // bytes collected for the next piece
  std::string Tail;  // the last 32 KiB of the bytes handed on so far
};

TZipDeflater::TZipDeflater(int Level) : F(std::make_unique<TState>(Level)) {}

TZipDeflater::~TZipDeflater() = default;

void TZipDeflater::Write(std::string_view Data) {
  if (F->Finished) return;
  while (!Data.empty()) {
    if (F->Cur.capacity() < PieceSize) F->Cur.reserve(PieceSize);
    const size_t N = std::min(Data.size(), PieceSize - std::min(PieceSize, F->Cur.size()));
    F->Cur.append(Data.data(), N);
    Data.remove_prefix(N);
    if (F->Cur.size() >= PieceSize) F->SubmitCollected(false);
  }
}

void TZipDeflater::Take(std::string& Block) {
  if (F->Finished) {
    Block.clear();
    return;
  }
  // A block of a few pieces is taken as it is; a larger one is cut into pieces (so that
  // the workers share it, and zlib's 32-bit lengths hold).
  if (F->Cur.empty() && Block.size() <= 4 * PieceSize) {
    F->Cur.swap(Block);
    if (F->Cur.size() >= PieceSize) F->SubmitCollected(false);
  } else {
    Write(Block);
  }
  Block.clear();
}

void TZipDeflater::WriteMade(std::function<void(std::string& Piece)> Make) {
  if (F->Finished) return;
  if (!F->Cur.empty()) F->SubmitCollected(false);
  auto P = std::make_unique<TState::TPiece>();
  P->Make = std::move(Make);
  F->Submit(std::move(P));
  // The bytes after this piece are not known here: the next piece starts without a
  // dictionary.
  F->Tail.clear();
}

bool TZipDeflater::Finish(TZipDeflated& Out) {
  if (F->Finished) return false;
  F->Finished = true;
  F->SubmitCollected(true);
  return F->Finish(Out);
}

bool ZipDeflateWritten(const std::function<void(TDocBlockOut& Out)>& Write, TZipDeflated& Deflated,
                       int Level) {
  TZipDeflater Deflater(Level);
  TDocBlockOut Out(
      [&](std::string& Block) {
        Deflater.Take(Block);
        return true;
      },
      [&](TDocBlockOut::TMaker Make) {
        Deflater.WriteMade(std::move(Make));
        return true;
      });
  Write(Out);
  Out.Finish();
  return Deflater.Finish(Deflated);
}

bool TZipDeflater::Deflate(std::string_view In, TZipDeflated& Out, int Level) {
  TState S(Level);
  S.Finished = true;
  size_t Start = 0;
  do {
    const size_t Len = std::min(PieceSize, In.size() - Start);
    auto P = std::make_unique<TState::TPiece>();
    P->In = In.substr(Start, Len);
    const size_t Dict = std::min(DeflateWindow, Start);
    P->Dict = In.substr(Start - Dict, Dict);
    P->Last = Start + Len == In.size();
    S.Submit(std::move(P));
    Start += Len;
  } while (Start < In.size());
  return S.Finish(Out);
}


namespace {

void Put16(std::string& S, uint32_t V) {
  S += static_cast<char>(V & 0xFF);
  S += static_cast<char>((V >> 8) & 0xFF);
}
void Put32(std::string& S, uint32_t V) {
  Put16(S, V & 0xFFFF);
  Put16(S, V >> 16);
}
void Put64(std::string& S, uint64_t V) {
  Put32(S, static_cast<uint32_t>(V));
  Put32(S, static_cast<uint32_t>(V >> 32));
}

constexpr uint32_t ZipMax32 = 0xFFFFFFFFu;
// Made by: Unix, version 6.3 of the ZIP format (as libzip writes it).
constexpr uint32_t ZipMadeBy = (3u << 8) | 63u;
// External attributes: a regular file, rw-rw-rw-.
constexpr uint32_t ZipFileAttributes = 0100666u << 16;

// What the headers of one entry hold, and where its bytes are.
struct TZipOutEntry {
  std::string_view Name;
  std::string_view Stored;               // the bytes of a stored entry
  const TZipDeflated* Deflated = nullptr;  // or those of a deflated one
  uint32_t Method = 0;
  uint32_t Flags = 0;
  uint32_t Crc = 0;
  uint64_t Size = 0;      // uncompressed
  uint64_t Packed = 0;    // in the archive
  uint64_t Offset = 0;    // of the local header
  bool LocalZip64() const { return Size >= Zip64From || Packed >= Zip64From; }
  bool CentralZip64() const { return LocalZip64() || Offset >= Zip64From; }
  uint32_t Needed(bool Zip64) const { return Zip64 ? 45 : Method == 0 ? 10 : 20; }
};

// DOS date and time (local time), as the headers hold them.
void DosDateTime(time_t T, uint32_t& Date, uint32_t& Time) {
  struct tm Tm {};
  if (!localtime_r(&T, &Tm) || Tm.tm_year < 80) {
    Date = (1u << 5) | 1u;  // 1980-01-01, the earliest the format holds
    Time = 0;
    return;
  }
  Date = (static_cast<uint32_t>(Tm.tm_year - 80) << 9) | (static_cast<uint32_t>(Tm.tm_mon + 1) << 5) |
         static_cast<uint32_t>(Tm.tm_mday);
  Time = (static_cast<uint32_t>(Tm.tm_hour) << 11) | (static_cast<uint32_t>(Tm.tm_min) << 5) |
         static_cast<uint32_t>(Tm.tm_sec / 2);
}

// The fields both headers of an entry share, from the version needed to the CRC.
void PutEntryFields(std::string& H, const TZipOutEntry& E, bool Zip64, uint32_t Date, uint32_t Time) {
  Put16(H, E.Needed(Zip64));
  Put16(H, E.Flags);
  Put16(H, E.Method);
  Put16(H, Time);
  Put16(H, Date);
  Put32(H, E.Crc);
}

std::string LocalHeader(const TZipOutEntry& E, uint32_t Date, uint32_t Time) {
  const bool Z64 = E.LocalZip64();
  std::string H;
  Put32(H, 0x04034b50);
  PutEntryFields(H, E, Z64, Date, Time);
  Put32(H, Z64 ? ZipMax32 : static_cast<uint32_t>(E.Packed));
  Put32(H, Z64 ? ZipMax32 : static_cast<uint32_t>(E.Size));
  Put16(H, static_cast<uint32_t>(E.Name.size()));
  Put16(H, Z64 ? 20 : 0);
  H += E.Name;
  if (Z64) {
    Put16(H, 0x0001);
    Put16(H, 16);
    Put64(H, E.Size);
    Put64(H, E.Packed);
  }
  return H;
}

void AppendCentralHeader(std::string& H, const TZipOutEntry& E, uint32_t Date, uint32_t Time) {
  const bool Z64 = E.CentralZip64();
  std::string Extra;
  if (Z64) {
    std::string Fields;
    if (E.Size >= Zip64From) Put64(Fields, E.Size);
    if (E.Packed >= Zip64From) Put64(Fields, E.Packed);
    if (E.Offset >= Zip64From) Put64(Fields, E.Offset);
    Put16(Extra, 0x0001);
    Put16(Extra, static_cast<uint32_t>(Fields.size()));
    Extra += Fields;
  }
  Put32(H, 0x02014b50);
  Put16(H, ZipMadeBy);
  PutEntryFields(H, E, Z64, Date, Time);
  Put32(H, E.Packed >= Zip64From ? ZipMax32 : static_cast<uint32_t>(E.Packed));
  Put32(H, E.Size >= Zip64From ? ZipMax32 : static_cast<uint32_t>(E.Size));
  Put16(H, static_cast<uint32_t>(E.Name.size()));
  Put16(H, static_cast<uint32_t>(Extra.size()));
  Put16(H, 0);  // comment
  Put16(H, 0);  // disk
  Put16(H, 0);  // internal attributes
  Put32(H, ZipFileAttributes);
  Put32(H, E.Offset >= Zip64From ? ZipMax32 : static_cast<uint32_t>(E.Offset));
  H += E.Name;
  H += Extra;
}

// The end records of an archive whose directory of Count entries has Size bytes from Start.
void AppendEndRecords(std::string& H, uint64_t Count, uint64_t Size, uint64_t Start) {
  if (Count >= 0xFFFF || Size >= Zip64From || Start >= Zip64From) {
    const uint64_t Record = Start + Size;
    Put32(H, 0x06064b50);
    Put64(H, 44);  // the size of the rest of the record
    Put16(H, ZipMadeBy);
    Put16(H, 45);
    Put32(H, 0);
    Put32(H, 0);
    Put64(H, Count);
    Put64(H, Count);
    Put64(H, Size);
    Put64(H, Start);
    Put32(H, 0x07064b50);
    Put32(H, 0);
    Put64(H, Record);
    Put32(H, 1);
  }
  Put32(H, 0x06054b50);
  Put16(H, 0);
  Put16(H, 0);
  Put16(H, static_cast<uint32_t>(std::min<uint64_t>(Count, 0xFFFF)));
  Put16(H, static_cast<uint32_t>(std::min<uint64_t>(Count, 0xFFFF)));
  Put32(H, static_cast<uint32_t>(std::min<uint64_t>(Size, ZipMax32)));
  Put32(H, static_cast<uint32_t>(std::min<uint64_t>(Start, ZipMax32)));
  Put16(H, 0);  // comment
}

uint32_t Crc32Of(std::string_view Data) {
  return static_cast<uint32_t>(crc32_z(0L, reinterpret_cast<const Bytef*>(Data.data()), Data.size()));
}

}  // namespace

bool WriteZipFileAtomic(const std::string& FileName, const std::vector<TZipMemoryEntry>& Entries,
                        std::string* ErrorText) {
  if (Entries.empty()) return WriteFileAtomic(FileName, EmptyZipArchive(), ErrorText);
  std::vector<TZipOutEntry> Out(Entries.size());
  std::vector<TZipDeflated> Made(Entries.size());
  std::set<std::string_view> Names;
  for (size_t I = 0; I < Entries.size(); ++I) {
    const auto& E = Entries[I];
    if (static_cast<int>(I) == ZipFaultAtEntry) {
      SetError(ErrorText, "the archive could not be built");
      return false;
    }
    if (E.Name.empty()) {
      SetError(ErrorText, "empty entry name");
      return false;
    }
    if (!Names.insert(E.Name).second) {
      SetError(ErrorText, "cannot add \"" + E.Name + "\": the archive has an entry of that name");
      return false;
    }
    TZipOutEntry& O = Out[I];
    O.Name = E.Name;
    // Names beyond ASCII are marked as UTF-8.
    for (unsigned char C : E.Name)
      if (C >= 0x80) O.Flags = 1u << 11;
    if (E.Deflated) {
      O.Deflated = E.Deflated;
    } else if (E.Store) {
      O.Stored = E.Content;
      O.Crc = Crc32Of(E.Content);
      O.Size = O.Packed = E.Content.size();
      continue;
    } else {
      if (!TZipDeflater::Deflate(E.Content, Made[I])) {
        SetError(ErrorText, "cannot deflate \"" + E.Name + "\"");
        return false;
      }
      O.Deflated = &Made[I];
    }
    O.Method = 8;
    O.Crc = O.Deflated->Crc;
    O.Size = O.Deflated->Size;
    O.Packed = O.Deflated->DeflatedSize();
  }

  uint32_t Date, Time;
  DosDateTime(std::time(nullptr), Date, Time);
  TAtomicFileWriter W(FileName);
  uint64_t Pos = 0;
  auto Write = [&](std::string_view Bytes) {
    Pos += Bytes.size();
    return W.Write(Bytes);
  };
  bool Ok = W.IsOk();
  for (auto& O : Out) {
    if (!Ok) break;
    O.Offset = Pos;
    Ok = Write(LocalHeader(O, Date, Time));
    if (O.Deflated) {
      for (const auto& P : O.Deflated->Parts) Ok = Ok && Write(P);
    } else {
      Ok = Ok && Write(O.Stored);
    }
  }
  if (Ok) {
    std::string Tail;
    for (const auto& O : Out) AppendCentralHeader(Tail, O, Date, Time);
    AppendEndRecords(Tail, Out.size(), Tail.size(), Pos);
    Ok = Write(Tail) && W.Commit();
  }
  if (!Ok) {
    // The new file goes with the writer; the target stays as it was.
    SetError(ErrorText, W.ErrorText().empty() ? "the archive could not be written" : W.ErrorText());
  }
  return Ok;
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

bool TZipFileExtractor::ExtractFilePieces(const std::string& EntryName, uint64_t MaxSize,
                                          const std::function<bool(std::string_view)>& Consume) {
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
  if (Idx < 0) return false;  // no such entry
  auto TooLarge = [&] {
    return EZipError("entry \"" + EntryName + "\" is larger than " + std::to_string(MaxSize) + " bytes");
  };
  zip_stat_t St;
  zip_stat_init(&St);
  if (zip_stat_index(Za, static_cast<zip_uint64_t>(Idx), 0, &St) != 0)
    throw EZipError(std::string("cannot read entry \"") + EntryName + "\": " + zip_strerror(Za));
  if ((St.valid & ZIP_STAT_SIZE) && St.size > MaxSize) throw TooLarge();
  FStatedSize = (St.valid & ZIP_STAT_SIZE) ? St.size : 0;
  zip_file_t* Zf = zip_fopen_index(Za, static_cast<zip_uint64_t>(Idx), 0);
  if (!Zf)
    throw EZipError(std::string("cannot open entry \"") + EntryName + "\": " + zip_strerror(Za));
  std::unique_ptr<zip_file_t, void (*)(zip_file_t*)> FGuard(Zf, [](zip_file_t* F) { zip_fclose(F); });

  // Read in pieces of a fixed buffer, never past the bound: the size in the directory
  // may lie, and a damaged stream may give a few bytes per read.
  constexpr size_t PieceSize = 256 * 1024;
  std::unique_ptr<char[]> Piece(new char[PieceSize]);
  uint64_t Total = 0;
  for (;;) {
    // Total never exceeds MaxSize here; one byte past the bound is read to see that it is.
    const uint64_t Left = MaxSize - Total;
    const uint64_t Want = Left < PieceSize ? Left + 1 : PieceSize;
    const zip_int64_t Got = zip_fread(Zf, Piece.get(), Want);
    if (Got < 0) throw EZipError("entry \"" + EntryName + "\" is damaged: " + zip_file_strerror(Zf));
    // Read on to the end: libzip checks the entry's CRC only there.
    if (Got == 0) break;
    Total += static_cast<uint64_t>(Got);
    if (Total > MaxSize) throw TooLarge();
    if (!Consume(std::string_view(Piece.get(), static_cast<size_t>(Got)))) break;
  }
  return true;
}

void TZipFileExtractor::ExtractFile(const std::string& EntryName, std::string& Content) {
  Content.clear();
  ExtractBuffer.clear();
  try {
    bool Reserved = false;
    ExtractFilePieces(EntryName, MaxEntrySize, [&](std::string_view Piece) {
      if (!Reserved) {
        // The size the directory states, within the bound (it may lie).
        ExtractBuffer.reserve(static_cast<size_t>(std::min<uint64_t>(FStatedSize, MaxEntrySize)));
        Reserved = true;
      }
      ExtractBuffer.append(Piece);
      return true;
    });
  } catch (...) {
    ExtractBuffer.clear();
    throw;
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
