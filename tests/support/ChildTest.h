// One test function of this same test program, run in a child process of its own: for what
// only shows once a process ends (its exit code, a crash at its very end).
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>

namespace testsupport {

struct ChildEnd {
    bool ended = false; // false: still running after the time allowed, and killed
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
};

// The child runs offscreen with marker set to 1, or to value when given: the function sees the
// marker and plays the child's part.
inline ChildEnd RunTestInAChild(const QString& function, const QString& marker,
                                const QString& value = QStringLiteral("1")) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(marker, value);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A crash ends the child at once, as it would the program: QTest's own handler would catch
    // it on the crashing thread and stop for a stack trace while the others go on to a clean end.
    process.start(QCoreApplication::applicationFilePath(), {function, "-nocrashhandler"});
    ChildEnd end;
    if (!process.waitForStarted()) return end;
    end.ended = process.waitForFinished(60000);
    if (!end.ended) {
        process.kill();
        process.waitForFinished();
        return end;
    }
    end.status = process.exitStatus();
    end.code = process.exitCode();
    return end;
}

} // namespace testsupport
