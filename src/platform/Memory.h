// Giving freed memory back to the system.
#pragma once

#include <QtGlobal>

#include <cstddef>

namespace platform {

// Makes every thread allocate from one arena. glibc gives each worker an arena of its own, whose
// free top (a picture's worth, tens of megabytes each) malloc_trim cannot give back: after a save
// on eight workers the program kept about 250 MB it no longer used. One arena costs the save run
// about a tenth of its speed. Call before any thread is started.
void UseOneAllocatorArena();
// Asks the system to back the whole 2 MB blocks of a large buffer not yet written with large
// pages: a 24-megapixel picture then costs a few dozen page faults instead of tens of thousands,
// which made half of a full-size save's time. Nothing happens where the system does not offer it.
void AdviseLargePages(void* data, size_t bytes);
// Returns the memory the allocator keeps free for later to the system. After a save many
// megabytes of finished rows would otherwise stay with the program.
void ReleaseFreeMemory();

} // namespace platform

namespace platform {

// The bytes that pictures in flight may hold at once: a quarter of the physical memory (as
// hooks().physicalMemory tells it), at most 2 GB, so a run of pictures whose headers claim huge
// sizes cannot exhaust the machine; a whole picture is weighed against it before its decode.
qint64 PictureMemoryBudget();

} // namespace platform
