// Large working blocks of the counting structures (lookup indexes, sort orders):
// each one a mapping of its own, given back to the system the moment it is freed.
// A block carved from the heap instead stays there once freed, still asked for
// huge pages, and the small allocations that later land in it keep whole huge
// pages resident. A block that spans a huge page starts on a huge-page boundary
// and is asked to be backed by huge pages, so that it is first touched with one
// page fault per 2 MiB; its tail beyond the last whole huge page stays in small
// pages (no rounding up).
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace zelblocks {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kSmallPage = 4096;
// Blocks from this size up are mappings of their own.
constexpr size_t kMapFrom = size_t{1} << 20;

constexpr size_t MappedBytes(size_t Bytes) { return (Bytes + kSmallPage - 1) & ~(kSmallPage - 1); }

inline void* MapBlock(size_t Bytes) {
  const size_t len = MappedBytes(Bytes);
  const size_t span = len >= kHugePage ? len + kHugePage : len;
  void* m = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  if (span == len) return m;
  // Mapped one huge page longer: the block goes to the first huge-page boundary, the
  // rest is given back.
  char* raw = static_cast<char*>(m);
  char* p = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) & ~(kHugePage - 1));
  if (p > raw) ::munmap(raw, static_cast<size_t>(p - raw));
  if (raw + span > p + len) ::munmap(p + len, static_cast<size_t>(raw + span - (p + len)));
#ifdef MADV_HUGEPAGE
  ::madvise(p, len, MADV_HUGEPAGE);
#endif
  return p;
}

inline void UnmapBlock(void* P, size_t Bytes) { ::munmap(P, MappedBytes(Bytes)); }

// Gives the whole huge pages inside [Begin, End) of a block that is being done with back
// to the system; the block stays allocated and those bytes read as zeros from then on.
// Returns where the pages given back end (Begin when there were none).
inline const char* ReleasePassedPages(const char* Begin, const char* End) {
  const uintptr_t b = (reinterpret_cast<uintptr_t>(Begin) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t e = reinterpret_cast<uintptr_t>(End) & ~(kHugePage - 1);
  if (e <= b) return Begin;
  ::madvise(reinterpret_cast<void*>(b), e - b, MADV_DONTNEED);
  return Begin + (e - reinterpret_cast<uintptr_t>(Begin));
}

template <class T>
struct TLargeBlockAllocator {
  using value_type = T;
  TLargeBlockAllocator() noexcept = default;
  template <class U>
  TLargeBlockAllocator(const TLargeBlockAllocator<U>&) noexcept {}

  T* allocate(size_t N) {
    if (N > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    const size_t bytes = N * sizeof(T);
    if (bytes >= kMapFrom) return static_cast<T*>(MapBlock(bytes));
    return std::allocator<T>().allocate(N);
  }
  void deallocate(T* P, size_t N) noexcept {
    const size_t bytes = N * sizeof(T);
    if (bytes >= kMapFrom)
      UnmapBlock(P, bytes);
    else
      std::allocator<T>().deallocate(P, N);
  }
  template <class U>
  bool operator==(const TLargeBlockAllocator<U>&) const noexcept {
    return true;
  }
};

// A vector whose large buffers are such blocks.
template <class T>
using TBlockVector = std::vector<T, TLargeBlockAllocator<T>>;

// Empties V and gives its buffer back (assigning {} would keep the buffer).
template <class V>
void FreeVector(V& Vec) {
  V().swap(Vec);
}

}  // namespace zelblocks
