#include "imaging/PixelRows.h"

#include "platform/Memory.h"
#include "platform/System.h"
#include "platform/WorkerThreads.h"

// Qt
#include <QRunnable>
#include <QThreadPool>

// Standard
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace imaging {

namespace {
// Below this many pixels the cost of starting threads outweighs the gain.
constexpr qint64 ParallelThreshold = 1'000'000;
thread_local bool bandsOnThisThread = false;
} // namespace

BandsOnThisThread::BandsOnThisThread() : m_before(bandsOnThisThread) {
    bandsOnThisThread = true;
}

BandsOnThisThread::~BandsOnThisThread() {
    bandsOnThisThread = m_before;
}

QImage ToRgb32(const QImage& picture) {
    if (picture.isNull() || picture.format() == QImage::Format_RGB32) return picture;
    return picture.convertToFormat(QImage::Format_RGB32);
}

QImage NewPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull()) return picture;
    platform::AdviseLargePages(picture.bits(), size_t(picture.sizeInBytes()));
    return picture;
}

void NoteRowBand(int rows) {
    if (const auto& band = platform::hooks().pixelBand) band(rows);
}

StopAsked StopWhenSet(const std::atomic<bool>* flag) {
    if (!flag) return {};
    return [flag] { return flag->load(std::memory_order_relaxed); };
}

bool ForEachRowBand(int firstRow, int endRow, int rowWidth,
                    const std::function<void(int first, int end)>& work, const StopAsked& stop) {
    const int rows = endRow - firstRow;
    if (rows <= 0) return true;
    // Once one band has heard the stop, no other begins.
    std::atomic<bool> stopped = false;
    const auto inStopBands = [&](int first, int end) {
        if (!stop) {
            work(first, end);
            NoteRowBand(end - first);
            return;
        }
        for (int from = first; from < end; from += StopBandRows) {
            if (stopped.load(std::memory_order_relaxed) || stop()) {
                stopped = true;
                return;
            }
            const int to = std::min(end, from + StopBandRows);
            work(from, to);
            NoteRowBand(to - from);
        }
    };
    // A stopped pass touches no pool: the process may be ending, Qt's pool already gone.
    if (stop && stop()) return false;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool ? std::max(1, pool->maxThreadCount()) : 1;
    if (bandsOnThisThread || threads == 1 || rows < 2 || qint64(rows) * rowWidth <= ParallelThreshold) {
        inStopBands(firstRow, endRow);
        return !stopped;
    }
    // A few bands per thread even out uneven progress between cores.
    const int bandCount = std::min(rows, threads * 4);
    std::vector<std::pair<int, int>> bands;
    bands.reserve(bandCount);
    for (int i = 0; i < bandCount; ++i) {
        const int first = firstRow + int(qint64(rows) * i / bandCount);
        const int end = firstRow + int(qint64(rows) * (i + 1) / bandCount);
        bands.emplace_back(first, end);
    }
    // The calling thread and helpers from the pool take the bands in turn, so the caller never
    // starves when called from a pool thread. A helper the pool has no room for, or the system
    // refused a thread (the user's process limit), is simply not there: the others take its
    // bands, and nothing waits for it.
    std::atomic<int> next = 0;
    std::mutex lock;
    std::condition_variable helpersDone;
    int helping = 0;
    std::exception_ptr failure;
    const auto takeBands = [&] {
        for (int i = next++; i < bandCount; i = next++)
            inStopBands(bands[size_t(i)].first, bands[size_t(i)].second);
    };
    for (int helper = 1; helper < std::min(threads, bandCount); ++helper) {
        {
            const std::lock_guard guard(lock);
            ++helping;
        }
        QRunnable* task = QRunnable::create([&] {
            try {
                takeBands();
            } catch (...) {
                const std::lock_guard guard(lock);
                failure = std::current_exception();
            }
            const std::lock_guard guard(lock);
            if (--helping == 0) helpersDone.notify_all();
        });
        bool started = false;
        const platform::Handed handed =
            platform::HandToPool([&] { started = pool->tryStart(task); });
        if (handed == platform::Handed::Yes && started) continue;
        // Never run: not counted. Refused inside the pool, it stays with the thread that never
        // came, and Qt never deletes it.
        if (handed != platform::Handed::RefusedInPool) delete task;
        const std::lock_guard guard(lock);
        --helping;
        break;
    }
    try {
        takeBands();
    } catch (...) {
        const std::lock_guard guard(lock);
        failure = std::current_exception();
    }
    std::unique_lock guard(lock);
    helpersDone.wait(guard, [&] { return helping == 0; });
    if (failure) std::rethrow_exception(failure);
    return !stopped;
}

} // namespace imaging
