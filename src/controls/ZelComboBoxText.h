// Text routines the combo boxes share: finding and replacing without regard to letter case,
// and the one quicksort that orders the lines of the ID combo boxes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

// Byte offset of the first occurrence of Pattern in Text at or after From, comparing
// lower-case forms code point by code point; npos when there is none. MatchLen receives the
// length in bytes of the occurrence in Text. An empty pattern is never found.
size_t PosIgnoreCase(std::string_view Text, std::string_view Pattern, size_t& MatchLen, size_t From = 0);

// Every occurrence of OldPattern, found as PosIgnoreCase finds it, replaced by NewPattern,
// scanning from left to right; replaced text is not scanned again.
std::string ReplaceAllIgnoreCase(std::string_view Text, std::string_view OldPattern, std::string_view NewPattern);

// The sort key of a shown line: upper case, then accented Latin letters folded to their base.
std::string ComboSortKey(std::string_view Shown);

// Sorts Items[Low..High] by their SortKey member with the classic quicksort: the pivot is the
// middle item's key, i moves up while key(i) < pivot, j down while key(j) > pivot, both step
// after a swap while i <= j; recursion on the left part, a loop on the right part. Items with
// equal keys end wherever this puts them.
template <typename TItem>
void QuickSortBySortKey(TItem* Items, int Low, int High) {
    while (Low < High) {
        int i = Low, j = High;
        const std::string pivot = Items[(Low + High) / 2].SortKey;
        do {
            while (Items[i].SortKey < pivot) ++i;
            while (Items[j].SortKey > pivot) --j;
            if (i <= j) {
                std::swap(Items[i], Items[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (Low < j) QuickSortBySortKey(Items, Low, j);
        Low = i;
    }
}
