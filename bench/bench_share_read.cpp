// The program's own folder read of a folder given (a FUSE or network share, where every read goes
// through the read tasks), timed read by read: the wall time and the processor time of the
// program (its window's thread apart) and of its read tasks, up to the list; then how long the
// first picture still took to show.
// Usage: bench_share_read FOLDER [reads]   (reads one after the other in one process, 3 by
// default; the first one starts the read tasks)
// With PERF_CTL set to the control fifo of `perf record -D -1 --control fifo:...`, the profile
// covers the reads alone.

#include "app/Startup.h"
#include "mainwindow/MW.h"
#include "platform/ModalScript.h"
#include "platform/System.h"

#include "BenchPhotos.h"
#include "BenchRead.h"

// Qt
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

// Standard
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct Cpu {
    double user = 0;
    double system = 0;
    double window = 0; // the window's thread, user and system
    double tasks = 0;  // the read tasks, living or reaped
};

double Seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// The read tasks' processor time: those still living, from /proc, and those reaped.
double TasksSeconds() {
    double ticks = 0;
    const QDir threads("/proc/self/task");
    for (const QString& thread : threads.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(threads.filePath(thread + "/children"));
        if (!children.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& pid : children.readAll().simplified().split(' ')) {
            QFile stat("/proc/" + QString::fromLatin1(pid) + "/stat");
            if (pid.isEmpty() || !stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12) ticks += double(fields[11].toLongLong() + fields[12].toLongLong());
        }
    }
    rusage reaped{};
    ::getrusage(RUSAGE_CHILDREN, &reaped);
    return ticks / double(::sysconf(_SC_CLK_TCK)) + Seconds(reaped.ru_utime) +
           Seconds(reaped.ru_stime);
}

Cpu Now() {
    Cpu cpu;
    rusage self{};
    ::getrusage(RUSAGE_SELF, &self);
    cpu.user = Seconds(self.ru_utime);
    cpu.system = Seconds(self.ru_stime);
    timespec thread{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread);
    cpu.window = double(thread.tv_sec) + double(thread.tv_nsec) / 1e9;
    cpu.tasks = TasksSeconds();
    return cpu;
}

void Profile(const char* command) {
    static FILE* control = [] {
        const QByteArray fifo = qgetenv("PERF_CTL");
        return fifo.isEmpty() ? nullptr : std::fopen(fifo.constData(), "w");
    }();
    if (!control) return;
    std::fputs(command, control);
    std::fflush(control);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::UsePrivateHome(home);
    platform::PrepareProcess();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int reads = args.size() > 2 ? args[2].toInt() : 3;
    if (args.size() < 2 || reads < 0) {
        std::fprintf(stderr, "usage: bench_share_read FOLDER [reads]\n");
        return 2;
    }
    Startup::Start();
    MW& mw = MW::instance();
    mw.TimerLaunch->stop();
    mw.TimerYoda->stop();
    bool ok = true;
    for (int n = 1; n <= reads; ++n) {
        const Cpu before = Now();
        Profile("enable\n");
        QElapsedTimer timer;
        timer.start();
        ok = bench::ReadFolder(args[1]) && mw.NbrImages > 0 && ok;
        const double wall = double(timer.nsecsElapsed()) / 1e9;
        Profile("disable\n");
        const Cpu after = Now();
        timer.start();
        while (mw.ScreenRenderPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        std::printf("read %d: %d pictures, wall %.3f s, cpu %.3f s (user %.3f, sys %.3f; window's "
                    "thread %.3f); read tasks %.3f s; first picture after %.3f s\n",
                    n, mw.NbrImages, wall,
                    after.user - before.user + after.system - before.system,
                    after.user - before.user, after.system - before.system,
                    after.window - before.window, after.tasks - before.tasks,
                    double(timer.nsecsElapsed()) / 1e9);
        std::fflush(stdout);
    }
    if (!ok) std::fprintf(stderr, "a read listed no picture\n");
    return ok ? 0 : 1;
}
