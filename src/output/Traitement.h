// The save run's driver: writes the checked pictures as JPEG files, row by row in list order,
// into the target folder or back into the source folder (MW::SaveCase). A state machine on the
// GUI thread, one row per step through the event loop, so the window, the timers and the Stop
// button stay alive. The pixel work of the next checked rows (decode, transforms, scaling, JPEG
// encoding into memory) runs ahead on a pool of its own, one worker per core, at most one picture per
// worker in flight; the GUI thread takes each row's result in list order, names it, asks the
// overwrite question and has it written, so names, questions, counters and Stop are those of a
// run that goes one row at a time. A row whose record or settings changed after it was rendered
// ahead is rendered again when its turn comes.
// One instance for the whole program (MW::EnregistreImages), run again for every save.
#pragma once

#include "imaging/JpegWriter.h"
#include "output/SaveRow.h"
#include "platform/FolderItem.h"

// Qt
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QThreadPool>
#include <QStringList>

class Traitement : public QObject {
    Q_OBJECT
public:
    explicit Traitement(QObject* parent = nullptr);

    bool IsRunning() const { return m_running; }
    // Starts a run with the parameters MW holds and returns at once; false, starting nothing,
    // while a run is going on.
    bool Run();
    // Runs to the end before returning, the user's input held back meanwhile.
    bool RunToEnd();
    // The last run reached its end with every checked picture written.
    bool Succeeded() const { return m_succeeded; }
    // The names of the checked pictures the last run did not write, in list order.
    const QStringList& NotSaved() const { return m_notSaved; }

signals:
    void Ended();

private:
    void StartSteps();
    void NextRow();
    // The row in progress's result: the one rendered ahead when it is still right, else a new one.
    QFuture<output::SaveRowResult> TakeAhead(const output::SaveRowInput& in);
    // Starts the checked rows after the one in progress, up to one picture per worker.
    void LookAhead();
    void WriteFailed(const QString& why);
    void Rendered();
    void AskAndWrite();
    void Written();
    // Back in the source folder, the records follow what was written.
    void TakeWrittenPicture(QSize written);
    // The row in progress was checked and is not written.
    void NotWritten();
    void Counters();
    void ScheduleNextRow();
    // firstUnreached: the first row the run did not come to.
    void EndSteps(int firstUnreached);
    void AddNewFiles();
    void ShowCurrentAgain();
    // The run cannot go on: the failure text, then the window and MW put back without a report.
    void Abandon();
    void Finished();
    // Runs one step of the machine; any exception ends the run as a failure.
    template <typename Step> void Guarded(Step step);

    bool m_running = false;
    bool m_succeeded = false;
    bool m_failed = false;
    int m_row = 0;
    int m_count = 0;
    bool m_ask = true;
    // The row in progress.
    int m_index = -1;
    QString m_name;
    platform::FolderItem m_target;
    output::SaveRowResult m_result;
    // Rows rendered or being rendered ahead, in list order.
    struct Ahead {
        int index = -1;
        output::SaveRowInput input;
        QFuture<output::SaveRowResult> result;
    };
    QList<Ahead> m_ahead;
    QStringList m_notSaved;
    // JPEG files written back beside a source of another kind; they join the list at the end,
    // since the run walks the rows by number.
    struct NewFile {
        QString path;
        QSize size;
    };
    QList<NewFile> m_newFiles;
    QFutureWatcher<output::SaveRowResult> m_render;
    // The renders run ahead on a pool of their own, one thread per core: Qt's global pool stays
    // free for the window's own picture work (Qt scales and converts pictures on it and waits),
    // which would otherwise queue behind the renders and hold the GUI thread for seconds.
    QThreadPool m_renderers;
    // Writes go one at a time on a thread of their own, never queued behind the renders.
    QThreadPool m_writer;
    QFutureWatcher<imaging::JpegWriteResult> m_write;
};
