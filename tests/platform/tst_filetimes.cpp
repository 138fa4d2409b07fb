// Setting a file's modification time: what reaches the disk to the nanosecond, what is kept, and
// how a failure is told.
#include "platform/FileOps.h"
#include "platform/FolderItem.h"
#include "support/TestMain.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

using namespace platform;

namespace {

struct timespec ModificationTimeOf(const QString& path) {
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

struct timespec AccessTimeOf(const QString& path) {
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    return st.st_atim;
}

void SetTimes(const QString& path, qint64 seconds, long nanoseconds) {
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

class TestFileTimes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void initTestCase() {
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
        m_path = m_dir.filePath("photo.jpg");
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not really a picture");
    }

    // The date goes to the disk as it is, to the millisecond, with no other fraction.
    void writtenExactly_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<long>("nanoseconds");
        QTest::newRow("2005, whole seconds")
            << QDateTime(QDate(2005, 6, 15), QTime(10, 30, 15)) << qint64(1118824215) << 0L;
        QTest::newRow("milliseconds kept") << QDateTime(QDate(2005, 6, 15), QTime(10, 30, 15, 250))
                                           << qint64(1118824215) << 250000000L;
        QTest::newRow("before 1970") << QDateTime(QDate(1965, 1, 1), QTime(0, 0, 0, 500))
                                     << qint64(-157770000) << 500000000L;
        QTest::newRow("01:00 on the day summer time ends")
            << QDateTime(QDate(2014, 10, 26), QTime(1, 0)) << qint64(1414278000) << 0L;
    }
    void writtenExactly() {
        QFETCH(QDateTime, when);
        QFETCH(qint64, seconds);
        QFETCH(long, nanoseconds);
        SetTimes(m_path, 1600000000, 123456789);
        FolderItem file(m_path);
        QVERIFY(file.SetModificationDate(when));
        QCOMPARE(file.LastErrorCode(), int(FolderItem::NoError));
        const struct timespec t = ModificationTimeOf(m_path);
        QCOMPARE(qint64(t.tv_sec), seconds);
        QCOMPARE(long(t.tv_nsec), nanoseconds);
        QCOMPARE(file.ModificationDate(), when);
        // The access time is not the modification date's business.
        QCOMPARE(qint64(AccessTimeOf(m_path).tv_sec), qint64(1600000000));
        QCOMPARE(long(AccessTimeOf(m_path).tv_nsec), 123456789L);
    }

    void cleanup() { clearFileFailures(); }

    // Writing back the date that was read changes nothing, nanoseconds included.
    void unchangedDateKeepsNanoseconds() {
        SetTimes(m_path, 1276590615, 123456789); // 2010-06-15 10:30:15.123456789 +02:00
        FolderItem file(m_path);
        const QDateTime read = file.ModificationDate();
        QCOMPARE(read.time(), QTime(10, 30, 15, 123));
        QVERIFY(file.SetModificationDate(read));
        QCOMPARE(qint64(ModificationTimeOf(m_path).tv_sec), qint64(1276590615));
        QCOMPARE(long(ModificationTimeOf(m_path).tv_nsec), 123456789L);
    }

    // Only the times change: nothing is opened for writing, so even a folder, which can never be
    // opened so, is re-dated (as a read-only file of the user's is).
    void nothingIsOpenedForWriting() {
        const QString folder = m_dir.filePath("folder");
        QVERIFY(QDir().mkdir(folder));
        QFile asFile(folder);
        QVERIFY(!asFile.open(QIODevice::ReadWrite));
        const QDateTime when(QDate(2005, 1, 2), QTime(3, 4, 5));
        FolderItem item(folder);
        QVERIFY(item.SetModificationDate(when));
        QCOMPARE(QFileInfo(folder).lastModified(), when);
    }

    // A failure gives the file's error code and the system's own reason, and leaves the date.
    void failureGivesTheReason() {
        FolderItem gone(m_dir.filePath("gone.jpg"));
        QVERIFY(!gone.SetModificationDate(QDateTime(QDate(2005, 1, 2), QTime(3, 4, 5))));
        QCOMPARE(gone.LastErrorCode(), int(FolderItem::FileNotFound));
        QCOMPARE(gone.LastErrorReason(), SystemErrorText(ENOENT));
        SetTimes(m_path, 1600000000, 123456789);
        FolderItem file(m_path);
        failNext(FileOp::SetTime, EPERM);
        QVERIFY(!file.SetModificationDate(QDateTime(QDate(2005, 1, 2), QTime(3, 4, 5))));
        QCOMPARE(file.LastErrorCode(), int(FolderItem::AccessDenied));
        QCOMPARE(file.LastErrorReason(), SystemErrorText(EPERM));
        QCOMPARE(long(ModificationTimeOf(m_path).tv_nsec), 123456789L);
        QVERIFY(!file.SetModificationDate(QDateTime()));
        QVERIFY(file.SetModificationDate(QDateTime(QDate(2005, 1, 2), QTime(3, 4, 5))));
        QCOMPARE(file.LastErrorReason(), QString());
    }

    // The file's own date needs no write: it succeeds even where a write would be refused.
    void ownDateNeedsNoWrite() {
        SetTimes(m_path, 1276590615, 123456789);
        FolderItem file(m_path);
        failNext(FileOp::SetTime, EPERM);
        QVERIFY(file.SetModificationDate(file.ModificationDate()));
        clearFileFailures();
        QCOMPARE(long(ModificationTimeOf(m_path).tv_nsec), 123456789L);
    }
};

LUMIVANE_TEST_MAIN(TestFileTimes)
#include "tst_filetimes.moc"
