#include "app/PreferencesWriter.h"

#include "platform/WorkerThreads.h"

#include <QFileInfo>
#include <QMetaObject>

#include <cerrno>

PreferencesWriter::PreferencesWriter(Report report) : m_report(std::move(report)) {}

PreferencesWriter::~PreferencesWriter() {
    std::unique_lock<std::mutex> guard(m_lock);
    m_idle.wait(guard, [this] { return !m_running; });
    guard.unlock();
    if (m_thread.joinable()) m_thread.join();
}

void PreferencesWriter::Write(const QString& path, const QByteArray& content,
                              const QString& folder) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_waiting = Job{path, content, folder};
    if (m_running) return; // the thread at work takes it next
    m_running = true;
    guard.unlock();
    // The thread before has left its loop: joining it waits for nothing more than its return.
    if (m_thread.joinable()) m_thread.join();
    if (platform::StartThread(m_thread, [this] { run(); })) return;
    // No thread for it: the write is refused, and told as any refused write is.
    guard.lock();
    m_waiting.reset();
    platform::FileResult refused;
    refused.error = EAGAIN;
    refused.reason = platform::ThreadRefusedReason();
    m_unreported = Outcome{path, refused, std::exchange(m_succeeded, false)};
    m_running = false;
    m_idle.notify_all();
    guard.unlock();
    QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
}

void PreferencesWriter::run() {
    std::unique_lock<std::mutex> guard(m_lock);
    while (m_waiting) {
        const Job job = std::move(*m_waiting);
        m_waiting.reset();
        guard.unlock();
        QString failedAt = job.path;
        platform::FileResult result;
        if (!job.folder.isEmpty() && !QFileInfo(job.folder).isDir()) {
            result = platform::MakeFolder(job.folder);
            if (!result) failedAt = job.folder;
        }
        if (result) result = platform::WriteFileWhole(job.path, job.content);
        guard.lock();
        if (result && m_waiting) m_succeeded = true;
        // Only the last write of a run of them is told: a later content on its way makes an
        // earlier failure moot, and a later failure is told by its own report.
        if (!m_waiting) {
            m_unreported = Outcome{failedAt, result, m_succeeded};
            m_succeeded = false;
            QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
        }
    }
    m_running = false;
    m_idle.notify_all();
}

void PreferencesWriter::WaitForAll() {
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_idle.wait(guard, [this] { return !m_running; });
    }
    if (m_thread.joinable()) m_thread.join();
    deliver();
}

bool PreferencesWriter::Busy() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_running;
}

void PreferencesWriter::deliver() {
    std::optional<Outcome> outcome;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        outcome.swap(m_unreported);
    }
    if (outcome && m_report) m_report(outcome->path, outcome->result, outcome->succeededBefore);
}
