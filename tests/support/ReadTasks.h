// The read tasks a process started, as /proc shows them, and the calls handed to them.
#pragma once

#include "platform/ReadAside.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace testsupport {

// The children of parent that still run (a zombie not reaped yet is left out: its descriptors are
// closed already) and that is chooses, by their id and their /proc stat line ("pid (name) state
// parent ...").
template <typename Is> QList<pid_t> RunningChildrenOf(pid_t parent, Is is) {
    QList<pid_t> children;
    const QByteArray parentText = QByteArray::number(parent);
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        if (close < 0 || !is(pid, line)) continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest[0] != "Z" && rest[1] == parentText)
            children << pid_t(pid.toInt());
    }
    return children;
}

// The read tasks whose parent is parent and that still run: its children named as the read
// tasks are.
inline QList<pid_t> ReadTasksOf(pid_t parent) {
    return RunningChildrenOf(parent, [](const QString&, const QByteArray& line) {
        return line.contains("(lumivane-read)");
    });
}

// Whether a process has ended: gone, or a zombie its parent has not reaped yet.
inline bool Ended(pid_t pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

// Whether the process waits in the system's open of path: the call it is in, and the path that
// call names, read from /proc as a debugger reads them (the test's own child, of its user).
inline bool WaitsInOpen(pid_t pid, const QByteArray& path) {
    QFile call(QString("/proc/%1/syscall").arg(pid));
    if (!call.open(QIODevice::ReadOnly)) return false;
    // "number arguments... stack pc" while in a call; "running" otherwise.
    const QList<QByteArray> fields = call.readAll().trimmed().split(' ');
    if (fields.size() < 3) return false;
    int pathArgument = 0;
    if (fields[0].toLong() == SYS_openat) pathArgument = 2;
#ifdef SYS_open
    if (fields[0].toLong() == SYS_open) pathArgument = 1;
#endif
    if (pathArgument == 0) return false;
    bool ok = false;
    const qulonglong at = fields[pathArgument].toULongLong(&ok, 16);
    if (!ok) return false;
    const int memory =
        ::open(QString("/proc/%1/mem").arg(pid).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (memory < 0) return false;
    QByteArray named(int(path.size()) + 1, '\0');
    const ssize_t n = ::pread(memory, named.data(), size_t(named.size()), off_t(at));
    ::close(memory);
    return n == named.size() && named == path + '\0';
}

// The read tasks handed a call, by process id, one per call, while it lives: which calls were made
// aside, and by which task.
class TaskCalls {
public:
    TaskCalls() {
        platform::aside::SetTaskCallHook([this](pid_t task) {
            const std::lock_guard guard(m_lock);
            m_tasks << task;
        });
    }
    ~TaskCalls() { platform::aside::SetTaskCallHook({}); }
    TaskCalls(const TaskCalls&) = delete;
    TaskCalls& operator=(const TaskCalls&) = delete;

    // The calls handed since the last look.
    QList<pid_t> Take() {
        const std::lock_guard guard(m_lock);
        return std::exchange(m_tasks, {});
    }

private:
    std::mutex m_lock;
    QList<pid_t> m_tasks;
};

// Ends the read tasks of this process that wait for a file (none is in a call), as the system
// short of memory or a user's kill would, and waits until they are gone: the next call needs a
// task started anew. False when one is still there after ten seconds.
inline bool EndIdleReadTasks() {
    for (const pid_t task : ReadTasksOf(::getpid()))
        ::kill(task, SIGKILL);
    return QTest::qWaitFor([] { return ReadTasksOf(::getpid()).isEmpty(); }, 10000);
}

// What a watchdog does to calls that wait on read tasks for good: no task starts any more (the
// program is pointed at none, until the test puts its own back) and those started end, so each
// such call fails as any whose task ended, and the next ones are made in place.
inline void EndReadTasks() {
    platform::aside::SetTaskProgram(LUMIVANE_READ_TASK_STANDINS "/none");
    // Started under the task's name, whatever program stands in its place.
    const auto started = [](const QString& pid, const QByteArray&) {
        QFile arguments("/proc/" + pid + "/cmdline");
        return arguments.open(QIODevice::ReadOnly) &&
               arguments.readAll() == QByteArray("lumivane-read", sizeof "lumivane-read");
    };
    for (const pid_t task : RunningChildrenOf(::getpid(), started))
        ::kill(task, SIGKILL);
}

} // namespace testsupport
