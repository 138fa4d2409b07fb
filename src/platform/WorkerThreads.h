// What a background worker asks of the system for itself.
#pragma once

class QThreadPool;

namespace platform {

// Lowers the calling thread's scheduling priority below the window's: a worker that keeps every
// core busy must not delay the window's turns. Linux gives each thread a nice value of its own.
void LowerThisThreadPriority();

// Gives the pool change more workers (fewer when negative) than it may have now. Safe on any
// thread: every pool's count changes through here one change at a time, so none is lost.
void ChangeThreadCount(QThreadPool& pool, int change);

} // namespace platform
