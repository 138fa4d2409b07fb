#include "platform/AskAside.h"

#include "platform/System.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QThread>
#include <QThreadPool>
#include <QPointer>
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

struct Question {
    std::mutex lock;
    std::condition_variable done;
    bool answered = false;
    std::atomic<bool> left = false; // its caller went on: not begun yet, it never acts

    // True once answered; waits up to ms for it first.
    bool Answered(int ms) {
        std::unique_lock guard(lock);
        return done.wait_for(guard, std::chrono::milliseconds(ms), [this] { return answered; });
    }
};

// A pool of its own, never destroyed: a question left in the system keeps its worker until the
// system answers, maybe after the program's statics are gone. Each question brings its own
// worker and gives it back, so one that hangs holds no other behind it; up to a ceiling, so a
// share where nothing answers holds a handful of workers however often the user asks, and a
// question past it waits for one of them as a read waits for its share.
QThreadPool& Workers() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(2000);
        return p;
    }();
    return *pool;
}

int Ceiling() {
    static const int ceiling = std::max(2, QThread::idealThreadCount());
    return ceiling;
}

// Counts the questions begun and not yet over, and gives the pool a worker for each, up to the
// ceiling. A question that comes back late may find the statics gone: its lock never goes.
void CountQuestion(int change) {
    static auto* lock = new std::mutex;
    static int inFlight = 0;
    const std::lock_guard guard(*lock);
    inFlight += change;
    Workers().setMaxThreadCount(std::clamp(inFlight, 1, Ceiling()));
}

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

bool RunAside(const QString& name, std::function<void()> run) {
    if (!QCoreApplication::instance() || QThread::currentThread() != qApp->thread()) {
        run();
        return true;
    }
    auto question = std::make_shared<Question>();
    CountQuestion(1);
    Workers().start([question, run = std::move(run)] {
        if (!question->left) run();
        {
            const std::lock_guard guard(question->lock);
            question->answered = true;
        }
        question->done.notify_all();
        CountQuestion(-1);
    });
    if (question->Answered(AtOnceMs)) return true;

    const quint64 leaves = g_leaves;
    ++g_waiting;
    const QString outer = std::exchange(g_waitedFor, name);
    // Asked inside a wait that already lets its own commands through (a folder read), those act.
    std::optional<LettingThrough> letting;
    if (!YieldsLetThrough()) letting.emplace(Teller().leaves ? Teller().leaves : ClosesOnly);
    QElapsedTimer since;
    since.start();
    bool told = false;
    bool answered = false;
    for (;;) {
        if (question->Answered(0)) {
            answered = true;
            break;
        }
        if (g_leaves != leaves) break;
        if (!told && since.elapsed() >= NamedAfterMs) {
            told = true;
            if (Teller().waiting) Teller().waiting(name);
        }
        Yield();
        if (g_leaves == leaves && question->Answered(AtOnceMs)) {
            answered = true;
            break;
        }
    }
    --g_waiting;
    g_waitedFor = outer;
    if (!answered) question->left = true;
    if (told && Teller().answered) Teller().answered();
    if (g_waiting == 0) RunAfterwards();
    return answered;
}

void RunAsideThen(QObject* context, std::function<void()> run, std::function<void()> then) {
    CountQuestion(1);
    auto* watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, context,
                     [watcher, then = std::move(then)] {
                         watcher->deleteLater();
                         then();
                     });
    watcher->setFuture(QtConcurrent::run(&Workers(), [run = std::move(run)] {
        run();
        CountQuestion(-1);
    }));
}

} // namespace platform
