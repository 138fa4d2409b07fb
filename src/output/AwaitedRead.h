// A picture's render as its worker and the window's thread both see it, for the jobs that read
// pictures on a pool (the save run, the print job): whether its file's read has answered, and
// whether the job left it while it had not. A read on a share may never return: such a render is
// never waited for once the user leaves; it keeps its worker, and its pool gets one worker more
// until it comes back, so the renders after it still run.
#pragma once

#include "platform/FileOps.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QThreadPool;
namespace platform {
class Label;
}

namespace output {

// How long a read, and its share, must have brought nothing before it is named as waited for,
// or as not answering when Stop leaves it: a read on a slow disk takes a moment, one that takes
// a second is worth telling.
inline constexpr qint64 kSilenceBeforeNamingMs = 1000;

class RenderWatch {
public:
    // Handed to the render as SaveRowInput::read: done once its file's bytes are in memory, the
    // bytes counted as they come.
    platform::ReadProgress read;

    // On the worker: the render begins its work, and is done with it. pool is the one it runs
    // on, which gives back the worker it got when the render was left.
    void Begin();
    void End(QThreadPool& pool);

    // On the window's thread: the render has begun and its read has not answered yet.
    bool InItsRead() const;
    // In its read, which has brought nothing for longer than boundMs and than its own pace
    // explains: a read still bringing bytes, however slowly, is no read that does not answer.
    bool Silent(qint64 boundMs) const { return InItsRead() && read.Silent(boundMs); }
    // Leaves the render in its read: nothing waits for it any more. False when it is not in
    // its read (not begun, read, or done).
    bool Leave(QThreadPool& pool);
    // It was left, whether it has come back since or not.
    bool Left() const { return (m_state.load() & LeftInRead) != 0; }
    // Left, and not back yet: its worker is still held.
    bool Held() const { return m_state.load() == (BegunFlag | LeftInRead); }
    bool Begun() const { return (m_state.load() & BegunFlag) != 0; }
    bool Done() const { return (m_state.load() & DoneFlag) != 0; }

private:
    enum Flag { BegunFlag = 1, LeftInRead = 2, DoneFlag = 4 };
    std::atomic<int> m_state{0};
};

// Names on the main window's count line the file a job waits on, once its read is silent (nothing
// has come for a second, and for longer than the read's own pace explains), and puts the line
// back as it was when bytes come, the read answers or the job goes on. Where its share went
// silent on another read, which it waits behind (a share that answers one request at a time, held
// by the current picture's read), the line names that read's file: the one that does not answer.

class AwaitedReadLine : public QObject {
public:
    AwaitedReadLine();
    ~AwaitedReadLine() override;
    // Watches the render of the picture file at path, in place of the one watched before.
    void Watch(std::shared_ptr<const RenderWatch> watch, const QString& path);
    // Watches nothing; the line as it was.
    void Clear();
    // The line names the file now: nothing of its read has come for a second.
    bool Named() const { return m_shown; }

private:
    void Look();
    void PutBack();

    QTimer m_timer;
    std::shared_ptr<const RenderWatch> m_watch;
    QString m_path;
    bool m_shown = false;
    QString m_named; // the file the line names while shown
    // The line as it was: what it said, in the words then in force, or its text.
    std::function<void(platform::Label&)> m_said;
    QString m_text;
    QString m_tip;
    bool m_visible = false;
};

} // namespace output
