// The save run: writes checked pictures as JPEG files into a target folder or back into the
// source folder. A state machine on the GUI thread, one picture per step through the event loop,
// so the window, the timers and the Stop button stay alive. The run owns what it works on: at its
// start it takes the checked pictures by identity in the list's order, where it writes and its
// own stop flag, so a sort, a rename or any other change of the list while it goes on changes
// neither what it writes nor how it counts. The size choice and the print size are read for each
// picture, so a change made meanwhile reaches the pictures not yet written.
// The pixel work of the next pictures (decode, transforms, scaling, JPEG encoding into memory)
// runs ahead on a pool of its own, at most one picture per worker in flight and within a memory
// budget; the GUI thread takes each result in order, names it, asks the overwrite question and has
// it written. A picture whose record or settings changed after it was rendered is rendered again.
// One instance for the whole program (MW::EnregistreImages), run again for every save.
#pragma once

#include "imaging/JpegWriter.h"
#include "output/AwaitedRead.h"
#include "output/SaveRow.h"
#include "platform/FileOps.h"
#include "platform/FolderItem.h"
#include "platform/ItemIdentity.h"

// Qt
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

// Standard
#include <atomic>
#include <functional>
#include <memory>

// What a starter asks of a run.
struct SaveRunOrder {
    bool intoSourceFolder = false; // back into the source folder, at full size, unasked
    platform::FolderItem folder;   // where the files go
};

class Traitement : public QObject {
    Q_OBJECT
public:
    explicit Traitement(QObject* parent = nullptr);
    ~Traitement() override;

    bool IsRunning() const { return m_running; }
    // Where the run in progress, or the last one, writes.
    const platform::FolderItem& Folder() const { return m_order.folder; }
    // Takes the checked pictures as the list shows them now and starts; returns at once. False,
    // starting nothing, while a run is going on.
    bool Run(const SaveRunOrder& order);
    // The same, to the end before returning. The user's input is held back meanwhile, except the
    // Stop button and the window's close box, which stop the run.
    bool RunToEnd(const SaveRunOrder& order);
    // The Stop button shows at once that the run stops; the render in progress is given up
    // between its steps. A write in progress gets a second: then, unless its rename was already
    // issued, it is called off with nothing of it left on the disk. A rename under way is never
    // undone: the run waits for it (WaitingForWrite) and ends when it comes back, its picture
    // saved, so nothing of the run happens after its report. A picture whose file's read has
    // not answered half a second after Stop is not waited for: the run ends, naming it.
    void RequestStop();
    bool StopRequested() const { return m_stop; }
    // The last run reached its end with every picture it took written.
    bool Succeeded() const { return m_succeeded; }
    // The names of the pictures the last run did not write, in its order.
    const QStringList& NotSaved() const { return m_notSaved; }
    // The program ends: a run going on is stopped, work not started is dropped, and the pools are
    // waited for, so no worker outlives the window; except a render left in a read that has not
    // answered, which is never waited for (its pool is then never joined), and a write called off
    // before its rename, which may sit in the system for good (a hung share's flush): it is left
    // to itself, and the result is false (CalledOffWriteBack once it is back). Its new file has
    // no name, or one the next save in that folder removes.
    bool Shutdown();
    // The file whose write the run waits for, as WaitingForWrite named it, or empty.
    QString WaitsForWrite() const;
    // The user quits again while the run waits for a write: the run ends at once, without its
    // report, and leaves that write to the system: called off when its rename is not issued yet,
    // else never waited for again (nor joined by Shutdown).
    void Leave();
    // The last run ended by Leave.
    bool Left() const { return m_left; }

    // For tests: renders that began their work, since the program started.
    static int RendersStarted();
    // For tests: runs at the start of every render, on its worker, as the render's own work
    // would; empty for none. Set only while no run goes on.
    static void SetRenderProbe(std::function<void()> probe);
    // For tests: the most the renders under way were weighed to hold at once since the last call.
    static qint64 TakePeakCostInFlight();
    // The bytes the pictures in flight may hold; 0, the system's share (the default).
    void SetMemoryBudget(qint64 bytes);
    // For tests: true when no render and no write is in progress; a render left in its read
    // is no longer the run's.
    bool Idle() const;
    // A picture whose record the write in progress will describe: its transforms must not change
    // meanwhile, or the file would not hold what the canvas shows.
    bool WritingBack(int index) const;

signals:
    // The number of files written so far.
    void Progress(int written);
    // The run has taken its pictures and goes on from the event loop.
    void Started();
    void Ended();
    // The run waits for the write of the file named: stopped, for one whose rename is under way;
    // run to its end for its caller (RunToEnd), for one still going on after a second.
    void WaitingForWrite(const QString& fileName);
    // The write the run waited for came back; a stopped run's end follows.
    void WaitOver();
    // Quit or the close box while the run holds input back (RunToEnd): the run is stopping.
    void QuitAsked();
    // The called-off write Shutdown left to itself came back, having left nothing.
    void CalledOffWriteBack();

public:
    // What the run must know of a picture's target file before it writes it, asked on a worker:
    // on a busy share a file's status waits behind the reads.
    struct TargetLook {
        bool exists = false;
        bool ownFile = false;    // it is the picture's own file
        bool listedFile = false; // into a target folder: a listed picture's file (a hard link)
        QString listedPath;      // into the source folder: the listed picture whose file it is
    };
    struct ListedFiles;

private:
    // One picture the run took at its start.
    struct Planned {
        int index = -1;
        QString path; // the record's file then: a record that no longer has it is not written
    };
    // A picture's render under way, and how far its file's read has come.
    struct Render {
        QFuture<output::SaveRowResult> result;
        std::shared_ptr<output::RenderWatch> watch;
    };
    // A picture rendered or being rendered ahead.
    struct Ahead {
        int index = -1;
        output::SaveRowInput input;
        Render render;
    };

    void StartSteps();
    void NextRow();
    const Image* PlannedEntry(int position) const;
    output::SaveRowInput InputFor(const Image& entry) const;
    Render StartRender(const output::SaveRowInput& in);
    // The picture in progress's result: the one rendered ahead when it is still right, else a
    // new one.
    Render TakeAhead(const output::SaveRowInput& in);
    // The run waits for render, the picture in progress's.
    void Await(Render render);
    // After Stop, a picture whose read has not answered, and has brought nothing for longer than
    // the wait and than its own pace explains, is left to return on its own: the run ends,
    // naming it. Renders ahead still in their reads are left too.
    void LeaveUnansweredRead();
    void LeaveReadsAhead();
    // Renders left in their reads that have not come back yet.
    int RendersLeft() const;
    // Starts the pictures after the one in progress, up to one per worker and the budget.
    void LookAhead();
    void DropAhead();
    void Rendered();
    // The target's facts are asked aside; Stop ends the run without waiting for them.
    void LookAtTarget();
    void Looked();
    void AskAndWrite();
    void Written();
    void WriteFailed(const QString& why);
    // The deadline after Stop: a write still going on is called off, or, its rename issued,
    // waited for.
    void StopDeadline();
    // A write that the caller of RunToEnd still waits for after a second is named.
    void SlowWrite();
    // A fault of the target folder (full disk or quota, folder gone, no new file allowed in it,
    // read-only, I/O error) ends the run; a fault of the picture alone (too large for JPEG, an
    // encoder's refusal, its one file refused: read-only, a folder of its name, a name too
    // long) is that picture's.
    static bool TargetFault(const imaging::JpegWriteResult& result);
    // Back in the source folder, the records follow what was written: the record of index
    // (whose file was source) and the listed picture at target, if any.
    // True when target is a new file that joins the list.
    static bool TakeWrittenPicture(int index, const TargetLook& look, QSize written);
    // The stop request is honoured: the pictures from firstUnreached on are not saved.
    void StopHere(int firstUnreached);
    // The Stop button says at once that the run is stopping.
    void ShowStopping();
    // The first row, once our temporary files a killed process left are gone. False when no
    // thread could be had for the clean-up: nothing of the run began.
    bool FirstRowAfterCleanUp();
    // The picture in progress is not written; reason, when given, follows its name in the report.
    void NotWritten(const QString& reason = {});
    // A fault of the picture alone: named with its reason, and the run goes on with the next row.
    // The reason is a copy: it may come from the result this drops.
    void PictureNotSaved(QString reason);
    void Counters();
    void ScheduleNextRow();
    // The pictures of the plan from first on are not saved: after a stop, those whose renders
    // had begun ahead are named as stopped, the others as not reached.
    void NameTheRest(int first);
    void EndSteps();
    void AddNewFiles();
    void ShowCurrentAgain();
    // The run cannot go on: the box (the run's failure text when none is given), then the window
    // put back without a report.
    void Abandon(const QString& told = {});
    // Gives work to pool; where the system refused the thread it needed, the pool is let go for
    // a new one and the run ends as a failure (a throw its step's guard takes).
    void HandOver(QThreadPool*& pool, const std::function<void()>& handOver);
    void Finished();
    // Gives the workers' freed memory back once they are idle.
    void TrimWhenIdle();
    // Runs one step of the machine; any exception ends the run as a failure.
    template <typename Step> void Guarded(Step step);

    SaveRunOrder m_order;
    qint64 m_budget = 0;
    QList<Planned> m_plan;
    // The listed pictures' files, for a run into a target folder: who they are is asked once, by
    // the first look at a target.
    std::shared_ptr<ListedFiles> m_listedFiles;
    bool m_looking = false; // the picture in progress waits for its target's facts
    quint64 m_looks = 0;    // a look answered after its turn is no longer the run's
    TargetLook m_look;
    bool m_running = false;
    bool m_succeeded = false;
    bool m_failed = false;
    bool m_stop = false;
    bool m_left = false;
    int m_position = 0;
    int m_count = 0;
    bool m_ask = true;
    // The picture in progress.
    int m_index = -1;
    output::SaveRowInput m_input;
    bool m_confirmed = false; // its overwrite question was answered Yes: not asked again
    bool m_writing = false;
    QString m_name;
    platform::FolderItem m_target;
    output::SaveRowResult m_result;
    QList<Ahead> m_ahead;
    QStringList m_notSaved;
    // JPEG files written back beside a source of another kind; they join the list at the end.
    struct NewFile {
        QString path;
        QSize size;
    };
    QList<NewFile> m_newFiles;
    // The write in progress's point of no return: called off there, the file is not replaced.
    std::shared_ptr<platform::WriteGate> m_gate;
    // Pictures whose records the write in progress will describe (see WritingBack).
    QList<int> m_writingBack;
    // The run waits, before its first row, for the clean-up of the folder (behind any write an
    // earlier run called off, on the same thread).
    bool m_waitingForCleanUp = false;
    int m_runs = 0;
    // Set when the run stops or ends: renders not begun are skipped.
    std::shared_ptr<std::atomic<bool>> m_dropAll;
    QFutureWatcher<output::SaveRowResult> m_render;
    std::shared_ptr<output::RenderWatch> m_watch; // the picture in progress's render
    // Every render started and not yet seen done, left ones included.
    QList<std::shared_ptr<output::RenderWatch>> m_inFlight;
    output::AwaitedReadLine m_awaited;
    QTimer m_leaveRead;
    // The file of another read the picture's read was left behind, its share silent on it: the
    // report names it as not answering where the run had begun it too.
    QString m_silentOn;
    // The renders run ahead on a pool of their own, one thread per core: Qt's global pool stays
    // free for the window's own picture work, which would otherwise queue behind the renders.
    // Never joined while a render left in its read has not come back.
    QThreadPool* m_renderers = nullptr;
    // Writes go one at a time on a thread of their own, never queued behind the renders. A
    // pool whose write was called off but never came back is let go at the end, not waited for.
    QThreadPool* m_writer = nullptr;
    // Pools that lost a thread to the system: Qt counts it busy for good, so they are never
    // deleted, and at the end only the work they really run is waited for.
    QList<QThreadPool*> m_letGo;
    QFuture<imaging::JpegWriteResult> m_calledOff;
    void NewWriter();
    QFutureWatcher<imaging::JpegWriteResult> m_write;
    // How far the write in progress has come: its bytes, and whether it is back.
    std::shared_ptr<output::RenderWatch> m_writeWatch;
    // The write in progress has brought nothing back for longer than its pace explains.
    bool WriteSilent() const;
    // The count line names the target file of a write that has brought nothing back for a
    // second, and counts again when it does or is back.
    QTimer m_writeLook;
    bool m_writeNamed = false;
    void LookAtWrite();
    void WriteAnswered();
    // The folder's clean-up before the first row, silent for a second, is named on the count
    // line until it answers.
    QTimer m_cleanUpLook;
    bool m_cleanUpNamed = false;
    void CleanUpAnswered();
    QTimer m_stopDeadline;
    // The caller waits for the run's end (RunToEnd); the write in progress was named as slow.
    bool m_callerWaits = false;
    bool m_slowWriteNamed = false;
    QTimer m_slowWrite;
    QTimer m_trim;
};
