// Writes the preferences file on a thread of its own: the window never waits for the disk. The
// writes keep their order, and one asked for while another is on its way replaces any content
// still waiting, so the file ends with the latest content and no more writes than needed.
#pragma once

#include "platform/FileOps.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class PreferencesWriter : public QObject {
    Q_OBJECT
public:
    // Told on the window's thread, once the last content asked for was written or refused;
    // succeededBefore says an earlier write of the same run of writes went through.
    using Report = std::function<void(const QString& path, const platform::FileResult& result,
                                      bool succeededBefore)>;

    explicit PreferencesWriter(Report report);
    ~PreferencesWriter() override;

    // Queues content for path and returns at once. The folder, when given, is made first where it
    // is missing; a failure to make it is reported with the folder's path.
    void Write(const QString& path, const QByteArray& content, const QString& folder = {});
    // Waits until every queued content is written or refused, then reports it here: the end of
    // the program waits for the last write, however long the disk takes, and loses nothing.
    void WaitForAll();
    // A write is on its way or waiting.
    bool Busy();

private:
    struct Job {
        QString path;
        QByteArray content;
        QString folder;
    };
    struct Outcome {
        QString path;
        platform::FileResult result;
        bool succeededBefore = false;
    };

    void run();
    // Gives the report of the last write, when it was not given yet.
    void deliver();

    Report m_report;
    std::mutex m_lock;
    std::condition_variable m_idle;
    std::optional<Job> m_waiting;
    std::optional<Outcome> m_unreported;
    bool m_succeeded = false; // a write went through since the last report
    bool m_running = false;
    std::thread m_thread;
};
