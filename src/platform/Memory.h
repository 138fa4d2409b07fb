// Giving freed memory back to the system.
#pragma once

namespace platform {

// Returns the memory the allocator keeps free for later (in every thread's arena) to the system.
// After a save many megabytes of finished rows would otherwise stay with the program.
void ReleaseFreeMemory();

} // namespace platform
