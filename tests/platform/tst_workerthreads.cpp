// The workers' pools: a pool's count changed from several threads at once loses no change.
#include "platform/WorkerThreads.h"
#include "support/TestMain.h"

#include <QThreadPool>

#include <thread>
#include <vector>

class TestWorkerThreads : public QObject {
    Q_OBJECT

private slots:
    // Readers and renders left in a read give their worker back from their own threads while the
    // window's thread adds one: every change counts.
    void countChangesFromManyThreadsAllCount() {
        QThreadPool pool;
        pool.setMaxThreadCount(4);
        constexpr int Threads = 8;
        constexpr int Changes = 2000;
        for (const int change : {1, -1}) {
            std::vector<std::thread> threads;
            for (int t = 0; t < Threads; ++t)
                threads.emplace_back([&pool, change] {
                    for (int n = 0; n < Changes; ++n)
                        platform::ChangeThreadCount(pool, change);
                });
            for (std::thread& thread : threads)
                thread.join();
            QCOMPARE(pool.maxThreadCount(), change > 0 ? 4 + Threads * Changes : 4);
        }
    }
};

LUMIVANE_TEST_MAIN(TestWorkerThreads)
#include "tst_workerthreads.moc"
