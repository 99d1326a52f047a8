// Sorting the file list: one key per entry from the sort column, then a middle-pivot
// quicksort over the keys, made stable on request by re-sorting runs of equal keys by their
// previous positions.
#include <chrono>
#include <random>

#include "FileListViewCore.h"
#include "ZelNumbers.h"

namespace {

// Tells which of an entry's three key fields, SortKeyText, SortKeyInt or SortKeyFloat, holds its
// key. The kind follows from the column alone, so one value serves the whole list; skNone means
// there is nothing to sort by.
enum TSortKeyKind { skNone = -1, skText = 0, skInt = 1, skFloat = 2 };

// The first Count UTF-8 characters of S.
std::string Utf8Head(const std::string& S, int32_t Count) {
  if (Count <= 0) return {};
  size_t i = 0;
  int32_t n = 0;
  while (i < S.size()) {
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted.
    if ((uint8_t(S[i]) & 0xC0) != 0x80) {
      // Stops at the first byte of the character after the last wanted one, which keeps the bytes
      // of a long character together. For "aéb" and Count 2 it stops at byte 3 and returns "aé".
      if (n == Count) break;
      ++n;
    }
    ++i;
  }
  return S.substr(0, i);
}

// One generator for all callers, created on first use. As created it would give the same sequence
// in every run, so SortOrder seeds it before the first draw.
std::mt19937& SortRandom() {
  static std::mt19937 gen;
  return gen;
}

// Middle-pivot quicksort over Order (positions into the keys). Less(a, b) compares two
// positions; PivotLess/LessPivot compare with the pivot position's key, copied first.
// Recurses into the smaller part and loops over the larger one, so the depth stays
// logarithmic; the parts are independent, so the order is that of the plain recursion.
template <class TLess>
void QuickSortOrder(std::vector<int32_t>& Order, int64_t Lo, int64_t Hi, const TLess& Less) {
  while (Lo < Hi) {
    int64_t i = Lo, j = Hi;
    // Holds an entry's position and not a place in Order, so it still names the same key after the
    // swaps below have moved things about.
    const int32_t pivot = Order[size_t((Lo + Hi) / 2)];
    do {
      while (Less(Order[size_t(i)], pivot)) ++i;
      while (Less(pivot, Order[size_t(j)])) --j;
      // Elements equal to the pivot stop both scans and are swapped too, so equal keys can change
      // places: three equal keys at 0 1 2 come out as 2 1 0. This is why SortOrder needs a second
      // pass for a stable result.
      if (i <= j) {
        if (i != j) std::swap(Order[size_t(i)], Order[size_t(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - Lo < Hi - i) {
      if (Lo < j) QuickSortOrder(Order, Lo, j, Less);
      Lo = i;
    } else {
      if (i < Hi) QuickSortOrder(Order, i, Hi, Less);
      Hi = j;
    }
  }
}

}  // namespace

// Repeats the sort by the column chosen for automatic sorting. It calls SortEntries directly, so
// the check in SortList is not made here.
void TFileListViewCore::AutoSort() {
  // The entries of a running folder search or import keep their places (the command knows
  // them by their places); its finishing step sorts them with the others.
  if (AutoSortColumn == flvColNone || Busy()) return;
  SortEntries(AutoSortColumn, AutoSortIndex, AutoSortOrder == soDescending);
}

// Computes every entry's key of the column; false for a column without a key.
bool TFileListViewCore::ComputeSortKeys(TFileListViewColumnType ColumnType, int32_t Index, int& KeyKind) {
  KeyKind = skNone;
  // Finds the reader record behind an index, or null when the index is negative or past the end.
  // The cases below then use a fixed substitute, so entries without a record still get a key.
  const auto rec = [](const auto& Arr, int32_t I) { return I >= 0 && size_t(I) < Arr.size() ? &Arr[size_t(I)] : nullptr; };
  const int32_t n = ItemCount();
  for (int32_t p = 0; p < n; ++p) {
    auto& it = FileItems[size_t(p)];
    std::string text;
    int64_t num = 0;
    double flt = 0;
    int kind = skNone;
    const auto* fo = rec(FolderInfos, it.FolderInfoIndex);
    const auto* te = rec(TextInfos, it.TextInfoIndex);
    const auto* im = rec(ImageInfos, it.ImageInfoIndex);
    const auto* au = rec(AudioInfos, it.AudioInfoIndex);
    const auto* vi = rec(VideoInfos, it.VideoInfoIndex);
    const auto* doc = rec(DocumentInfos, it.DocumentInfoIndex);
    const auto* at = rec(AttributeInfos, it.AttributeInfoIndex);
    const auto* vo = rec(VolumeInfos, it.VolumeInfoIndex);
    const auto* cs = rec(CheckSumInfos, it.CheckSumInfoIndex);
    // These three set the value together with its kind, so a case can't fill one field and
    // announce another.
    auto setText = [&](std::string S) { kind = skText, text = std::move(S); };
    auto setInt = [&](int64_t V) { kind = skInt, num = V; };
    auto setFloat = [&](double V) { kind = skFloat, flt = V; };
    switch (ColumnType) {
      case flvColName: setText(it.Name); break;
      case flvColExt: setText(it.Ext); break;
      case flvColType:
        // The leading digit sorts category 13 behind all others: its key is "1", while the named
        // categories have "0" followed by their name. A category outside the table gets the bare
        // "0" and comes before the named ones.
        if (it.Category == 13) setText("1");
        else if (it.Category >= 0 && it.Category < 14) setText("0" + Texts.CategoryNames[size_t(it.Category)]);
        else setText("0");
        break;
      case flvColSize: setInt(it.Size); break;
      case flvColDate: setFloat(it.Date); break;
      case flvColPath: setText(it.FileName); break;
      case flvColFolder: setText(PathFolderPart(it.FileName, ExportFormat.FolderColumnIndex)); break;
      // All keys are equal, so a stable sort by this column leaves the entries in their present
      // order, ascending or descending.
      case flvColNumbering: setInt(0); break;
      case flvColFileCountDirect: setInt(fo ? fo->FileCountDirect : 0); break;
      case flvColFolderCountDirect: setInt(fo ? fo->FolderCountDirect : 0); break;
      case flvColFileCountAll: setInt(fo ? fo->FileCount : 0); break;
      case flvColFolderCountAll: setInt(fo ? fo->FolderCount : 0); break;
      case flvColFolderDeepness: setInt(fo ? fo->Depth : 0); break;
      case flvColFolderSizeDirect: setInt(fo ? fo->SizeDirect : 0); break;
      case flvColPathLength: setInt(it.PathLength); break;
      case flvColFolderLevel: setInt(it.FolderLevel); break;
      case flvColVolumeName: setText(vo ? vo->VolumeName : std::string()); break;
      case flvColDateModified: setFloat(it.DateModified); break;
      case flvColDateAccessed: setFloat(it.DateAccessed); break;
      case flvColDateCreated: setFloat(it.DateCreated); break;
      // Here and in many cases below, -1 stands for an entry without a record. In ascending order
      // it comes before real values from 0 up, so a missing value is not mixed with a true zero.
      case flvColTextEncoding: setInt(te ? te->Encoding : -1); break;
      case flvColTextLineBreakType: setInt(te ? te->LineBreak : -1); break;
      case flvColTextLineCount: setInt(te ? te->LineCount : -1); break;
      case flvColTextCharCount: setInt(te ? te->CharCount : -1); break;
      case flvColTextWordCount: setInt(te ? te->WordCount : -1); break;
      case flvColTextBOM: setInt(te ? BoolToInt(te->HasBOM) : -1); break;
      // Sorts by encoding first and by byte order mark second: encoding 3 gives 30 without the
      // mark and 31 with it, both below the 40 of encoding 4.
      case flvColTextEncodingWithBOM: setInt(te ? int64_t(te->Encoding) * 10 + BoolToInt(te->HasBOM) : -1); break;
      case flvColTextFirstChars:
        // The sort uses the text cut to the set number of characters, not the whole of what was
        // read. The outer trim is needed because the cut can fall just behind a space.
        setText(te ? TrimStr(Utf8Head(TrimStr(CollapseWhitespace(te->FirstChars)), ExportFormat.FirstCharsCount))
                   : std::string());
        break;
      case flvColImageWidth: setInt(im ? im->Width : -1); break;
      case flvColImageHeight: setInt(im ? im->Height : -1); break;
      case flvColImageColorDepth: setInt(im ? im->ColorDepth : -1); break;
      case flvColImageResHoriz: setInt(im ? im->ResolutionHoriz : -1); break;
      case flvColImageResVert: setInt(im ? im->ResolutionVert : -1); break;
      case flvColImageImgCount: setInt(im ? im->ImageCount : -1); break;
      case flvColImageAspectRatio: setFloat(im ? im->AspectRatio : 0); break;
      case flvColImageColorSpace: setText(im ? im->ColorSpace : std::string()); break;
      case flvColAudioArtist: setText(au ? au->Artist : std::string()); break;
      case flvColAudioTitle: setText(au ? au->Title : std::string()); break;
      case flvColAudioAlbum: setText(au ? au->Album : std::string()); break;
      case flvColAudioTrack: setText(au ? au->Track : std::string()); break;
      case flvColAudioDiscNumber: setText(au ? au->DiscNumber : std::string()); break;
      case flvColAudioYear: setText(au ? au->Year : std::string()); break;
      case flvColAudioGenre: setText(au ? au->Genre : std::string()); break;
      case flvColAudioComment: setText(au ? au->Comment : std::string()); break;
      case flvColAudioDuration: setFloat(au ? au->Duration : 0); break;
      case flvColAudioSampleRate: setInt(au ? au->SampleRate : 0); break;
      case flvColAudioBitRate: setInt(au ? au->BitRate : 0); break;
      case flvColAudioChannels: setInt(au ? au->Channels : -1); break;
      case flvColVideoWidth: setInt(vi ? vi->Width : -1); break;
      case flvColVideoHeight: setInt(vi ? vi->Height : -1); break;
      case flvColVideoAspectRatio: setFloat(vi ? vi->AspectRatio : 0); break;
      case flvColVideoDuration: setFloat(vi ? vi->Duration : 0); break;
      case flvColVideoFPS: setFloat(vi ? vi->FramesPerSecond : 0); break;
      case flvColVideoBitrate: setInt(vi ? vi->BitRate : 0); break;
      case flvColDocumentAuthor: setText(doc ? doc->Author : std::string()); break;
      case flvColDocumentTitle: setText(doc ? doc->Title : std::string()); break;
      // The page count is used only while FailedStatus is negative; otherwise the document sorts
      // like one without a record.
      case flvColDocumentPageCount: setInt(doc && doc->FailedStatus < 0 ? doc->PageCount : -1); break;
      case flvColAttributeHidden: setInt(BoolToInt(it.Hidden)); break;
      case flvColAttributeReadOnly: setInt(BoolToInt(it.ReadOnly)); break;
      case flvColAttributeRating: setInt(at ? at->Rating : -1); break;
      case flvColAttributeLink: setText(at ? at->Link : std::string()); break;
      case flvColCheckSumMD5:
      case flvColCheckSumCRC32:
      case flvColCheckSumCRC32B:
      case flvColCheckSumSHA1:
      case flvColCheckSumSHA2_224:
      case flvColCheckSumSHA2_256:
      case flvColCheckSumSHA2_384:
      case flvColCheckSumSHA2_512:
        // The distance from the first checksum type is the index into the record, so these eight
        // types must stay consecutive and in the array's order.
        setText(cs ? cs->CheckSums[size_t(ColumnType - flvColCheckSumMD5)] : std::string());
        break;
      // In the combined columns the first record found wins: image before video here, audio before
      // video for the duration.
      case flvColCombinedWidth: setInt(im ? im->Width : vi ? vi->Width : -1); break;
      case flvColCombinedHeight: setInt(im ? im->Height : vi ? vi->Height : -1); break;
      case flvColCombinedAspectRatio: setFloat(im ? im->AspectRatio : vi ? vi->AspectRatio : 0); break;
      case flvColCombinedDuration: setFloat(au ? au->Duration : vi ? vi->Duration : 0); break;
      case flvColStatus: setInt(it.Status); break;
      case flvColCustomStr:
        // An index outside the entry's columns reads as the empty text.
        setText(Index >= 0 && size_t(Index) < it.CustomStrColumns.size() ? it.CustomStrColumns[size_t(Index)]
                                                                          : std::string());
        break;
      case flvColCustomInt:
        setInt(Index >= 0 && size_t(Index) < it.CustomIntColumns.size() ? it.CustomIntColumns[size_t(Index)] : 0);
        break;
      case flvColCustomDynamicContent: {
        std::string content;
        if (OnFetchDynamicColumnContent) {
          int32_t id = it.ID;
          // The handler gets copies of the name and ID and not references into the list. The ID is
          // written back afterwards, so a handler can change it.
          const std::string name = it.FileName;
          OnFetchDynamicColumnContent(this, p, Index, name, id, content);
          FileItems[size_t(p)].ID = id;
        } else {
          content = "?";
        }
        setText(std::move(content));
        break;
      }
      // Reached at the very first entry if at all, since the column is the same for each, so no
      // key has been written yet.
      default: return false;
    }
    // Looked up anew instead of using the reference from the top of the loop, because the event
    // handler may have run in between.
    auto& item = FileItems[size_t(p)];
    if (kind == skText) item.SortKeyText = std::move(text);
    else if (kind == skInt) item.SortKeyInt = num;
    else item.SortKeyFloat = flt;
    KeyKind = kind;
  }
  // An empty list also ends here with false, as no entry has set the kind.
  return KeyKind != skNone;
}

// Works out the new order without moving an entry: Order[i] becomes the present position of the
// entry that belongs at i. Only the key fields of the entries are changed. Returns false when the
// column has no key.
bool TFileListViewCore::SortOrder(TFileListViewColumnType ColumnType, int32_t Index, bool Descending,
                                  std::vector<int32_t>& Order) {
  const int32_t n = ItemCount();
  std::vector<int32_t>& order = Order;
  order.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) order[size_t(i)] = i;
  const auto& items = FileItems;
  auto byOrder = [&](int32_t a, int32_t b) { return items[size_t(a)].SortKeyOrder < items[size_t(b)].SortKeyOrder; };

  // A random sort gives each entry a drawn number and sorts by that; column and direction play no
  // part.
  if (SortType == flvSortTypeRandom) {
    if (!FRandomSeeded) {
      SortRandom().seed(uint32_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
      FRandomSeeded = true;
    }
    std::uniform_int_distribution<int32_t> dist(0, 999999);
    for (auto& it : FileItems) it.SortKeyOrder = dist(SortRandom());
    QuickSortOrder(order, 0, n - 1, byOrder);
  } else {
    int kind = skNone;
    if (!ComputeSortKeys(ColumnType, Index, kind)) return false;
    // Case is removed once from the keys instead of in every comparison. The system sort keeps its
    // keys as they are and has the comparison ignore case.
    if (kind == skText && SortIgnoreCase &&
        (SortType == flvSortTypeAlphabetical || SortType == flvSortTypeNatural))
      for (auto& it : FileItems) it.SortKeyText = UTF8UpperCase(it.SortKeyText);
    // Notes the present positions, by which the second pass puts equal keys back in order.
    if (SortStable)
      for (int32_t i = 0; i < n; ++i) FileItems[size_t(i)].SortKeyOrder = i;

    const bool locale = SortType == flvSortTypeSystem;
    const bool natural = SortType == flvSortTypeNatural || locale;
    const bool ignoreCase = locale && SortIgnoreCase;
    // Beside each text key what decides most natural comparisons without its bytes.
    std::vector<TNaturalKeyHint> hints;
    // Has to follow the change to upper case, because the hints are made from the final key texts.
    // They are indexed by position, like the entries.
    if (kind == skText && natural) {
      hints.resize(size_t(n));
      for (int32_t i = 0; i < n; ++i) hints[size_t(i)] = NaturalKeyHint(items[size_t(i)].SortKeyText);
    }
    // Compare(a, b) < 0: a sorts before b ascending. Not-a-number compares to nothing.
    auto less = [&](int32_t a, int32_t b) -> bool {
      const auto& x = items[size_t(a)];
      const auto& y = items[size_t(b)];
      // Descending turns the comparison round instead of reversing the finished list, so equal
      // keys stay equal and the stable pass keeps their earlier order in both directions.
      if (kind == skInt) return Descending ? x.SortKeyInt > y.SortKeyInt : x.SortKeyInt < y.SortKeyInt;
      if (kind == skFloat) return Descending ? x.SortKeyFloat > y.SortKeyFloat : x.SortKeyFloat < y.SortKeyFloat;
      const int32_t c = natural ? NaturalCompareHinted(x.SortKeyText, hints[size_t(a)], y.SortKeyText,
                                                       hints[size_t(b)], locale, ignoreCase)
                                : x.SortKeyText.compare(y.SortKeyText);
      return Descending ? c > 0 : c < 0;
    };
    QuickSortOrder(order, 0, n - 1, less);
    if (SortStable) {
      auto equal = [&](int32_t a, int32_t b) {
        const auto& x = items[size_t(a)];
        const auto& y = items[size_t(b)];
        if (kind == skInt) return x.SortKeyInt == y.SortKeyInt;
        if (kind == skFloat) return x.SortKeyFloat == y.SortKeyFloat;
        return x.SortKeyText == y.SortKeyText;
      };
      int64_t start = 0;
      // Goes one step past the end so that the last run is closed as well. With sorted keys 5 7 7
      // 9 only places 1 to 2 form a run longer than one, and only they are sorted again by their
      // previous positions.
      for (int64_t i = 1; i <= n; ++i) {
        if (i < n && equal(order[size_t(start)], order[size_t(i)])) continue;
        if (i - start > 1) QuickSortOrder(order, start, i - 1, byOrder);
        start = i;
      }
    }
  }
  return true;
}

// Sorts on request, unless commands are being refused at the moment; the work is done in
// SortEntries.
void TFileListViewCore::SortList(TFileListViewColumnType ColumnType, int32_t Index, bool Descending) {
  if (CommandRefused()) return;
  SortEntries(ColumnType, Index, Descending);
}

void TFileListViewCore::SortEntries(TFileListViewColumnType ColumnType, int32_t Index, bool Descending) {
  // A value being typed goes into its entry before the entries move.
  CommitCellEdit();
  // Cleared before the early returns, so the flag speaks of the latest call and not of an earlier
  // one.
  LastSortOutOfMemory = false;
  const int32_t n = ItemCount();
  // With fewer than two entries, no column or a column without a key, nothing moves and
  // OnSortingDone is not raised.
  if (n < 2 || ColumnType == flvColNone) return;
  // Everything the sort needs is had before an entry moves: when memory runs out on the way,
  // the entries keep their order (the keys it made are given back) and the sort says so.
  std::vector<int32_t> order;
  std::vector<bool> placed;
  TIntArray visible;
  try {
    if (!SortOrder(ColumnType, Index, Descending, order)) return;
    placed.assign(size_t(n), false);
    // Under a filter the shown rows are worked out for the new order: place i is shown if the
    // entry moving there was shown before. With entries 0 and 2 shown and the order 3 2 1 0, the
    // new list is 1 3, again ascending.
    if (FilterOn) {
      std::vector<bool> shown(size_t(n), false);
      for (int32_t v : VisibleIndexes)
        if (v >= 0 && v < n) shown[size_t(v)] = true;
      visible.reserve(VisibleIndexes.size());
      for (int32_t i = 0; i < n; ++i)
        if (shown[size_t(order[size_t(i)])]) visible.push_back(i);
    }
  } catch (const std::bad_alloc&) {
    // Swapping with an empty string gives the key's memory back, whereas clearing it could leave
    // the buffer allocated.
    for (auto& it : FileItems) std::string().swap(it.SortKeyText);
    LastSortOutOfMemory = true;
    return;
  }
  // The keys are of no use once the order is known: their memory goes back at once.
  for (auto& it : FileItems) std::string().swap(it.SortKeyText);

  // Move the entries into their new places (moves need no memory); shown rows follow their
  // entries. In place, cycle by cycle: entry order[i] goes to position i.
  for (int32_t i = 0; i < n; ++i) {
    if (placed[size_t(i)] || order[size_t(i)] == i) continue;
    // Lifting one entry out frees a place, and each move fills the free place and opens the next.
    // For A B C and the order 2 0 1, A is held, C goes to 0, B to 2, and A closes the cycle at 1,
    // giving C A B. The marks in placed keep later rounds from moving these again.
    TFileListViewItem held = std::move(FileItems[size_t(i)]);
    int32_t j = i;
    for (;;) {
      placed[size_t(j)] = true;
      const int32_t from = order[size_t(j)];
      if (from == i) {
        FileItems[size_t(j)] = std::move(held);
        break;
      }
      FileItems[size_t(j)] = std::move(FileItems[size_t(from)]);
      j = from;
    }
  }
  if (FilterOn) {
    // A swap needs no memory, so nothing can fail between moving the entries and renewing the row
    // list. The rows now stand for other indexes, which calls for a refresh; without a filter a
    // repaint is enough.
    VisibleIndexes.swap(visible);
    RefreshList();
  } else {
    ViewRepaint();
  }
  // Raised last, so a handler finds entries, shown rows and view already in the new order.
  if (OnSortingDone) OnSortingDone(this);
}
