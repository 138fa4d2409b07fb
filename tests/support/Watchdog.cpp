/*
 * Runs a test's rescue action once its time is up, then fails the test once, at the source line
 * that made the watchdog. On the event loop, a single-shot timer does both. On its own thread, it
 * waits on a condition variable that Stop can end early, acts at once, and queues the failure to
 * the timer's thread.
 */
#include "support/Watchdog.h"

#include <QTest>

#include <chrono>

namespace testsupport {

namespace {

std::atomic<int> live{0};

} // namespace

Watchdog::Watchdog(int ms, QString what, std::function<void()> action, On on,
                   std::source_location where)
    : m_ms(ms), m_what(std::move(what)), m_action(std::move(action)), m_where(where) {
    ++live;
    if (on == On::EventLoop) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            fire();
            tell();
        });
        m_timer.start(ms);
        return;
    }
    m_thread = std::thread([this] {
        {
            std::unique_lock guard(m_lock);
            // True when Stop set m_stopping in time, so the watch ends without acting.
            if (m_stopped.wait_for(guard, std::chrono::milliseconds(m_ms),
                                   [this] { return m_stopping; }))
                return;
        }
        fire();
        // Told as soon as the test's thread runs its event loop again, or at the latest when
        // the watch ends; the timer takes the call away with it.
        QMetaObject::invokeMethod(&m_timer, [this] { tell(); }, Qt::QueuedConnection);
    });
}

Watchdog::~Watchdog() {
    Stop();
    --live;
}

void Watchdog::Stop() {
    m_timer.stop();
    if (m_thread.joinable()) {
        {
            const std::lock_guard guard(m_lock);
            m_stopping = true;
        }
        m_stopped.notify_all();
        m_thread.join();
    }
    // This runs after the thread is joined, so a watch that fired fails the test here at the
    // latest. m_told keeps the failure to one.
    if (m_fired) tell();
}

int Watchdog::Live() {
    return live;
}

void Watchdog::fire() {
    m_fired = true;
    if (m_action) m_action();
}

void Watchdog::tell() {
    if (m_told) return;
    m_told = true;
    const QString message = QStringLiteral("The watchdog had to act after %1 ms: %2")
                                .arg(m_ms)
                                .arg(m_what);
    QTest::qFail(qPrintable(message), m_where.file_name(), int(m_where.line()));
}

} // namespace testsupport
