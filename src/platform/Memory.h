// Giving freed memory back to the system.
#pragma once

#include <QtGlobal>

#include <atomic>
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

// The one budget's ledger. Every decode in flight holds a charge on it for what its road holds:
// the save run's and the print job's renders and the screen render. A charge waits, on its worker
// (never on the window's thread), until its bytes fit beside the charges held, first come first
// served; one alone is always let through, so a picture larger than the budget still goes, by
// itself. The runs plan their look-ahead with what others hold (ChargedBytes).
class BudgetCharge {
public:
    // Waits for room; a raised stop ends the wait with nothing held.
    explicit BudgetCharge(qint64 bytes, const std::atomic<bool>* stop = nullptr);
    ~BudgetCharge();
    BudgetCharge(const BudgetCharge&) = delete;
    BudgetCharge& operator=(const BudgetCharge&) = delete;
    // False when the stop came first.
    bool held() const { return m_held; }

private:
    qint64 m_bytes = 0;
    bool m_held = false;
};

// The bytes charged now, and the most charged at once since the last call (for tests).
qint64 ChargedBytes();
qint64 TakePeakChargedBytes();

} // namespace platform
