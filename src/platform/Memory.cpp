#include "platform/Memory.h"

#include "platform/System.h"

#include <QThread>
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>
#include <cstdlib> // defines __GLIBC__ on glibc systems
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void UseOneAllocatorArena() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

void AdviseLargePages(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kLargePage - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

qint64 PictureMemoryBudget() {
    constexpr qint64 Most = qint64(2) << 30;
    const qint64 memory = hooks().physicalMemory ? hooks().physicalMemory() : 0;
    if (memory <= 0) return Most;
    return std::min(Most, memory / 4);
}

namespace {

struct Ledger {
    std::mutex lock;
    std::condition_variable changed;
    qint64 charged = 0;
    qint64 peak = 0;
    quint64 nextTicket = 0; // the order charges asked in
    quint64 serving = 0;    // the first ticket not yet through
    std::set<quint64> abandoned; // tickets whose stop came while they waited

    void SkipAbandoned() {
        while (abandoned.erase(serving) > 0)
            ++serving;
    }
};

// Never destroyed: a render left in a read that never answered may come back and give its
// charge back while the program's statics are being destroyed.
Ledger& ledger() {
    static Ledger& l = *new Ledger;
    return l;
}

} // namespace

BudgetCharge::BudgetCharge(qint64 bytes, const std::atomic<bool>* stop)
    : m_bytes(std::max<qint64>(0, bytes)) {
    Ledger& l = ledger();
    std::unique_lock<std::mutex> guard(l.lock);
    // The window's thread never waits: what it charges goes through at once.
    const bool onWindowThread = QCoreApplication::instance() &&
                                QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!onWindowThread) {
        const quint64 ticket = l.nextTicket++;
        const auto fits = [&] {
            return l.charged == 0 || l.charged + m_bytes <= PictureMemoryBudget();
        };
        // A charge let go wakes the waiters at once; a raised stop is seen within milliseconds.
        while (!(ticket == l.serving && fits())) {
            if (stop && stop->load()) {
                l.abandoned.insert(ticket);
                l.SkipAbandoned();
                l.changed.notify_all();
                return;
            }
            l.changed.wait_for(guard, std::chrono::milliseconds(10));
        }
        ++l.serving;
        l.SkipAbandoned();
    }
    l.charged += m_bytes;
    l.peak = std::max(l.peak, l.charged);
    m_held = true;
    l.changed.notify_all();
}

BudgetCharge::~BudgetCharge() {
    if (!m_held) return;
    Ledger& l = ledger();
    const std::lock_guard<std::mutex> guard(l.lock);
    l.charged -= m_bytes;
    l.changed.notify_all();
}

qint64 ChargedBytes() {
    Ledger& l = ledger();
    const std::lock_guard<std::mutex> guard(l.lock);
    return l.charged;
}

qint64 TakePeakChargedBytes() {
    Ledger& l = ledger();
    const std::lock_guard<std::mutex> guard(l.lock);
    return std::exchange(l.peak, l.charged);
}

} // namespace platform
