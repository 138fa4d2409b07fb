// What a background worker asks of the system for itself, and how work gets a thread.
#pragma once

#include <QString>

#include <functional>
#include <thread>

class QThreadPool;

namespace platform {

// Lowers the calling thread's scheduling priority below the window's: a worker that keeps every
// core busy must not delay the window's turns. Linux gives each thread a nice value of its own.
void LowerThisThreadPriority();

// Gives the pool change more workers (fewer when negative) than it may have now. Safe on any
// thread: every pool's count changes through here one change at a time, so none is lost.
void ChangeThreadCount(QThreadPool& pool, int change);

// The system may refuse a new thread (the user's process limit reached). A refusal is an answer
// the user is told, never a throw and never work waited for that will not come.
//
// How a hand-over of work to a pool went.
enum class Handed {
    Yes,
    // The system refused the thread: nothing was handed over.
    Refused,
    // The pool asked for the thread and was refused: the work never runs, and Qt counts that
    // thread as busy for good, so nothing may wait for the pool to empty. The caller lets the
    // pool go, never deleted, and gives later work to a new one.
    RefusedInPool,
};
// Runs handOver, which gives work to a pool (QThreadPool::start, QtConcurrent::run).
Handed HandToPool(const std::function<void()>& handOver);
// Starts thread running work; false, with thread untouched, when the system refused it.
bool StartThread(std::thread& thread, std::function<void()> work);
// The system's reason for a refused thread, in its words.
QString ThreadRefusedReason();

// Qt's own picture work on the calling thread (a smooth scale, a conversion of a large picture)
// hands pieces to Qt's shared pool and waits for every one of them. A thread the system refuses
// there drops its piece, and the window would wait for good: the shared pool takes all its
// threads once, at the program's start, keeps them, and never asks the system for another.
void KeepSharedWorkers();

// For tests: of the thread starts through the calls above, the next after go, then count are
// refused as the system refuses one, before anything is handed over.
void RefuseThreadStarts(int count = 1, int after = 0);
// For tests: the starts still to be refused are forgotten.
void ForgetThreadRefusals();

} // namespace platform
