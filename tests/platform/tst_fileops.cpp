#include "imaging/JpegWriter.h"
#include "platform/FileOps.h"
#include "platform/FolderItem.h"
#include "platform/ReadAside.h"
#include "platform/System.h"
#include "platform/WholeFileDevice.h"
#include "support/ChildTest.h"
#include "support/LeasedFile.h"
#include "support/OrdinaryUser.h"
#include "support/ReadTaskStandIns.h"
#include "support/ReadTasks.h"
#include "support/ReplaceableReadTask.h"
#include "support/SlowShare.h"
#include "support/TestMain.h"
#include "support/Watchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPoint>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;

Q_DECLARE_METATYPE(platform::FileOp)
Q_DECLARE_METATYPE(platform::FileKind)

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

// The flushes the program really asks of the system, caught at the call itself: this program
// is linked with the program's calls to fsync and fdatasync bound to these, which note the file
// flushed and what stood at the watched path meanwhile, then make the system's call.
struct Flush {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    nlink_t links = 0;
    bool atWatchedPath = false; // the flushed file already stood at the watched path
};

struct Flushes {
    std::mutex lock;
    bool noting = false;
    QByteArray watchedPath;
    std::vector<Flush> seen;
};

Flushes& flushes() {
    static Flushes f;
    return f;
}

void noteFlush(int fd) {
    Flushes& f = flushes();
    const std::lock_guard<std::mutex> guard(f.lock);
    if (!f.noting) return;
    struct stat open {}, watched {};
    if (::fstat(fd, &open) != 0) return;
    Flush flush;
    flush.device = open.st_dev;
    flush.inode = open.st_ino;
    flush.size = open.st_size;
    flush.links = open.st_nlink;
    flush.atWatchedPath = ::stat(f.watchedPath.constData(), &watched) == 0 &&
                          watched.st_dev == open.st_dev && watched.st_ino == open.st_ino;
    f.seen.push_back(flush);
}

// A read task of this process; 0 when there is none.
pid_t ReadTask() {
    const QList<pid_t> tasks = testsupport::ReadTasksOf(::getpid());
    return tasks.isEmpty() ? 0 : tasks.first();
}

// A file read as the reads aside are made: "whole", or "head" (its piece at HeadAt).
constexpr qint64 HeadAt = 1000, HeadBytes = 4096;
FileResult ReadBy(const QString& road, const QString& file, QByteArray& content) {
    if (road == "whole") return ReadFileWhole(file, content, 1024 * 1024);
    FileHead head(file);
    FileResult result = head.Open();
    if (result) result = head.Read(HeadAt, HeadBytes, content);
    return result;
}

// What a test file holds: 300 KB whose every thousandth byte says where it stands.
QByteArray MarkedBytes() {
    QByteArray bytes(300 * 1024, 'p');
    for (int i = 0; i < bytes.size(); i += 1000)
        bytes[i] = char(i / 1000);
    return bytes;
}

// Every read task of this process.
QList<pid_t> ReadTasks() { return testsupport::ReadTasksOf(::getpid()); }

// A call held by a read task that never answers fails the test in seconds, not the suite: no task
// starts any more and those started end, from a thread of its own, as the call holds the test's.
testsupport::Watchdog
ReadTaskWatchdog(std::source_location where = std::source_location::current()) {
    return testsupport::Watchdog(20000, "ended the read tasks: a call waited on one",
                                 testsupport::EndReadTasks, testsupport::Watchdog::On::OwnThread,
                                 where);
}

// Every read made aside, by tasks started from a copy of the read task that the test replaces,
// each call handed to a task noted, under a read task's watchdog.
struct ReadsByAReplaceableTask {
    explicit ReadsByAReplaceableTask(QString file) : file(std::move(file)) {
        put(this->file, bytes);
        aside::MakeEveryReadAside(true);
    }
    ~ReadsByAReplaceableTask() { aside::MakeEveryReadAside(false); }
    const QString file; // holds bytes
    const QByteArray bytes = MarkedBytes();
    testsupport::ReplaceableReadTask helper;
    testsupport::TaskCalls calls;
    const testsupport::Watchdog watchdog = ReadTaskWatchdog();
};

// What a process holds open: what each of its descriptors names ("socket:[...]", a path...).
QStringList OpenFilesOf(pid_t pid) {
    const QString folder = QString("/proc/%1/fd").arg(pid);
    QStringList targets;
    for (const QString& fd : QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[PATH_MAX];
        const ssize_t n =
            ::readlink(QFile::encodeName(folder + "/" + fd).constData(), target, sizeof target);
        if (n > 0) targets << QString::fromLocal8Bit(target, int(n));
    }
    return targets;
}

// A read's bytes as they come: for each piece, milliseconds since they were first asked for
// (once the file is open) and kilobytes.
using Arrivals = QList<QPoint>;

// The bytes of a share that reads ahead, as a read of small pieces sees them: its requests are
// 32 KB, 64 KB, then 128 KB (FUSE's), each taking its time at speed, with pauseMs more after
// every pauseEvery-th; a request's bytes come in pieces of 8 KB at once, from the system's
// cache, once it is in.
Arrivals ShareRequests(qint64 bytesPerSecond, int requests, int pauseEvery = 0,
                       qint64 pauseMs = 0) {
    Arrivals came;
    qint64 at = 0;
    for (int i = 0; i < requests; ++i) {
        const int kilobytes = std::min(128, 32 << std::min(i, 2));
        at += qint64(kilobytes) * 1024 * 1000 / bytesPerSecond;
        if (pauseEvery > 0 && (i + 1) % pauseEvery == 0) at += pauseMs;
        for (int piece = 0; piece < kilobytes / 8; ++piece)
            came << QPoint(int(at), 8);
    }
    return came;
}

// A read and another of its share, begun together at 0: the other asks for its bytes at once,
// the read once its open answered, at openMs (-1: never). The other's bytes are given in their
// order, up to a moment.
struct ReadsOfOneShare {
    ShareHeard share;
    ReadProgress read;
    ReadProgress other;
    const Arrivals others;
    qsizetype heard = 0;
    qint64 opened = 0; // when the read's open answered, else 0

    ReadsOfOneShare(qint64 openMs, Arrivals othersBytes) : others(std::move(othersBytes)) {
        read.HeardThrough(&share);
        other.HeardThrough(&share);
        read.Began(0);
        other.Began(0);
        other.Asked(0);
        if (openMs >= 0) {
            read.Asked(openMs);
            opened = openMs;
        }
    }
    void OthersUntil(qint64 at) {
        for (; heard < others.size() && others.at(heard).x() <= at; ++heard)
            other.Came(qint64(others.at(heard).y()) * 1024, others.at(heard).x());
    }
};

// A read of the file at path, its bytes asked for at at, that its share knows waits on it.
void WaitsOn(ShareHeard& share, ReadProgress& read, const QString& path, qint64 at) {
    read.HeardThrough(&share);
    read.Began(at);
    read.Asked(at);
    share.Waits(&read, &read, path, at);
}

// The arrivals, then those of more, as many milliseconds after the last.
Arrivals Then(Arrivals came, qint64 afterMs, const Arrivals& more) {
    const int from = came.isEmpty() ? 0 : came.last().x() + int(afterMs);
    for (const QPoint& piece : more)
        came << QPoint(from + piece.x(), piece.y());
    return came;
}

} // namespace

extern "C" int __real_fsync(int fd);
extern "C" int __real_fdatasync(int fd);
extern "C" int __wrap_fsync(int fd) {
    noteFlush(fd);
    return __real_fsync(fd);
}
extern "C" int __wrap_fdatasync(int fd) {
    noteFlush(fd);
    return __real_fdatasync(fd);
}

// A file put in another's place just as the program opens it, after its look at the file (a
// sync renames its new copy over it): this program is linked with the program's calls to open
// bound to this one, which first renames the file chosen over the path chosen, once.
struct Replacement {
    std::mutex lock;
    QByteArray path;
    QByteArray by;
};

Replacement& replacement() {
    static Replacement r;
    return r;
}

// The next open of path finds by renamed over it; empty paths: none.
void ReplaceAtNextOpen(const QString& path, const QString& by) {
    Replacement& r = replacement();
    const std::lock_guard guard(r.lock);
    r.path = QFile::encodeName(path);
    r.by = QFile::encodeName(by);
}

// Whether an open took the replacement chosen.
bool ReplacedAtOpen() {
    Replacement& r = replacement();
    const std::lock_guard guard(r.lock);
    return r.path.isEmpty();
}

extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = mode_t(va_arg(arguments, unsigned int));
        va_end(arguments);
    }
    {
        Replacement& r = replacement();
        const std::lock_guard guard(r.lock);
        if (!r.path.isEmpty() && r.path == path) {
            ::rename(r.by.constData(), r.path.constData());
            r.path.clear();
        }
    }
    return __real_open(path, flags, mode);
}

class TestFileOps : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList names() const {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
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
        QTest::newRow("file may not be written")
            << FileOp::Access << EACCES << int(FolderItem::AccessDenied);
        QTest::newRow("create, refused")
            << FileOp::Create << EACCES << int(FolderItem::AccessDenied);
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
        case FileOp::Access:
        case FileOp::Create:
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

    // Any name the folder takes, up to 255 bytes however many characters, for a new file and
    // for one replaced.
    void longestNamesAreWritten_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        const QString ascii = QString(251, 'a') + ".jpg";
        // 83 three-byte characters and 6 bytes more.
        const QString wide = QString(83, QChar(0x5199)) + "ab.jpg";
        QCOMPARE(QFile::encodeName(ascii).size(), 255);
        QCOMPARE(QFile::encodeName(wide).size(), 255);
        QTest::newRow("one-byte characters, new") << ascii << false;
        QTest::newRow("one-byte characters, replaced") << ascii << true;
        QTest::newRow("three-byte characters, new") << wide << false;
        QTest::newRow("three-byte characters, replaced") << wide << true;
    }
    void longestNamesAreWritten() {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        if (exists) put(path(name), "old");
        for (const bool replaceLinks : {false, true}) {
            const QByteArray content = replaceLinks ? "second" : "first";
            QVERIFY(WriteFileWhole(path(name), content, {replaceLinks}));
            QCOMPARE(contentOf(path(name)), content);
            QCOMPARE(names(), QStringList{name});
        }
    }

    // Whatever stage fails, on either road (an unnamed new file, or a named one where the file
    // system has none), or when the write is cancelled, the old file stays and nothing else is
    // left in the folder.
    void writeLeavesNothingElse_data() {
        QTest::addColumn<bool>("named");
        QTest::addColumn<FileOp>("op");
        QTest::addColumn<int>("error"); // 0: the stage does not fail
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("result");
        for (const bool named : {false, true}) {
            const char* road = named ? "named, " : "unnamed, ";
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow((road + QByteArray(name)).constData()) << named;
            };
            row("written") << FileOp::Write << 0 << false << 0;
            row("create fails") << FileOp::Create << ENOSPC << false << ENOSPC;
            row("write fails") << FileOp::Write << EIO << false << EIO;
            row("commit fails") << FileOp::Commit << EXDEV << false << EXDEV;
            row("cancelled") << FileOp::Write << 0 << true << ECANCELED;
        }
        QTest::newRow("may not be written") << false << FileOp::Access << EACCES << false << EACCES;
        for (const int refusal : {EISDIR, EINVAL})
            QTest::addRow("no unnamed files (%d)", refusal)
                << false << FileOp::Create << refusal << false << 0;
    }
    void writeLeavesNothingElse() {
        QFETCH(bool, named);
        QFETCH(FileOp, op);
        QFETCH(int, error);
        QFETCH(bool, cancel);
        QFETCH(int, result);
        const QString file = path("photo.jpg");
        put(file, "old content");
        if (named) failNext(FileOp::Create, EOPNOTSUPP);
        if (error != 0) failNext(op, error);
        const std::atomic<bool> cancelled{cancel};
        QCOMPARE(WriteFileWhole(file, "new content", {false, &cancelled}).error, result);
        QCOMPARE(names(), QStringList{"photo.jpg"});
        QCOMPARE(contentOf(file), result == 0 ? QByteArray("new content") : "old content");
    }

    // A write given in pieces, as a library streams a document out, is put in place only once
    // every piece went whole, the flush answered and the file holds every byte: a disk that
    // fills up partway (a write that comes back short, then a refusal), within the first piece,
    // from the start, or that refuses only the flush, leaves the user's file as it was (or no
    // file where there was none) and nothing beside it, and says why in the system's words.
    // Given in one go, the write meets the same disk the same way.
    void aWriteInPiecesIsPutInPlaceOnlyWhole_data() {
        QTest::addColumn<bool>("fileBefore");
        QTest::addColumn<bool>("inOneGo");
        QTest::addColumn<int>("room"); // bytes left on the disk; -1: enough
        QTest::addColumn<int>("flushFails");
        QTest::addColumn<int>("result");
        for (const bool before : {true, false}) {
            const char* road = before ? "over a file, " : "a new file, ";
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow((road + QByteArray(name)).constData()) << before;
            };
            row("whole") << false << -1 << 0 << 0;
            row("the disk fills partway") << false << 1500000 << 0 << ENOSPC;
            row("the disk fills in the first piece") << false << 1000 << 0 << ENOSPC;
            row("the disk is full from the start") << false << 0 << 0 << ENOSPC;
            row("the flush fails") << false << -1 << EIO << EIO;
            row("in one go, whole") << true << -1 << 0 << 0;
            row("in one go, the disk fills partway") << true << 1500000 << 0 << ENOSPC;
        }
    }
    void aWriteInPiecesIsPutInPlaceOnlyWhole() {
        QFETCH(bool, fileBefore);
        QFETCH(bool, inOneGo);
        QFETCH(int, room);
        QFETCH(int, flushFails);
        QFETCH(int, result);
        const QString file = path("keep.pdf");
        const QByteArray before = "the user's own document";
        if (fileBefore) put(file, before);
        // Three megabytes in pieces of 4,000 bytes, each its own.
        QByteArray content;
        for (int piece = 0; piece < 750; ++piece)
            content += QByteArray(4000, char('a' + piece % 26));
        if (room >= 0) fillDiskAfter(room, file);
        if (flushFails) failNext(FileOp::Write, flushFails, file);
        FileResult written;
        if (inOneGo) {
            written = WriteFileWhole(file, content);
        } else {
            WholeFileDevice device(file);
            QVERIFY(device.open(QIODevice::WriteOnly));
            qint64 refusedAt = -1; // the first piece the device said it did not write
            for (qsizetype at = 0; at < content.size(); at += 4000)
                if (device.write(content.constData() + at, 4000) < 0 && refusedAt < 0)
                    refusedAt = at;
            // Noted by the device itself as it came, however the writer took the answer.
            if (room >= 0) {
                QVERIFY(!device.Failure());
                QCOMPARE(device.Failure().error, ENOSPC);
                QVERIFY2(refusedAt >= 0 && refusedAt <= room + (1 << 20),
                         qPrintable(QString::number(refusedAt)));
            }
            written = device.Finish();
        }
        QCOMPARE(written.error, result);
        QCOMPARE(written.reason, result ? SystemErrorText(result) : QString());
        QCOMPARE(names(), fileBefore || result == 0 ? QStringList{"keep.pdf"} : QStringList{});
        if (result == 0)
            QCOMPARE(contentOf(file), content);
        else if (fileBefore)
            QCOMPARE(contentOf(file), before);
    }

    // Qt's PDF writer drops what its writes answer. The system's own short write (here the
    // file size limit, which answers as a full disk does: short, then refused) is caught by the
    // device all the same: the user's file stays as it was, and nothing is left beside it.
    void aDocumentTheSystemCutShortIsNeverPutInPlace() {
        const QString file = path("keep.pdf");
        const QByteArray before = "the user's own document";
        put(file, before);
        rlimit limit{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &limit) == 0);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        const auto back = qScopeGuard([&] {
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, handler);
        });
        rlimit small = limit;
        small.rlim_cur = 200 * 1024;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        FileResult written;
        {
            WholeFileDevice device(file);
            QVERIFY(device.open(QIODevice::WriteOnly));
            {
                QPdfWriter writer(&device);
                QPainter painter(&writer);
                // Noise does not compress: several megabytes, written as they come.
                QImage noise(1600, 1200, QImage::Format_RGB32);
                quint32 state = 1;
                for (int y = 0; y < noise.height(); ++y)
                    for (int x = 0; x < noise.width(); ++x) {
                        state = state * 1664525u + 1013904223u;
                        noise.setPixel(x, y, state >> 8);
                    }
                painter.drawImage(QRect(0, 0, 4000, 3000), noise);
            }
            QVERIFY(!device.Failure());
            written = device.Finish();
        }
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QCOMPARE(written.error, EFBIG);
        QCOMPARE(written.reason, SystemErrorText(EFBIG));
        QCOMPARE(names(), QStringList{"keep.pdf"});
        QCOMPARE(contentOf(file), before);
    }

    // A spool of the program's own is never seen in its folder, on either road, and is read
    // back whole; one the disk cut short is not read back at all.
    void aSpoolIsReadBackWholeAndNamedNowhere_data() {
        QTest::addColumn<bool>("named");
        QTest::addColumn<int>("room");
        QTest::newRow("unnamed, whole") << false << -1;
        QTest::newRow("named, whole") << true << -1;
        QTest::newRow("unnamed, the disk fills") << false << 5000;
        QTest::newRow("named, the disk fills") << true << 5000;
    }
    void aSpoolIsReadBackWholeAndNamedNowhere() {
        QFETCH(bool, named);
        QFETCH(int, room);
        if (named) failNext(FileOp::Create, EOPNOTSUPP);
        if (room >= 0) fillDiskAfter(room, m_dir.path());
        const QByteArray content = QByteArray(100000, 's');
        WholeWrite spool = WholeWrite::Spool(m_dir.path());
        QVERIFY(spool.Open());
        QCOMPARE(names(), QStringList{});
        spool.Write(content.constData(), 60000);
        spool.Write(content.constData() + 60000, 40000);
        const FileResult finished = spool.Finish();
        QCOMPARE(names(), QStringList{});
        const int fd = spool.ReadBack();
        if (room >= 0) {
            QCOMPARE(finished.error, ENOSPC);
            QCOMPARE(spool.Written(), qint64(room));
            QCOMPARE(fd, -1);
            return;
        }
        QVERIFY(finished);
        QVERIFY(fd >= 0);
        QFile back;
        QVERIFY(back.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        QCOMPARE(back.readAll(), content);
    }

    // The write is held where a slow disk would make it wait, with all its bytes out: the new
    // file has no name yet (but on the named road), and once cancelled it leaves nothing.
    void heldWriteLeavesNothingWhenCancelled_data() {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("unnamed, cancelled") << false << true;
        QTest::newRow("named, cancelled") << true << true;
        QTest::newRow("unnamed, let go on") << false << false;
    }
    void heldWriteLeavesNothingWhenCancelled() {
        QFETCH(bool, named);
        QFETCH(bool, cancel);
        const QString file = path("IMG_0001.jpg");
        if (named) failNext(FileOp::Create, EOPNOTSUPP);
        holdNext(FileOp::Write, file);
        std::atomic<bool> cancelled{false};
        auto writing = std::async(std::launch::async, [&] {
            return WriteFileWhole(file, QByteArray(100000, 'j'), {true, &cancelled});
        });
        // A failed check still lets the write end before its future is waited for.
        const auto letGo = qScopeGuard([] { releaseHeld(); });
        QVERIFY(waitUntilHeld(10000));
        QCOMPARE(heldCount(), 1);
        const QStringList during = names();
        QCOMPARE(during.size(), named ? 1 : 0);
        // The program's own short name: any name up to the longest can be written beside it.
        if (named) QVERIFY(during.first().startsWith(".lumivane-tmp-"));
        if (named) QVERIFY(during.first().size() <= 22);
        cancelled = cancel;
        releaseHeld();
        const FileResult result = writing.get();
        QCOMPARE(heldCount(), 0);
        QCOMPARE(result.error, cancel ? ECANCELED : 0);
        QCOMPARE(names(), cancel ? QStringList() : QStringList{"IMG_0001.jpg"});
    }

    // The content is on the disk (fsync) before its file gets a name and replaces the old one,
    // on either road.
    void wholeWriteCallsComeInOrder_data() {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("unnamed") << false
                                 << QStringList{"create", "write", "fsync", "link", "close", "rename"};
        QTest::newRow("named") << true << QStringList{"create", "write", "fsync", "close", "rename"};
    }
    void wholeWriteCallsComeInOrder() {
        QFETCH(bool, named);
        QFETCH(QStringList, calls);
        const QString file = path("photo.jpg");
        put(file, "old content");
        if (named) failNext(FileOp::Create, EOPNOTSUPP);
        {
            const std::lock_guard<std::mutex> guard(flushes().lock);
            flushes().noting = true;
            flushes().watchedPath = QFile::encodeName(file);
            flushes().seen.clear();
        }
        recordCalls();
        QVERIFY(WriteFileWhole(file, "new content"));
        QCOMPARE(takeRecordedCalls(), calls);
        QCOMPARE(contentOf(file), QByteArray("new content"));

        // The system itself was asked to flush the file that now has the name, with every
        // byte in it, before it had that name (and, unnamed, before it had any).
        std::vector<Flush> seen;
        {
            const std::lock_guard<std::mutex> guard(flushes().lock);
            flushes().noting = false;
            seen = std::exchange(flushes().seen, {});
        }
        struct stat written {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &written), 0);
        const auto flushed = std::find_if(seen.begin(), seen.end(), [&](const Flush& f) {
            return f.device == written.st_dev && f.inode == written.st_ino;
        });
        QVERIFY2(flushed != seen.end(), "the new file was never flushed by the system");
        QCOMPARE(qint64(flushed->size), qint64(strlen("new content")));
        QVERIFY(!flushed->atWatchedPath);
        QCOMPARE(int(flushed->links), named ? 1 : 0);
    }

    // Held at its rename, a write is past calling off: it lands when let go. Held before, at the
    // flush, it is called off and leaves nothing: it neither flushes, which on a busy disk takes
    // seconds, nor names its new file, whose name would be seen in the folder meanwhile.
    void aWriteIsCalledOffOnlyBeforeItsRename_data() {
        QTest::addColumn<bool>("named");
        QTest::addColumn<FileOp>("heldAt");
        QTest::addColumn<bool>("calledOff");
        QTest::addColumn<QStringList>("callsOnceLetGo");
        for (const bool named : {false, true}) {
            const QByteArray road = named ? "named, " : "unnamed, ";
            QTest::newRow(road + "held at the rename")
                << named << FileOp::Commit << false << QStringList{"rename"};
            QTest::newRow(road + "held at the flush")
                << named << FileOp::Write << true << QStringList{};
        }
    }
    void aWriteIsCalledOffOnlyBeforeItsRename() {
        QFETCH(bool, named);
        QFETCH(FileOp, heldAt);
        QFETCH(bool, calledOff);
        QFETCH(QStringList, callsOnceLetGo);
        const QString file = path("photo.jpg");
        put(file, "old content");
        if (named) failNext(FileOp::Create, EOPNOTSUPP);
        holdNext(heldAt, file);
        WriteGate gate;
        WriteOptions options;
        options.gate = &gate;
        auto writing =
            std::async(std::launch::async, [&] { return WriteFileWhole(file, "new", options); });
        const auto letGo = qScopeGuard([] {
            releaseHeld();
            takeRecordedCalls();
        });
        QVERIFY(waitUntilHeld(10000));
        recordCalls();
        QCOMPARE(gate.CallOff(), calledOff);
        QCOMPARE(gate.RenameIssued(), !calledOff);
        releaseHeld();
        QCOMPARE(writing.get().error, calledOff ? ECANCELED : 0);
        QCOMPARE(takeRecordedCalls(), callsOnceLetGo);
        QCOMPARE(contentOf(file), calledOff ? QByteArray("old content") : "new");
        QCOMPARE(names(), QStringList{"photo.jpg"});
    }

    // Our temporary files left by a process that ended mid-write are removed; one a write under
    // way holds, and any other file, stay: a user's file whose name only looks like a short
    // temporary one is the user's.
    void abandonedTemporariesAreRemoved() {
        put(path(".lumivane-tmp-0badc0de"), "left by a crash");
        put(path(".lumivane-tmp-notours1"), "another program's");
        put(path(".lumivane-tmp-0badc0d"), "a name of another length");
        put(path(".lv-0123abcd"), "the user's own");
        put(path("photo.jpg"), "old content");
        failNext(FileOp::Create, EOPNOTSUPP); // the named road: its file shows while written
        holdNext(FileOp::Write, path("photo.jpg"));
        auto writing = std::async(std::launch::async,
                                  [&] { return WriteFileWhole(path("photo.jpg"), "new content"); });
        const auto letGo = qScopeGuard([] { releaseHeld(); });
        QVERIFY(waitUntilHeld(10000));
        QCOMPARE(names().size(), 6);
        const QStringList during = names();
        const auto held = std::find_if(during.begin(), during.end(), [](const QString& n) {
            return n.startsWith(".lumivane-tmp-") && n.size() == 22 && n != ".lumivane-tmp-0badc0de";
        });
        QVERIFY2(held != during.end(), qPrintable(during.join(", ")));

        QCOMPARE(RemoveAbandonedTemporaries(m_dir.path()), 1);
        QCOMPARE(names().size(), 5);
        QVERIFY(!names().contains(".lumivane-tmp-0badc0de"));
        QVERIFY(names().contains(*held));
        releaseHeld();
        QVERIFY(writing.get());
        QCOMPARE(names(), (QStringList{".lumivane-tmp-0badc0d", ".lumivane-tmp-notours1",
                                       ".lv-0123abcd", "photo.jpg"}));
        QCOMPARE(contentOf(path(".lv-0123abcd")), QByteArray("the user's own"));
        QCOMPARE(contentOf(path("photo.jpg")), QByteArray("new content"));
        QCOMPARE(RemoveAbandonedTemporaries(m_dir.path()), 0);
    }

    // Forgetting the seams lets a held write go on, so a test never hangs on one.
    void resetLetsAHeldWriteGoOn() {
        holdNext(FileOp::Write);
        auto writing =
            std::async(std::launch::async, [&] { return WriteFileWhole(path("a.txt"), "a"); });
        const auto letGo = qScopeGuard([] { releaseHeld(); });
        QVERIFY(waitUntilHeld(10000));
        resetHooks();
        QVERIFY(writing.get());
        QCOMPARE(contentOf(path("a.txt")), QByteArray("a"));
    }

    // Writing back into the source folder follows a link to the file it names; the target folder
    // replaces the link and leaves that file as it was.
    void wholeWriteAtALink_data() {
        QTest::addColumn<bool>("replaceLinks");
        QTest::newRow("followed") << false;
        QTest::newRow("replaced") << true;
    }
    void wholeWriteAtALink() {
        QFETCH(bool, replaceLinks);
        QVERIFY(QDir(m_dir.path()).mkpath("src"));
        const QString original = path("src/a.jpg");
        put(original, "original");
        QVERIFY(QFile::setPermissions(original, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(QFile::link("src/a.jpg", path("a.jpg")));
        QVERIFY(WriteFileWhole(path("a.jpg"), "copy", {replaceLinks}));
        QCOMPARE(names(), QStringList{"a.jpg"});
        QCOMPARE(QFileInfo(path("a.jpg")).isSymLink(), !replaceLinks);
        QCOMPARE(contentOf(path("a.jpg")), QByteArray("copy"));
        QCOMPARE(contentOf(original), replaceLinks ? QByteArray("original") : "copy");
        QCOMPARE(QDir(path("src")).entryList(QDir::Files | QDir::Hidden), QStringList{"a.jpg"});
        if (replaceLinks) {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            struct stat written {};
            QCOMPARE(::stat(QFile::encodeName(path("a.jpg")).constData(), &written), 0);
            QCOMPARE(written.st_mode & 0777, 0666 & ~mask);
        }
        QVERIFY(QFile::remove(original));
        QVERIFY(QDir(m_dir.path()).rmdir("src"));
    }

    void wholeWriteRefusesAFolder() {
        QVERIFY(QDir(m_dir.path()).mkdir("sub"));
        const FileResult result = WriteFileWhole(path("sub"), "x");
        QCOMPARE(result.error, EISDIR);
        QVERIFY(QDir(path("sub")).exists());
        QVERIFY(QDir(m_dir.path()).rmdir("sub"));
    }

    // Where a whole write is refused tells whose refusal it is: the one file's (a file in its
    // place the user may not write or replace, a folder of its name, a name too long), or the
    // folder's, which takes no new file. The read-only rows are the system's own refusals, seen
    // as an ordinary user; the others are chosen at the step where the system gives them.
    void refusalOfTheFileAloneIsTold_data() {
        QTest::addColumn<QString>("setup"); // what stands there; "" a writable file
        QTest::addColumn<int>("op");        // the step a chosen failure is taken at; -1 none
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("fileAlone");
        QTest::newRow("read-only file") << "read-only file" << -1 << EACCES << true;
        QTest::newRow("new file, read-only folder") << "read-only folder" << -1 << EACCES << false;
        QTest::newRow("read-only file, read-only folder") << "both" << -1 << EACCES << false;
        QTest::newRow("folder of its name") << "folder" << -1 << EISDIR << true;
        QTest::newRow("name too long") << "long name" << -1 << ENAMETOOLONG << true;
        QTest::newRow("immutable file") << "" << int(FileOp::Access) << EPERM << true;
        QTest::newRow("read-only file system") << "" << int(FileOp::Access) << EROFS << false;
        QTest::newRow("no new file in the folder") << "" << int(FileOp::Create) << EPERM << false;
        QTest::newRow("disk full") << "" << int(FileOp::Write) << ENOSPC << false;
        QTest::newRow("file may not be replaced") << "" << int(FileOp::Commit) << EPERM << true;
        QTest::newRow("I/O error at the rename") << "" << int(FileOp::Commit) << EIO << false;
    }
    void refusalOfTheFileAloneIsTold() {
        QFETCH(QString, setup);
        QFETCH(int, op);
        QFETCH(int, error);
        QFETCH(bool, fileAlone);
        // A folder of its own, which the ordinary user can reach.
        QTemporaryDir top;
        QVERIFY(::chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
        const QString folder = top.filePath("target");
        QVERIFY(QDir().mkdir(folder));
        const QString name = setup == "long name" ? QString(256, 'a') : QString("p2.jpg");
        const QString file = folder + "/" + name;
        const bool readOnlyFile = setup == "read-only file" || setup == "both";
        if (setup == "folder")
            QVERIFY(QDir().mkdir(file));
        else if (setup != "read-only folder" && setup != "long name")
            put(file, "old");
        const QByteArray folderName = QFile::encodeName(folder);
        const QByteArray fileName = QFile::encodeName(file);
        const bool readOnlyFolder = setup == "read-only folder" || setup == "both";
        QVERIFY(::chmod(folderName.constData(), readOnlyFolder ? 0555 : 0777) == 0);
        if (setup != "folder" && QFile::exists(file))
            QVERIFY(::chmod(fileName.constData(), readOnlyFile ? 0444 : 0666) == 0);
        const auto writable = qScopeGuard([&] { ::chmod(folderName.constData(), 0755); });
        if (op >= 0) failNext(FileOp(op), error);

        FileResult result;
        {
            const testsupport::AsOrdinaryUser user;
            QVERIFY(user.ok());
            result = WriteFileWhole(file, "new");
        }
        QCOMPARE(result.error, error);
        QCOMPARE(result.fileAlone, fileAlone);
        const QStringList left =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left, setup == "read-only folder" || setup == "long name" ? QStringList()
                                                                           : QStringList{name});
        if (setup != "folder" && QFile::exists(file)) QCOMPARE(contentOf(file), QByteArray("old"));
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

    // A read is judged by the pace its bytes showed over the whole read, as a share brings them:
    // in requests of its own, whose bytes then come at once from the system's cache, sometimes
    // after a pause; never by one piece the cache answered, nor by the wait for the open. Until
    // each of its pieces comes, a read bringing bytes at its own pace is not silent; once nothing
    // comes for longer than that pace explains, it is (the save run's bound after Stop).
    void aReadIsJudgedByThePaceOfItsBytes_data() {
        QTest::addColumn<qint64>("openMs"); // how long the open took; -1: it never answers
        QTest::addColumn<Arrivals>("came");
        QTest::addColumn<qint64>("quietMs"); // then nothing for that long
        QTest::addColumn<bool>("silent");
        // Another read of the same share, begun with it: its bytes, from that start.
        QTest::addColumn<Arrivals>("others");
        const auto row = [](const char* name, qint64 openMs, const Arrivals& came, qint64 quietMs,
                            bool silent, const Arrivals& others = {}) {
            QTest::newRow(name) << openMs << came << quietMs << silent << others;
        };
        row("an open that never answers", -1, Arrivals(), 600, true);
        row("an open of 12 s, then nothing", 12000, Arrivals(), 600, true);
        row("an open of 12 s, then 64 KB, then nothing", 12000, Arrivals{{40, 64}}, 3000, true);
        row("an open of 12 s, then 64 KB, then a pause", 12000, Arrivals{{640, 64}}, 2000, false);
        row("a piece from the cache at once, then the next request", 40,
            Arrivals{{333, 16}, {339, 4}}, 1320, false);
        row("a stretch from the cache, then the next request", 40,
            Then(Arrivals{{5, 1024}}, 1400, Arrivals{{0, 128}}), 1000, false);
        // A wait brings one request of the share's at most: more in the same piece came from its
        // cache, read ahead while nobody waited.
        const Arrivals withReadAhead{{800, 256}, {1600, 256}, {2400, 256}};
        row("a request and a stretch read ahead in each piece", 40, withReadAhead, 2600, false);
        row("a request and a stretch read ahead in each piece, then nothing", 40, withReadAhead,
            3000, true);
        row("100 KB/s", 40, ShareRequests(100000, 12), 1400, false);
        row("100 KB/s, then nothing", 40, ShareRequests(100000, 12), 8000, true);
        row("20 KB/s", 40, ShareRequests(20000, 6), 7000, false);
        row("20 KB/s, then nothing", 40, ShareRequests(20000, 6), 20000, true);
        row("100 KB/s, a pause of 0.8 s after every fourth request", 40,
            ShareRequests(100000, 12, 4, 800), 1400, false);
        row("5 MB/s, a pause of 0.8 s after every fourth request", 40,
            ShareRequests(5000000, 24, 4, 800), 1000, false);
        row("5 MB/s, then nothing", 40, ShareRequests(5000000, 24), 3000, true);
        // A share that once took long for its bytes may take as long again, however fast it
        // brought them meanwhile.
        row("a wait as long as one it had, after a fast stretch", 40,
            Then(Then(Arrivals{{6500, 128}}, 0, ShareRequests(5000000, 80)), 6000,
                 Arrivals{{0, 128}}),
            1000, false);
        // Not for good: a wait behind other reads a minute ago says nothing of the share now.
        row("a wait of 14 s a minute ago, then 100 KB/s, then nothing", 40,
            Then(Arrivals{{14000, 128}}, 0, ShareRequests(100000, 48)), 8000, true);
        // A share serves its reads in turn: one waits behind the other's requests, whose bytes
        // tell that the share answers.
        row("an open behind another read's requests of its share, at 20 KB/s", 12000, Arrivals(),
            1000, false, ShareRequests(20000, 6));
        row("20 KB/s, its share bringing another read's bytes meanwhile", 40,
            ShareRequests(20000, 3), 20000, false,
            Arrivals{{12000, 128}, {18500, 128}, {25000, 128}});
        row("20 KB/s, then its share brings nothing to any read", 40, ShareRequests(20000, 3),
            20000, true, Arrivals{{11000, 128}});
        // Not every request of a share is heard: it reads ahead for a read that does not ask yet,
        // and brings again what an open dropped from the cache. Two such, in the pause after the
        // last bytes heard, are a request at its pace and a pause; longer, it is silent.
        row("an open behind another read's requests at 100 KB/s, two of them not heard", 40,
            Arrivals(), 8846 + 2800 - 40, false, ShareRequests(100000, 8));
        row("an open behind another read's requests at 100 KB/s, its share silent since", 40,
            Arrivals(), 8846 + 4500 - 40, true, ShareRequests(100000, 8));
        row("an open that never answers, its share bringing another read's bytes", -1, Arrivals(),
            1000, false, ShareRequests(100000, 12));
        row("an open that never answers, its share silent since", -1, Arrivals(), 3000, true,
            Arrivals{{100, 128}});
    }
    void aReadIsJudgedByThePaceOfItsBytes() {
        QFETCH(qint64, openMs);
        QFETCH(Arrivals, came);
        QFETCH(qint64, quietMs);
        QFETCH(bool, silent);
        QFETCH(Arrivals, others);
        constexpr qint64 Bound = 500;
        ReadsOfOneShare reads(openMs, others);
        ReadProgress& read = reads.read;
        qint64 last = std::max<qint64>(openMs, 0);
        for (const QPoint& piece : came) {
            const qint64 at = openMs + piece.x();
            reads.OthersUntil(at - 1);
            // Bringing bytes at its own pace: not silent until the next come.
            if (read.bytes > 0)
                QVERIFY2(!read.Silent(Bound, at - 1),
                         qPrintable(QString("silent before bytes came at %1 ms").arg(piece.x())));
            read.Came(qint64(piece.y()) * 1024, at);
            last = at;
        }
        reads.OthersUntil(last + quietMs);
        QCOMPARE(read.Silent(Bound, last + quietMs), silent);
        QCOMPARE(read.MsUntilSilent(Bound, last + quietMs) == 0, silent);
    }

    // A share's pace is learned from the bytes its reads waited for: a request's piece, then the
    // rest of the request at once. Bytes the system's cache gave a read at once later (read ahead
    // while nobody waited, or brought for another read) tell nothing of how long its requests
    // take. A read waiting behind the share's requests is not silent while one is under way,
    // however many bytes came read ahead between them; past a request's time and a pause, it is.
    void aShareIsPacedByTheBytesItsReadsWaitedFor_data() {
        QTest::addColumn<Arrivals>("requests"); // a read's, each waited for since the one before
        QTest::addColumn<Arrivals>("readAhead"); // came at once to other reads
        QTest::addColumn<qint64>("quietMs");     // then nothing, after the last request
        QTest::addColumn<bool>("silent");
        // 40 KB/s, as the read-ahead grows: 32 KB, 64 KB, then 128 KB.
        const Arrivals growing{{800, 32}, {2400, 64}, {5677, 128}, {8954, 128}};
        const Arrivals between{{1600, 256}, {3200, 256}, {7000, 512}};
        QTest::newRow("40 KB/s") << growing << Arrivals() << qint64(3000) << false;
        QTest::newRow("40 KB/s, bytes read ahead between its requests")
            << growing << between << qint64(3000) << false;
        QTest::newRow("40 KB/s, bytes read ahead between its requests, then nothing")
            << growing << between << qint64(7000) << true;
        // Each request a file's first (a folder's headers): a request of the share's own size
        // takes four times as long. A stretch read ahead meanwhile, which the cache gave at
        // once, makes it no faster.
        const Arrivals firsts{{800, 32},  {1600, 32}, {2400, 32},
                              {3200, 32}, {4000, 32}, {4800, 32}};
        const Arrivals aheadOfEach{{1200, 256}, {2000, 256}, {2800, 256}, {3600, 256}, {4400, 256}};
        QTest::newRow("40 KB/s in first requests, bytes read ahead between them")
            << firsts << aheadOfEach << qint64(3300) << false;
        QTest::newRow("40 KB/s in first requests, bytes read ahead between them, then nothing")
            << firsts << aheadOfEach << qint64(4000) << true;
    }
    void aShareIsPacedByTheBytesItsReadsWaitedFor() {
        QFETCH(Arrivals, requests);
        QFETCH(Arrivals, readAhead);
        QFETCH(qint64, quietMs);
        QFETCH(bool, silent);
        constexpr qint64 Bound = 1000;
        ShareHeard share;
        const auto begun = [&share](ReadProgress& read, qint64 at) {
            read.HeardThrough(&share);
            read.Began(at);
            read.Asked(at);
        };
        // The read the requests are for, and one that waits behind them for its first bytes.
        ReadProgress served;
        ReadProgress waiting;
        begun(served, 0);
        begun(waiting, 0);
        qsizetype ahead = 0;
        qint64 last = 0;
        for (const QPoint& request : requests) {
            // Each read ahead is a read of its own (the next pictures'), whose bytes the cache
            // holds when it asks.
            for (; ahead < readAhead.size() && readAhead.at(ahead).x() < request.x(); ++ahead) {
                ReadProgress next;
                begun(next, readAhead.at(ahead).x());
                next.Came(qint64(readAhead.at(ahead).y()) * 1024, readAhead.at(ahead).x());
            }
            QVERIFY2(!waiting.Silent(Bound, request.x() - 1),
                     qPrintable(QString("silent before the request of %1 ms").arg(request.x())));
            // Its piece, then the rest at once.
            served.Came(4096, request.x());
            served.Came(qint64(request.y()) * 1024 - 4096, request.x());
            last = request.x();
        }
        QCOMPARE(waiting.Silent(Bound, last + quietMs), silent);
    }

    // Where ending a wait gives nothing up, a read is quiet once neither it nor any other read of
    // its share has brought anything for longer than the bound, whatever pace would explain it:
    // bytes that come to another read of its share keep it from being quiet.
    void aReadIsQuietOnlyOnceItsShareIs_data() {
        QTest::addColumn<qint64>("openMs"); // how long the open took; -1: it never answers
        QTest::addColumn<Arrivals>("came");
        QTest::addColumn<Arrivals>("others"); // another read of its share, begun with it
        QTest::addColumn<qint64>("atMs");     // when it is asked, from the start
        QTest::addColumn<bool>("quiet");
        const Arrivals slow = ShareRequests(20000, 3);
        const qint64 slowEnd = 40 + slow.last().x(); // its last bytes
        QTest::newRow("20 KB/s, then nothing past the bound")
            << qint64(40) << slow << Arrivals() << slowEnd + 1100 << true;
        const Arrivals another{{int(slowEnd) + 500, 128}};
        QTest::newRow("20 KB/s, then its share brings another read's bytes")
            << qint64(40) << slow << another << slowEnd + 1400 << false;
        QTest::newRow("20 KB/s, then its share too brings nothing past the bound")
            << qint64(40) << slow << another << slowEnd + 1600 << true;
        const Arrivals others = ShareRequests(100000, 12);
        const qint64 othersEnd = others.last().x();
        QTest::newRow("an open that never answers, its share bringing another read's bytes")
            << qint64(-1) << Arrivals() << others << othersEnd + 900 << false;
        QTest::newRow("an open that never answers, its share silent past the bound")
            << qint64(-1) << Arrivals() << others << othersEnd + 1100 << true;
    }
    void aReadIsQuietOnlyOnceItsShareIs() {
        QFETCH(qint64, openMs);
        QFETCH(Arrivals, came);
        QFETCH(Arrivals, others);
        QFETCH(qint64, atMs);
        QFETCH(bool, quiet);
        constexpr qint64 Bound = 1000;
        ReadsOfOneShare reads(openMs, others);
        for (const QPoint& piece : came) {
            reads.OthersUntil(openMs + piece.x() - 1);
            reads.read.Came(qint64(piece.y()) * 1024, openMs + piece.x());
        }
        reads.OthersUntil(atMs);
        QCOMPARE(reads.read.QuietFor(Bound, atMs), quiet);
    }

    // A share no read waited on was idle, not silent: a read that asks it then waits for one of
    // its requests at the pace it brought bytes before, and is not named for that wait, however
    // long the share was idle; past that request's time it is. A share that a read still waits
    // on has been silent since its last bytes, whatever read asks it after.
    void aShareIdleUntilAReadAsksIsQuietSinceTheAsk_data() {
        QTest::addColumn<bool>("idle");      // the read that brought its bytes ended; else it waits
        QTest::addColumn<qint64>("askMs");   // after the share's last bytes, a new read asks
        QTest::addColumn<qint64>("quietMs"); // and has brought nothing for that long
        QTest::addColumn<bool>("silent");
        QTest::newRow("idle 30 s, asked 5 s ago") << true << qint64(30000) << qint64(5000) << false;
        QTest::newRow("idle 30 s, asked 15 s ago")
            << true << qint64(30000) << qint64(15000) << true;
        QTest::newRow("idle 5 s, asked 5 s ago") << true << qint64(5000) << qint64(5000) << false;
        // Its pace forgotten, a share may still pause between two requests.
        QTest::newRow("idle 2 min, asked 1.5 s ago")
            << true << qint64(120000) << qint64(1500) << false;
        QTest::newRow("idle 2 min, asked 3 s ago")
            << true << qint64(120000) << qint64(3000) << true;
        QTest::newRow("a read waiting 30 s, asked 2 s ago")
            << false << qint64(30000) << qint64(2000) << true;
    }
    void aShareIdleUntilAReadAsksIsQuietSinceTheAsk() {
        QFETCH(bool, idle);
        QFETCH(qint64, askMs);
        QFETCH(qint64, quietMs);
        QFETCH(bool, silent);
        constexpr qint64 Bound = 1000;
        ShareHeard share;
        // A read that brought the share's bytes at 20 KB/s: requests of 6.5 s.
        ReadProgress before;
        WaitsOn(share, before, "before.jpg", 0);
        qint64 last = 0;
        for (const QPoint& piece : ShareRequests(20000, 4)) {
            before.Came(qint64(piece.y()) * 1024, piece.x());
            last = piece.x();
        }
        if (idle) share.WaitEnds(&before);
        const qint64 asked = last + askMs;
        ReadProgress read;
        WaitsOn(share, read, "read.jpg", asked);
        QCOMPARE(read.Silent(Bound, asked + quietMs), silent);
    }

    // A read its reader gave up on as stuck (its file fetched, or never answering) that answers
    // late says nothing of its share's pace: the share's other reads are allowed what they were,
    // not twice that wait; one waited for all along widens it. Its later waits count again.
    void aReadGivenUpWidensNotItsShare_data() {
        QTest::addColumn<bool>("givenUp");
        QTest::newRow("given up") << true;
        QTest::newRow("waited for") << false;
    }
    void aReadGivenUpWidensNotItsShare() {
        QFETCH(bool, givenUp);
        constexpr qint64 Bound = 1000;
        ShareHeard share;
        ReadProgress read;
        read.HeardThrough(&share);
        read.Began(0);
        read.Asked(0);
        if (givenUp) read.GivenUp();
        read.Came(16 * 1024, 20000);
        const qint64 allowed = share.QuietAllowed(Bound, 20000);
        QVERIFY2(givenUp ? allowed < 20000 : allowed >= 2 * 20000,
                 qPrintable(QString::number(allowed)));
        read.Came(16 * 1024, 45000);
        QVERIFY(share.QuietAllowed(Bound, 45000) >= 2 * 25000);
    }

    // A share answering one request at a time serves the read its last bytes came to, or the one
    // that found it idle, and the others wait behind it: that read's file is the one it went
    // silent on. A read that got nothing while the share answered others is held by its own
    // file, and a read that ended holds nothing.
    void aShareNamesTheReadItWentSilentOn() {
        {
            ShareHeard share;
            ReadProgress x, y;
            WaitsOn(share, x, "x.jpg", 0);
            x.Came(64 * 1024, 1000);
            WaitsOn(share, y, "y.jpg", 2000);
            QCOMPARE(y.SilentBehind(), QString("x.jpg"));
            QCOMPARE(x.SilentBehind(), QString());
        }
        {
            ShareHeard share;
            ReadProgress y, x;
            WaitsOn(share, y, "y.jpg", 500); // asked before the last bytes, behind them
            WaitsOn(share, x, "x.jpg", 600);
            x.Came(64 * 1024, 1000);
            QCOMPARE(y.SilentBehind(), QString("x.jpg"));
        }
        {
            ShareHeard share;
            ReadProgress z, x, y;
            WaitsOn(share, z, "z.jpg", 0);
            z.Came(64 * 1024, 1000);
            share.WaitEnds(&z);
            WaitsOn(share, x, "x.jpg", 30000); // finds it idle
            WaitsOn(share, y, "y.jpg", 30500);
            QCOMPARE(y.SilentBehind(), QString("x.jpg"));
        }
        {
            ShareHeard share;
            ReadProgress w, x, y;
            WaitsOn(share, w, "w.jpg", 0);
            WaitsOn(share, x, "x.jpg", 100);
            x.Came(64 * 1024, 1000);
            share.WaitEnds(&x);
            WaitsOn(share, y, "y.jpg", 2000);
            QCOMPARE(y.SilentBehind(), QString());
            QCOMPARE(w.SilentBehind(), QString());
        }
    }

    // On the program's own roads, a whole read and a header's: a read that asks a share no read
    // waits on finds it quiet only since that ask, and once it has ended, the next read asks an
    // idle share again.
    void aReadOnItsRoadTellsItsShareItWaits_data() {
        QTest::addColumn<bool>("header");
        QTest::newRow("a whole read") << false;
        QTest::newRow("a header's read") << true;
    }
    void aReadOnItsRoadTellsItsShareItWaits() {
        QFETCH(bool, header);
        put(path("before.bin"), QByteArray(8192, 'b'));
        put(path("a.bin"), QByteArray(8192, 'a'));
        put(path("c.bin"), QByteArray(8192, 'c'));
        QByteArray content;
        QVERIFY(ReadFileWhole(path("before.bin"), content, 1 << 20));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(path("a.bin")).constData(), &status), 0);
        const ShareHeard& share = ShareOf(quint64(status.st_dev));
        qint64 quietSince = -2;
        platform::setReadHook([&](const QString&) { quietSince = share.QuietSince(); });
        const auto unhook = qScopeGuard([] { platform::setReadHook(nullptr); });
        for (const char* name : {"a.bin", "c.bin"}) {
            // The share's last bytes lie in an earlier millisecond than the ask.
            while (ReadProgress::Now() <= share.Last())
                QThread::yieldCurrentThread();
            const qint64 asked = ReadProgress::Now();
            if (header) {
                FileHead head(path(name));
                QVERIFY(head.Open());
            } else {
                QVERIFY(ReadFileWhole(path(name), content, 1 << 20));
            }
            QVERIFY2(quietSince >= asked, name);
        }
    }

    // A read held by its own file (an open an on-demand share fetches for, a file that never
    // answers) is told apart from one that waits behind its share's other reads, whatever the
    // share brings them: once it has brought nothing for longer than the bound and than its own
    // pace and its share's explain, it is stuck, while the share, still bringing bytes to other
    // reads, is not silent.
    void aReadIsStuckOnItsOwnFile_data() {
        QTest::addColumn<qint64>("openMs"); // how long the open took; -1: it never answers
        QTest::addColumn<Arrivals>("came");
        QTest::addColumn<qint64>("quietMs");  // then nothing for that long
        QTest::addColumn<Arrivals>("others"); // another read's of its share, from the start
        QTest::addColumn<bool>("stuck");
        const auto row = [](const char* name, qint64 openMs, const Arrivals& came, qint64 quietMs,
                            const Arrivals& others, bool stuck) {
            QTest::newRow(name) << openMs << came << quietMs << others << stuck;
        };
        row("an open that never answers", -1, Arrivals(), 1200, Arrivals(), true);
        row("an open that takes a moment", 900, Arrivals(), 0, Arrivals(), false);
        row("an open that never answers, its share bringing others 100 KB/s", -1, Arrivals(), 5000,
            ShareRequests(100000, 8), true);
        row("an open behind its share's requests at 20 KB/s", -1, Arrivals(), 5000,
            ShareRequests(20000, 3), false);
        row("20 KB/s, a request's time and a pause", 40, ShareRequests(20000, 4), 8000, Arrivals(),
            false);
        row("20 KB/s, then nothing", 40, ShareRequests(20000, 4), 14000, Arrivals(), true);
    }
    void aReadIsStuckOnItsOwnFile() {
        QFETCH(qint64, openMs);
        QFETCH(Arrivals, came);
        QFETCH(qint64, quietMs);
        QFETCH(Arrivals, others);
        QFETCH(bool, stuck);
        constexpr qint64 Bound = 1000;
        ReadsOfOneShare reads(openMs, others);
        ReadProgress& read = reads.read;
        qint64 last = reads.opened;
        for (const QPoint& piece : came) {
            read.Came(qint64(piece.y()) * 1024, openMs + piece.x());
            last = openMs + piece.x();
        }
        // The other read's bytes until then: its share may still be bringing them.
        const qint64 now = last + quietMs;
        reads.OthersUntil(now);
        QCOMPARE(read.Stuck(Bound, now), stuck);
        // The share heard as a whole: bringing bytes to another read, it is not silent.
        if (!others.isEmpty() && stuck) QVERIFY(!read.Silent(Bound, now));
    }

    // A read of a share that reads ahead asks pieces by the pace of all the bytes it brought,
    // never by one piece its cache answered at once: none is larger than a moment's bytes at the
    // share's speed, so a stop is heard and bytes keep coming, on either road.
    void aReadAsksPiecesAtThePaceOfItsBytes_data() {
        QTest::addColumn<int>("road");
        QTest::newRow("in place") << int(testsupport::SlowShare::InPlace);
        QTest::newRow("aside") << int(testsupport::SlowShare::Aside);
    }
    void aReadAsksPiecesAtThePaceOfItsBytes() {
        using testsupport::SlowShare;
        QFETCH(int, road);
        const QByteArray bytes = MarkedBytes().repeated(2);
        put(path("big.bin"), bytes);
        constexpr qint64 Speed = 200 * 1000;
        QByteArray content;
        qint64 largest = 0;
        {
            const SlowShare share(path("big.bin"), SlowShare::Road(road), Speed, -1,
                                  SlowShare::ReadAhead);
            QVERIFY(ReadFileWhole(path("big.bin"), content, 1024 * 1024));
            largest = share.LargestPiece();
        }
        QCOMPARE(content, bytes);
        // An eighth of a second at 200 KB/s is 25 KB; the share's own requests are 128 KB.
        QVERIFY2(largest <= 64 * 1024, qPrintable(QString("a piece of %1 bytes").arg(largest)));
    }

    // Reads give the file, or what the system said, whether their calls are made in place or
    // aside (as on a network share).
    void readsGiveTheFileAndStopAtTheLimit_data() {
        QTest::addColumn<bool>("aside");
        QTest::newRow("in place") << false;
        QTest::newRow("aside") << true;
    }
    void readsGiveTheFileAndStopAtTheLimit() {
        QFETCH(bool, aside);
        aside::MakeEveryReadAside(aside);
        const auto inPlace = qScopeGuard([] { aside::MakeEveryReadAside(false); });
        const QByteArray bytes = MarkedBytes();
        put(path("big.txt"), bytes);
        QByteArray content;
        QVERIFY(ReadFileWhole(path("big.txt"), content, 100 * 1024));
        QCOMPARE(content, bytes.left(100 * 1024));
        QVERIFY(ReadFileWhole(path("big.txt"), content, 1024 * 1024));
        QCOMPARE(content, bytes);
        failNext(FileOp::Read, EACCES);
        const FileResult refused = ReadFileWhole(path("big.txt"), content, 1024);
        QCOMPARE(refused.error, EACCES);
        QVERIFY(content.isEmpty());
        QCOMPARE(ReadFileWhole(path("none.txt"), content, 1024).error, ENOENT);

        FileHead head(path("big.txt"));
        QVERIFY(head.Open());
        QCOMPARE(head.Size(), bytes.size());
        QVERIFY(head.Read(150 * 1000, 4096, content));
        QCOMPARE(content, bytes.mid(150 * 1000, 4096));
        QVERIFY(head.Read(bytes.size() - 10, 4096, content));
        QCOMPARE(content, bytes.right(10));
        QVERIFY(QFile::resize(path("big.txt"), 1000));
        QCOMPARE(head.Read(0, 4096, content).error, ENODATA);
        QVERIFY(content.isEmpty());
        FileHead folder(m_dir.path());
        QCOMPARE(folder.Open().error, EISDIR);
        QCOMPARE(folder.Kind(), FileKind::Folder);
        QCOMPARE(FileHead(path("none.txt")).Open().error, ENOENT);
    }

    // What stands in a file's place (a named pipe, whose open would wait for a writer; a device,
    // whose open may act on it; a socket, which no open takes) is never opened: a head or a whole
    // read of it returns at once, on the local disk as on a share, and the head says what it is.
    void whatIsNoFileIsNeverWaitedOn_data() {
        QTest::addColumn<bool>("aside");
        QTest::addColumn<QString>("name");
        QTest::addColumn<FileKind>("kind");
        for (const bool aside : {false, true}) {
            const char* road = aside ? "aside" : "in place";
            QTest::addRow("named pipe, %s", road) << aside << "pipe.jpg" << FileKind::Pipe;
            QTest::addRow("device, %s", road) << aside << "null.jpg" << FileKind::Device;
            QTest::addRow("socket, %s", road) << aside << "sock.jpg" << FileKind::Socket;
        }
    }
    void whatIsNoFileIsNeverWaitedOn() {
        QFETCH(bool, aside);
        QFETCH(QString, name);
        QFETCH(FileKind, kind);
        const QByteArray file = QFile::encodeName(path(name));
        if (kind == FileKind::Pipe) QCOMPARE(::mkfifo(file.constData(), 0600), 0);
        if (kind == FileKind::Device) QVERIFY(QFile::link("/dev/null", path(name)));
        if (kind == FileKind::Socket) {
            const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            QVERIFY(listening >= 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(file.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, file.constData(), size_t(file.size()));
            const int bound = ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address);
            ::close(listening);
            QCOMPARE(bound, 0);
        }
        // Every open of the pipe, by this process or a read task, is told to a watch on it (the
        // device is the system's, which others open too).
        const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(opens >= 0);
        const auto closeWatch = qScopeGuard([opens] { ::close(opens); });
        if (kind == FileKind::Pipe)
            QVERIFY(::inotify_add_watch(opens, file.constData(), IN_OPEN) >= 0);
        aside::MakeEveryReadAside(aside);
        const auto inPlace = qScopeGuard([] { aside::MakeEveryReadAside(false); });
        struct Reads {
            FileResult opened;
            FileKind kind = FileKind::Regular;
            QByteArray content;
        };
        std::future<Reads> reads = std::async(std::launch::async, [this, name] {
            Reads r;
            FileHead head(path(name));
            r.opened = head.Open();
            r.kind = head.Kind();
            ReadFileWhole(path(name), r.content, 1024);
            return r;
        });
        // The reads' watchdog: an open that waits for a writer fails the test, and writers let
        // every such open go until the reads are over, so that nothing of them is left behind.
        if (reads.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            QTest::qFail("the reads waited for a writer of the named pipe", __FILE__, __LINE__);
            while (reads.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
                const int writer = ::open(file.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0) ::close(writer);
            }
            return;
        }
        const Reads r = reads.get();
        QVERIFY(!r.opened);
        QCOMPARE(r.kind, kind);
        QVERIFY(r.content.isEmpty());
        alignas(inotify_event) char events[4096];
        QCOMPARE(::read(opens, events, sizeof events), ssize_t(-1));
        QCOMPARE(errno, EAGAIN);
    }

    // A file replaced between the look at it and its open (a sync renames another over it) is
    // judged by what was opened: a named pipe put there is opened without waiting for a writer,
    // and neither it nor a device is read, as an empty file or at all; a file put there is read
    // whole, as itself. (The read task opens files the same way; its calls are not this
    // program's to catch.)
    void aFileReplacedAsItIsOpenedIsJudgedByWhatWasOpened_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<FileKind>("kind"); // what is put in the file's place
        for (const char* read : {"whole", "head"}) {
            QTest::addRow("named pipe, %s", read) << QString(read) << FileKind::Pipe;
            QTest::addRow("device, %s", read) << QString(read) << FileKind::Device;
            QTest::addRow("file, %s", read) << QString(read) << FileKind::Regular;
        }
    }
    void aFileReplacedAsItIsOpenedIsJudgedByWhatWasOpened() {
        QFETCH(QString, read);
        QFETCH(FileKind, kind);
        const QString file = path("replaced.jpg");
        put(file, MarkedBytes());
        const QString by = path("put in its place.jpg");
        const QByteArray byName = QFile::encodeName(by);
        if (kind == FileKind::Pipe) QCOMPARE(::mkfifo(byName.constData(), 0600), 0);
        if (kind == FileKind::Device) QVERIFY(QFile::link("/dev/null", by));
        const QByteArray content = "the file put in its place";
        if (kind == FileKind::Regular) put(by, content);
        ReplaceAtNextOpen(file, by);
        const auto none = qScopeGuard([] { ReplaceAtNextOpen({}, {}); });
        struct Reads {
            FileResult result;
            FileKind kind = FileKind::Regular;
            QByteArray content;
        };
        std::future<Reads> reads = std::async(std::launch::async, [&read, &file] {
            Reads r;
            if (read == "whole") {
                r.result = ReadFileWhole(file, r.content, 1024 * 1024);
                return r;
            }
            FileHead head(file);
            r.result = head.Open();
            r.kind = head.Kind();
            if (r.result) r.result = head.Read(0, 4096, r.content);
            return r;
        });
        // The read's watchdog: an open that waits for a writer fails the test, and writers let
        // it go until the read is over.
        if (reads.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            QTest::qFail("the open waited for a writer of the named pipe", __FILE__, __LINE__);
            const QByteArray pipe = QFile::encodeName(file);
            while (reads.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
                const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0) ::close(writer);
            }
            return;
        }
        const Reads r = reads.get();
        QVERIFY(ReplacedAtOpen());
        if (kind == FileKind::Regular) {
            QVERIFY2(r.result, qPrintable(r.result.reason));
            QCOMPARE(r.content, content);
            return;
        }
        QCOMPARE(r.result.error, EINVAL);
        QVERIFY(r.content.isEmpty());
        if (read == "head") QCOMPARE(r.kind, kind);
    }

    // A regular file is opened as any program opens it: another program's lease on it (a file
    // server's) is waited for, not taken for a refusal, and the file is read once it goes.
    void aLeasedFileIsReadOnceTheLeaseGoes_data() {
        QTest::addColumn<bool>("aside");
        QTest::newRow("in place") << false;
        QTest::newRow("aside") << true;
    }
    void aLeasedFileIsReadOnceTheLeaseGoes() {
        QFETCH(bool, aside);
        put(path("leased.jpg"), "leased bytes");
        aside::MakeEveryReadAside(aside);
        const auto inPlace = qScopeGuard([] { aside::MakeEveryReadAside(false); });
        testsupport::LeasedFile lease(path("leased.jpg"));
        QVERIFY(lease.ok());
        std::future<FileResult> head = std::async(std::launch::async, [this] {
            FileHead file(path("leased.jpg"));
            return file.Open();
        });
        const testsupport::Watchdog watchdog(
            20000, "gave the lease back: the open never came to it",
            [&lease] { lease.LetGo(); }, testsupport::Watchdog::On::OwnThread);
        QTRY_VERIFY_WITH_TIMEOUT(lease.OpenWaits(), 15000);
        lease.LetGo();
        const FileResult opened = head.get();
        QVERIFY2(opened, qPrintable(opened.reason));
    }

    // A read that the system holds for good (a share that stopped answering) does not hold the
    // program's end: the program ends, and the read is left to the system, outside the program,
    // in a task that holds none of the ended program's memory nor any of its open files. A file
    // whose open waits for the test's lease stands for the share; the test program plays the
    // program in a child of its own, which names its read task in a file beside it.
    void aReadTheSystemHoldsDoesNotHoldTheEnd() {
        if (const QByteArray held = qgetenv("FILEOPS_HELD_READ"); !held.isEmpty()) {
            aside::MakeEveryReadAside(true);
            std::thread([held] {
                QByteArray content;
                ReadFileWhole(QString::fromLocal8Bit(held), content, 1024);
            }).detach();
            // Held once its task was seen waiting in the file's open: a task just started may not
            // have been handed the read yet, and would end with the program instead. That task is
            // the one named, whatever it does after the look.
            pid_t waiting = 0;
            const bool seen = QTest::qWaitFor(
                [&held, &waiting] {
                    for (const pid_t task : ReadTasks())
                        if (testsupport::WaitsInOpen(task, held)) waiting = task;
                    return waiting != 0;
                },
                30000);
            QVERIFY2(seen, "no read task waited in the file's open");
            put(QString::fromLocal8Bit(held) + ".task", QByteArray::number(waiting));
            return; // the program ends with its read still held
        }
        const QString held = path("share");
        put(held, "on a share");
        // Given back whatever the test's outcome, the lease lets the task's open go: no task
        // outlives the test.
        testsupport::LeasedFile lease(held);
        QVERIFY(lease.ok());
        const testsupport::ChildEnd end =
            testsupport::RunTestInAChild("aReadTheSystemHoldsDoesNotHoldTheEnd", "FILEOPS_HELD_READ", held);
        QVERIFY(end.ended);
        QCOMPARE(end.status, QProcess::NormalExit);
        QCOMPARE(end.code, 0);
        const pid_t task = contentOf(held + ".task").toInt();
        QVERIFY(task > 0);
        QFile maps(QString("/proc/%1/maps").arg(task));
        QVERIFY2(maps.open(QIODevice::ReadOnly), "the read ended with the program");
        QVERIFY2(!maps.readAll().contains(QFile::encodeName(QCoreApplication::applicationFilePath())),
                 "the task holds the ended program's memory");
        // Its own end of the socket to the ended program; the file is not open yet.
        const QStringList open = OpenFilesOf(task);
        QCOMPARE(open.size(), 1);
        QVERIFY2(open.first().startsWith("socket:"), qPrintable(open.join(", ")));
        // The read still waits, on its own, until the lease goes (a loaded machine may catch it
        // between a call the lease broke into and the same call again).
        QTRY_VERIFY2_WITH_TIMEOUT(testsupport::WaitsInOpen(task, QFile::encodeName(held)),
                                  "the read ended with the program", 5000);
        lease.LetGo();
    }

    // A read task that ends without answering (killed) fails the call it was making, with the
    // system's EIO, never as a success, nor with bytes it did not send; the file system's kind it
    // did not tell is asked in place, the task's failure not taken for the folder's. The next
    // read has a task of its own.
    void aReadTaskThatDoesNotAnswerFailsItsCall_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("killedAt"); // the call it makes, counted from 1
        QTest::addColumn<int>("error");
        QTest::newRow("whole: open") << "whole" << 1 << EIO;
        QTest::newRow("whole: bytes") << "whole" << 2 << EIO;
        // The file's size in one read (a first piece takes it whole), its end in another, then
        // its status, not had: the file may have changed meanwhile.
        QTest::newRow("whole: status after") << "whole" << 4 << ENODATA;
        QTest::newRow("head: open") << "head" << 1 << EIO;
        QTest::newRow("head: bytes") << "head" << 2 << EIO;
        QTest::newRow("folder's file system") << "folder" << 1 << 0;
    }
    void aReadTaskThatDoesNotAnswerFailsItsCall() {
        QFETCH(QString, read);
        QFETCH(int, killedAt);
        QFETCH(int, error);
        const QString file = path("photo.jpg");
        const QByteArray bytes(10 * 1024, 'p');
        put(file, bytes);
        int calls = 0;
        aside::SetTaskCallHook([&](pid_t task) {
            if (++calls == killedAt) ::kill(task, SIGKILL);
        });
        const auto unhook = qScopeGuard([] {
            aside::SetTaskCallHook({});
            aside::MakeEveryReadAside(false);
        });
        if (read == "folder") {
            // A folder never asked before, on a local file system.
            const QString inside = QDir(path("never asked")).filePath("a.jpg");
            QVERIFY(QDir().mkpath(path("never asked")));
            QVERIFY(!aside::ReadsAside(inside)); // asked in place: a local disk
            QVERIFY(!aside::ReadsAside(inside)); // told, not asked again
            QCOMPARE(calls, 1);
            return;
        }
        aside::MakeEveryReadAside(true);
        QByteArray content;
        const FileResult result = ReadBy(read, file, content);
        QVERIFY(calls >= killedAt);
        QCOMPARE(result.error, error);
        QVERIFY(content.isEmpty());
        QVERIFY(ReadFileWhole(file, content, 1024 * 1024));
        QCOMPARE(content, bytes);
    }

    // A read task that ended while it waited for a file (the system short of memory, a user's
    // kill) is replaced before it is given one: the next good file reads whole, and a folder's
    // file system is told.
    void aReadTaskThatEndedWhileIdleIsReplaced_data() {
        QTest::addColumn<QString>("read");
        QTest::newRow("whole") << "whole";
        QTest::newRow("head") << "head";
        QTest::newRow("folder's file system") << "folder";
    }
    void aReadTaskThatEndedWhileIdleIsReplaced() {
        QFETCH(QString, read);
        const QString file = path("photo.jpg");
        const QByteArray bytes = MarkedBytes();
        put(file, bytes);
        aside::MakeEveryReadAside(true);
        const auto inPlace = qScopeGuard([] { aside::MakeEveryReadAside(false); });
        QByteArray content;
        QVERIFY(ReadFileWhole(file, content, 1024 * 1024)); // its task waits for the next
        const QList<pid_t> idle = ReadTasks();
        QVERIFY(!idle.isEmpty());
        for (const pid_t task : idle)
            QCOMPARE(::kill(task, SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(idle.cbegin(), idle.cend(), testsupport::Ended),
                                 10000);
        if (read != "folder") {
            QVERIFY(ReadBy(read, file, content));
            QCOMPARE(content, read == "whole" ? bytes : bytes.mid(HeadAt, HeadBytes));
        } else {
            aside::MakeEveryReadAside(false);
            const QString folder = path("never asked");
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(!aside::ReadsAside(QDir(folder).filePath("a.jpg"))); // told: a local disk
        }
    }

    // A reply that does not match what its task sent (another build's task, a broken one) fails
    // its call with EIO: a short or garbled file is never taken for the file, nor a status that
    // did not come for the file's.
    void aReplyThatDoesNotMatchItsBytesFailsItsCall_data() {
        QTest::addColumn<QByteArray>("lie");
        QTest::addColumn<QString>("read");
        for (const char* lie : {"short", "long", "nostatus", "noerrno"})
            for (const char* read : {"whole", "head"})
                QTest::addRow("%s, %s", lie, read) << QByteArray(lie) << QString(read);
    }
    void aReplyThatDoesNotMatchItsBytesFailsItsCall() {
        QFETCH(QByteArray, lie);
        QFETCH(QString, read);
        const QString file = path("photo.jpg");
        const QByteArray bytes = MarkedBytes();
        put(file, bytes);
        aside::SetTaskProgram(testsupport::ReadTaskStandIn(lie.constData()));
        aside::MakeEveryReadAside(true);
        const auto own = qScopeGuard([] {
            aside::SetTaskProgram({});
            aside::MakeEveryReadAside(false);
        });
        QByteArray content;
        QCOMPARE(ReadBy(read, file, content).error, EIO);
        QVERIFY(content.isEmpty());
        // The program's own task reads it whole.
        aside::SetTaskProgram({});
        QVERIFY(ReadFileWhole(file, content, 1024 * 1024));
        QCOMPARE(content, bytes);
    }

    // A program in the read task's place that does not greet as the task does (one that ends at
    // once, one that says nothing, another build's task) is no read task: the reads are made in
    // place, as where no task can start, and a folder's file system is told.
    void aProgramThatIsNoReadTaskLeavesTheReadsInPlace_data() {
        QTest::addColumn<QByteArray>("program");
        QTest::newRow("ends at once") << QByteArray("exits");
        QTest::newRow("says nothing") << QByteArray("silent");
        QTest::newRow("another build's task") << QByteArray("stranger");
    }
    void aProgramThatIsNoReadTaskLeavesTheReadsInPlace() {
        QFETCH(QByteArray, program);
        const QString file = path("photo.jpg");
        const QByteArray bytes(100 * 1024, 'p');
        put(file, bytes);
        aside::SetTaskProgram(testsupport::ReadTaskStandIn(program.constData()));
        const auto own = qScopeGuard([] {
            aside::SetTaskProgram({});
            aside::MakeEveryReadAside(false);
        });
        const testsupport::Watchdog watchdog = ReadTaskWatchdog();
        const QString folder = path("never asked");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!aside::ReadsAside(QDir(folder).filePath("a.jpg")));
        aside::MakeEveryReadAside(true);
        QByteArray content;
        QVERIFY(ReadFileWhole(file, content, 1024 * 1024));
        QCOMPARE(content, bytes);
        FileHead head(file);
        QVERIFY(head.Open());
        QVERIFY(head.Read(0, 4096, content));
        QCOMPARE(content, bytes.left(4096));
    }

    // The read task's program replaced while the program runs, as an upgrade does, by one that
    // is no read task, or removed. The tasks that greeted serve on; once they have gone, every
    // call is made in place, none failed, a folder's file system is told, and a program that
    // says nothing costs one wait for its greeting.
    void aHelperReplacedWhileTheProgramRunsLeavesTheReadsInPlace_data() {
        QTest::addColumn<QByteArray>("program"); // a stand-in; empty: removed
        QTest::newRow("ends at once") << QByteArray("exits");
        QTest::newRow("says nothing") << QByteArray("silent");
        QTest::newRow("another build's task") << QByteArray("stranger");
        QTest::newRow("removed") << QByteArray();
    }
    void aHelperReplacedWhileTheProgramRunsLeavesTheReadsInPlace() {
        QFETCH(QByteArray, program);
        ReadsByAReplaceableTask reads(path("photo.jpg"));
        QVERIFY(reads.helper.ok());
        const QString& file = reads.file;
        const QByteArray& bytes = reads.bytes;
        QByteArray content;
        QVERIFY(ReadFileWhole(file, content, 1024 * 1024));
        const QList<pid_t> served = reads.calls.Take();
        QVERIFY(!served.isEmpty());

        QVERIFY(reads.helper.PutStandIn(program));
        QVERIFY(reads.helper.CountStarts());
        // Its task greeted as this program's own: it serves on.
        QVERIFY(ReadBy("head", file, content));
        QCOMPARE(content, bytes.mid(HeadAt, HeadBytes));
        QVERIFY(reads.calls.Take().contains(served.first()));
        QVERIFY(testsupport::EndIdleReadTasks());
        for (const char* read : {"whole", "head", "whole"}) {
            const FileResult result = ReadBy(read, file, content);
            QVERIFY2(result, qPrintable(result.reason));
            QCOMPARE(content, read == QString("whole") ? bytes : bytes.mid(HeadAt, HeadBytes));
        }
        aside::MakeEveryReadAside(false);
        const QTemporaryDir folder;
        QVERIFY(!aside::ReadsAside(QDir(folder.path()).filePath("a.jpg"))); // told: a local disk
        QVERIFY(reads.calls.Take().isEmpty());
        QCOMPARE(reads.helper.Starts(), program.isEmpty() ? 0 : 1);
    }

    // Whether the program in the read task's place is a read task is told by the file as it
    // stands, not once for the session: one that is none is looked at once, and once the
    // build's own task is put back in its place, the reads are made by its tasks again.
    void aHelperPutBackIsUsedAgain_data() {
        QTest::addColumn<QByteArray>("program");
        QTest::newRow("ends at once") << QByteArray("exits");
        QTest::newRow("says nothing") << QByteArray("silent");
    }
    void aHelperPutBackIsUsedAgain() {
        QFETCH(QByteArray, program);
        ReadsByAReplaceableTask reads(path("photo.jpg"));
        QVERIFY(reads.helper.ok());
        const QString& file = reads.file;
        const QByteArray& bytes = reads.bytes;
        QVERIFY(reads.helper.PutStandIn(program));
        QVERIFY(reads.helper.CountStarts());
        QByteArray content;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(ReadFileWhole(file, content, 1024 * 1024));
            QCOMPARE(content, bytes);
        }
        QCOMPARE(reads.helper.Starts(), 1);
        QVERIFY(reads.calls.Take().isEmpty());

        QVERIFY(reads.helper.ReplaceWith(LUMIVANE_READ_TASK_PROGRAM));
        QVERIFY(ReadFileWhole(file, content, 1024 * 1024));
        QCOMPARE(content, bytes);
        const QList<pid_t> served = reads.calls.Take();
        QVERIFY(!served.isEmpty());
        QCOMPARE(QFileInfo(QString("/proc/%1/exe").arg(served.first())).canonicalFilePath(),
                 QFileInfo(reads.helper.Path()).canonicalFilePath());
    }

    // A task that has not greeted in its time (a machine swapping, a program on a slow network
    // home) is no answer about its program: that call is made in place, and a later call looks
    // again, at the same task once it has greeted, or at a new one where it was killed first.
    void aTaskThatGreetsLateIsTriedAgain_data() {
        QTest::addColumn<bool>("killed");
        QTest::newRow("greets late") << false;
        QTest::newRow("killed before it greets") << true;
    }
    void aTaskThatGreetsLateIsTriedAgain() {
        QFETCH(bool, killed);
        ReadsByAReplaceableTask reads(path("photo.jpg"));
        QVERIFY(reads.helper.ok());
        QVERIFY(reads.helper.PutStandIn("late"));
        QVERIFY(reads.helper.CountStarts());
        // It does not greet until the test lets it: any wait ends in silence.
        aside::SetGreetingWait(1);
        const auto ownWait = qScopeGuard([] { aside::SetGreetingWait(-1); });
        const auto letGo = qScopeGuard([&reads] { reads.helper.OpenGate(); });
        QByteArray content;
        QVERIFY(ReadFileWhole(reads.file, content, 1024 * 1024));
        QCOMPARE(content, reads.bytes);
        QVERIFY(reads.calls.Take().isEmpty()); // made in place
        const QList<pid_t> waiting = reads.helper.Running();
        QCOMPARE(waiting.size(), 1); // the task is kept
        // Its start is noted as it begins, which a loaded machine may not have come to yet.
        QTRY_COMPARE_WITH_TIMEOUT(reads.helper.Starts(), 1, 10000);
        if (killed) {
            QCOMPARE(::kill(waiting.first(), SIGKILL), 0);
            QTRY_VERIFY_WITH_TIMEOUT(testsupport::Ended(waiting.first()), 10000);
        }
        // A start now greets at once, whatever the machine's load.
        aside::SetGreetingWait(15000);
        QVERIFY(reads.helper.OpenGate());
        if (!killed) QTRY_COMPARE_WITH_TIMEOUT(reads.helper.Greetings(), 1, 10000);
        for (const char* read : {"whole", "head"}) {
            QVERIFY(ReadBy(read, reads.file, content));
            QCOMPARE(content,
                     read == QString("whole") ? reads.bytes : reads.bytes.mid(HeadAt, HeadBytes));
            const QList<pid_t> served = reads.calls.Take();
            QVERIFY(!served.isEmpty()); // made aside
            if (!killed) QCOMPARE(served.first(), waiting.first());
        }
        QCOMPARE(reads.helper.Starts(), killed ? 2 : 1);
    }

    // Readers that need a task at the same moment, while none has greeted yet: one waits for a
    // greeting, the others for what it finds, so a program that is slow to greet is started
    // once, not once per reader. Each reader is seen waiting before the task may greet.
    void oneReaderWaitsForAGreeting() {
        ReadsByAReplaceableTask reads(path("photo.jpg"));
        QVERIFY(reads.helper.ok());
        QVERIFY(reads.helper.PutStandIn("late"));
        aside::SetGreetingWait(15000);
        const auto ownWait = qScopeGuard([] { aside::SetGreetingWait(-1); });
        constexpr int Readers = 4;
        std::vector<std::thread> readers;
        std::array<std::atomic<pid_t>, Readers> threadIds{};
        std::array<QByteArray, Readers> contents;
        const auto join = qScopeGuard([&] {
            reads.helper.OpenGate();
            for (std::thread& reader : readers)
                reader.join();
        });
        for (int i = 0; i < Readers; ++i) {
            readers.emplace_back([&, i] {
                threadIds[size_t(i)] = pid_t(::syscall(SYS_gettid));
                ReadFileWhole(reads.file, contents[size_t(i)], 1024 * 1024);
            });
        }
        // A thread waits in the system: for a greeting, or for the one that waits for it.
        const auto waits = [](pid_t thread) {
            QFile call(QString("/proc/self/task/%1/syscall").arg(thread));
            if (thread == 0 || !call.open(QIODevice::ReadOnly)) return false;
            const long number = call.readAll().split(' ').first().toLong();
            return number == SYS_futex || number == SYS_ppoll || number == SYS_recvfrom ||
                   number == SYS_read
#ifdef SYS_poll
                   || number == SYS_poll
#endif
                ;
        };
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(threadIds.cbegin(), threadIds.cend(),
                                             [&](const auto& id) { return waits(id.load()); }),
                                 10000);
        QCOMPARE(reads.helper.Running().size(), 1);
        QVERIFY(reads.helper.OpenGate());
        for (std::thread& reader : readers)
            reader.join();
        readers.clear();
        for (const QByteArray& content : contents)
            QCOMPARE(content, reads.bytes);
        QVERIFY(!reads.calls.Take().isEmpty());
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
