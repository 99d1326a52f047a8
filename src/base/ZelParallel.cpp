// ZelParallel: runs the slices of an index range on the machine's cores.
#include "ZelParallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// hardware_concurrency() may return 0 when the number is unknown; the maximum turns that into 1.
unsigned ParallelThreadCount() { return std::max(1u, std::thread::hardware_concurrency()); }

void ParallelFor(size_t count, size_t grain, const std::function<void(size_t begin, size_t end)>& body,
                 unsigned maxThreads) {
  if (count == 0) return;
  if (grain == 0) grain = 1;
  // Rounds up without adding to count, which could overflow: 10 items with grain 4 give 2 + 1 = 3
  // slices.
  const size_t slices = count / grain + (count % grain != 0 ? 1 : 0);
  const size_t threads = std::min<size_t>(slices, maxThreads != 0 ? maxThreads : ParallelThreadCount());
  if (threads <= 1) {
    // The step is capped at what is left, so begin lands exactly on count and cannot wrap for a
    // huge grain.
    for (size_t begin = 0; begin < count; begin += std::min(grain, count - begin))
      body(begin, begin + std::min(grain, count - begin));
    return;
  }

  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorLock;
  auto work = [&] {
    while (!failed.load(std::memory_order_relaxed)) {
      // The atomic increment hands each slice number to one thread; k < slices keeps k * grain
      // below count.
      const size_t k = next.fetch_add(1, std::memory_order_relaxed);
      if (k >= slices) return;
      const size_t begin = k * grain;
      try {
        body(begin, begin + std::min(grain, count - begin));
      } catch (...) {
        std::lock_guard<std::mutex> lock(errorLock);
        if (!error) error = std::current_exception();
        failed.store(true, std::memory_order_relaxed);
      }
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(threads - 1);
  try {
    for (size_t t = 1; t < threads; ++t) workers.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones running and the caller share the slices.
  }
  work();
  for (std::thread& w : workers) w.join();
  // The joins above order the writes to error before this read, so no lock is taken.
  if (error) std::rethrow_exception(error);
}
