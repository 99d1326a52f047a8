// ZelParallel: runs the slices of an index range on the machine's cores.
#pragma once

#include <cstddef>
#include <functional>

// The number of threads the machine runs at once (at least 1).
unsigned ParallelThreadCount();

// Calls body(begin, end) once for each slice [k * grain, min((k + 1) * grain, count)) of
// [0, count), on up to maxThreads threads (0: ParallelThreadCount()), the caller's thread
// among them. Threads take the next slice as they finish one, so slices of unequal cost
// balance out. One slice, or one thread, runs everything on the caller's thread without
// starting any. Returns when every slice is done. When a body throws, no further slices
// are started and the first exception is rethrown in the caller once all threads have
// stopped. A grain of 0 counts as 1.
void ParallelFor(size_t count, size_t grain, const std::function<void(size_t begin, size_t end)>& body,
                 unsigned maxThreads = 0);
