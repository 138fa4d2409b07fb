// A test's guard against its own hang. Once its time is up it lets the stuck wait go on (lets
// held operations go, closes a box, leaves a read) and fails the test, saying what it had to do:
// a fault fails in seconds instead of holding ctest until its timeout. It belongs to the scope
// that makes it: its end stops it, so it never acts inside a later test.
#pragma once

#include <QString>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <source_location>
#include <thread>

namespace testsupport {

class Watchdog {
public:
    // Where the action runs once the time is up: on the test's thread, through its event loop
    // (a box, the window's state), or on a thread of its own, for a wait that blocks the test's
    // thread outright; that action must be safe on any thread (platform::releaseHeld).
    enum class On { EventLoop, OwnThread };

    Watchdog(int ms, QString what, std::function<void()> action, On on = On::EventLoop,
             std::source_location where = std::source_location::current());
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Ends the watch: what it guarded is over. Said at once when it had fired.
    void Stop();
    bool Fired() const { return m_fired; }

    // How many watchdogs exist now: none may be left once a test has ended.
    static int Live();

private:
    void fire();
    void tell();

    const int m_ms;
    const QString m_what;
    const std::function<void()> m_action;
    const std::source_location m_where;
    QTimer m_timer; // on the test's thread: the event loop's watch, and the road to tell it
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_stopped;
    bool m_stopping = false;
    std::atomic<bool> m_fired{false};
    bool m_told = false;
};

} // namespace testsupport
