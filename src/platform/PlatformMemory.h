// How much memory the process can still take: the smaller of what its address-space limit
// leaves and what the system has available (free and reclaimable memory and free swap).
#pragma once

#include <cstdint>

// Bytes the process can still allocate, as far as the system tells; a very large number
// when nothing can be learnt.
int64_t AvailableMemoryBytes();
