// A folder's subfolders, listed for the folder chooser on threads of their own, so that no share
// that stops answering holds the window, the questions asked aside or another folder's listing.
// Where the file system gives no entry's type (a FUSE share) or an entry is a link, the entry's
// status is asked aside by a few lookers at once, once every name is in: one entry that never
// answers hides no other, and is shown as awaited, not as a folder, until it answers. A listing still under way is followed by
// whoever goes back into its folder rather than asked again, so a hung folder holds its threads
// once, however often it is visited.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace platform {

class FolderListing : public std::enable_shared_from_this<FolderListing> {
public:
    // What the listing found so far.
    struct Found {
        QStringList names;   // subfolders come since the ones already shown, as they came
        bool opened = false; // the folder could be opened
        bool done = false;   // the folder and every entry in it answered
        int error = 0;       // why the folder could not be opened or read through
        // Once the folder's names are all in: the entry whose status is awaited the longest,
        // and once no entry has answered for a while, every entry whose status is awaited.
        QString waitingFor;
        QStringList awaited;
        // Once entries were told as awaited, every entry whose status is still awaited, stalled
        // or not: one shown as awaited stays until it answers.
        QStringList pending;
    };

    // On the window's thread: the listing of folder under way, or a new one begun.
    static std::shared_ptr<FolderListing> Of(const QString& folder);
    // Threads of listings still in the system, in every chooser: a test lets its holds go and
    // waits for this to come back to 0, so that nothing it started outlives it.
    static int ThreadsUnderWay();
    // Listings that wait for a place on their device, in every chooser.
    static int WaitingForAPlace();
    // The mount points of the system (the fifth fields of /proc/self/mountinfo), known once read
    // aside: listings that wait in the system are bounded per device, a folder's device being the
    // deepest mount point its path lies in, so a share that never answers holds no listing of
    // another device. Until they are known, every folder counts as one device.
    static void KnowMounts(const QStringList& mountPoints);
    // The same from a mount table (/proc/self/mountinfo's form), which also gives each mount
    // point's device: a listing that meets a device none of them has (a share mounted since)
    // has the table read again aside, and so does a listing that would wait for its device's
    // place, so that a share mounted since counts as its own device.
    static void KnowMountTable(const QByteArray& mountInfo);
    // The system's mount table, read on the calling thread; for tests, the one given by
    // ReadMountTableWith (nullptr: the system's again).
    static QByteArray MountTable();
    static void ReadMountTableWith(std::function<QByteArray()> read);
    // Listings that wait in the system at once on one device; past it a further listing of that
    // device waits for one of them to answer, the newest asked first.
    static constexpr int MostUnansweredPerDevice = 32;

    const QString& Folder() const { return m_folder; }
    // moved runs on listener's thread whenever more has come, until Forget(listener).
    void Listen(QObject* listener, std::function<void()> moved);
    void Forget(QObject* listener);
    // What came after the first shown names; the listeners are told again when more comes.
    Found Since(qsizetype shown);

    explicit FolderListing(QString folder) : m_folder(std::move(folder)) {}

private:
    struct Listener {
        QObject* object;
        std::function<void()> moved;
    };
    struct Dir; // the folder opened, shared by its reader and its lookers

    void Begin();
    void Read();
    void Look(const std::shared_ptr<Dir>& dir);
    bool LookerWanted(const std::shared_ptr<Dir>& dir); // false when none is started
    void Ended(); // the listing answered: a listing of its device waiting for its place begins
    static void ReadMountsAgain(); // aside; returns at once
    void Tell();  // under the lock

    const QString m_folder;
    std::mutex m_lock;
    // Under the lock.
    QStringList m_names;
    QList<QByteArray> m_unknown; // entries whose status is still to be asked
    QList<QByteArray> m_looking; // entries whose status is being asked, oldest first
    int m_lookers = 0;           // threads asking entries' status
    bool m_opened = false;
    bool m_read = false; // every entry's name came
    bool m_done = false;
    int m_error = 0;
    QElapsedTimer m_lastAnswer; // since the names came or an entry last answered
    bool m_awaitedShown = false; // entries were told as awaited once
    bool m_told = false; // a word is on its way to the listeners
    QList<Listener> m_listeners;
};

// The device path lies on, as the listings' bound per device counts it: the deepest mount point
// known that holds it; empty while none is known. Whatever else waits in the system is bounded per
// device by it too (a folder read's picture files).
QString MountedDeviceOf(const QString& path);

struct FileResult; // platform/FileOps.h

// A new folder made on a thread of its own, so that a share that never answers holds that thread
// and never the window. Counted in FolderListing::ThreadsUnderWay() while in the system.
class FolderMaking {
public:
    // Begins making the folder at path; made runs on context's thread with the system's answer,
    // unless Forget() came first. A folder still being made there from an earlier call is not
    // asked again: made gets EBUSY. Where the system gives no thread, made gets EAGAIN.
    static std::shared_ptr<FolderMaking> Begin(const QString& path, QObject* context,
                                               std::function<void(const FileResult&)> made);
    // On context's thread, before it goes: made never runs.
    void Forget();

    struct State;
    explicit FolderMaking(std::shared_ptr<State> state) : m_state(std::move(state)) {}

private:
    std::shared_ptr<State> m_state;
};

} // namespace platform
