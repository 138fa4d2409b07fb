// Memory that worker threads used for pictures goes back to the system once it is freed and the
// program asks for it, however many workers there were; asking for large pages loses nothing.
#include "platform/Memory.h"
#include "support/TestMain.h"

#include <barrier>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// What a save run's worker does with each row, all workers at once: a picture-sized buffer,
// written, then freed.
void WorkLikeARow(size_t bytes, std::barrier<>& together) {
    for (int round = 0; round < 3; ++round) {
        char* picture = static_cast<char*>(std::malloc(bytes));
        if (picture) std::memset(picture, round + 1, bytes);
        // Seen from outside, so the compiler keeps the buffer.
        asm volatile("" : : "r"(picture) : "memory");
        together.arrive_and_wait();
        std::free(picture);
        together.arrive_and_wait();
    }
}

} // namespace

class TestMemory : public QObject {
    Q_OBJECT

private slots:
    void workersMemoryIsGivenBack_data() {
        QTest::addColumn<int>("workers");
        QTest::addColumn<int>("megabytes");
        // Below glibc's largest mmap threshold (32 MB) a freed buffer stays in its arena.
        QTest::newRow("8 workers, 6 MB pictures") << 8 << 6;
        QTest::newRow("8 workers, 24 MB pictures") << 8 << 24;
        QTest::newRow("16 workers, 24 MB pictures") << 16 << 24;
    }
    void workersMemoryIsGivenBack() {
        QFETCH(int, workers);
        QFETCH(int, megabytes);
        platform::ReleaseFreeMemory();
        const qint64 before = testsupport::residentMegabytes();
        QVERIFY(before > 0);
        std::barrier together(workers);
        std::vector<std::thread> threads;
        for (int i = 0; i < workers; ++i)
            threads.emplace_back(WorkLikeARow, size_t(megabytes) << 20, std::ref(together));
        for (std::thread& thread : threads)
            thread.join();
        platform::ReleaseFreeMemory();
        const qint64 after = testsupport::residentMegabytes();
        QVERIFY2(after - before < megabytes, qPrintable(QString("%1 MB kept of %2 MB used")
                                                            .arg(after - before)
                                                            .arg(qint64(workers) * megabytes)));
    }

    // The large-page advice is only a hint: whatever part of a buffer it covers, written or not,
    // and however the buffer is aligned, what the buffer holds stays.
    void largePageAdviceKeepsTheContents_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("megabytes");
        QTest::newRow("aligned 8 MB") << 0 << 8;
        QTest::newRow("unaligned 8 MB") << 4096 + 17 << 8;
        QTest::newRow("smaller than a large page") << 3 << 1;
    }
    void largePageAdviceKeepsTheContents() {
        QFETCH(int, offset);
        QFETCH(int, megabytes);
        const size_t bytes = size_t(megabytes) << 20;
        std::vector<unsigned char> buffer(bytes + size_t(offset) + 1);
        unsigned char* data = buffer.data() + offset;
        for (size_t i = 0; i < bytes; ++i)
            data[i] = static_cast<unsigned char>(i * 7 + 3);
        platform::AdviseLargePages(data, bytes);
        platform::AdviseLargePages(data + bytes / 2, bytes / 2); // a part already written
        size_t wrong = 0;
        for (size_t i = 0; i < bytes; ++i)
            wrong += data[i] != static_cast<unsigned char>(i * 7 + 3);
        QCOMPARE(wrong, size_t(0));
    }
};

LUMIVANE_TEST_MAIN(TestMemory)
#include "tst_memory.moc"
