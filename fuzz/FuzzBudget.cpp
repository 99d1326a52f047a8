/*
 * Counts the heap bytes in use and their peak, and stops the process when one read of a file costs
 * more CPU or heap than its size allows. Allocations reach Add and Remove through the sanitizer's
 * hooks or through the operator new and delete replaced below, as the build decides. A TFileBudget
 * rewinds the peak and notes its starting marks, and Check measures from them. The counters are
 * shared by the whole process, so a second budget made before the first one's Check rewinds the
 * first one's peak. CPU is counted per thread, so both calls belong on the thread that reads.
 */
#include "FuzzBudget.h"

#include <malloc.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define LEXAVO_FUZZ_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEXAVO_FUZZ_SANITIZED 1
#endif
#endif

namespace fuzzbudget {
namespace {

// Constant-initialised, so allocations made by other files' static constructors already find valid
// counters.
std::atomic<int64_t> gLive{0}, gPeak{0};

void Add(int64_t Bytes) {
  const int64_t Live = gLive.fetch_add(Bytes, std::memory_order_relaxed) + Bytes;
  int64_t Peak = gPeak.load(std::memory_order_relaxed);
  // A failed exchange reloads Peak: with Live 120 and Peak 100, if another thread stores 130
  // first, the loop sees 130 and ends without lowering it.
  while (Live > Peak && !gPeak.compare_exchange_weak(Peak, Live, std::memory_order_relaxed)) {
  }
}

void Remove(int64_t Bytes) { gLive.fetch_sub(Bytes, std::memory_order_relaxed); }

}  // namespace

int64_t LiveBytes() { return gLive.load(std::memory_order_relaxed); }
int64_t PeakBytes() { return gPeak.load(std::memory_order_relaxed); }
// The peak restarts at the live count, not at zero, so that peak minus start is only what the read
// added.
void ResetPeak() { gPeak.store(gLive.load(std::memory_order_relaxed), std::memory_order_relaxed); }

double ThreadCpuSeconds() {
  timespec Ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Ts);
  return double(Ts.tv_sec) + double(Ts.tv_nsec) * 1e-9;
}

#ifdef LEXAVO_FUZZ_SANITIZED
double Slowdown() { return 4; }
#else
double Slowdown() { return 1; }
#endif

TFileBudget::TFileBudget(size_t FileSize, size_t MoreMemory, double MoreCpuSeconds)
    : FFileSize(FileSize), FMoreMemory(MoreMemory), FMoreCpuSeconds(MoreCpuSeconds) {
  ResetPeak();
  FLiveAtStart = LiveBytes();
  FCpuAtStart = ThreadCpuSeconds();
}

void TFileBudget::Check(const char* What) const {
  const double Cpu = ThreadCpuSeconds() - FCpuAtStart;
  // A file of 2,000,000 bytes without extras gets 3 s, or 12 s in a sanitized build; its memory
  // bound is 56,777,216 bytes in both.
  const double CpuBound = (double(FFileSize) / 1e6 + CpuAllowanceSeconds + FMoreCpuSeconds) * Slowdown();
  // Taken from the peak, so memory the read has already freed still counts.
  const int64_t Memory = PeakBytes() - FLiveAtStart;
  const int64_t MemoryBound = int64_t(20 * FFileSize + MemoryAllowance + FMoreMemory);
  if (Cpu <= CpuBound && Memory <= MemoryBound) return;
  std::fprintf(stderr,
               "budget: %s of %zu bytes took %.2f s of CPU (at most %.2f) and %lld bytes of memory (at most %lld)\n",
               What, FFileSize, Cpu, CpuBound, static_cast<long long>(Memory), static_cast<long long>(MemoryBound));
  std::abort();
}

}  // namespace fuzzbudget

#ifdef LEXAVO_FUZZ_SANITIZED
// The sanitizers' allocator tells of every allocation, malloc and new alike.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*Malloc)(const volatile void*, size_t),
                                                         void (*Free)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* Ptr);

namespace {

void OnMalloc(const volatile void*, size_t Size) { fuzzbudget::Add(int64_t(Size)); }
// Called ahead of the release, while the block's size can still be asked for.
void OnFree(const volatile void* Ptr) {
  if (Ptr) fuzzbudget::Remove(int64_t(__sanitizer_get_allocated_size(Ptr)));
}
const int gHooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);

}  // namespace
#else
// A plain build counts what operator new hands out.
namespace {

void* Allocate(size_t Size, size_t Align, bool Throw) {
  // malloc(0) may return null, which operator new must not.
  if (Size == 0) Size = 1;
  // aligned_alloc gets a multiple of the alignment: 100 bytes at 64 become 128.
  void* P = Align > alignof(std::max_align_t) ? std::aligned_alloc(Align, (Size + Align - 1) / Align * Align)
                                              : std::malloc(Size);
  if (!P) {
    if (Throw) throw std::bad_alloc();
    return nullptr;
  }
  // Counts the usable size, not Size, because Release has only the pointer and must subtract the
  // same amount.
  fuzzbudget::Add(int64_t(malloc_usable_size(P)));
  return P;
}

void Release(void* P) {
  if (!P) return;
  fuzzbudget::Remove(int64_t(malloc_usable_size(P)));
  std::free(P);
}

}  // namespace

void* operator new(size_t Size) { return Allocate(Size, 0, true); }
void* operator new[](size_t Size) { return Allocate(Size, 0, true); }
void* operator new(size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size, 0, false); }
void* operator new[](size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size, 0, false); }
void* operator new(size_t Size, std::align_val_t Align) { return Allocate(Size, size_t(Align), true); }
void* operator new[](size_t Size, std::align_val_t Align) { return Allocate(Size, size_t(Align), true); }
void* operator new(size_t Size, std::align_val_t Align, const std::nothrow_t&) noexcept {
  return Allocate(Size, size_t(Align), false);
}
void* operator new[](size_t Size, std::align_val_t Align, const std::nothrow_t&) noexcept {
  return Allocate(Size, size_t(Align), false);
}
void operator delete(void* P) noexcept { Release(P); }
void operator delete[](void* P) noexcept { Release(P); }
void operator delete(void* P, size_t) noexcept { Release(P); }
void operator delete[](void* P, size_t) noexcept { Release(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { Release(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { Release(P); }
void operator delete(void* P, std::align_val_t) noexcept { Release(P); }
void operator delete[](void* P, std::align_val_t) noexcept { Release(P); }
void operator delete(void* P, size_t, std::align_val_t) noexcept { Release(P); }
void operator delete[](void* P, size_t, std::align_val_t) noexcept { Release(P); }
void operator delete(void* P, std::align_val_t, const std::nothrow_t&) noexcept { Release(P); }
void operator delete[](void* P, std::align_val_t, const std::nothrow_t&) noexcept { Release(P); }
#endif
