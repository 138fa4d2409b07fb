// Giving freed memory back to the system.
#pragma once

namespace platform {

// Makes every thread allocate from one arena. glibc gives each worker an arena of its own, whose
// free top (a picture's worth, tens of megabytes each) malloc_trim cannot give back: after a save
// on eight workers the program kept about 250 MB it no longer used. One arena costs the save run
// about a tenth of its speed. Call before any thread is started.
void UseOneAllocatorArena();
// Returns the memory the allocator keeps free for later to the system. After a save many
// megabytes of finished rows would otherwise stay with the program.
void ReleaseFreeMemory();

} // namespace platform
