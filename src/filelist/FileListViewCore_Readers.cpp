// Background information readers of the file list: one thread per information kind reads
// the files of a work list the interface thread built, and hands its results back in
// batches through ProcessReaderCalls, which runs on the interface thread while the reader
// waits. Everything of the list changes on the interface thread only.
#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <type_traits>

#include "FileListViewCore.h"
#include "PlatformFiles.h"
#include "ZelAttributeInfo.h"
#include "ZelAudioInfo.h"
#include "ZelDocumentInfo.h"
#include "ZelHash64Funcs.h"
#include "ZelImageInfo.h"
#include "ZelTextInfo.h"
#include "ZelVideoInfo.h"
#include "ZelVolumeInfo.h"

// ---------------------------------------------------------------------------
// Shared state of the list and its reader threads
// ---------------------------------------------------------------------------

namespace {

struct TReaderCall {
  std::function<void()> Work;
  bool Done = false;
  bool Cancelled = false;
};

constexpr size_t ReaderStackSize = 4u * 1024u * 1024u;
constexpr int64_t HandOverInterval = 1500;

int64_t SteadyTickCount() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

class TFileListViewReaderThreadBase;

struct TFileListViewCore::TReaderShared {
  std::mutex M;
  std::condition_variable CV;
  // Calls that wait on their reader threads' stacks; each stays alive until it is done or
  // cancelled under M.
  std::deque<TReaderCall*> Pending;
  std::vector<TFileListViewReaderThreadBase*> Threads;
  int32_t Live = 0;
  bool Closing = false;
  std::function<void()> WakeUp;
};

// A reader thread: created by a starter on the interface thread, run with a 4 MiB stack,
// freeing itself when its body returns. It touches the list only inside Synchronize.
class TFileListViewReaderThreadBase {
 public:
  TFileListViewReaderThreadBase(TFileListViewCore* AOwner, TFileListViewReaderKind AKind)
      : Owner(AOwner),
        Shared(AOwner->FReaderShared),
        Kind(AKind),
        Generation(AOwner->FReaderGeneration),
        Clock(AOwner->ReaderTickCount),
        FileHook(AOwner->ReaderFileHook) {}
  virtual ~TFileListViewReaderThreadBase() = default;

  // Starts the thread; false (the object is freed) when the system refuses a thread.
  static bool Start(TFileListViewReaderThreadBase* T) {
    {
      std::lock_guard<std::mutex> lock(T->Shared->M);
      T->Shared->WakeUp = T->Owner->ReaderWakeUp;
      T->Shared->Threads.push_back(T);
      ++T->Shared->Live;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, ReaderStackSize);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t id;
    const int rc = pthread_create(&id, &attr, &ThreadProc, T);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
      Unregister(T);
      delete T;
      return false;
    }
    return true;
  }

  TFileListViewCore* Owner;
  std::shared_ptr<TFileListViewCore::TReaderShared> Shared;
  TFileListViewReaderKind Kind;
  uint32_t Generation;
  std::atomic<bool> StopRequested{false};
  std::atomic<int32_t> Position{0};

 protected:
  virtual void Execute() = 0;

  int64_t Tick() const { return Clock ? Clock() : SteadyTickCount(); }
  void BeforeFile(const std::string& FileName) const {
    if (FileHook) FileHook(Kind, FileName);
  }
  // Start of a hand-over (interface thread): true when the list was emptied since this run
  // started, which stops the thread. Emptied: nothing of the run is wanted. Emptied and
  // filled again: the records of its indexes are new ones, which the kind's restart reads.
  bool DropStaleRun() {
    TFileListViewCore& c = *Owner;
    if (c.FileItems.empty()) {
      c.ReaderRestart[size_t(Kind)] = false;
      c.ReaderAbort[size_t(Kind)] = false;
    } else if (Generation == c.FReaderGeneration) {
      return false;
    }
    StopRequested = true;
    return true;
  }
  // End of a hand-over: stop when aborted, record the progress, report and repaint.
  void FinishHandOver(size_t Total) {
    TFileListViewCore& c = *Owner;
    if (c.ReaderAbort[size_t(Kind)]) StopRequested = true;
    c.ReaderPosition[size_t(Kind)] = Position;
    c.ReaderTotal[size_t(Kind)] = int32_t(Total);
    c.ReportReadingOutStatus();
    c.ViewRepaint();
  }

  // Runs Work on the interface thread while this thread waits. False when the list stops
  // its readers: the thread must then return without touching the list.
  bool Synchronize(std::function<void()> Work) {
    TReaderCall call;
    call.Work = std::move(Work);
    std::function<void()> wake;
    {
      std::lock_guard<std::mutex> lock(Shared->M);
      if (Shared->Closing) return false;
      Shared->Pending.push_back(&call);
      wake = Shared->WakeUp;
      Shared->CV.notify_all();
    }
    // The list cannot go away while this thread counts as live (StopReaders waits for it).
    if (wake) wake();
    std::unique_lock<std::mutex> lock(Shared->M);
    Shared->CV.wait(lock, [&] { return call.Done || call.Cancelled; });
    return call.Done;
  }
  void HandOverAndFinish(bool HandOver) {
    if (HandOver && !Synchronize([this] { HandOverResults(); })) return;
    Synchronize([this] { Owner->ReaderFinished(Kind); });
  }
  virtual void HandOverResults() = 0;

 private:
  static void Unregister(TFileListViewReaderThreadBase* T) {
    std::lock_guard<std::mutex> lock(T->Shared->M);
    auto& v = T->Shared->Threads;
    v.erase(std::remove(v.begin(), v.end(), T), v.end());
    --T->Shared->Live;
    T->Shared->CV.notify_all();
  }
  static void* ThreadProc(void* Arg) {
    auto* T = static_cast<TFileListViewReaderThreadBase*>(Arg);
    try {
      // Every file read on this thread looks at the stop flag between its pieces, so a
      // stop ends a reader object inside a large file, not only between files.
      TReadStopScope stop(&T->StopRequested);
      T->Execute();
    } catch (...) {
      // Nothing leaves a reader thread; what was read and not handed over is dropped.
    }
    auto shared = T->Shared;
    Unregister(T);
    delete T;
    return nullptr;
  }

  std::function<int64_t()> Clock;
  std::function<void(TFileListViewReaderKind, const std::string&)> FileHook;
};

// ---------------------------------------------------------------------------
// Reading one file into a record (any thread)
// ---------------------------------------------------------------------------

namespace {

// Each reader copies the values its reader object holds after reading; with Read false the
// values of an object that read nothing (what a reader that raised leaves).
void ReadRecord(const std::string& F, bool Read, TFileListViewAudioInfo& R) {
  TAudioInfo a;
  a.RemoveLineBreaks = true;
  if (Read) a.ReadFromFile(F);
  R.Artist = a.Artist;
  R.Title = a.Title;
  R.Album = a.Album;
  R.Track = a.Track;
  R.DiscNumber = a.DiscNumber;
  R.Year = a.Year;
  R.Genre = a.Genre;
  R.Comment = a.Comment;
  R.Channels = int32_t(a.Channels);
  R.SampleRate = a.SampleRate;
  R.BitRate = a.BitRate;
  R.Duration = a.DurationExact;
}
void ReadRecord(const std::string& F, bool Read, TFileListViewVideoInfo& R) {
  TVideoInfo v;
  if (Read) v.ReadFromFile(F);
  R.Width = v.Width;
  R.Height = v.Height;
  R.FramesPerSecond = v.FramesPerSecond;
  R.Duration = v.DurationExact;
  R.AspectRatio = v.AspectRatioFactor;
  R.BitRate = v.Bitrate;
}
void ReadRecord(const std::string& F, bool Read, TFileListViewImageInfo& R) {
  TImageInfo im;
  if (Read) im.LoadFromFile(F);
  R.Width = im.Width;
  R.Height = im.Height;
  R.AspectRatio = im.AspectRatio;
  R.ColorDepth = im.ColorDepth;
  R.ColorSpace = ImageColorTypeToStr(im.ColorType);
  R.ImageCount = im.ImageCount;
  R.ResolutionHoriz = im.ResolutionX;
  R.ResolutionVert = im.ResolutionY;
  R.ResolutionUnit = int32_t(im.ResolutionUnit);
}
// The error status of a file a reader got nothing from: file not found when it is gone,
// loading failed when it is there (or cannot even be examined) but could not be read; -1
// for folders and other entries that are no files to read.
int32_t UnreadFileStatus(const std::string& F) {
  struct stat st {};
  if (::stat(F.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? flvStatusLoadingFailed : -1;
  return errno == ENOENT && ::lstat(F.c_str(), &st) != 0 ? flvStatusFileNotFound : flvStatusLoadingFailed;
}

// A document whose reader failed (a PDF whose pages could not be counted, a damaged DOCX,
// a file that is gone) shows its error status instead of a page count of 0; a file that is
// no document of a known kind, by its extension or its first bytes, shows what it showed.
void ReadRecord(const std::string& F, bool Read, TFileListViewDocumentInfo& R) {
  TDocumentInfo d;
  const bool ok = Read && d.ReadFromFile(F);
  R.PageCount = d.PageCount();
  R.Author = d.MetaAuthor();
  R.Title = d.MetaTitle();
  if (!Read || ok) return;
  const int32_t status = UnreadFileStatus(F);
  auto sniffed = [&] {
    try {
      return SniffDocumentFormat(F);
    } catch (const std::exception&) {
      return difUnknow;
    }
  };
  if (status == flvStatusFileNotFound ||
      (status >= 0 && (DocumentFormatOfName(F) != difUnknow || sniffed() != difUnknow)))
    R.FailedStatus = status;
}

// The checksum of one file by one algorithm as the cells show it; "" where the file could not
// be read, FailedStatus then says why. A stop request (the hash's or the thread's read stop)
// ends it with EHashStopped.
std::string CheckSumOf(const std::string& FileName, int32_t Id, const std::atomic<bool>* Stop,
                       int32_t& FailedStatus) {
  try {
    std::string sum = HashFileById(FileName, Id, 16, Stop);
    if (sum.empty()) FailedStatus = UnreadFileStatus(FileName);
    return sum;
  } catch (const EHashStopped&) {
    throw;
  } catch (const EReadStopped& e) {
    throw EHashStopped(e.what());  // the thread's stop reached the file's reads first
  } catch (...) {
    FailedStatus = flvStatusLoadingFailed;
    return {};
  }
}

void ReadRecord(const std::string& F, bool Read, TFileListViewTextInfo& R) {
  TTextInfo t;
  const bool ok = Read && t.ReadFromFile(F);
  // Not read and not binary: a file that is missing or cannot be read.
  if (Read && !ok && t.Encoding != encBinary) R.FailedStatus = UnreadFileStatus(F);
  R.Encoding = int32_t(t.Encoding);
  R.LineBreak = int32_t(t.LineBreak);
  R.FirstChars = t.FirstChars;
  R.LineCount = t.Lines;
  R.CharCount = t.Chars;
  R.WordCount = t.Words;
  R.HasBOM = t.BOM;
}
void CopyAttributes(const TAttributeInfo& A, TFileListViewAttributeInfo& R) {
  R.Link = A.Link;
  R.Rating = A.Rating;
}
// Reads the attributes of F with A; a file that could not be examined (gone, or in a folder
// that may not be searched) gets its error status instead of the values of no attributes.
void ReadAttributes(TAttributeInfo& A, const std::string& F, TFileListViewAttributeInfo& R) {
  if (!A.ReadFromFile(F)) R.FailedStatus = UnreadFileStatus(F);
  CopyAttributes(A, R);
}
void ReadRecord(const std::string& F, bool Read, TFileListViewAttributeInfo& R) {
  TAttributeInfo a;
  if (Read) {
    ReadAttributes(a, F, R);
  } else {
    CopyAttributes(a, R);
  }
}
void ReadRecord(const std::string& F, bool Read, TFileListViewVolumeInfo& R) {
  TVolumeInfo v;
  if (Read) v.ReadFromFile(F);
  R.VolumeName = v.VolumeName;
}

TFileListViewAudioInfoArray& Records(TFileListViewCore& C, TFileListViewAudioInfo*) { return C.AudioInfos; }
TFileListViewVideoInfoArray& Records(TFileListViewCore& C, TFileListViewVideoInfo*) { return C.VideoInfos; }
TFileListViewImageInfoArray& Records(TFileListViewCore& C, TFileListViewImageInfo*) { return C.ImageInfos; }
TFileListViewDocumentInfoArray& Records(TFileListViewCore& C, TFileListViewDocumentInfo*) { return C.DocumentInfos; }
TFileListViewTextInfoArray& Records(TFileListViewCore& C, TFileListViewTextInfo*) { return C.TextInfos; }
TFileListViewAttributeInfoArray& Records(TFileListViewCore& C, TFileListViewAttributeInfo*) {
  return C.AttributeInfos;
}
TFileListViewVolumeInfoArray& Records(TFileListViewCore& C, TFileListViewVolumeInfo*) { return C.VolumeInfos; }

// Copies read values into a record: it counts as read and keeps the name its maker gave it.
template <class TRecord>
void StoreRead(TRecord& Target, TRecord Values) {
  Values.SourceFileName = std::move(Target.SourceFileName);
  if constexpr (std::is_same_v<TRecord, TFileListViewAttributeInfo>) Values.TargetIndex = Target.TargetIndex;
  Values.Read = true;
  Target = std::move(Values);
}

}  // namespace

// ---------------------------------------------------------------------------
// The threads
// ---------------------------------------------------------------------------

template <class TRecord>
class TInfoReaderThread : public TFileListViewReaderThreadBase {
 public:
  TInfoReaderThread(TFileListViewCore* AOwner, TFileListViewReaderKind AKind, TFileListViewThreadFileList AWorkList)
      : TFileListViewReaderThreadBase(AOwner, AKind), WorkList(std::move(AWorkList)) {}

  struct TResult {
    int32_t InfoIndex = 0;
    TRecord Values;
  };
  TFileListViewThreadFileList WorkList;
  std::vector<TResult> Results;

 protected:
  void Execute() override {
    int64_t t = Tick();
    // The attribute reader keeps one reader object for the whole run.
    std::unique_ptr<TAttributeInfo> attributes;
    if constexpr (std::is_same_v<TRecord, TFileListViewAttributeInfo>) attributes = std::make_unique<TAttributeInfo>();
    for (size_t i = 0; i < WorkList.size(); ++i) {
      Position = int32_t(i);
      if (StopRequested) break;
      const auto& w = WorkList[i];
      TResult r;
      r.InfoIndex = w.InfoIndex;
      try {
        BeforeFile(w.FileName);
        if constexpr (std::is_same_v<TRecord, TFileListViewAttributeInfo>) {
          ReadAttributes(*attributes, w.FileName, r.Values);
          r.Values.TargetIndex = w.InfoIndex;
        } else {
          ReadRecord(w.FileName, true, r.Values);
        }
      } catch (...) {
        r.Values = TRecord{};
        ReadRecord(w.FileName, false, r.Values);
        if constexpr (std::is_same_v<TRecord, TFileListViewAttributeInfo>) {
          attributes = std::make_unique<TAttributeInfo>();
          r.Values.TargetIndex = w.InfoIndex;
        }
      }
      // A file read while the list stopped its readers may have been cut short: what was
      // read of it is no result, and its record stays to be read.
      if (StopRequested) break;
      Results.push_back(std::move(r));
      if (i % 2 == 1 && Tick() - t > HandOverInterval) {
        if (!Synchronize([this] { HandOverResults(); })) return;
        t = Tick();
      }
    }
    attributes.reset();
    HandOverAndFinish(!Results.empty());
  }

  void HandOverResults() override {
    if (DropStaleRun()) {
      Results.clear();
      return;
    }
    auto& records = Records(*Owner, static_cast<TRecord*>(nullptr));
    for (auto& r : Results)
      if (r.InfoIndex >= 0 && size_t(r.InfoIndex) < records.size())
        StoreRead(records[size_t(r.InfoIndex)], std::move(r.Values));
    Results.clear();
    FinishHandOver(WorkList.size());
  }
};

using TAudioReaderThread = TInfoReaderThread<TFileListViewAudioInfo>;
using TVideoInfoReaderThread = TInfoReaderThread<TFileListViewVideoInfo>;
using TImageInfoReaderThread = TInfoReaderThread<TFileListViewImageInfo>;
using TDocumentInfoReaderThread = TInfoReaderThread<TFileListViewDocumentInfo>;
using TTextInfoReaderThread = TInfoReaderThread<TFileListViewTextInfo>;
using TAttributeReaderThread = TInfoReaderThread<TFileListViewAttributeInfo>;
using TVolumeInfoReaderThread = TInfoReaderThread<TFileListViewVolumeInfo>;

class TCheckSumReaderThread : public TFileListViewReaderThreadBase {
 public:
  explicit TCheckSumReaderThread(TFileListViewCore* AOwner) : TFileListViewReaderThreadBase(AOwner, flvReaderCheckSums) {}
  TFileListViewCheckSumTempInfoArray WorkList;
  TIntIntArray Jobs;  // hash id, slot

 protected:
  void Execute() override {
    int64_t t = Tick();
    for (size_t i = 0; i < WorkList.size(); ++i) {
      Position = int32_t(i);
      if (StopRequested) break;
      auto& w = WorkList[i];
      bool stopped = false;
      for (const auto& job : Jobs) {
        std::string& slot = w.CheckSums[size_t(job.Int2)];
        if (!slot.empty()) continue;
        try {
          BeforeFile(w.FileName);
          // The hash looks at the stop flag between its chunks, so a stop (or the
          // list going away) ends it inside a large file, not only between files.
          slot = CheckSumOf(w.FileName, job.Int1, &StopRequested, w.FailedStatus);
        } catch (const EHashStopped&) {
          slot.clear();
          stopped = true;
          break;
        } catch (...) {
          slot.clear();
          w.FailedStatus = flvStatusLoadingFailed;
        }
      }
      if (stopped) break;  // the entry is not done: its slots are read again by a later run
      w.Done = true;
      if (Tick() - t > HandOverInterval) {
        if (!Synchronize([this] { HandOverResults(); })) return;
        t = Tick();
      }
    }
    HandOverAndFinish(!WorkList.empty());
  }

  void HandOverResults() override {
    if (DropStaleRun()) return;
    TFileListViewCore& c = *Owner;
    // Finished entries are copied once: the cursor stays behind the last one copied.
    while (FCopied < WorkList.size() && WorkList[FCopied].Done) {
      const auto& w = WorkList[FCopied];
      if (w.InfoIndex >= 0 && size_t(w.InfoIndex) < c.CheckSumInfos.size()) {
        auto& rec = c.CheckSumInfos[size_t(w.InfoIndex)];
        for (const auto& job : Jobs) rec.CheckSums[size_t(job.Int2)] = w.CheckSums[size_t(job.Int2)];
        rec.FailedStatus = w.FailedStatus;
      }
      ++FCopied;
    }
    FinishHandOver(WorkList.size());
  }

 private:
  size_t FCopied = 0;
};

// ---------------------------------------------------------------------------
// The interface thread's side
// ---------------------------------------------------------------------------

std::shared_ptr<TFileListViewCore::TReaderShared> TFileListViewCore::NewReaderShared() {
  return std::make_shared<TReaderShared>();
}

void TFileListViewCore::ProcessReaderCalls() {
  if (!FReaderShared) return;
  auto& s = *FReaderShared;
  for (;;) {
    TReaderCall* call = nullptr;
    {
      std::lock_guard<std::mutex> lock(s.M);
      if (s.Pending.empty()) return;
      call = s.Pending.front();
      s.Pending.pop_front();
    }
    try {
      call->Work();
    } catch (...) {
      // An event handler that raises inside a hand-over does not keep the reader waiting.
    }
    std::lock_guard<std::mutex> lock(s.M);
    call->Done = true;
    s.CV.notify_all();
  }
}

bool TFileListViewCore::WaitAndProcessReaderCalls(int32_t ATimeoutMs) {
  if (!FReaderShared) return false;
  {
    std::unique_lock<std::mutex> lock(FReaderShared->M);
    // The threads notify on every change of their state; a hand-over queued wakes us.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeoutMs);
    while (FReaderShared->Pending.empty()) {
      if (FReaderShared->CV.wait_until(lock, until) == std::cv_status::timeout && FReaderShared->Pending.empty())
        return false;
    }
  }
  ProcessReaderCalls();
  return true;
}

void TFileListViewCore::StopReaders() {
  if (!FReaderShared) return;
  auto& s = *FReaderShared;
  std::unique_lock<std::mutex> lock(s.M);
  s.Closing = true;
  for (auto& call : s.Pending) call->Cancelled = true;
  s.Pending.clear();
  for (auto* t : s.Threads) t->StopRequested = true;
  s.CV.notify_all();
  s.CV.wait(lock, [&] { return s.Live == 0; });
  s.Closing = false;
  ReaderRunning.fill(false);
  ReaderRestart.fill(false);
  ReaderAbort.fill(false);
}

int32_t TFileListViewCore::LiveReaderThreads() const {
  if (!FReaderShared) return 0;
  std::lock_guard<std::mutex> lock(FReaderShared->M);
  return FReaderShared->Live;
}

namespace {

struct TKindInfo {
  int32_t TFileListViewItem::*IndexField;
  TFileListViewStrIndex Caption;
  int32_t CategoryA, CategoryB;  // -1: every entry
};
const TKindInfo KindInfos[flvReaderCount] = {
    {&TFileListViewItem::AudioInfoIndex, flvStrAudioFiles, 3, 3},
    {&TFileListViewItem::VideoInfoIndex, flvStrVideos, 4, 4},
    {&TFileListViewItem::ImageInfoIndex, flvStrImages, 2, 2},
    {&TFileListViewItem::TextInfoIndex, flvStrTextFiles, -1, -1},
    {&TFileListViewItem::DocumentInfoIndex, flvStrDocuments, 5, 7},
    {&TFileListViewItem::AttributeInfoIndex, flvStrAttributes, -1, -1},
    {&TFileListViewItem::VolumeInfoIndex, flvStrDataMedium, -1, -1},
    {&TFileListViewItem::CheckSumInfoIndex, flvStrCheckSums, -1, -1},
};

bool HasCategoryTest(TFileListViewReaderKind K) { return KindInfos[K].CategoryA >= 0; }
bool OfKind(TFileListViewReaderKind K, const TFileListViewItem& It) {
  return !HasCategoryTest(K) || It.Category == KindInfos[K].CategoryA || It.Category == KindInfos[K].CategoryB;
}
int32_t KindMarker(TFileListViewReaderKind K) { return HasCategoryTest(K) ? flvInfoPending : flvInfoNone; }

template <class TRecord>
TRecord Placeholder(const std::string& FileName) {
  if constexpr (std::is_same_v<TRecord, TFileListViewAudioInfo>) {
    return FileListViewAudioPlaceholder(FileName);
  } else if constexpr (std::is_same_v<TRecord, TFileListViewImageInfo>) {
    return FileListViewImagePlaceholder(FileName);
  } else {
    TRecord r;
    r.SourceFileName = FileName;
    return r;
  }
}

// Makes or fills record Index (appends one when Index is outside the array): a placeholder
// while reading is deferred, else the file read at once.
template <class TRecord>
int32_t MakeRecord(std::vector<TRecord>& Arr, const std::string& FileName, int32_t Index, bool ReadNow) {
  if (Index < 0 || size_t(Index) >= Arr.size()) {
    Arr.emplace_back();
    Index = int32_t(Arr.size() - 1);
  }
  if (!ReadNow) {
    Arr[size_t(Index)] = Placeholder<TRecord>(FileName);
    return Index;
  }
  TRecord r;
  try {
    ReadRecord(FileName, true, r);
  } catch (...) {
    r = TRecord{};
    ReadRecord(FileName, false, r);
  }
  r.SourceFileName = FileName;
  r.Read = true;
  if constexpr (std::is_same_v<TRecord, TFileListViewAttributeInfo>) r.TargetIndex = Index;
  Arr[size_t(Index)] = std::move(r);
  return Index;
}

template <class TRecord>
bool RecordRead(const std::vector<TRecord>& Arr, int32_t Index) {
  return Index >= 0 && size_t(Index) < Arr.size() && Arr[size_t(Index)].Read;
}

}  // namespace

int32_t TFileListViewCore::MakeReaderRecord(TFileListViewReaderKind Kind, const std::string& FileName,
                                            int32_t Index) {
  auto now = [&](bool Property) { return Property && !UseThreads; };
  switch (Kind) {
    case flvReaderAudio: return MakeRecord(AudioInfos, FileName, Index, now(ReadOutAudioInfo));
    case flvReaderVideo: return MakeRecord(VideoInfos, FileName, Index, now(ReadOutVideoInfo));
    case flvReaderImage: return MakeRecord(ImageInfos, FileName, Index, now(ReadOutImageInfo));
    case flvReaderText: return MakeRecord(TextInfos, FileName, Index, now(ReadOutTextInfo));
    case flvReaderDocument: return MakeRecord(DocumentInfos, FileName, Index, now(ReadOutDocumentInfo));
    case flvReaderAttributes: return MakeRecord(AttributeInfos, FileName, Index, now(ReadOutAttributes));
    case flvReaderVolume: return MakeRecord(VolumeInfos, FileName, Index, now(ReadOutVolumeInfo));
    default: return -1;
  }
}

void TFileListViewCore::StartAudioReader(bool FromStart) { StartInfoReader(flvReaderAudio, FromStart); }
void TFileListViewCore::StartVideoReader(bool FromStart) { StartInfoReader(flvReaderVideo, FromStart); }
void TFileListViewCore::StartImageReader(bool FromStart) { StartInfoReader(flvReaderImage, FromStart); }
void TFileListViewCore::StartDocumentReader(bool FromStart) { StartInfoReader(flvReaderDocument, FromStart); }
void TFileListViewCore::StartTextReader(bool FromStart) { StartInfoReader(flvReaderText, FromStart); }
void TFileListViewCore::StartAttributeReader(bool FromStart) { StartInfoReader(flvReaderAttributes, FromStart); }
void TFileListViewCore::StartVolumeReader(bool FromStart) { StartInfoReader(flvReaderVolume, FromStart); }
void TFileListViewCore::StartCheckSumReader(bool FromStart) { StartCheckSums(FromStart); }
void TFileListViewCore::RestartCheckSumReader() { StartCheckSumReader(true); }

void TFileListViewCore::StartReader(TFileListViewReaderKind Kind, bool FromStart) {
  if (Kind == flvReaderCheckSums) StartCheckSums(FromStart);
  else if (Kind >= 0 && Kind < flvReaderCheckSums) StartInfoReader(Kind, FromStart);
}

void TFileListViewCore::StartInfoReader(TFileListViewReaderKind Kind, bool FromStart) {
  const size_t k = size_t(Kind);
  auto nothingToDo = [&] {
    ReaderRestart[k] = false;
    ReaderThreadDone();
  };
  if (FileItems.empty()) return nothingToDo();
  if (ReaderRunning[k]) {
    ReaderRestart[k] = true;
    return;
  }
  const auto field = KindInfos[k].IndexField;
  const int32_t marker = KindMarker(Kind);
  auto isRead = [&](int32_t Index) {
    switch (Kind) {
      case flvReaderAudio: return RecordRead(AudioInfos, Index);
      case flvReaderVideo: return RecordRead(VideoInfos, Index);
      case flvReaderImage: return RecordRead(ImageInfos, Index);
      case flvReaderText: return RecordRead(TextInfos, Index);
      case flvReaderDocument: return RecordRead(DocumentInfos, Index);
      case flvReaderAttributes: return RecordRead(AttributeInfos, Index);
      case flvReaderVolume: return RecordRead(VolumeInfos, Index);
      default: return true;
    }
  };
  // The first entry to read: the first one, or the start of the trailing run still to read.
  int64_t first = -1;
  if (FromStart) {
    first = 0;
  } else {
    for (int64_t i = int64_t(FileItems.size()) - 1; i >= 0; --i) {
      const auto& it = FileItems[size_t(i)];
      if (!OfKind(Kind, it)) continue;
      const int32_t idx = it.*field;
      if (idx == marker || (idx >= 0 && !isRead(idx))) first = i;
      else if (idx >= 0) break;
    }
    if (first < 0) return nothingToDo();
  }
  TFileListViewThreadFileList work;
  for (size_t i = size_t(first); i < FileItems.size(); ++i) {
    auto& it = FileItems[i];
    if (!OfKind(Kind, it)) continue;
    const int32_t idx = it.*field;
    if (idx == marker) {
      const std::string name = it.FileName;
      const int32_t made = MakeReaderRecord(Kind, name, -1);
      FileItems[i].*field = made;
      work.push_back({name, made});
    } else if (idx >= 0 && !isRead(idx)) {
      work.push_back({it.FileName, idx});
      if (!UseThreads) MakeReaderRecord(Kind, it.FileName, idx);
    }
  }
  if (work.empty()) return nothingToDo();
  if (!UseThreads) return;
  TFileListViewReaderThreadBase* t = nullptr;
  switch (Kind) {
    case flvReaderAudio: t = new TAudioReaderThread(this, Kind, std::move(work)); break;
    case flvReaderVideo: t = new TVideoInfoReaderThread(this, Kind, std::move(work)); break;
    case flvReaderImage: t = new TImageInfoReaderThread(this, Kind, std::move(work)); break;
    case flvReaderText: t = new TTextInfoReaderThread(this, Kind, std::move(work)); break;
    case flvReaderDocument: t = new TDocumentInfoReaderThread(this, Kind, std::move(work)); break;
    case flvReaderAttributes: t = new TAttributeReaderThread(this, Kind, std::move(work)); break;
    case flvReaderVolume: t = new TVolumeInfoReaderThread(this, Kind, std::move(work)); break;
    default: return;
  }
  if (TFileListViewReaderThreadBase::Start(t)) ReaderRunning[k] = true;
  else nothingToDo();
}

namespace {

struct TCheckSumJobDef {
  TFileListViewColumnType ColumnType;
  int32_t HashId;
  int32_t Slot;
};
constexpr TCheckSumJobDef CheckSumJobDefs[] = {
    {flvColCheckSumMD5, 5003, 0},      {flvColCheckSumCRC32, 2001, 1},    {flvColCheckSumCRC32B, 2002, 2},
    {flvColCheckSumSHA1, 7001, 3},     {flvColCheckSumSHA2_224, 7002, 4}, {flvColCheckSumSHA2_256, 7003, 5},
    {flvColCheckSumSHA2_384, 7004, 6}, {flvColCheckSumSHA2_512, 7005, 7},
};

// Upper bounds of the first six size classes; the seventh has none.
constexpr int64_t SizeClassBounds[] = {100000, 1000000, 10000000, 100000000, 500000000, 1000000000};
constexpr int32_t SizeClassCount = 7;


}  // namespace

void TFileListViewCore::StartCheckSums(bool FromStart) {
  const size_t k = flvReaderCheckSums;
  auto nothingToDo = [&] {
    ReaderRestart[k] = false;
    ReaderThreadDone();
  };
  if (FileItems.empty()) return nothingToDo();
  if (ReaderRunning[k]) {
    ReaderRestart[k] = true;
    return;
  }
  size_t first = 0;
  if (!FromStart) {
    size_t i = FileItems.size();
    while (i > 0 && FileItems[i - 1].CheckSumInfoIndex == flvInfoNone) --i;
    if (i == FileItems.size()) return nothingToDo();
    first = i;
  }
  TIntIntArray jobs;
  for (int32_t c : VisibleColumnIndexes) {
    if (c < 0 || size_t(c) >= ColumnInfos.size()) continue;
    for (const auto& d : CheckSumJobDefs)
      if (ColumnInfos[size_t(c)].ColumnType == d.ColumnType) jobs.push_back({d.HashId, d.Slot});
  }
  if (jobs.empty()) return nothingToDo();

  auto ensureRecord = [&](TFileListViewItem& It) -> bool {
    if (It.CheckSumInfoIndex != flvInfoNone) return false;
    CheckSumInfos.emplace_back();
    It.CheckSumInfoIndex = int32_t(CheckSumInfos.size() - 1);
    return true;
  };
  auto record = [&](const TFileListViewItem& It) -> TFileListViewCheckSumInfo* {
    const int32_t r = It.CheckSumInfoIndex;
    return r >= 0 && size_t(r) < CheckSumInfos.size() ? &CheckSumInfos[size_t(r)] : nullptr;
  };

  if (!UseThreads) {
    for (size_t i = first; i < FileItems.size(); ++i) {
      auto& it = FileItems[i];
      ensureRecord(it);
      if (auto* rec = record(it))
        for (const auto& job : jobs) {
          auto& slot = rec->CheckSums[size_t(job.Int2)];
          if (slot.empty()) slot = CheckSumOf(it.FileName, job.Int1, nullptr, rec->FailedStatus);
        }
    }
    return nothingToDo();
  }

  TFileListViewCheckSumTempInfoArray work;
  for (int32_t pass = 0; pass < SizeClassCount; ++pass) {
    const int64_t lower = pass == 0 ? INT64_MIN : SizeClassBounds[pass - 1];
    const int64_t upper = pass == SizeClassCount - 1 ? INT64_MAX : SizeClassBounds[pass];
    for (size_t i = first; i < FileItems.size(); ++i) {
      auto& it = FileItems[i];
      if (it.Size < lower || it.Size >= upper) continue;
      const bool fresh = ensureRecord(it);
      const auto* rec = record(it);
      bool needs = fresh;
      if (!fresh && rec)
        for (const auto& job : jobs) needs = needs || rec->CheckSums[size_t(job.Int2)].empty();
      if (!needs || !rec) continue;
      TFileListViewCheckSumTempInfo w;
      w.FileName = it.FileName;
      w.InfoIndex = it.CheckSumInfoIndex;
      if (!fresh)
        for (const auto& job : jobs) w.CheckSums[size_t(job.Int2)] = rec->CheckSums[size_t(job.Int2)];
      work.push_back(std::move(w));
    }
    if (pass == SizeClassCount - 1) break;
    bool larger = false;
    for (size_t i = first; i < FileItems.size() && !larger; ++i) larger = FileItems[i].Size >= upper;
    if (!larger) break;
  }
  if (work.empty()) return nothingToDo();
  auto* t = new TCheckSumReaderThread(this);
  t->Jobs = std::move(jobs);
  t->WorkList = std::move(work);
  if (TFileListViewReaderThreadBase::Start(t)) ReaderRunning[k] = true;
  else nothingToDo();
}

void TFileListViewCore::ReaderFinished(TFileListViewReaderKind Kind) {
  const size_t k = size_t(Kind);
  ReaderRunning[k] = false;
  if (ReaderRestart[k] || ReaderAbort[k]) {
    ReaderAbort[k] = false;
    StartReader(Kind, true);
  } else {
    ReaderThreadDone();
  }
}

bool TFileListViewCore::NoReaderRunning() const {
  for (bool r : ReaderRunning)
    if (r) return false;
  return true;
}

void TFileListViewCore::ReaderThreadDone() {
  if (!NoReaderRunning()) return;
  const int32_t c = AutoSortColumn;
  const bool excluded = c == flvColNone || (c >= flvColName && c <= flvColNumbering) ||
                        (c >= flvColPathLength && c <= flvColVolumeName);
  if (!excluded) AutoSort();
  if (OnReadingOutDone) OnReadingOutDone(this);
  ViewRepaint();
}

void TFileListViewCore::ReportReadingOutStatus() {
  if (!OnReadingOutStatus) return;
  TFileListViewReadingOutStatusInfoArray list;
  int64_t current = 0, count = 0;
  for (int32_t k = 0; k < flvReaderCount; ++k) {
    if (!ReaderRunning[size_t(k)]) continue;
    TFileListViewReadingOutStatusInfoRec r;
    r.Caption = Texts[KindInfos[k].Caption];
    r.Current = ReaderPosition[size_t(k)] + 1;
    r.Count = ReaderTotal[size_t(k)];
    current += r.Current;
    count += r.Count;
    list.push_back(std::move(r));
  }
  if (!list.empty() && count > 0) OnReadingOutStatus(this, int32_t(std::min<int64_t>(current, INT32_MAX)), int32_t(std::min<int64_t>(count, INT32_MAX)), list);
}
