// Work split into parts that run at the same time, one thread each.
#pragma once

#include <cstddef>
#include <functional>

// How many processors the program may run on (its affinity mask, so a
// program started on one core counts one); at least 1.
unsigned UsableProcessors();

// Runs Work(Part) for every Part from 0 to Parts - 1 at the same time, on
// the calling thread and on threads the program keeps for such work (started
// at the first call that needs them; parts may run in any order, and on
// fewer threads when no more can be started). Returns when every part has
// ended; the exception of the lowest part that threw is then thrown again.
// Calls from several threads run one after the other; Work must not call
// RunInParts itself.
void RunInParts(size_t Parts, const std::function<void(size_t Part)>& Work);

// Gives the memory that the program's allocator holds free (in the pools of
// every thread that allocated) back to the system, where the allocator can
// (the GNU C library's); after a large work on many threads, so that the
// next one does not add its peak to the last one's.
void ReturnFreeMemory();

// Makes the allocator map every block of at least 128 KiB on its own and
// give it back when it is freed (where the allocator allows that: the GNU C
// library's raises that bound as large blocks are freed, and then keeps
// such blocks in the pools of the threads that made them, where a search
// that runs on new threads each time leaves them behind). For the
// program's start, before threads are made.
void MapLargeBlocksApart();
