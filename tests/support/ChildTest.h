// One test function of this same test program, run in a child process of its own: for what
// only shows once a process ends (its exit code, a crash at its very end).
#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>

namespace testsupport {

struct ChildEnd {
    bool ended = false; // false: still running after the time allowed, and killed
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
};

// The child runs offscreen with marker set to 1, or to value when given: the function sees the
// marker and plays the child's part. What it wrote to its standard output (QTest's failures and
// warnings) is written on the parent's standard error once it has ended, line by line after
// "child: ", so that a child's failure shows its cause beside the parent's. The child's
// temporary folder is one of the parent's, removed once the child has ended: a child that ends
// abruptly (std::_Exit, a crash, killed) never removes its own temporary folders.
inline ChildEnd RunTestInAChild(const QString& function, const QString& marker,
                                const QString& value = QStringLiteral("1")) {
    ChildEnd end;
    QTemporaryDir temporary;
    if (!temporary.isValid()) {
        QTest::qFail("no temporary folder for the child", __FILE__, __LINE__);
        return end;
    }
    // Open to all as the system's is: a child may go on as an ordinary user.
    ::chmod(QFile::encodeName(temporary.path()).constData(), 01777);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(marker, value);
    environment.insert("TMPDIR", temporary.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    // Its standard error goes on as it comes; its standard output is taken, so as not to come
    // between the lines of the parent's own log (which may be a file format of QTest's).
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A crash ends the child at once, as it would the program: QTest's own handler would catch
    // it on the crashing thread and stop for a stack trace while the others go on to a clean end.
    process.start(QCoreApplication::applicationFilePath(), {function, "-nocrashhandler"});
    if (!process.waitForStarted()) return end;
    end.ended = process.waitForFinished(60000);
    if (end.ended) {
        end.status = process.exitStatus();
        end.code = process.exitCode();
    } else {
        process.kill();
        process.waitForFinished();
    }
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) std::fprintf(stderr, "child: %s\n", line.constData());
    std::fflush(stderr);
    const QString path = temporary.path();
    if (!temporary.remove() || QFileInfo::exists(path))
        QTest::qFail(qPrintable("the child's temporary folder stayed: " + path), __FILE__,
                     __LINE__);
    return end;
}

} // namespace testsupport
