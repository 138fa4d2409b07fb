// What `cmake --install` puts in place: the program, its read task and its Resources folder, where
// the installed program finds them whatever the prefix, moved elsewhere whole too.
#include "platform/FileOps.h"
#include "platform/ReadAside.h"
#include "support/ReadTasks.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <mutex>
#include <unistd.h>

using namespace platform;

namespace {

// The program a process runs, by its path.
QString ProgramOf(qint64 pid) {
    return QFileInfo(QString("/proc/%1/exe").arg(pid)).canonicalFilePath();
}

// The programs of the read tasks whose parent is pid.
QStringList TaskProgramsOf(qint64 parent) {
    QStringList programs;
    for (const pid_t task : testsupport::ReadTasksOf(pid_t(parent)))
        programs << ProgramOf(task);
    return programs;
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT
    QTemporaryDir m_place;
    QString m_prefix;

private slots:
    // Installed in one prefix, then moved whole to another folder: nothing of the first prefix is
    // written into the program.
    void initTestCase() {
        QVERIFY(m_place.isValid());
        const QString first = m_place.filePath("first");
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(LUMIVANE_CMAKE, {"--install", LUMIVANE_BUILD_DIR, "--prefix", first});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAll().constData());
        m_prefix = m_place.filePath("elsewhere");
        QVERIFY(QDir().rename(first, m_prefix));
    }

    void everyPartIsInItsPlace() {
        QVERIFY(QFileInfo(m_prefix + "/" LUMIVANE_INSTALL_BIN_DIR "/lumivane").isExecutable());
        QVERIFY(
            QFileInfo(m_prefix + "/" LUMIVANE_INSTALL_TASK_DIR "/lumivane-read").isExecutable());
        const QDir resources(m_prefix + "/" LUMIVANE_INSTALL_DATA_DIR "/Resources");
        const QDir shipped(LUMIVANE_SOURCE_RESOURCES);
        QVERIFY(!shipped.isEmpty());
        for (const QString& name : shipped.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            QVERIFY2(QFileInfo::exists(resources.filePath(name)), qPrintable(name));
    }

    // The installed program starts its read task (one is started ahead, at its start) from where
    // it was installed, not from the build tree.
    void theInstalledProgramStartsItsInstalledReadTask() {
        const QString task = QFileInfo(m_prefix + "/" LUMIVANE_INSTALL_TASK_DIR "/lumivane-read")
                                 .canonicalFilePath();
        QVERIFY(!task.isEmpty());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("LUMIVANE_RESOURCES");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", m_place.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", m_place.filePath("home/.config"));
        environment.insert("XDG_DATA_HOME", m_place.filePath("home/.local/share"));
        QVERIFY(QDir().mkpath(m_place.filePath("home")));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(m_prefix + "/" LUMIVANE_INSTALL_BIN_DIR "/lumivane", {});
        QVERIFY(program.waitForStarted());
        const auto end = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!TaskProgramsOf(program.processId()).isEmpty(), 30000);
        QCOMPARE(TaskProgramsOf(program.processId()), QStringList{task});
    }

    // The installed read task is this build's: it answers the program's reads.
    void theInstalledReadTaskAnswers() {
        const QString task = QFileInfo(m_prefix + "/" LUMIVANE_INSTALL_TASK_DIR "/lumivane-read")
                                 .canonicalFilePath();
        const QString file = m_place.filePath("photo.jpg");
        QByteArray bytes(100 * 1024, 'p');
        for (int i = 0; i < bytes.size(); i += 1000)
            bytes[i] = char(i / 1000);
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        }
        aside::SetTaskProgram(QFile::encodeName(task));
        aside::MakeEveryReadAside(true);
        const auto tasks = std::make_shared<std::pair<std::mutex, QStringList>>();
        aside::SetTaskCallHook([tasks](pid_t pid) {
            const std::lock_guard guard(tasks->first);
            tasks->second << ProgramOf(pid);
        });
        const auto own = qScopeGuard([] {
            aside::SetTaskCallHook({});
            aside::MakeEveryReadAside(false);
            aside::SetTaskProgram({});
        });
        QByteArray content;
        QVERIFY(ReadFileWhole(file, content, 1024 * 1024));
        QCOMPARE(content, bytes);
        const std::lock_guard guard(tasks->first);
        QVERIFY(!tasks->second.isEmpty());
        for (const QString& program : std::as_const(tasks->second))
            QCOMPARE(program, task);
    }
};

LUMIVANE_TEST_MAIN(TestInstall)
#include "tst_install.moc"
