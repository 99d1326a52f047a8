// How much memory the process can still take: the smallest of what its address-space limit
// leaves, what the system has available without swapping (free and reclaimable memory; free
// swap does not count) and what the memory limit of its control group leaves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Bytes the process can still allocate, as far as the system tells; a very large number
// when nothing can be learnt.
int64_t AvailableMemoryBytes();

// What the system has available without swapping by the text of /proc/meminfo
// (MemAvailable), in bytes; -1 when the text does not say.
int64_t MemInfoAvailableBytes(std::string_view MemInfo);

// What the memory limit of a control group leaves, from its folder (cgroup v2:
// memory.max, memory.current and memory.stat; v1: memory.limit_in_bytes,
// memory.usage_in_bytes and memory.stat): the limit less the memory used, file pages the
// group may drop counted as free; -1 when the folder sets no limit.
int64_t ControlGroupMemoryLeft(const std::string& Folder);
