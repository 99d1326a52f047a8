// How much memory the process can still take: the smallest of what its address-space limit
// leaves, what the system has available without swapping (free and reclaimable memory; free
// swap does not count) and what the memory limit of its control group leaves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Bytes the process can still allocate, as far as the system tells; a very large number
// when nothing can be learnt: the smaller of the two below.
int64_t AvailableMemoryBytes();

// What the address-space limit of the process (RLIMIT_AS) leaves of it: the limit less the
// address space the process holds; a very large number without a limit. Beyond it an
// allocation fails at once (and can be handled).
int64_t AddressSpaceLeftBytes();

// Under a limit of the address space (RLIMIT_AS), the threads that allocate for the first
// time from now on share the allocator's main arena instead of reserving an arena of their
// own: 64 MiB of address space each, and where that no longer fits every allocation of the
// thread tries again in vain; and every block of a mebibyte or more is mapped alone, so that
// it grows in place and goes back to the system whole (the address space a text takes does
// not depend on what was freed before). Without such a limit it does nothing. (Threads that
// already have an arena keep it; once the allocator has fixed how many arenas it makes,
// nothing changes.)
void ShareAllocatorArenasUnderAddressLimit();

// What the system has available without swapping, within the memory limit of the process's
// control group; a very large number when nothing can be learnt. Beyond it the system
// swaps or ends a process: an allocation does not fail.
int64_t SystemMemoryAvailableBytes();

// What the system has available without swapping by the text of /proc/meminfo
// (MemAvailable), in bytes; -1 when the text does not say.
int64_t MemInfoAvailableBytes(std::string_view MemInfo);

// What the memory limit of a control group leaves, from its folder (cgroup v2:
// memory.max, memory.current and memory.stat; v1: memory.limit_in_bytes,
// memory.usage_in_bytes and memory.stat): the limit less the memory used, file pages the
// group may drop counted as free; -1 when the folder sets no limit.
int64_t ControlGroupMemoryLeft(const std::string& Folder);
