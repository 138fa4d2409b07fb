// What a background worker asks of the system for itself.
#pragma once

namespace platform {

// Lowers the calling thread's scheduling priority below the window's: a worker that keeps every
// core busy must not delay the window's turns. Linux gives each thread a nice value of its own.
void LowerThisThreadPriority();

} // namespace platform
