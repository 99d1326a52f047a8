#include "ZelDocBuffers.h"

#include "ZelBasic.h"

#include <sys/mman.h>

#include <cstdint>

void ReserveLargeText(std::string& Text, size_t Size) {
  constexpr size_t HugePage = size_t{2} << 20;
  const size_t Want = Text.size() + Size;
  if (Want <= Text.capacity()) return;
  if (Want < HugePage) {
    ReserveLargeString(Text, Size);
    return;
  }
  // A whole number of huge pages less the allocator's few bytes of its own: the system
  // places such a block on a huge-page boundary, so that the first and the last huge page
  // of the text can be huge pages too (each small page costs a fault of its own when the
  // text is first written, and a large text has hundreds of them at its two ends).
  constexpr size_t AllocatorBytes = 64;
  const size_t Capacity = (Want + AllocatorBytes + HugePage - 1) / HugePage * HugePage - AllocatorBytes;
  Text.reserve(Capacity);
#ifdef MADV_HUGEPAGE
  // The advice covers the huge pages the unwritten part touches (only advice: nothing
  // changes where the block lies otherwise).
  const uintptr_t Begin = reinterpret_cast<uintptr_t>(Text.data() + Text.size()) & ~(HugePage - 1);
  const uintptr_t End = (reinterpret_cast<uintptr_t>(Text.data() + Text.capacity()) + HugePage - 1) & ~(HugePage - 1);
  ::madvise(reinterpret_cast<void*>(Begin), End - Begin, MADV_HUGEPAGE);
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif
  // The first of them already holds the allocator's bytes (written before the advice, so
  // with a small page): made one huge page now, it is not filled by hundreds of faults.
  ::madvise(reinterpret_cast<void*>(Begin), HugePage, MADV_COLLAPSE);
#endif
}
