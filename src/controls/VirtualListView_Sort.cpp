// Filtering and sorting of the virtual list view.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "VirtualListViewCore.h"
#include "ZelNumbers.h"
#include "ZelParallel.h"

namespace {

// Lists from this length on are filtered and sorted on all cores; shorter ones on the
// caller's thread.
constexpr int32_t kParallelItems = 50000;
// The slices of the passes over the records and the sort entries.
constexpr size_t kSliceItems = 8192;

}  // namespace

// ---------------------------------------------------------------------------
// Filtering
// ---------------------------------------------------------------------------

bool TVirtualListViewCore::ItemPassesFilters(int32_t AItemIndex) const {
    if (AItemIndex < 0 || AItemIndex >= ItemCount()) return false;
    const TVirtualListViewItem& item = ItemStore[AItemIndex];
    bool pass = false;
    for (const TVirtualListViewFilterRec& f : Filters) {
        if (f.Kind == 0 && f.ColumnType == vlvColCustomStr) {
            if (f.DataIndex < 0 || static_cast<size_t>(f.DataIndex) >= item.StrCells.size()) continue;
            const std::string& c = item.StrCells[f.DataIndex];
            switch (f.CompareMode) {
                case 0: pass = c == f.Text; break;
                case 1: pass = c != f.Text; break;
                case 2: pass = !f.Text.empty() && c.find(f.Text) != std::string::npos; break;
                case 3: pass = !f.Text.empty() && c.starts_with(f.Text); break;
                default: break;
            }
        } else if (f.Kind == 1 && f.ColumnType == vlvColCustomInt) {
            if (f.DataIndex < 0 || static_cast<size_t>(f.DataIndex) >= item.IntCells.size()) continue;
            const int64_t v = item.IntCells[f.DataIndex];
            if (f.CompareMode == 0) pass = v == int64_t(f.IntValue);
            else if (f.CompareMode == 1) pass = v != int64_t(f.IntValue);
        }
    }
    return pass;
}

void TVirtualListViewCore::ApplyFilterQuiet() {
    FFilteredIndices.clear();
    if (Filters.empty()) return;
    const int32_t n = ItemCount();
    if (n < kParallelItems) {
        for (int32_t i = 0; i < n; ++i)
            if (ItemPassesFilters(i)) FFilteredIndices.push_back(i);
        return;
    }
    // A long list is tested on all cores, each slice collecting its own passing items;
    // the slices are joined in store order.
    const size_t slices = (size_t(n) + kSliceItems - 1) / kSliceItems;
    std::vector<std::vector<int32_t>> passing(slices);
    ParallelFor(size_t(n), kSliceItems, [&](size_t begin, size_t end) {
        std::vector<int32_t>& mine = passing[begin / kSliceItems];
        for (size_t i = begin; i < end; ++i)
            if (ItemPassesFilters(int32_t(i))) mine.push_back(int32_t(i));
    });
    size_t total = 0;
    for (const auto& p : passing) total += p.size();
    FFilteredIndices.reserve(total);
    for (const auto& p : passing) FFilteredIndices.insert(FFilteredIndices.end(), p.begin(), p.end());
}

void TVirtualListViewCore::ApplyFilter() {
    ApplyFilterQuiet();
    if (FFilterOn) UpdateItemCount();
}

void TVirtualListViewCore::SetFilterOn(bool AValue) {
    if (AValue == FFilterOn) return;
    FFilterOn = AValue;
    ClearSelection();
    if (AValue) ApplyFilter();
    else UpdateItemCount();
}

// ---------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------

namespace {

// The sort runs on compact entries (key and store index) instead of whole item records:
// the quicksort looks only at keys and positions, so moving entries gives the same order
// as moving the records, at a fraction of the cost. The records move once at the end.
struct TIntEntry {
    int64_t Key;
    int32_t Index;
};

struct TTextEntry {
    std::string_view Key;
    TNaturalKeyHint Hint;  // the first 8 bytes and the first run's facts, for quick decisions
    int32_t Index;
};

TTextEntry EntryOf(std::string_view AKey, int32_t AIndex) { return {AKey, NaturalKeyHint(AKey), AIndex}; }

int NaturalCompareEntries(const TTextEntry& a, const TTextEntry& b) {
    return NaturalCompareHinted(a.Key, a.Hint, b.Key, b.Hint, false, false);
}

int Compare3(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// One partition step of the quicksort on the middle element (Hoare's scheme) over
// a[lo..hi] (lo < hi): afterwards a[lo..j] and a[i..hi] are what is left to sort, and
// everything between them is in its place.
template <class Entry, class Compare>
std::pair<int32_t, int32_t> Partition(std::vector<Entry>& a, int32_t lo, int32_t hi, bool descending,
                                      const Compare& compare) {
    int32_t i = lo, j = hi;
    const Entry pivot = a[lo + (hi - lo) / 2];
    do {
        if (!descending) {
            while (compare(a[i], pivot) < 0) ++i;
            while (compare(a[j], pivot) > 0) --j;
        } else {
            while (compare(a[i], pivot) > 0) ++i;
            while (compare(a[j], pivot) < 0) --j;
        }
        if (i <= j) {
            if (i != j) std::swap(a[i], a[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    return {j, i};
}

// The quicksort; equal keys end up in no particular order. The two sides of a partition
// are independent, so sorting the smaller one first (recursively) and the larger one in
// the loop gives the same result with a shallow stack.
template <class Entry, class Compare>
void QuickSortEntries(std::vector<Entry>& a, int32_t lo, int32_t hi, bool descending, const Compare& compare) {
    while (lo < hi) {
        const auto [j, i] = Partition(a, lo, hi, descending, compare);
        if (j - lo < hi - i) {
            if (lo < j) QuickSortEntries(a, lo, j, descending, compare);
            lo = i;
        } else {
            if (i < hi) QuickSortEntries(a, i, hi, descending, compare);
            hi = j;
        }
    }
}

// The same quicksort of a[0..count-1] on all cores. The sides of each partition are
// independent ranges, so partitioning them level by level side by side, then sorting the
// small ranges side by side, gives exactly the order of the sequential sort.
template <class Entry, class Compare>
void QuickSortEntriesParallel(std::vector<Entry>& a, int32_t count, bool descending, const Compare& compare) {
    if (count < kParallelItems || ParallelThreadCount() == 1) {
        if (count > 1) QuickSortEntries(a, 0, count - 1, descending, compare);
        return;
    }
    using TRange = std::pair<int32_t, int32_t>;
    // Ranges up to this length are sorted whole by one thread: many more of them than
    // threads, so that the uneven sides of the partitions even out.
    const int32_t leafItems = std::max<int32_t>(count / int32_t(ParallelThreadCount() * 16), 4096);
    std::vector<TRange> level{{0, count - 1}}, leaves;
    while (!level.empty()) {
        std::vector<TRange> sides(level.size() * 2);
        ParallelFor(level.size(), 1, [&](size_t begin, size_t end) {
            for (size_t k = begin; k < end; ++k) {
                const auto [lo, hi] = level[k];
                const auto [j, i] = Partition(a, lo, hi, descending, compare);
                sides[2 * k] = {lo, j};
                sides[2 * k + 1] = {i, hi};
            }
        });
        level.clear();
        for (const TRange& r : sides) {
            if (r.second - r.first + 1 > leafItems) level.push_back(r);
            else if (r.first < r.second) leaves.push_back(r);
        }
    }
    // The longest first, so that no thread starts a long one at the end.
    std::sort(leaves.begin(), leaves.end(),
              [](const TRange& x, const TRange& y) { return x.second - x.first > y.second - y.first; });
    ParallelFor(leaves.size(), 1, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) QuickSortEntries(a, leaves[k].first, leaves[k].second, descending, compare);
    });
}

// Puts every run of neighbouring entries with equal keys back into its order from before
// the sort. SortOrder is the old position, which the store index still is, and a run's
// SortOrders are all different, so any sort of a run by it gives the quicksort's result.
// Each slice repairs the runs that start in it (runs may reach past its end).
template <class Entry, class Equal>
void RepairRuns(std::vector<Entry>& a, const Equal& equal, unsigned threads) {
    const size_t n = a.size();
    ParallelFor(
        n, kSliceItems,
        [&](size_t begin, size_t end) {
            size_t start = begin;
            while (start > 0 && start < end && equal(a[start - 1], a[start])) ++start;
            while (start < end) {
                size_t stop = start + 1;
                while (stop < n && equal(a[start], a[stop])) ++stop;
                if (stop - start >= 2)
                    std::sort(a.begin() + start, a.begin() + stop,
                              [](const Entry& x, const Entry& y) { return x.Index < y.Index; });
                start = stop;
            }
        },
        threads);
}

// The records of a reordering lie far apart in memory: each step asks for the record this
// many steps ahead on its cycle, all of its cache lines.
constexpr int32_t kPrefetchSteps = 6;

void PrefetchItem(const TVirtualListViewItem& AItem) {
    const char* p = reinterpret_cast<const char*>(&AItem);
    for (size_t at = 0; at < sizeof(TVirtualListViewItem); at += 64) __builtin_prefetch(p + at);
    __builtin_prefetch(p + sizeof(TVirtualListViewItem) - 1);
}

// A piece of one cycle of the reordering: Length positions from Start on, each receiving
// the record of the next; the last receives the first record of the piece Next (the
// piece itself when the piece is the whole cycle).
struct TCyclePiece {
    int32_t Start;
    int32_t Length;
    int32_t Next;
    int32_t Held;  // the slot that keeps the piece's first record, -1 for a whole cycle
};

// ApplyOrder on all cores: the cycles are found on the compact source positions, long
// ones cut into pieces; the first record of each cut piece is put aside, and then the
// pieces move their records side by side, each touching only its own positions.
template <class Entry>
void ApplyOrderParallel(TVirtualListViewItems& AItems, const std::vector<Entry>& AOrder) {
    const size_t n = AOrder.size();
    std::vector<int32_t> from;
    ResizeLargeVector(from, n);
    ParallelFor(n, kSliceItems, [&](size_t begin, size_t end) {
        for (size_t j = begin; j < end; ++j) from[j] = AOrder[j].Index;
    });
    const int32_t pieceItems = std::max<int32_t>(int32_t(n / (ParallelThreadCount() * 16)), 4096);
    std::vector<TCyclePiece> pieces;
    std::vector<uint8_t> done;
    ResizeLargeVector(done, n);
    int32_t heldCount = 0;
    for (int32_t start = 0; start < int32_t(n); ++start) {
        if (done[start]) continue;
        done[start] = 1;
        if (from[start] == start) continue;
        const int32_t first = int32_t(pieces.size());
        int32_t pieceStart = start, length = 1;
        for (int32_t p = from[start]; p != start; p = from[p]) {
            done[p] = 1;
            if (length == pieceItems) {
                pieces.push_back({pieceStart, length, int32_t(pieces.size()) + 1, heldCount++});
                pieceStart = p;
                length = 0;
            }
            ++length;
        }
        const bool whole = int32_t(pieces.size()) == first;
        pieces.push_back({pieceStart, length, first, whole ? -1 : heldCount++});
    }
    std::vector<TVirtualListViewItem> held(static_cast<size_t>(heldCount));
    for (const TCyclePiece& piece : pieces)
        if (piece.Held >= 0) held[piece.Held] = std::move(AItems[piece.Start]);
    ParallelFor(pieces.size(), 16, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            const TCyclePiece& piece = pieces[k];
            TVirtualListViewItem wholeHeld;
            if (piece.Held < 0) wholeHeld = std::move(AItems[piece.Start]);
            int32_t p = piece.Start, ahead = piece.Start;
            for (int32_t step = 0; step < kPrefetchSteps; ++step) ahead = from[ahead];
            for (int32_t step = 1; step < piece.Length; ++step) {
                const int32_t q = from[p];
                PrefetchItem(AItems[ahead]);
                ahead = from[ahead];
                AItems[p] = std::move(AItems[q]);
                p = q;
            }
            const TCyclePiece& next = pieces[piece.Next];
            AItems[p] = std::move(next.Held < 0 ? wholeHeld : held[next.Held]);
        }
    });
}

// Moves the records into the order of the entries, in place (cycle by cycle, so the store
// needs no second buffer); the positions past the entries (the fixed bottom rows) keep
// their items.
template <class Entry>
void ApplyOrder(TVirtualListViewItems& AItems, const std::vector<Entry>& AOrder, unsigned threads) {
    const size_t n = AOrder.size();
    if (threads != 1 && n >= size_t(kParallelItems) && ParallelThreadCount() > 1) {
        ApplyOrderParallel(AItems, AOrder);
        return;
    }
    std::vector<uint8_t> done(n, 0);
    for (size_t start = 0; start < n; ++start) {
        if (done[start]) continue;
        if (static_cast<size_t>(AOrder[start].Index) == start) {
            done[start] = 1;
            continue;
        }
        TVirtualListViewItem held = std::move(AItems[start]);
        size_t j = start, ahead = start;
        for (int32_t step = 0; step < kPrefetchSteps; ++step) ahead = static_cast<size_t>(AOrder[ahead].Index);
        while (true) {
            done[j] = 1;
            const size_t from = static_cast<size_t>(AOrder[j].Index);
            PrefetchItem(AItems[ahead]);
            ahead = static_cast<size_t>(AOrder[ahead].Index);
            if (from == start) {
                AItems[j] = std::move(held);
                break;
            }
            AItems[j] = std::move(AItems[from]);
            j = from;
        }
    }
}

}  // namespace

void TVirtualListViewCore::FinishSort() {
    if (FFilterOn) ApplyFilter();
    else Repaint();
    if (OnSortingDone) OnSortingDone(this);
    if (OnChange) OnChange(this);
}

void TVirtualListViewCore::SortRandom() {
    if (!FRandomized) {
        Randomize();
        FRandomized = true;
    }
    for (auto& item : ItemStore) item.SortOrder = RandomInt(1000000);
    // The fixed bottom rows (a total row) stay where they are.
    const int32_t count = std::max(ItemCount() - std::max(FixedRowsBottom, 0), 0);
    if (count > 1) {
        const unsigned threads = count >= kParallelItems ? 0 : 1;
        std::vector<TIntEntry> order;
        ResizeLargeVector(order, static_cast<size_t>(count));
        ParallelFor(
            order.size(), kSliceItems,
            [&](size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i) order[i] = {ItemStore[i].SortOrder, int32_t(i)};
            },
            threads);
        QuickSortEntriesParallel(order, count, false,
                                 [](const TIntEntry& a, const TIntEntry& b) { return Compare3(a.Key, b.Key); });
        ApplyOrder(ItemStore, order, threads);
    }
    FinishSort();
}

void TVirtualListViewCore::Sort(TVirtualListViewColumnType AColType, int32_t ADataIndex, bool ADescending) {
    const int32_t n = ItemCount();
    if (n < 2) return;
    if (SortType == vlvSortTypeRandom) {
        SortRandom();
        return;
    }
    if (AColType == vlvColCustomStr) {
        if (ADataIndex < 0 || ADataIndex >= FStrColumnCount) return;
    } else if (AColType == vlvColCustomInt) {
        if (ADataIndex < 0 || ADataIndex >= FIntColumnCount) return;
    } else {
        return;
    }
    // The last FixedRowsBottom items stay where they are.
    const int32_t count = std::max(n - std::max(FixedRowsBottom, 0), 0);
    const bool stable = SortStable;
    // A long list is sorted on all cores: every pass over the records or the entries is
    // split into slices, and so is the quicksort (see QuickSortEntriesParallel).
    const unsigned threads = count >= kParallelItems ? 0 : 1;
    // Keys, old positions and sort entries are made in one pass over the records: on a
    // long list every pass over the records costs more than the work it does.
    if (AColType == vlvColCustomInt) {
        std::vector<TIntEntry> order;
        ResizeLargeVector(order, static_cast<size_t>(count));
        ParallelFor(
            size_t(n), kSliceItems,
            [&](size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i) {
                    TVirtualListViewItem& item = ItemStore[i];
                    item.SortValue = item.IntCells[ADataIndex];
                    if (stable) item.SortOrder = int32_t(i);
                    if (i < size_t(count)) order[i] = {item.SortValue, int32_t(i)};
                }
            },
            threads);
        QuickSortEntriesParallel(order, count, ADescending,
                                 [](const TIntEntry& a, const TIntEntry& b) { return Compare3(a.Key, b.Key); });
        // A fixed row never joins a run: its SortOrder is above every other, so the
        // repair of a run that reached into it would leave it in place anyway.
        if (stable)
            RepairRuns(order, [](const TIntEntry& a, const TIntEntry& b) { return a.Key == b.Key; }, threads);
        ApplyOrder(ItemStore, order, threads);
    } else {
        const bool upper =
            SortIgnoreCase && (SortType == vlvSortTypeAlphabetical || SortType == vlvSortTypeNatural);
        std::vector<TTextEntry> order;
        ResizeLargeVector(order, static_cast<size_t>(count));
        // A long list's keys are copied side by side into one block, so that the sort reads
        // them from a few megabytes instead of from records spread over the whole store.
        const bool packKeys = threads != 1;
        std::vector<size_t> sliceBytes(size_t(n) / kSliceItems + 1, 0);
        ParallelFor(
            size_t(n), kSliceItems,
            [&](size_t begin, size_t end) {
                size_t bytes = 0;
                for (size_t i = begin; i < end; ++i) {
                    TVirtualListViewItem& item = ItemStore[i];
                    if (upper) item.SortText = UTF8UpperCase(item.StrCells[ADataIndex]);
                    else item.SortText = item.StrCells[ADataIndex];
                    if (stable) item.SortOrder = int32_t(i);
                    if (i < size_t(count)) {
                        if (packKeys) bytes += item.SortText.size();
                        else order[i] = EntryOf(item.SortText, int32_t(i));
                    }
                }
                sliceBytes[begin / kSliceItems] = bytes;
            },
            threads);
        std::vector<char> keys;
        if (packKeys) {
            size_t total = 0;
            for (size_t& bytes : sliceBytes) total += std::exchange(bytes, total);
            ResizeLargeVector(keys, total);
            ParallelFor(size_t(count), kSliceItems, [&](size_t begin, size_t end) {
                char* at = keys.data() + sliceBytes[begin / kSliceItems];
                for (size_t i = begin; i < end; ++i) {
                    const std::string& key = ItemStore[i].SortText;
                    std::copy(key.begin(), key.end(), at);
                    order[i] = EntryOf(std::string_view(at, key.size()), int32_t(i));
                    at += key.size();
                }
            });
        }
        switch (SortType) {
            case vlvSortTypeAlphabetical:
                QuickSortEntriesParallel(order, count, ADescending, [](const TTextEntry& a, const TTextEntry& b) {
                    if (a.Hint.Prefix != b.Hint.Prefix) return a.Hint.Prefix < b.Hint.Prefix ? -1 : 1;
                    const int c = a.Key.compare(b.Key);
                    return c < 0 ? -1 : (c > 0 ? 1 : 0);
                });
                break;
            case vlvSortTypeSystem: {
                const bool ignoreCase = SortIgnoreCase;
                QuickSortEntriesParallel(order, count, ADescending,
                                         [ignoreCase](const TTextEntry& a, const TTextEntry& b) {
                                             return NaturalCompareHinted(a.Key, a.Hint, b.Key, b.Hint, true,
                                                                         ignoreCase);
                                         });
                break;
            }
            default:
                QuickSortEntriesParallel(order, count, ADescending, [](const TTextEntry& a, const TTextEntry& b) {
                    return NaturalCompareEntries(a, b);
                });
                break;
        }
        // Runs are keys with the same bytes: keys that only compare equal keep the
        // quicksort's order.
        if (stable)
            RepairRuns(
                order,
                [](const TTextEntry& a, const TTextEntry& b) {
                    return a.Hint.Prefix == b.Hint.Prefix && a.Key == b.Key;
                },
                threads);
        ApplyOrder(ItemStore, order, threads);
    }
    FinishSort();
}

void TVirtualListViewCore::ColumnClick(int32_t AColumn) {
    ClearSelection();
    TVirtualListViewColumnType type = vlvColNone;
    int32_t dataIndex = 0;
    if (GetVisibleColumnInfo(AColumn, type, dataIndex) && type != vlvColNone && AllowSortingColumnHeaders) {
        if (FNextSortAscending) {
            SortAscending(type, dataIndex);
            FNextSortAscending = false;
        } else {
            SortDescending(type, dataIndex);
            FNextSortAscending = true;
        }
    }
    if (OnColumnClick) OnColumnClick(this, AColumn);
}
