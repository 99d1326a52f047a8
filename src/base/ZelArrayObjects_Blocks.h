// Large working blocks of the counting structures (lookup indexes, sort orders, the
// items and texts of long lists): each one a mapping of its own, given back to the
// system the moment it is freed. A block carved from the heap instead stays there once
// freed, still asked for huge pages, and the small allocations that later land in it
// keep whole huge pages resident. A block is mapped in whole huge pages, starting on a
// huge-page boundary, and asked to be backed by huge pages: it is first touched with one
// page fault per 2 MiB. On a virtual machine the first touch of a small page costs about a
// tenth of that of a huge page, which brings 512 times the room: the tail of a block is
// rounded up to a whole huge page too (at most 2 MiB more per block).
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
constexpr size_t kMapFrom = size_t{256} << 10;

constexpr size_t MappedBytes(size_t Bytes) { return (Bytes + kHugePage - 1) & ~(kHugePage - 1); }

inline void* MapBlock(size_t Bytes) {
  const size_t len = MappedBytes(Bytes);
  const size_t span = len + kHugePage;
  void* m = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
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

// Has the system fill the pages of [P, P + Bytes) with zeros now, in one go, where the
// caller is about to write them all: much cheaper than a page fault for each of them (on a
// virtual machine above all). Nothing happens where the system cannot.
inline void Populate(void* P, size_t Bytes) {
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
  const uintptr_t b = reinterpret_cast<uintptr_t>(P) & ~(kSmallPage - 1);
  const uintptr_t e = (reinterpret_cast<uintptr_t>(P) + Bytes + kSmallPage - 1) & ~(kSmallPage - 1);
  if (Bytes >= kMapFrom) ::madvise(reinterpret_cast<void*>(b), e - b, MADV_POPULATE_WRITE);
}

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

// Room for N objects of a trivial type, not filled first (a block of its own when large).
template <class T>
class TRawBlock {
 public:
  explicit TRawBlock(size_t N) : FCount(N), FData(TLargeBlockAllocator<T>().allocate(N)) {}
  ~TRawBlock() { TLargeBlockAllocator<T>().deallocate(FData, FCount); }
  TRawBlock(const TRawBlock&) = delete;
  TRawBlock& operator=(const TRawBlock&) = delete;
  T* get() const { return FData; }

 private:
  size_t FCount;
  T* FData;
};

// Empties V and gives its buffer back (assigning {} would keep the buffer).
template <class V>
void FreeVector(V& Vec) {
  V().swap(Vec);
}

}  // namespace zelblocks
