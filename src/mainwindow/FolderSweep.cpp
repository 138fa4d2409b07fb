// The program's own temporary files a write left in a folder when the program ended before its
// rename (a kill, a quit that left a write or a crop to the system) go when the folder is next
// read, on a thread apart: on a share that stopped answering the sweep waits there, never the read.
#include "mainwindow/MW.h"

#include "platform/FileOps.h"
#include "platform/WorkerThreads.h"

#include <QSet>
#include <QThreadPool>

#include <atomic>
#include <mutex>

namespace {

std::atomic<int> sweepsDone{0};

struct Sweeper {
    std::mutex lock;
    QSet<QString> waiting; // folders whose sweep has not begun: asked again, queued once
    // One thread, never joined nor deleted: a sweep the system never answers holds only it.
    QThreadPool* pool = nullptr;

    QThreadPool& Pool() {
        if (!pool) {
            pool = new QThreadPool;
            pool->setMaxThreadCount(1);
        }
        return *pool;
    }
};

Sweeper& TheSweeper() {
    static auto* sweeper = new Sweeper;
    return *sweeper;
}

} // namespace

void MW::SweepLeftovers(const QString& folder, const QStringList& names) {
    if (folder.isEmpty()) return;
    Sweeper& sweeper = TheSweeper();
    {
        const std::lock_guard guard(sweeper.lock);
        if (sweeper.waiting.contains(folder)) return;
        sweeper.waiting.insert(folder);
    }
    QThreadPool& pool = sweeper.Pool();
    const platform::Handed handed = platform::HandToPool([&] {
        pool.start([folder, names, &sweeper] {
            {
                const std::lock_guard guard(sweeper.lock);
                sweeper.waiting.remove(folder);
            }
            // Only files named as ours, that nobody holds locked: a write going on, in this
            // process or another, holds its new file's lock until its rename.
            platform::RemoveAbandonedTemporaries(folder, names);
            ++sweepsDone;
        });
    });
    if (handed == platform::Handed::Yes) return;
    // No thread for it: the folder's next read tries again.
    const std::lock_guard guard(sweeper.lock);
    sweeper.waiting.remove(folder);
    if (handed == platform::Handed::RefusedInPool) sweeper.pool = nullptr;
}

int MW::FolderSweeps() {
    return sweepsDone;
}
