// The read task's program at a path of its own, from which the program starts its tasks, and
// which a test replaces while the program runs, as a package upgrade does: another file renamed
// over it.
#pragma once

#include "platform/ReadAside.h"
#include "support/ReadTaskStandIns.h"
#include "support/ReadTasks.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

class ReplaceableReadTask {
public:
    // The build's own task, copied: the program starts its tasks from the copy from now on.
    ReplaceableReadTask() {
        m_ok = m_dir.isValid() && ReplaceWith(LUMIVANE_READ_TASK_PROGRAM);
        platform::aside::SetTaskProgram(QFile::encodeName(Path()));
    }
    // The program's own task again; the tasks started from here go.
    ~ReplaceableReadTask() { platform::aside::SetTaskProgram({}); }
    ReplaceableReadTask(const ReplaceableReadTask&) = delete;
    ReplaceableReadTask& operator=(const ReplaceableReadTask&) = delete;

    bool ok() const { return m_ok; }
    QString Path() const { return m_dir.filePath("lumivane-read"); }

    // Another program in its place (a stand-in, or the build's own task put back), written
    // whole under another name and renamed over it.
    bool ReplaceWith(const QByteArray& program) {
        const QString next = m_dir.filePath(".next");
        QFile::remove(next);
        return QFile::copy(QFile::decodeName(program), next) &&
               QFile::setPermissions(next, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther) &&
               std::rename(QFile::encodeName(next).constData(),
                           QFile::encodeName(Path()).constData()) == 0;
    }
    bool Remove() { return QFile::remove(Path()); }
    // A stand-in in its place (support/ReadTaskStandIns.h), or, for an empty name, none.
    bool PutStandIn(const QByteArray& lie) {
        return lie.isEmpty() ? Remove() : ReplaceWith(ReadTaskStandIn(lie.constData()));
    }

    // From now on, every start of a stand-in from here is noted (support/readtask/StandIn.cpp).
    bool CountStarts() {
        QFile starts(Path() + ".starts");
        return starts.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    int Starts() const { return Lines(".starts"); }

    // The "late" stand-in greets from now on, also the tasks of it already waiting; each that
    // greeted is counted by Greetings(), once its greeting is on its way.
    bool OpenGate() {
        QFile greeted(Path() + ".greeted"), gate(Path() + ".gate");
        return greeted.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               gate.open(QIODevice::WriteOnly);
    }
    int Greetings() const { return Lines(".greeted"); }

    // The read tasks of this process started from the program here as it stands.
    QList<pid_t> Running() const {
        const QString program = QFileInfo(Path()).canonicalFilePath();
        return RunningChildrenOf(::getpid(), [&program](const QString& pid, const QByteArray&) {
            return QFileInfo("/proc/" + pid + "/exe").symLinkTarget() == program;
        });
    }

private:
    int Lines(const char* suffix) const {
        QFile notes(Path() + suffix);
        return notes.open(QIODevice::ReadOnly) ? int(notes.readAll().count('\n')) : -1;
    }

    QTemporaryDir m_dir;
    bool m_ok = false;
};

} // namespace testsupport
