// The read tasks a process started, as /proc shows them.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <sys/types.h>

namespace testsupport {

// The read tasks whose parent is parent and that still run (a zombie not reaped yet is left out):
// its children named as the read tasks are.
inline QList<pid_t> ReadTasksOf(pid_t parent) {
    QList<pid_t> tasks;
    const QByteArray parentText = QByteArray::number(parent);
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (name) state parent ..."
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        if (close < 0 || !line.contains("(lumivane-read)")) continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest[0] != "Z" && rest[1] == parentText)
            tasks << pid_t(pid.toInt());
    }
    return tasks;
}

} // namespace testsupport
