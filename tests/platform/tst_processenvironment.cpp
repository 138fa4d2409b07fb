// The event loop the program chooses for itself stays its own: the programs it starts (the help's
// viewer, a folder's file manager) get the environment the user started it with.
#include "support/TestMain.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QProcess>

namespace {

// QT_NO_GLIB as this process was started with it ("unset" when it was not), from the system's
// record of the start, which no later change touches.
QByteArray startValue() {
    QFile start("/proc/self/environ");
    if (!start.open(QIODevice::ReadOnly)) return "no record";
    for (const QByteArray& entry : start.readAll().split('\0'))
        if (entry.startsWith("QT_NO_GLIB=")) return entry.mid(int(qstrlen("QT_NO_GLIB=")));
    return "unset";
}

} // namespace

class TestProcessEnvironment : public QObject {
    Q_OBJECT
private slots:
    // The plain Unix loop, which hands held input over as soon as the yielding handler returns.
    void plainEventLoop() {
        QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
        QVERIFY(loop);
        QVERIFY2(!loop->inherits("QEventDispatcherGlib"), loop->metaObject()->className());
    }

    void startedProgramsGetTheUsersSetting() {
        QProcess child;
        child.start("/bin/sh", {"-c", "printf %s \"${QT_NO_GLIB-unset}\""});
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.readAllStandardOutput(), startValue());
    }
};

LUMIVANE_TEST_MAIN(TestProcessEnvironment)
#include "tst_processenvironment.moc"
