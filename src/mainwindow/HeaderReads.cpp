#include "mainwindow/HeaderReads.h"

#include "app/DamageReasons.h"
#include "platform/FileOps.h"
#include "platform/FolderListing.h"
#include "platform/WorkerThreads.h"

#include <QHash>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace {

// How long a read may bring nothing, beyond what its own pace and its share's explain, before
// its reader goes on to the next file: a header on a slow disk takes a moment.
constexpr qint64 kStuckAfterMs = 1000;
// How often the reads are looked at.
constexpr int kLookMs = 100;
// The reads a device may hold unanswered while it answers other calls: enough for the files an
// on-demand share has not fetched yet, or never answers, ahead of those it answers at once; few
// enough that a share that opens every file and reads none holds a few dozen reads, not one per
// file.
constexpr int kMostOnAnsweringDevice = 64;

// The reads of one folder read that wait on their files at once.
int Readers() {
    return std::max(1, QThread::idealThreadCount());
}

// A device that answers nothing (a share gone): every further read would wait as those do, so it
// holds its readers' reads and as many set aside, however many files are tried. Whether it
// answers anything at all is then asked of it, one ask at a time: the status of the next file
// waiting for a place. A share whose files' opens or reads never answer (an on-demand share's
// files not fetched yet) still answers that, and has the places of a device that answers for a
// moment after each answer, so the files behind the silent ones are reached; a share gone answers
// it no more than the rest, and the ask holds one thread.
int MostOnSilentDevice() {
    return 2 * Readers();
}

qint64 Now() {
    return platform::ReadProgress::Now();
}

// One file's header read, from its begin until the system answers it: it may outlive the folder
// read that began it, and answer a later one of the same file.
struct Probe {
    platform::FolderItem file;
    QString path;
    QString device;
    platform::ReadProgress read;
    qint64 began = 0;
    bool aside = false; // holds no reader's place: given to the next file, or its read left
    std::weak_ptr<HeaderReader::State> reader; // the read whose reader it holds, unless aside
    // Every folder read awaiting its answer, with the index it gave the file.
    std::vector<std::pair<std::weak_ptr<HeaderReader::State>, qsizetype>> awaiting;
};

// Every header read in the system, whatever folder read began it. Never destroyed: a read that
// answers at the program's very end still finds it.
struct Reads {
    std::mutex lock;
    std::vector<std::shared_ptr<Probe>> unanswered;
    std::vector<std::weak_ptr<HeaderReader::State>> reading; // folder reads not left
    QHash<QString, qint64> lastAnswer; // by device: when one of its reads last answered
    // By device: when the ask of a file's status went to it, until it answers (one at a time, so
    // a share gone holds one such thread however often its folders are chosen); when one last
    // answered.
    QHash<QString, qint64> statusAsked;
    QHash<QString, qint64> statusAnswered;
    QThreadPool* pool = nullptr; // none once one lost a thread to the system
    std::atomic<int> timesAllWaited{0};
    std::atomic<int> answersLeft{0};
};

Reads& reads() {
    static Reads* r = new Reads;
    return *r;
}

} // namespace

struct HeaderReader::State {
    struct Slot {
        std::shared_ptr<Probe> probe; // its read, once begun here or found in the system
        bool done = false;
        platform::PictureInfo info;
    };
    QList<platform::FolderItem> files;
    QString device; // the folder's
    std::vector<Slot> entries;
    std::vector<qsizetype> answered; // done, not yet taken
    std::condition_variable changed;
    qsizetype next = 0; // no file before it waits for a place
    int reading = 0;    // its readers in a read: begun, not answered, not set aside
    bool left = false;
    const qint64 began = Now();
    qint64 lastAnswer = began; // when one of its files last answered
};

namespace {

using State = HeaderReader::State;

// Under the lock, each below.

int HeldOn(const Reads& r, const QString& device) {
    return int(std::count_if(r.unanswered.cbegin(), r.unanswered.cend(),
                             [&device](const auto& probe) { return probe->device == device; }));
}

// Whether s's device answered a file's status a moment ago, since s began.
bool AnswersStatus(const Reads& r, const State& s, qint64 now) {
    const qint64 answered = r.statusAnswered.value(s.device, -1);
    return answered >= s.began && now - answered <= kStuckAfterMs;
}

// Whether a file's status asked of device within boundMs is on its way.
bool StatusAsked(const Reads& r, const QString& device, qint64 boundMs, qint64 now) {
    const qint64 asked = r.statusAsked.value(device, -1);
    return asked >= 0 && now - asked <= boundMs;
}

// How many reads s's device may hold. One that answered nothing since its newest read began (an
// open, bytes, an end), nor a file's status a moment ago, answers nothing at all.
int PlacesOn(const Reads& r, const State& s) {
    if (AnswersStatus(r, s, Now())) return kMostOnAnsweringDevice;
    const QString& device = s.device;
    qint64 newest = -1;
    qint64 answer = r.lastAnswer.value(device, -1);
    for (const auto& probe : r.unanswered) {
        if (probe->device != device) continue;
        newest = std::max(newest, probe->began);
        answer = std::max(answer, probe->read.LastAnswered());
    }
    return newest < 0 || answer >= newest ? kMostOnAnsweringDevice : MostOnSilentDevice();
}

// The first file of s that waits for a place, -1 when none does.
qsizetype NextWaiting(const State& s) {
    for (auto n = size_t(s.next); n < s.entries.size(); ++n)
        if (!s.entries[n].done && !s.entries[n].probe) return qsizetype(n);
    return -1;
}

void Deliver(State& s, qsizetype n, const platform::PictureInfo& info, qint64 now) {
    State::Slot& slot = s.entries[size_t(n)];
    if (slot.done) return;
    slot.done = true;
    slot.info = info;
    s.answered.push_back(n);
    s.lastAnswer = now;
}

// The files of s that may begin now: while it has a reader free and their device a place.
std::vector<std::shared_ptr<Probe>> TakePlaces(Reads& r, const std::shared_ptr<State>& s) {
    std::vector<std::shared_ptr<Probe>> begun;
    while (!s->left && s->reading < Readers() && s->next < qsizetype(s->entries.size())) {
        State::Slot& slot = s->entries[size_t(s->next)];
        if (slot.done || slot.probe) {
            ++s->next;
            continue;
        }
        if (HeldOn(r, s->device) >= PlacesOn(r, *s)) break;
        auto probe = std::make_shared<Probe>();
        probe->file = s->files.at(s->next);
        probe->path = probe->file.NativePath();
        probe->device = s->device;
        probe->began = Now();
        probe->reader = s;
        probe->awaiting.emplace_back(s, s->next);
        slot.probe = probe;
        r.unanswered.push_back(probe);
        ++s->reading;
        ++s->next;
        begun.push_back(std::move(probe));
    }
    return begun;
}

void Begin(const std::shared_ptr<State>& s, std::vector<std::shared_ptr<Probe>> probes);

// On a reader: the read is over, whatever it found; its place, and its reader, go to the files
// waiting for one.
void Answered(const std::shared_ptr<Probe>& probe, const platform::PictureInfo& info) {
    Reads& r = reads();
    std::vector<std::shared_ptr<State>> told;
    std::vector<std::pair<std::shared_ptr<State>, std::vector<std::shared_ptr<Probe>>>> next;
    {
        const std::lock_guard guard(r.lock);
        std::erase(r.unanswered, probe);
        const qint64 now = Now();
        r.lastAnswer.insert(probe->device, now);
        const std::shared_ptr<State> reader = probe->reader.lock();
        if (!reader || reader->left)
            ++r.answersLeft;
        else if (!probe->aside)
            --reader->reading;
        for (const auto& [awaiting, n] : probe->awaiting)
            if (const std::shared_ptr<State> s = awaiting.lock(); s && !s->left) {
                Deliver(*s, n, info, now);
                told.push_back(s);
            }
        for (const auto& weak : r.reading)
            if (const std::shared_ptr<State> s = weak.lock())
                next.emplace_back(s, TakePlaces(r, s));
    }
    for (const auto& s : told)
        s->changed.notify_all();
    for (auto& [s, probes] : next)
        Begin(s, std::move(probes));
}

// The probes not handed to a reader and every file of s not begun: the system gave no thread
// for them, and they are left out, saying why.
void Refuse(const std::shared_ptr<State>& s, const std::vector<std::shared_ptr<Probe>>& probes) {
    platform::PictureInfo refused;
    refused.error = ZuvadResize::NoThreadReason();
    Reads& r = reads();
    std::vector<std::shared_ptr<State>> told{s};
    {
        const std::lock_guard guard(r.lock);
        const qint64 now = Now();
        for (const auto& probe : probes) {
            std::erase(r.unanswered, probe);
            if (probe->reader.lock() == s && !probe->aside) --s->reading;
            for (const auto& [awaiting, n] : probe->awaiting)
                if (const std::shared_ptr<State> other = awaiting.lock(); other && !other->left) {
                    Deliver(*other, n, refused, now);
                    if (other != s) told.push_back(other);
                }
        }
        for (auto n = size_t(s->next); n < s->entries.size(); ++n)
            if (!s->entries[n].probe) Deliver(*s, qsizetype(n), refused, now);
        s->next = qsizetype(s->entries.size());
    }
    for (const auto& other : told)
        other->changed.notify_all();
}

// Starts job on the readers' pool; whether a thread took it.
bool StartOnPool(std::function<void()> job) {
    Reads& r = reads();
    QThreadPool* pool = nullptr;
    {
        const std::lock_guard guard(r.lock);
        if (!r.pool) {
            r.pool = new QThreadPool;
            // The reads in flight are bounded per device above, not by the pool.
            r.pool->setMaxThreadCount(1 << 16);
        }
        pool = r.pool;
    }
    const platform::Handed handed = platform::HandToPool([&] { pool->start(std::move(job)); });
    // The pool lost a thread to the system, which Qt counts busy for good: it is let go, never
    // deleted, and the next job gets a new one.
    if (handed == platform::Handed::RefusedInPool) {
        const std::lock_guard guard(r.lock);
        if (r.pool == pool) r.pool = nullptr;
    }
    return handed == platform::Handed::Yes;
}

void Begin(const std::shared_ptr<State>& s, std::vector<std::shared_ptr<Probe>> probes) {
    for (size_t i = 0; i < probes.size(); ++i) {
        if (StartOnPool([probe = probes[i]] {
                Answered(probe, platform::ProbePicture(probe->file, &probe->read));
            }))
            continue;
        Refuse(s, {probes.begin() + qsizetype(i), probes.end()});
        return;
    }
}

// Asks the status of file of device aside, and notes when it answers.
void AskStatus(const QString& device, const QString& file) {
    const bool taken = StartOnPool([device, file] {
        (void)platform::FolderItem(file).LookedAt();
        Reads& r = reads();
        const std::lock_guard guard(r.lock);
        r.statusAsked.remove(device);
        r.statusAnswered.insert(device, Now());
    });
    // No thread for it: the device keeps the places of one that answers nothing.
    if (!taken) {
        Reads& r = reads();
        const std::lock_guard guard(r.lock);
        r.statusAsked.remove(device);
    }
}

} // namespace

HeaderReader::HeaderReader(const QList<platform::FolderItem>& pictures)
    : m_state(std::make_shared<State>()), m_tick(std::make_unique<QTimer>()) {
    Reads& r = reads();
    r.timesAllWaited = 0;
    m_state->files = pictures;
    m_state->entries.resize(size_t(pictures.size()));
    if (!pictures.isEmpty())
        m_state->device = platform::MountedDeviceOf(pictures.first().NativePath());
    std::vector<std::shared_ptr<Probe>> begun;
    {
        const std::lock_guard guard(r.lock);
        // A file still read since an earlier folder read is not read again: its answer comes here.
        for (qsizetype n = 0; n < pictures.size(); ++n) {
            const QString path = pictures.at(n).NativePath();
            const auto found =
                std::find_if(r.unanswered.cbegin(), r.unanswered.cend(),
                             [&path](const auto& probe) { return probe->path == path; });
            if (found == r.unanswered.cend()) continue;
            m_state->entries[size_t(n)].probe = *found;
            (*found)->awaiting.emplace_back(m_state, n);
        }
        std::erase_if(r.reading, [](const auto& weak) { return weak.expired(); });
        r.reading.push_back(m_state);
        begun = TakePlaces(r, m_state);
    }
    Begin(m_state, std::move(begun));
    m_tick->setInterval(kLookMs);
    QObject::connect(m_tick.get(), &QTimer::timeout, [this] { Tick(); });
    m_tick->start();
}

HeaderReader::~HeaderReader() {
    Reads& r = reads();
    const std::lock_guard guard(r.lock);
    m_state->left = true;
    m_state->reading = 0;
    for (const auto& probe : r.unanswered)
        if (probe->reader.lock() == m_state) probe->aside = true;
    std::erase_if(r.reading, [this](const auto& weak) {
        const auto s = weak.lock();
        return !s || s == m_state;
    });
}

void HeaderReader::Tick() {
    Reads& r = reads();
    const qint64 now = Now();
    std::vector<std::shared_ptr<Probe>> begun;
    QString asked; // the file whose status is asked of its device, if any
    const QString& device = m_state->device;
    {
        const std::lock_guard guard(r.lock);
        for (const auto& probe : r.unanswered)
            if (!probe->aside && probe->reader.lock() == m_state &&
                probe->read.Stuck(kStuckAfterMs, now)) {
                probe->aside = true;
                probe->read.GivenUp();
                --m_state->reading;
            }
        begun = TakePlaces(r, m_state);
        const qsizetype waiting = NextWaiting(*m_state);
        if (begun.empty() && !m_state->left && waiting >= 0) {
            ++r.timesAllWaited;
            if (m_state->reading < Readers() && HeldOn(r, device) >= MostOnSilentDevice() &&
                !r.statusAsked.contains(device)) {
                asked = m_state->files.at(waiting).NativePath();
                r.statusAsked.insert(device, now);
            }
        }
    }
    Begin(m_state, std::move(begun));
    if (!asked.isEmpty()) AskStatus(device, asked);
}

std::vector<HeaderReader::Answer> HeaderReader::TakeAnswered(const bool& left, bool wait) {
    std::vector<Answer> answers;
    Reads& r = reads();
    std::unique_lock lock(r.lock);
    if (left) return answers;
    if (wait && m_state->answered.empty())
        m_state->changed.wait_for(lock, std::chrono::milliseconds(20));
    std::sort(m_state->answered.begin(), m_state->answered.end());
    answers.reserve(m_state->answered.size());
    for (const qsizetype n : m_state->answered)
        answers.push_back({n, m_state->entries[size_t(n)].info});
    m_state->answered.clear();
    return answers;
}

qsizetype HeaderReader::Awaited() const {
    const std::lock_guard guard(reads().lock);
    qsizetype waiting = -1;
    for (size_t n = 0; n < m_state->entries.size(); ++n) {
        const State::Slot& slot = m_state->entries[n];
        if (slot.done) continue;
        if (slot.probe) return qsizetype(n);
        if (waiting < 0) waiting = qsizetype(n);
    }
    return waiting;
}

bool HeaderReader::Silent(qsizetype n, qint64 boundMs) const {
    const std::lock_guard guard(reads().lock);
    const auto& probe = m_state->entries[size_t(n)].probe;
    return probe && probe->read.Silent(boundMs);
}

bool HeaderReader::GiveUpWhenSilent(qint64 boundMs) const {
    const qint64 now = Now();
    Reads& r = reads();
    const std::lock_guard guard(r.lock);
    const State& s = *m_state;
    if (!s.answered.empty() || now - s.lastAnswer <= boundMs) return false;
    // A file waits for a place that comes at once only where a reader is free and its device has
    // room; one held by reads that bring nothing comes when the system answers, if ever.
    const bool placeComes = s.reading < Readers() && (HeldOn(r, s.device) < PlacesOn(r, s) ||
                                                      StatusAsked(r, s.device, boundMs, now));
    bool awaited = false;
    for (const State::Slot& slot : s.entries) {
        if (slot.done) continue;
        if (slot.probe ? !slot.probe->read.QuietFor(boundMs, now) : placeComes) return false;
        awaited = true;
    }
    return awaited;
}

std::vector<HeaderReader::Unanswered> HeaderReader::NotAnswered() const {
    std::vector<Unanswered> files;
    const std::lock_guard guard(reads().lock);
    for (size_t n = 0; n < m_state->entries.size(); ++n)
        if (!m_state->entries[n].done)
            files.push_back({qsizetype(n), m_state->entries[n].probe != nullptr});
    return files;
}

int HeaderReader::TimesAllWaited() {
    return reads().timesAllWaited.load();
}

int HeaderReader::AnswersLeft() {
    return reads().answersLeft.load();
}

int HeaderReader::InTheSystem() {
    const std::lock_guard guard(reads().lock);
    return int(reads().unanswered.size());
}
