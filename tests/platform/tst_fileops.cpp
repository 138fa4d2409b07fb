#include "imaging/JpegWriter.h"
#include "platform/FileOps.h"
#include "platform/FolderItem.h"
#include "platform/System.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

using namespace platform;

Q_DECLARE_METATYPE(platform::FileOp)

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestFileOps : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList names() const {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        for (const QString& name : names())
            QFile::remove(path(name));
    }
    void cleanup() { resetHooks(); }

    // Each operation fails as the system would make it fail: the error code, the system's own
    // text, the program's code, and the disk as it was.
    void chosenFailureIsReportedAndChangesNothing_data() {
        QTest::addColumn<FileOp>("op");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("code");
        QTest::newRow("write, disk full") << FileOp::Write << ENOSPC << int(FolderItem::OtherError);
        QTest::newRow("write, refused") << FileOp::Write << EACCES << int(FolderItem::AccessDenied);
        QTest::newRow("write, folder gone")
            << FileOp::Write << ENOENT << int(FolderItem::DestDoesNotExist);
        QTest::newRow("commit, disk full")
            << FileOp::Commit << ENOSPC << int(FolderItem::OtherError);
        QTest::newRow("commit, refused")
            << FileOp::Commit << EPERM << int(FolderItem::AccessDenied);
        QTest::newRow("remove, refused")
            << FileOp::Remove << EACCES << int(FolderItem::AccessDenied);
        QTest::newRow("remove, gone") << FileOp::Remove << ENOENT << int(FolderItem::FileNotFound);
        QTest::newRow("rename, refused")
            << FileOp::Rename << EACCES << int(FolderItem::AccessDenied);
        QTest::newRow("rename, disk full")
            << FileOp::Rename << ENOSPC << int(FolderItem::OtherError);
        QTest::newRow("rename, gone") << FileOp::Rename << ENOENT << int(FolderItem::FileNotFound);
        QTest::newRow("time, refused") << FileOp::SetTime << EPERM << int(FolderItem::AccessDenied);
        QTest::newRow("time, gone") << FileOp::SetTime << ENOENT << int(FolderItem::FileNotFound);
    }
    void chosenFailureIsReportedAndChangesNothing() {
        QFETCH(FileOp, op);
        QFETCH(int, error);
        QFETCH(int, code);
        const QString file = path("photo.jpg");
        put(file, "old content");
        const QDateTime date = QFileInfo(file).lastModified();

        failNext(op, error);
        FolderItem item(file);
        bool done = true;
        switch (op) {
        case FileOp::Write:
        case FileOp::Commit:
            done = item.WriteWhole("new content");
            break;
        case FileOp::Remove:
            done = item.Delete();
            break;
        case FileOp::Rename:
            done = item.Rename("other.jpg");
            break;
        case FileOp::SetTime:
            done = item.SetModificationDate(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
            break;
        case FileOp::Read:
            break;
        }
        QVERIFY(!done);
        QCOMPARE(item.LastErrorCode(), code);
        QCOMPARE(item.LastSystemError(), error);
        QCOMPARE(item.LastErrorReason(), QString::fromLocal8Bit(std::strerror(error)));
        QCOMPARE(item.NativePath(), QDir::toNativeSeparators(file));
        // Nothing lost, nothing left over.
        QCOMPARE(names(), QStringList{"photo.jpg"});
        QCOMPARE(contentOf(file), QByteArray("old content"));
        QCOMPARE(QFileInfo(file).lastModified(), date);

        // Only the next one fails.
        QVERIFY(item.WriteWhole("later"));
        QCOMPARE(item.LastErrorCode(), int(FolderItem::NoError));
        QVERIFY(item.LastErrorReason().isEmpty());
    }

    void failuresAreTakenInOrderAndResetForgetsThem() {
        const QString file = path("a.txt");
        put(file, "a");
        failNext(FileOp::Remove, EACCES);
        failNext(FileOp::Remove, EBUSY);
        FolderItem item(file);
        QVERIFY(!item.Delete());
        QCOMPARE(item.LastSystemError(), EACCES);
        QVERIFY(!item.Delete());
        QCOMPARE(item.LastErrorCode(), int(FolderItem::FileInUse));
        failNext(FileOp::Remove, EACCES);
        resetHooks();
        QVERIFY(item.Delete());
        QVERIFY(!QFile::exists(file));
    }

    void failureForAFileWaitsForThatFile() {
        put(path("a.txt"), "a");
        put(path("b.txt"), "b");
        failNext(FileOp::Write, ENOSPC, path("b.txt"));
        QVERIFY(WriteFileWhole(path("a.txt"), "A"));
        QCOMPARE(WriteFileWhole(m_dir.path() + "/./b.txt", "B").error, ENOSPC);
        QVERIFY(WriteFileWhole(path("b.txt"), "B"));
        QCOMPARE(contentOf(path("b.txt")), QByteArray("B"));
    }

    void failureOfOneKindLeavesTheOthers() {
        const QString file = path("a.txt");
        put(file, "a");
        failNext(FileOp::Rename, EACCES);
        FolderItem item(file);
        QVERIFY(item.WriteWhole("b"));
        QVERIFY(item.SetModificationDate(QDateTime::currentDateTime()));
        QVERIFY(!item.Rename("c.txt"));
    }

    void wholeWriteReplacesContentAndKeepsPermissions() {
        const QString file = path("prefs.txt");
        put(file, QByteArray(5000, 'x'));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup);
        QVERIFY(WriteFileWhole(file, "short"));
        QCOMPARE(contentOf(file), QByteArray("short"));
        QCOMPARE(QFile::permissions(file) & 0x7077, // owner, group, others
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        QCOMPARE(names(), QStringList{"prefs.txt"});
    }

    void wholeWriteFollowsALink() {
        const QString file = path("real.txt");
        put(file, "old");
        QVERIFY(QFile::link(file, path("link.txt")));
        QVERIFY(WriteFileWhole(path("link.txt"), "new"));
        QVERIFY(QFileInfo(path("link.txt")).isSymLink());
        QCOMPARE(contentOf(file), QByteArray("new"));
    }

    void wholeWriteRefusesAFolder() {
        QVERIFY(QDir(m_dir.path()).mkdir("sub"));
        const FileResult result = WriteFileWhole(path("sub"), "x");
        QCOMPARE(result.error, EISDIR);
        QVERIFY(QDir(path("sub")).exists());
        QVERIFY(QDir(m_dir.path()).rmdir("sub"));
    }

    void renameNeverReplaces() {
        put(path("a.jpg"), "a");
        put(path("b.jpg"), "b");
        FolderItem item(path("a.jpg"));
        QVERIFY(!item.Rename("b.jpg"));
        QCOMPARE(item.LastErrorCode(), int(FolderItem::InvalidName));
        QCOMPARE(contentOf(path("b.jpg")), QByteArray("b"));
        QVERIFY(item.Rename("c.jpg"));
        QCOMPARE(item.Name(), QString("c.jpg"));
        QCOMPARE(contentOf(path("c.jpg")), QByteArray("a"));
        const FileResult taken = RenameFile(path("c.jpg"), path("b.jpg"));
        QCOMPARE(taken.error, EEXIST);
    }

    void modificationDateIsSetToTheMillisecond() {
        put(path("a.jpg"), "a");
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(981173106789, Qt::UTC);
        FolderItem item(path("a.jpg"));
        QVERIFY(item.SetModificationDate(when));
        QCOMPARE(QFileInfo(path("a.jpg")).lastModified().toMSecsSinceEpoch(),
                 when.toMSecsSinceEpoch());
    }

    void readStopsAtTheLimit() {
        put(path("big.txt"), QByteArray(300 * 1024, 'z'));
        QByteArray content;
        QVERIFY(ReadFileWhole(path("big.txt"), content, 100 * 1024));
        QCOMPARE(content.size(), 100 * 1024);
        QVERIFY(ReadFileWhole(path("big.txt"), content, 1024 * 1024));
        QCOMPARE(content.size(), 300 * 1024);
        failNext(FileOp::Read, EACCES);
        const FileResult refused = ReadFileWhole(path("big.txt"), content, 1024);
        QCOMPARE(refused.error, EACCES);
        QVERIFY(content.isEmpty());
        QCOMPARE(ReadFileWhole(path("none.txt"), content, 1024).error, ENOENT);
    }

    // A file changed between the moment its size is taken and the read of its bytes (a sync
    // client, a camera import, a pulled card) is not passed off as read: the read fails, and
    // the caller gets the system's reason.
    void readOfAFileChangedMeanwhileFails_data() {
        QTest::addColumn<qint64>("newSize");
        QTest::newRow("cut short") << qint64(100 * 1024);
        QTest::newRow("emptied") << qint64(0);
        QTest::newRow("grown") << qint64(400 * 1024);
    }
    void readOfAFileChangedMeanwhileFails() {
        QFETCH(qint64, newSize);
        const QString file = path("photo.jpg");
        put(file, QByteArray(300 * 1024, 'p'));
        QStringList hooked;
        setReadHook([&](const QString& read) {
            hooked << read;
            QVERIFY(QFile::resize(read, newSize));
        });
        QByteArray content;
        const FileResult changed = ReadFileWhole(file, content, 1024 * 1024);
        QCOMPARE(hooked, QStringList{file});
        QCOMPARE(changed.error, ENODATA);
        QCOMPARE(changed.reason, SystemErrorText(ENODATA));
        QVERIFY(content.isEmpty());
        // Unchanged since, the file reads whole again; resetHooks() forgets the hook.
        resetHooks();
        QVERIFY(ReadFileWhole(file, content, 1024 * 1024));
        QCOMPARE(content.size(), newSize);
        QCOMPARE(hooked.size(), 1);
    }

    // The picture writer goes through the same operations, on whatever thread it runs.
    void pictureWriteReportsTheSystemsReason() {
        const QString file = path("out.jpg");
        put(file, "old picture");
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        failNext(FileOp::Write, ENOSPC);
        const imaging::JpegWriteResult result = imaging::WriteJpeg(picture, file, 90);
        QVERIFY(!result);
        QCOMPARE(result.error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QCOMPARE(contentOf(file), QByteArray("old picture"));
        QCOMPARE(names(), QStringList{"out.jpg"});
        QVERIFY(imaging::WriteJpeg(picture, file, 90));
        QVERIFY(contentOf(file).startsWith("\xFF\xD8"));
    }
};

LUMIVANE_TEST_MAIN(TestFileOps)
#include "tst_fileops.moc"
