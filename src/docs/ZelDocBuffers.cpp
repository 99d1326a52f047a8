#include "ZelDocBuffers.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr size_t HugePage = 2u << 20;
constexpr size_t LargeText = 8u << 20;

}  // namespace

void ReserveLargeText(std::string& Text, size_t Size) {
  const size_t Want = Text.size() + Size;
  if (Want <= Text.capacity()) return;
  Text.reserve(Want);
  if (Text.capacity() < LargeText) return;
#ifdef MADV_HUGEPAGE
  // Only the part not yet written, whole huge pages inside the block.
  const uintptr_t Begin = reinterpret_cast<uintptr_t>(Text.data()) + Text.size();
  const uintptr_t End = reinterpret_cast<uintptr_t>(Text.data()) + Text.capacity();
  const uintptr_t B = (Begin + HugePage - 1) & ~static_cast<uintptr_t>(HugePage - 1);
  const uintptr_t E = End & ~static_cast<uintptr_t>(HugePage - 1);
  if (E > B) ::madvise(reinterpret_cast<void*>(B), E - B, MADV_HUGEPAGE);
#endif
}
