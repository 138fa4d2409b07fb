#include "platform/FolderListing.h"

#include "platform/FileOps.h"
#include "platform/FolderChooser.h"
#include "platform/WorkerThreads.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QObject>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

namespace platform {

struct FolderListing::Dir {
    explicit Dir(DIR* opened) : dir(opened) {}
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
    ~Dir() { ::closedir(dir); }
    DIR* const dir;
};

namespace {

// Entries whose status is asked at once in one folder, its reader's among them: enough that a
// few entries that never answer hide nothing, few enough that a share that answers nothing holds
// a handful of threads per folder tried.
constexpr int MostLookers = 4;
// No entry answered for this long, the entries still awaited are shown as such: maybe folders.
constexpr qint64 StalledMs = 500;

std::atomic<int> g_threads{0};

// The listings begun and not answered yet, and those waiting for a place on their device.
struct Unanswered {
    std::mutex lock;
    QStringList mountPoints; // deepest first
    QList<dev_t> devices;    // theirs, when the table gave them
    QList<dev_t> strangers;  // devices met that the table read again did not give either
    bool rereading = false;  // the table is being read again
    std::function<QByteArray()> readTable; // a test's; none: the system's
    std::vector<std::shared_ptr<FolderListing>> begun;
    std::vector<std::shared_ptr<FolderListing>> waiting; // the newest, the one shown, first out
};
Unanswered& Pending() {
    static auto* pending = new Unanswered; // threads left in the system may outlive the statics
    return *pending;
}

// The deepest mount point folder lies in; empty while none is known. By the path as given: a
// link into a share counts on the device it lies on.
QString DeviceOf(const Unanswered& pending, const QString& folder) {
    for (const QString& point : pending.mountPoints)
        if (point == "/" || folder == point || folder.startsWith(point + '/')) return point;
    return {};
}

int BegunOn(const Unanswered& pending, const QString& device) {
    return int(std::count_if(pending.begun.cbegin(), pending.begun.cend(),
                             [&](const std::shared_ptr<FolderListing>& listing) {
                                 return DeviceOf(pending, listing->Folder()) == device;
                             }));
}

// Runs work on a thread of its own, counted until everything it holds is let go; false when the
// system gave no thread.
bool Spawn(std::function<void()> work);

// The devices of a mountinfo text's mount points, its third fields ("major:minor").
QList<dev_t> Devices(const QByteArray& mountInfo) {
    QList<dev_t> devices;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5) continue;
        const QList<QByteArray> numbers = fields[2].split(':');
        bool major = false, minor = false;
        if (numbers.size() == 2) {
            const uint high = numbers[0].toUInt(&major), low = numbers[1].toUInt(&minor);
            if (major && minor) devices.append(makedev(high, low));
        }
    }
    return devices;
}

bool Spawn(std::function<void()> work) {
    ++g_threads;
    std::thread thread;
    if (!StartThread(thread, [work = std::move(work)]() mutable {
            work();
            work = nullptr;
            --g_threads;
        })) {
        --g_threads;
        return false;
    }
    thread.detach();
    return true;
}

// A name the system gave, as the chooser shows it; empty when it does not come back to the same
// bytes (a path made of it names nothing).
QString Decoded(const QByteArray& name) {
    const QString decoded = QFile::decodeName(name);
    return QFile::encodeName(decoded) == name ? decoded : QString();
}

} // namespace

QString MountedDeviceOf(const QString& path) {
    Unanswered& pending = Pending();
    const std::lock_guard guard(pending.lock);
    return DeviceOf(pending, path);
}

std::shared_ptr<FolderListing> FolderListing::Of(const QString& folder) {
    static QHash<QString, std::shared_ptr<FolderListing>> listings;
    // A listing answered is forgotten: what it found may have changed since.
    for (auto it = listings.begin(); it != listings.end();) {
        bool done = false;
        {
            const std::lock_guard guard(it.value()->m_lock);
            done = it.value()->m_done;
        }
        it = done ? listings.erase(it) : std::next(it);
    }
    std::shared_ptr<FolderListing>& listing = listings[folder];
    if (!listing) {
        listing = std::make_shared<FolderListing>(folder);
        listing->Begin();
    }
    return listing;
}

int FolderListing::ThreadsUnderWay() {
    return g_threads.load();
}

int FolderListing::WaitingForAPlace() {
    Unanswered& pending = Pending();
    const std::lock_guard guard(pending.lock);
    return int(pending.waiting.size());
}

QByteArray FolderListing::MountTable() {
    std::function<QByteArray()> read;
    {
        Unanswered& pending = Pending();
        const std::lock_guard guard(pending.lock);
        read = pending.readTable;
    }
    if (read) return read();
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    return table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
}

void FolderListing::ReadMountTableWith(std::function<QByteArray()> read) {
    Unanswered& pending = Pending();
    const std::lock_guard guard(pending.lock);
    pending.readTable = std::move(read);
    pending.strangers.clear();
}

void FolderListing::KnowMountTable(const QByteArray& mountInfo) {
    const QStringList points = MountPoints(mountInfo);
    if (points.isEmpty()) return;
    KnowMounts(points);
    Unanswered& pending = Pending();
    const std::lock_guard guard(pending.lock);
    pending.devices = Devices(mountInfo);
}

void FolderListing::ReadMountsAgain() {
    {
        Unanswered& pending = Pending();
        const std::lock_guard guard(pending.lock);
        if (pending.rereading) return;
        pending.rereading = true;
    }
    const auto over = [] {
        Unanswered& pending = Pending();
        const std::lock_guard guard(pending.lock);
        pending.rereading = false;
    };
    // Never on the window's thread, though the table is the kernel's own and answers at once.
    if (!Spawn([over] {
            const QByteArray table = MountTable();
            over();
            KnowMountTable(table);
        }))
        over();
}

void FolderListing::KnowMounts(const QStringList& mountPoints) {
    QStringList points;
    for (const QString& point : mountPoints)
        if (point.startsWith('/')) points.append(QDir::cleanPath(point));
    // Deepest first, so the first that holds a folder is its own.
    std::sort(points.begin(), points.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    points.removeDuplicates();
    std::vector<std::shared_ptr<FolderListing>> now;
    {
        Unanswered& pending = Pending();
        const std::lock_guard guard(pending.lock);
        pending.mountPoints = points;
        pending.devices.clear(); // until a table gives them
        // Devices told apart now may have room for listings that waited behind another's, the
        // newest first.
        QHash<QString, int> begun;
        std::vector<std::shared_ptr<FolderListing>> still;
        for (auto it = pending.waiting.rbegin(); it != pending.waiting.rend(); ++it) {
            const QString device = DeviceOf(pending, (*it)->Folder());
            if (!begun.contains(device)) begun.insert(device, BegunOn(pending, device));
            if (begun[device] < MostUnansweredPerDevice) {
                ++begun[device];
                now.push_back(*it);
            } else {
                still.insert(still.begin(), *it);
            }
        }
        pending.waiting = std::move(still);
    }
    for (const auto& listing : now) listing->Begin();
}

void FolderListing::Listen(QObject* listener, std::function<void()> moved) {
    const std::lock_guard guard(m_lock);
    m_listeners.append({listener, std::move(moved)});
}

void FolderListing::Forget(QObject* listener) {
    const std::lock_guard guard(m_lock);
    m_listeners.removeIf([listener](const Listener& l) { return l.object == listener; });
}

FolderListing::Found FolderListing::Since(qsizetype shown) {
    const std::lock_guard guard(m_lock);
    m_told = false;
    Found found;
    found.names = m_names.mid(shown);
    found.opened = m_opened;
    found.done = m_done;
    found.error = m_error;
    if (m_read && !m_done && !m_looking.isEmpty())
        found.waitingFor = QFile::decodeName(m_looking.first());
    // Every entry still asked, once some were shown as awaited: they stay until they answer.
    const bool stalled = m_read && !m_done && m_lastAnswer.hasExpired(StalledMs);
    m_awaitedShown = m_awaitedShown || stalled;
    if (m_read && !m_done && m_awaitedShown)
        for (const QList<QByteArray>* entries : {&m_looking, &m_unknown})
            for (const QByteArray& name : *entries)
                if (const QString decoded = Decoded(name); !decoded.isEmpty())
                    found.pending.append(decoded);
    if (stalled) found.awaited = found.pending;
    return found;
}

void FolderListing::Tell() {
    if (m_told) return;
    m_told = true;
    for (const Listener& listener : m_listeners)
        QMetaObject::invokeMethod(listener.object, listener.moved, Qt::QueuedConnection);
}

void FolderListing::Begin() {
    bool full = false;
    {
        Unanswered& pending = Pending();
        const std::lock_guard guard(pending.lock);
        full = BegunOn(pending, DeviceOf(pending, m_folder)) >= MostUnansweredPerDevice;
        if (full)
            pending.waiting.push_back(shared_from_this());
        else
            pending.begun.push_back(shared_from_this());
    }
    if (full) {
        // The listings that hold its place may be on a share mounted since the table was read.
        ReadMountsAgain();
        return;
    }
    if (Spawn([self = shared_from_this()] { self->Read(); })) return;
    // The system gave no thread: the listing never ran, and says why.
    {
        const std::lock_guard guard(m_lock);
        m_error = EAGAIN;
        m_read = true;
        m_done = true;
        Tell();
    }
    Ended();
}

void FolderListing::Ended() {
    std::shared_ptr<FolderListing> next;
    {
        Unanswered& pending = Pending();
        const std::lock_guard guard(pending.lock);
        std::erase_if(pending.begun, [this](const std::shared_ptr<FolderListing>& listing) {
            return listing.get() == this;
        });
        // The newest waiting on this device takes the place it left.
        const QString device = DeviceOf(pending, m_folder);
        for (auto it = pending.waiting.rbegin(); it != pending.waiting.rend(); ++it)
            if (DeviceOf(pending, (*it)->Folder()) == device) {
                next = *it;
                pending.waiting.erase(std::next(it).base());
                break;
            }
    }
    if (next) next->Begin();
}

// On its own thread: the folder's names, each subfolder told as it comes; the entries whose
// type the names do not give are handed to the lookers.
void FolderListing::Read() {
    int error = StatusFailure(m_folder);
    DIR* opened = error ? nullptr : ::opendir(QFile::encodeName(m_folder).constData());
    if (!error && !opened) error = errno ? errno : EIO;
    if (!opened) {
        {
            const std::lock_guard guard(m_lock);
            m_error = error;
            m_read = true;
            m_done = true;
            Tell();
        }
        Ended();
        return;
    }
    const auto dir = std::make_shared<Dir>(opened);
    // A device no mount point known has: a share mounted since the table was read.
    if (struct stat status{}; ::fstat(::dirfd(opened), &status) == 0) {
        bool stranger = false;
        {
            Unanswered& pending = Pending();
            const std::lock_guard guard(pending.lock);
            stranger = !pending.devices.isEmpty() && !pending.devices.contains(status.st_dev) &&
                       !pending.strangers.contains(status.st_dev);
            if (stranger) pending.strangers.append(status.st_dev);
        }
        if (stranger) ReadMountsAgain();
    }
    {
        const std::lock_guard guard(m_lock);
        m_opened = true;
        Tell();
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(opened);
        if (!entry) break;
        const QByteArray name(entry->d_name);
        // Hidden entries are left out.
        if (name.startsWith('.')) continue;
        if (entry->d_type == DT_DIR) {
            const QString decoded = Decoded(name);
            if (decoded.isEmpty()) continue;
            const std::lock_guard guard(m_lock);
            m_names.append(decoded);
            Tell();
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            const std::lock_guard guard(m_lock);
            m_unknown.append(name);
        }
    }
    const int readError = errno;
    {
        const std::lock_guard guard(m_lock);
        m_read = true;
        if (readError) m_error = readError;
        m_lastAnswer.start();
        ++m_lookers;
        Tell();
    }
    // Every name is in before any entry is asked: a FUSE share that serves one call at a time in
    // a folder holds its names behind an entry that never answers.
    for (int more = 1; more < MostLookers; ++more)
        if (!LookerWanted(dir)) break;
    // The reader looks too: nothing waits for a looker the system refused.
    Look(dir);
}

bool FolderListing::LookerWanted(const std::shared_ptr<Dir>& dir) {
    {
        const std::lock_guard guard(m_lock);
        if (m_unknown.size() < m_lookers) return false;
        ++m_lookers;
    }
    if (Spawn([self = shared_from_this(), dir] { self->Look(dir); })) return true;
    const std::lock_guard guard(m_lock);
    --m_lookers;
    return false;
}

// On a looker's thread: the status of the entries not looked at yet, one at a time; the last
// looker out, once every name came, ends the listing.
void FolderListing::Look(const std::shared_ptr<Dir>& dir) {
    for (;;) {
        QByteArray name;
        {
            const std::lock_guard guard(m_lock);
            if (m_unknown.isEmpty()) {
                --m_lookers;
                if (!m_read || m_lookers > 0 || m_done) return;
                m_done = true;
                Tell();
                break;
            }
            name = m_unknown.takeFirst();
            m_looking.append(name);
            Tell(); // the status line names the entry awaited
        }
        const QString decoded = Decoded(name);
        struct stat status {};
        const bool folder = !decoded.isEmpty() &&
                            StatusFailure(m_folder + (m_folder.endsWith('/') ? "" : "/") +
                                          decoded) == 0 &&
                            ::fstatat(::dirfd(dir->dir), name.constData(), &status, 0) == 0 &&
                            S_ISDIR(status.st_mode);
        const std::lock_guard guard(m_lock);
        m_looking.removeOne(name);
        m_lastAnswer.start();
        if (folder) m_names.append(decoded);
        Tell();
    }
    Ended();
}

struct FolderMaking::State {
    std::mutex lock;
    QObject* context = nullptr; // none once forgotten
    std::function<void(const FileResult&)> made;
};

namespace {

// The folders being made in the system now: one that does not answer is not asked again.
struct Making {
    std::mutex lock;
    QStringList paths;
};
Making& MakingNow() {
    static auto* making = new Making; // threads left in the system may outlive the statics
    return *making;
}

void TellMade(const std::shared_ptr<FolderMaking::State>& state, const FileResult& result) {
    const std::lock_guard guard(state->lock);
    if (!state->context) return;
    QMetaObject::invokeMethod(
        state->context,
        [state, result] {
            std::function<void(const FileResult&)> made;
            {
                const std::lock_guard guard(state->lock);
                if (!state->context) return;
                made = std::move(state->made);
                state->context = nullptr;
            }
            if (made) made(result);
        },
        Qt::QueuedConnection);
}

} // namespace

std::shared_ptr<FolderMaking> FolderMaking::Begin(const QString& path, QObject* context,
                                                  std::function<void(const FileResult&)> made) {
    auto state = std::make_shared<State>();
    state->context = context;
    state->made = std::move(made);
    auto making = std::make_shared<FolderMaking>(state);
    {
        Making& now = MakingNow();
        const std::lock_guard guard(now.lock);
        if (now.paths.contains(path)) {
            TellMade(state, FileResult{EBUSY, SystemErrorText(EBUSY), {}});
            return making;
        }
        now.paths.append(path);
    }
    const auto over = [path] {
        Making& now = MakingNow();
        const std::lock_guard guard(now.lock);
        now.paths.removeOne(path);
    };
    if (!Spawn([state, path, over] {
            const FileResult result = MakeNewFolder(path);
            over();
            TellMade(state, result);
        })) {
        over();
        TellMade(state, FileResult{EAGAIN, SystemErrorText(EAGAIN), {}});
    }
    return making;
}

void FolderMaking::Forget() {
    const std::lock_guard guard(m_state->lock);
    m_state->context = nullptr;
    m_state->made = nullptr;
}

} // namespace platform
