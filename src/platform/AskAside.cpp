#include "platform/AskAside.h"

#include "platform/System.h"
#include "platform/WorkerThreads.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

namespace {

// One question on its way: begun by its worker, or refused before it began, never both. Over
// once answered or refused.
struct Question {
    enum class State { Waiting, Begun, Answered, Refused };
    std::mutex lock;
    std::condition_variable done;
    State state = State::Waiting;
    std::atomic<bool> left = false; // its caller went on: not begun yet, it never acts
    bool ran = false;                // it was done (on its worker, before Answer)
    std::function<void(bool answered)> ended; // told once, on the thread that ends it
    std::function<void(bool ran)> late;       // its caller left it: told on the window's thread

    // Its caller goes on without it: late is told once it is over (at once when it just was).
    void Leave(std::function<void(bool ran)> then) {
        bool over = false;
        bool answered = false;
        {
            const std::lock_guard guard(lock);
            left = true;
            over = state == State::Answered || state == State::Refused;
            answered = ran && state == State::Answered;
            if (!over) late = std::move(then);
        }
        if (over && then) TellLate(std::move(then), answered);
    }

    // On its worker: false when it was refused first, and then it never acts.
    bool Begin() {
        const std::lock_guard guard(lock);
        if (state != State::Waiting) return false;
        state = State::Begun;
        return true;
    }
    bool Waiting() {
        const std::lock_guard guard(lock);
        return state == State::Waiting;
    }
    // False when it had begun: only a question not begun yet can be refused.
    bool Refuse() { return Finish(State::Waiting, State::Refused); }
    void Answer() { Finish(State::Begun, State::Answered); }

    // How it ended, once over; waits up to ms for that first.
    std::optional<Asked> Over(int ms) {
        std::unique_lock guard(lock);
        done.wait_for(guard, std::chrono::milliseconds(ms),
                      [this] { return state == State::Answered || state == State::Refused; });
        if (state == State::Answered) return Asked::Answered;
        if (state == State::Refused) return Asked::Refused;
        return std::nullopt;
    }

    // then, on the window's thread, unless the application object has gone.
    static void TellLate(std::function<void(bool)> then, bool ran);

private:
    bool Finish(State from, State to) {
        std::function<void(bool)> leftThen;
        {
            const std::lock_guard guard(lock);
            if (state != from) return false;
            state = to;
            leftThen = std::move(late);
        }
        done.notify_all();
        if (ended) ended(to == State::Answered);
        if (leftThen) TellLate(std::move(leftThen), ran);
        return true;
    }
};

// What tells the window's thread about questions left behind; gone with the application object.
std::mutex lateLock;
QObject* lateReceiver = nullptr;

void Question::TellLate(std::function<void(bool)> then, bool ran) {
    const std::lock_guard guard(lateLock);
    if (!lateReceiver) return;
    QMetaObject::invokeMethod(
        lateReceiver, [then = std::move(then), ran] { then(ran); }, Qt::QueuedConnection);
}

// Made on the window's thread by the first question asked there.
void KeepLateReceiver() {
    const std::lock_guard guard(lateLock);
    if (lateReceiver || !qApp) return;
    lateReceiver = new QObject(qApp);
    QObject::connect(lateReceiver, &QObject::destroyed, [] {
        const std::lock_guard gone(lateLock);
        lateReceiver = nullptr;
    });
}

// How long a question worker that has answered stays for the next question.
constexpr int IdleWorkerMs = 2000;
std::atomic<bool> g_keepIdleWorkers{false};

QThreadPool* NewPool() {
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(g_keepIdleWorkers ? -1 : IdleWorkerMs);
    return pool;
}

int Ceiling() {
    static const int ceiling = std::max(2, QThread::idealThreadCount());
    return ceiling;
}

// The questions' workers: a pool of their own, never destroyed, since a question left in the
// system keeps its worker until the system answers, maybe after the program's statics are gone.
// Each question brings its own worker and gives it back, so one that hangs holds no other behind
// it; up to a ceiling, so a share where nothing answers holds a handful of workers however often
// the user asks, and a question past it waits for one of them as a read waits for its share.
class QuestionWorkers {
public:
    static QuestionWorkers& Get() {
        static auto* workers = new QuestionWorkers;
        return *workers;
    }

    // Hands run to a worker; false when the system gave no thread, and the question is refused.
    bool Hand(const std::shared_ptr<Question>& question, std::function<void()> run) {
        auto task = [this, question, run = std::move(run)] {
            if (!question->Begin()) return; // refused meanwhile, its worker given back then
            if (!question->left) {
                run();
                question->ran = true;
            }
            question->Answer();
            GiveBack();
        };
        std::unique_lock guard(m_lock);
        // Raising the ceiling may start a thread for a question waiting in the pool: watched too.
        const Handed handed = HandToPool([&] {
            std::erase_if(m_notBegun, [](const std::weak_ptr<Question>& q) {
                const auto alive = q.lock();
                return !alive || !alive->Waiting();
            });
            m_notBegun.push_back(question);
            ++m_inFlight;
            Fit();
            m_pool->start(std::move(task));
        });
        if (handed == Handed::Yes) return true;
        if (handed == Handed::Refused) {
            guard.unlock();
            question->Refuse(); // nothing was handed over
            return false;
        }
        // Qt counts the refused thread busy for good and drops the question it was for, maybe
        // one that waited: that pool is let go, and every question not begun is refused.
        m_pool = NewPool();
        for (const std::weak_ptr<Question>& waiting : std::exchange(m_notBegun, {}))
            if (const auto refused = waiting.lock(); refused && refused->Refuse()) --m_inFlight;
        Fit();
        return false;
    }

    void KeepIdle(bool keep) {
        const std::lock_guard guard(m_lock);
        g_keepIdleWorkers = keep;
        m_pool->setExpiryTimeout(keep ? -1 : IdleWorkerMs);
    }

private:
    QuestionWorkers() = default;

    void GiveBack() {
        const std::lock_guard guard(m_lock);
        --m_inFlight;
        Fit();
    }

    void Fit() { m_pool->setMaxThreadCount(std::clamp(m_inFlight, 1, Ceiling())); }

    std::mutex m_lock;
    QThreadPool* m_pool = NewPool();
    int m_inFlight = 0; // questions handed over and not over yet
    std::vector<std::weak_ptr<Question>> m_notBegun;
};

AsideTeller& Teller() {
    static AsideTeller teller;
    return teller;
}

quint64 g_leaves = 0; // how many times the questions waited for were left
int g_waiting = 0;    // questions the window's thread waits for, nested ones included
QString g_waitedFor;  // the innermost one's file

// What waits for the window's thread to wait for no question.
std::vector<std::pair<QPointer<QObject>, std::function<void()>>>& Afterwards() {
    static std::vector<std::pair<QPointer<QObject>, std::function<void()>>> afterwards;
    return afterwards;
}

// Posted, so that the act that waited runs on with its answer first.
void RunAfterwards() {
    for (auto& [context, then] : std::exchange(Afterwards(), {}))
        if (context) QTimer::singleShot(0, context.data(), std::move(then));
}

bool ClosesOnly(QWindow*, QEvent* event) {
    return event->type() == QEvent::Close;
}

// The wait before the window goes on: most questions are answered well within it, so the
// handler that asked runs on without letting anything else run inside it.
constexpr int AtOnceMs = 20;
// Unanswered this long, the question is named on the window, as a folder read names a file.
constexpr qint64 NamedAfterMs = 100;

} // namespace

void SetAsideTeller(AsideTeller teller) {
    Teller() = std::move(teller);
}

void KeepIdleQuestionWorkers(bool keep) {
    QuestionWorkers::Get().KeepIdle(keep);
}

void LeaveQuestionsAside() {
    if (g_waiting > 0) ++g_leaves;
}

bool AskingAside() {
    return g_waiting > 0;
}

QString QuestionWaitedFor() {
    return g_waiting > 0 ? g_waitedFor : QString();
}

void AfterQuestionsAside(QObject* context, std::function<void()> then) {
    Afterwards().emplace_back(context, std::move(then));
    if (g_waiting == 0) RunAfterwards();
}

void AfterQuestionsAndBoxes(QObject* context, std::function<void()> then) {
    AfterQuestionsAside(context, [context, then = std::move(then)]() mutable {
        // An act may ask again, or bring a box with its answer, or the user may have opened a
        // dialog: each is answered first. An act that goes on with its answer may yield (the
        // marks put back one picture at a time): it ends first, or what follows would find its
        // work half done.
        if (AskingAside())
            AfterQuestionsAndBoxes(context, std::move(then));
        else if (QApplication::activeModalWidget() || HeldInputPending())
            QTimer::singleShot(50, context, [context, then = std::move(then)]() mutable {
                AfterQuestionsAndBoxes(context, std::move(then));
            });
        else
            then();
    });
}

Asked RunAside(const QString& name, std::function<void()> run,
               std::function<void(bool ran)> late) {
    if (!QCoreApplication::instance() || QThread::currentThread() != qApp->thread()) {
        run();
        return Asked::Answered;
    }
    if (late) KeepLateReceiver();
    auto question = std::make_shared<Question>();
    if (!QuestionWorkers::Get().Hand(question, std::move(run))) return Asked::Refused;
    if (const std::optional<Asked> over = question->Over(AtOnceMs)) return *over;

    const quint64 leaves = g_leaves;
    ++g_waiting;
    const QString outer = std::exchange(g_waitedFor, name);
    // Asked inside a wait that already lets its own commands through (a folder read), those act.
    std::optional<LettingThrough> letting;
    if (!YieldsLetThrough()) letting.emplace(Teller().leaves ? Teller().leaves : ClosesOnly);
    QElapsedTimer since;
    since.start();
    bool told = false;
    // Refused meanwhile too: a question asked during this wait may find the pool refused.
    std::optional<Asked> over;
    for (;;) {
        if ((over = question->Over(0))) break;
        if (g_leaves != leaves) break;
        if (!told && since.elapsed() >= NamedAfterMs) {
            told = true;
            if (Teller().waiting) Teller().waiting(name);
        }
        Yield();
        if (g_leaves == leaves && (over = question->Over(AtOnceMs))) break;
    }
    --g_waiting;
    g_waitedFor = outer;
    if (!over) question->Leave(std::move(late));
    if (told && Teller().answered) Teller().answered();
    if (g_waiting == 0) RunAfterwards();
    return over.value_or(Asked::Left);
}

void RunAsideThen(QObject* context, std::function<void()> run,
                  std::function<void(bool answered)> then) {
    auto promise = std::make_shared<QPromise<bool>>();
    auto* watcher = new QFutureWatcher<bool>(context);
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, context,
                     [watcher, then = std::move(then)] {
                         watcher->deleteLater();
                         const QFuture<bool> future = watcher->future();
                         then(future.resultCount() > 0 && future.result());
                     });
    watcher->setFuture(promise->future());
    promise->start();
    auto question = std::make_shared<Question>();
    question->ended = [promise](bool answered) {
        promise->addResult(answered);
        promise->finish();
    };
    QuestionWorkers::Get().Hand(question, std::move(run));
}

} // namespace platform
