#include "output/Traitement.h"

#include "app/App.h"
#include "app/Boxes.h"
#include "app/EditNum.h"
#include "app/MainMenuBar.h"
#include "app/QuitWaitNote.h"
#include "app/SharedFunctions.h"
#include "app/ZuvadBasic.h"
#include "app/DamageReasons.h"
#include "app/ZuvadResize.h"
#include "listedit/DlgAskOverWrite.h"
#include "mainwindow/ActsInFlight.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/SaveRow.h"
#include "platform/AskAside.h"
#include "platform/Canvas.h"
#include "platform/FileOps.h"
#include "platform/ItemIdentity.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/Memory.h"
#include "platform/Modal.h"
#include "platform/PathLine.h"
#include "platform/System.h"
#include "platform/WorkerThreads.h"
#include "imaging/PixelRows.h"
#include "output/RowCost.h"
#include "output/StopButton.h"
#include "render/Transforms.h"
#include "render/Tools.h"

// Qt
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QProgressBar>
#include <QScopeGuard>
#include <QShortcutEvent>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtConcurrent>

// Standard
#include <algorithm>
#include <mutex>
#include <cerrno>
#include <stdexcept>
#include <utility>

namespace {

// Holds back the user's clicks and keys while a run must end before its caller goes on; the
// boxes the run itself shows still take their answer, and the Stop button and the window's close
// box stop the run: a write that never comes back must not leave a window that refuses all.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(Traitement& run) : m_run(run) { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        // The main window's close box; a box of the program closing itself is not a quit.
        if (event->type() == QEvent::Close && event->spontaneous() && MainWindow(target)) {
            Quit();
            event->ignore();
            return true;
        }
        if (!output::IsUserInput(event->type())) return false;
        // Quit by its key acts as the close box does; the note it may bring takes its answer.
        if (const int quit = QuitKey(event); quit != 0) {
            if (quit > 0) Quit();
            return true;
        }
        if (QuitWaitNote::Owns(target)) return false;
        const QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return !output::ReachesStopButton(target, event);
        if (const auto* window = qobject_cast<QWindow*>(target))
            return window != modal->windowHandle();
        const auto* widget = qobject_cast<QWidget*>(target);
        return !(widget && (widget == modal || modal->isAncestorOf(widget)));
    }

private:
    static bool MainWindow(const QObject* target) {
        if (!MW::exists()) return false;
        const MW& mw = MW::instance();
        return target == &mw || (target && target == mw.windowHandle());
    }
    void Quit() {
        emit m_run.QuitAsked();
        m_run.RequestStop();
    }
    // 1 for the press of Quit's key (as a key or as the shortcut it makes), -1 for the rest of
    // its events, 0 for any other input.
    static int QuitKey(QEvent* event) {
        const QAction* quit = FileQuit();
        if (!quit || quit->shortcut().isEmpty()) return 0;
        switch (event->type()) {
        case QEvent::Shortcut:
            return static_cast<QShortcutEvent*>(event)->key() == quit->shortcut() ? 1 : 0;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (QKeySequence(key->keyCombination()) != quit->shortcut()) return 0;
            return event->type() == QEvent::KeyPress && !key->isAutoRepeat() ? 1 : -1;
        }
        default:
            return 0;
        }
    }

    Traitement& m_run;
};

void ShowStopButton() {
    Tools& palette = Tools::instance();
    palette.ShowAbove(); // Stop is on it
    palette.PBChanged->setText(QStringLiteral("Stop"));
    palette.PBChanged->setEnabled(true);
    palette.PBChanged->setDefault(true);
    palette.update();
}

void ShowStoppingButton() {
    if (!Tools::exists()) return;
    QPushButton* button = Tools::instance().PBChanged;
    button->setText(ZuvadResize::StrStopping);
    button->setEnabled(false);
    button->repaint();
}

void RestorePaletteButton(const MW& mw) {
    Tools& palette = Tools::instance();
    palette.PBChanged->setText(mw.ToolsPBChangedCaption);
    palette.PBChanged->setEnabled(mw.ToolsPBChangedEnabled);
    palette.PBChanged->setDefault(mw.ToolsPBChangedDefault);
}

} // namespace

namespace {

// How long after Stop a render still in its read is waited for: a render stopped between its
// bands comes back at once, a read on a local disk at its next piece.
constexpr qint64 kStopWaitMs = 500;
// How long a write must have brought nothing back before the count line names its file, as a
// read's: a write on a slow disk takes a moment, one that takes a second is worth telling.
constexpr qint64 kWriteSilenceBeforeNamingMs = 1000;

std::atomic<int> rendersStarted{0};
std::function<void()> renderProbe;
// What the renders under way may hold, and the most they held at once.
std::atomic<qint64> costInFlight{0};
std::atomic<qint64> peakCostInFlight{0};

// A render of the run's pool: skipped when the run dropped it before it began, kept below the
// window's priority, its row bands on its own thread.
output::SaveRowResult RenderJob(const output::SaveRowInput& in,
                               const std::shared_ptr<std::atomic<bool>>& dropAll,
                               const std::shared_ptr<output::RenderWatch>& watch,
                               QThreadPool* pool) {
    const auto done = qScopeGuard([&] { watch->End(*pool); });
    if (dropAll->load()) return {};
    const qint64 cost = output::RowCost(in);
    // The one budget is shared with the screen render: this picture waits here for its room.
    const platform::BudgetCharge charge(cost, dropAll.get());
    if (!charge.held()) return {};
    watch->Begin();
    // Dropped meanwhile: the run no longer looks at a render that had not begun.
    if (dropAll->load()) return {};
    ++rendersStarted;
    const qint64 now = costInFlight += cost;
    qint64 peak = peakCostInFlight;
    while (now > peak && !peakCostInFlight.compare_exchange_weak(peak, now)) {
    }
    platform::LowerThisThreadPriority();
    const imaging::BandsOnThisThread bands;
    if (renderProbe) renderProbe();
    // A stop gives the render up between its steps.
    output::SaveRowInput job = in;
    job.cancel = dropAll.get();
    job.read = &watch->read;
    output::SaveRowResult result = output::RenderAndEncode(job);
    costInFlight -= cost;
    return result;
}

// The record describes the picture now in its file, which holds all its transforms: no edit of
// it was taken while it was written (see WritingBack).
void DescribeWritten(int index, QSize written) {
    Photographie& rec = Dizere::Pictures[index].ImageData;
    rec.OriginalRwSh = double(written.width()) / double(written.height());
    rec.Width = written.width();
    rec.Height = written.height();
    MW::instance().InitChanges(index);
    rec.Clipping = false;
    rec.ClipTop = 0;
    rec.ClipLeft = 0;
    rec.ClippingDefined = false;
}

// The system refused the run a thread: the run ends, saying why.
struct NoThread {};

} // namespace

template <typename Step> void Traitement::Guarded(Step step) {
    try {
        step();
    } catch (const NoThread&) {
        Abandon("Catch " + ZuvadResize::StrFailureWritten + "\n" + ZuvadResize::NoThreadReason() +
                ".");
    } catch (...) {
        Abandon();
    }
}

void Traitement::HandOver(QThreadPool*& pool, const std::function<void()>& handOver) {
    const platform::Handed handed = platform::HandToPool(handOver);
    if (handed == platform::Handed::Yes) return;
    if (handed == platform::Handed::RefusedInPool) {
        m_letGo.append(pool);
        const int threads = pool->maxThreadCount();
        pool = new QThreadPool;
        pool->setMaxThreadCount(threads);
    }
    throw NoThread();
}

struct Traitement::ListedFiles {
    QStringList paths;
    std::once_flag once;
    QList<platform::FileIdentity> ids;

    // On a worker: a look per picture at every listed file would cost a run of thousands of
    // pictures millions of calls to the system, so they are looked at once.
    bool Contains(const platform::FileIdentity& id) {
        std::call_once(once, [this] {
            for (const QString& path : std::as_const(paths))
                if (const platform::FileIdentity file = platform::IdentityOf(path); file.valid)
                    ids.append(file);
        });
        return ids.contains(id);
    }
};

namespace {

Traitement::TargetLook LookAt(const QString& target, const QString& source, bool intoSource,
                              const std::shared_ptr<Traitement::ListedFiles>& listed,
                              const QStringList& listedPaths) {
    Traitement::TargetLook look;
    look.exists = platform::FolderItem(target).LookedAt().Exists();
    // Only a save back asks: a look at the source on a busy share waits behind its reads.
    look.ownFile = intoSource && platform::SameItem(target, source);
    if (!intoSource) {
        look.listedFile = listed && listed->Contains(platform::IdentityOf(target, false));
    } else if (!look.ownFile) {
        for (const QString& path : listedPaths)
            if (platform::SameItem(path, target)) {
                look.listedPath = path;
                break;
            }
    }
    return look;
}

} // namespace

Traitement::Traitement(QObject* parent) : QObject(parent), m_renderers(new QThreadPool) {
    NewWriter();
    m_renderers->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    m_gate = std::make_shared<platform::WriteGate>();
    m_dropAll = std::make_shared<std::atomic<bool>>(false);
    connect(&m_render, &QFutureWatcher<output::SaveRowResult>::finished, this,
            [this] { Guarded([this] { Rendered(); }); });
    connect(&m_write, &QFutureWatcher<imaging::JpegWriteResult>::finished, this,
            [this] { Guarded([this] { Written(); }); });
    // Owned as a member; parented so that tests find it by its name.
    m_stopDeadline.setParent(this);
    m_stopDeadline.setObjectName("StopDeadline");
    m_stopDeadline.setSingleShot(true);
    m_stopDeadline.setInterval(1000);
    connect(&m_stopDeadline, &QTimer::timeout, this, [this] { Guarded([this] { StopDeadline(); }); });
    m_slowWrite.setParent(this);
    m_slowWrite.setObjectName("SlowWrite");
    m_slowWrite.setSingleShot(true);
    m_slowWrite.setInterval(1000);
    connect(&m_slowWrite, &QTimer::timeout, this, [this] { Guarded([this] { SlowWrite(); }); });
    // A render stopped between bands comes back at once; one still in its read after this is
    // left to it, and the run ends without it.
    m_leaveRead.setSingleShot(true);
    connect(&m_leaveRead, &QTimer::timeout, this,
            [this] { Guarded([this] { LeaveUnansweredRead(); }); });
    m_writeLook.setInterval(250);
    connect(&m_writeLook, &QTimer::timeout, this, [this] { LookAtWrite(); });
    // The folder's clean-up waits behind whatever holds the folder (a crop's rename on a hung
    // share): named as a silent write is.
    m_cleanUpLook.setSingleShot(true);
    m_cleanUpLook.setInterval(int(kWriteSilenceBeforeNamingMs));
    connect(&m_cleanUpLook, &QTimer::timeout, this, [this] {
        if (!m_waitingForCleanUp || m_cleanUpNamed) return;
        m_cleanUpNamed = true;
        MW::instance().SayWaitingFor(m_order.folder.Name());
    });
    m_trim.setInterval(50);
    connect(&m_trim, &QTimer::timeout, this, &Traitement::TrimWhenIdle);
}

Traitement::~Traitement() {
    Shutdown();
    // A worker still in its read would be joined by the pool's end: the pool stays.
    if (RendersLeft() == 0) delete m_renderers;
    delete m_writer;
}

void Traitement::NewWriter() {
    m_writer = new QThreadPool;
    m_writer->setMaxThreadCount(1);
}

QString Traitement::WaitsForWrite() const {
    if (!m_running || !m_writing) return {};
    // Stopped, a write not yet renaming is called off at the deadline: nothing waits for it.
    return (m_stop ? m_gate->RenameIssued() : m_slowWriteNamed) ? m_target.Name() : QString();
}

int Traitement::RendersStarted() {
    return rendersStarted;
}

void Traitement::SetRenderProbe(std::function<void()> probe) {
    renderProbe = std::move(probe);
}

qint64 Traitement::TakePeakCostInFlight() {
    return peakCostInFlight.exchange(0);
}

void Traitement::SetMemoryBudget(qint64 bytes) {
    m_budget = bytes;
}

bool Traitement::Idle() const {
    return m_renderers->activeThreadCount() <= RendersLeft() && m_writer->activeThreadCount() == 0;
}

int Traitement::RendersLeft() const {
    return int(std::count_if(m_inFlight.cbegin(), m_inFlight.cend(),
                             [](const auto& watch) { return watch->Held(); }));
}

bool Traitement::WritingBack(int index) const {
    return m_writing && m_writingBack.contains(index);
}

bool Traitement::Run(const SaveRunOrder& order) {
    if (m_running) return false;
    MW& mw = MW::instance();
    m_order = order;
    m_plan.clear();
    for (int row = 0; row < mw.NbrImages; ++row) {
        const int index = mw.GetCellTag(row, 0);
        if (index < 0 || index >= Dizere::Pictures.size()) continue;
        const Image& entry = Dizere::Pictures[index];
        if (entry.ImageData.Selected) m_plan.append({index, entry.SrcImageFolder});
    }
    // The listed pictures' files, taken once: a target entry that is one of them (a hard link)
    // is never replaced, and a look per picture at every listed file would cost a run of
    // thousands of pictures millions of calls to the system.
    m_listedFiles = std::make_shared<ListedFiles>();
    if (!order.intoSourceFolder)
        for (const Image& entry : std::as_const(Dizere::Pictures))
            m_listedFiles->paths.append(entry.SrcImageFolder);
    m_looking = false;
    m_running = true;
    m_failed = false;
    m_succeeded = false;
    m_stop = false;
    m_left = false;
    m_writing = false;
    m_notSaved.clear();
    m_silentOn.clear();
    m_newFiles.clear();
    m_writingBack.clear();
    m_dropAll = std::make_shared<std::atomic<bool>>(false);
    m_trim.stop();
    try {
        StartSteps();
    } catch (...) {
        m_running = false;
        throw;
    }
    m_position = -1;
    if (!FirstRowAfterCleanUp()) {
        // Nothing was taken over yet but the window's controls, which go back as they were.
        Abandon(ZuvadResize::StrSaveNotStarted + "\n" + ZuvadResize::NoThreadReason() + ".");
        return true;
    }
    emit Started();
    return true;
}

bool Traitement::RunToEnd(const SaveRunOrder& order) {
    if (!Run(order)) return false;
    const InputBlocker blocker(*this);
    m_callerWaits = true;
    const auto done = qScopeGuard([this] { m_callerWaits = false; });
    QEventLoop loop;
    connect(this, &Traitement::Ended, &loop, &QEventLoop::quit);
    if (m_running) loop.exec();
    return m_succeeded;
}

void Traitement::RequestStop() {
    if (!m_running) return;
    if (!std::exchange(m_stop, true)) ShowStopping();
    // The render in progress and those ahead stop at their next step.
    m_dropAll->store(true);
    if (std::exchange(m_waitingForCleanUp, false)) {
        CleanUpAnswered();
        ScheduleNextRow();
    }
    // A look at the target is never waited for: a share that does not answer holds no Stop.
    if (std::exchange(m_looking, false)) {
        ++m_looks;
        NotWritten(ZuvadResize::StrReasonStopped);
        StopHere(m_position + 1);
        return;
    }
    if (!m_writing && m_render.isRunning() && !m_leaveRead.isActive())
        m_leaveRead.start(kStopWaitMs);
    if (!m_writing) return;
    if (m_gate->RenameIssued())
        emit WaitingForWrite(m_target.Name());
    else if (!m_stopDeadline.isActive())
        m_stopDeadline.start();
}

void Traitement::Leave() {
    if (!m_running) return;
    m_left = true;
    m_stop = true;
    m_dropAll->store(true);
    m_looking = false;
    ++m_looks;
    m_stopDeadline.stop();
    m_slowWrite.stop();
    const bool writing = std::exchange(m_writing, false);
    WriteAnswered();
    if (writing) {
        // Before its rename, calling off keeps the old file; after, the rename is the system's.
        // Either way nothing waits for it now, the program's end included (see Shutdown).
        m_gate->CallOff();
        m_calledOff = m_write.future();
        m_writingBack.clear();
        emit WaitOver();
    }
    NotWritten(writing ? ZuvadResize::StrReasonNoAnswer : ZuvadResize::StrReasonStopped);
    StopHere(m_position + 1);
}

void Traitement::ShowStopping() {
    ShowStoppingButton();
}

bool Traitement::FirstRowAfterCleanUp() {
    // Our temporary files that a process ended mid-write left in the folder go first, on the
    // writer's thread, as the folder may be slow. A write an earlier run called off comes back
    // before, on that same thread.
    const QString folder = m_order.folder.isNull() ? QString() : m_order.folder.NativePath();
    auto* cleared = new QFutureWatcher<void>(this);
    // Only this run's own wait: an earlier run's came back before that run's writes.
    const int run = ++m_runs;
    connect(cleared, &QFutureWatcher<void>::finished, this, [this, cleared, run] {
        cleared->deleteLater();
        if (run == m_runs && std::exchange(m_waitingForCleanUp, false)) {
            CleanUpAnswered();
            Guarded([this] { ScheduleNextRow(); });
        }
    });
    QFuture<void> clearing;
    try {
        HandOver(m_writer, [&] {
            clearing = QtConcurrent::run(m_writer, [folder] {
                if (!folder.isEmpty()) platform::RemoveAbandonedTemporaries(folder);
            });
        });
    } catch (const NoThread&) {
        delete cleared;
        return false;
    }
    m_waitingForCleanUp = true;
    m_cleanUpLook.start();
    cleared->setFuture(clearing);
    return true;
}

bool Traitement::Shutdown() {
    m_stop = true;
    if (m_gate->CallOff() && m_writing) m_calledOff = m_write.future();
    m_dropAll->store(true);
    for (Ahead& ahead : m_ahead)
        ahead.render.result.cancel();
    m_ahead.clear();
    m_renderers->clear();
    // What is stopped comes back between its bands; a read that has not answered is left.
    for (const auto& watch : std::as_const(m_inFlight))
        watch->Leave(*m_renderers);
    while (!m_renderers->waitForDone(20))
        if (m_renderers->activeThreadCount() <= RendersLeft()) break;
    // Each of these counts one thread the system refused as busy for good.
    for (QThreadPool* pool : std::as_const(m_letGo)) {
        pool->clear();
        while (!pool->waitForDone(20))
            if (pool->activeThreadCount() <= 1 + RendersLeft()) break;
    }
    m_trim.stop();
    m_stopDeadline.stop();
    m_slowWrite.stop();
    m_leaveRead.stop();
    m_awaited.Clear();
    if (!m_calledOff.isRunning()) {
        m_writer->waitForDone();
        return true;
    }
    // A called-off write never replaces its file, and a hung share's flush may never come back:
    // its pool goes with it, deleted once it is back, and the writes go on a new one.
    QThreadPool* left = m_writer;
    left->clear();
    NewWriter();
    auto* back = new QFutureWatcher<imaging::JpegWriteResult>(this);
    connect(back, &QFutureWatcher<imaging::JpegWriteResult>::finished, this, [this, back, left] {
        back->deleteLater();
        left->deleteLater();
        emit CalledOffWriteBack();
    });
    back->setFuture(std::exchange(m_calledOff, {}));
    return false;
}

void Traitement::StartSteps() {
    MW& mw = MW::instance();
    mw.SaveCase = m_order.intoSourceFolder;
    mw.STNbrSaved->show();
    App::instance().WritePreferences();
    mw.ProgressBar1->show();
    mw.ProgressBar1->setMaximum(int(m_plan.size()));
    mw.ProgressBar1->setValue(0);
    mw.NbrWritten = 0;
    const Tools& palette = Tools::instance();
    mw.ToolsPBChangedCaption = palette.PBChanged->text();
    mw.ToolsPBChangedEnabled = palette.PBChanged->isEnabled();
    mw.ToolsPBChangedDefault = palette.PBChanged->isDefault();
    ShowStopButton();
    // Back in the source folder a picture's own file is replaced unasked; any other file is asked
    // about, as in a target folder.
    m_ask = true;
    m_count = 0;
}

const Image* Traitement::PlannedEntry(int position) const {
    if (position < 0 || position >= m_plan.size()) return nullptr;
    const Planned& planned = m_plan[position];
    if (planned.index < 0 || planned.index >= Dizere::Pictures.size()) return nullptr;
    const Image& entry = Dizere::Pictures[planned.index];
    return entry.SrcImageFolder == planned.path ? &entry : nullptr;
}

// What a picture's pixel work needs, copied off its record and the settings as they are now.
// Back into the source folder always at full size: a contact-size copy would replace the
// original with a reduced one, whatever the size popup says meanwhile.
output::SaveRowInput Traitement::InputFor(const Image& entry) const {
    const MW& mw = MW::instance();
    output::SaveRowInput in;
    in.record = entry.ImageData;
    in.path = entry.SrcImageFolder;
    in.maxCanvasSize = mw.MaxCanvasSize;
    in.fullSize = m_order.intoSourceFolder || mw.ContactSizeChoice != 0;
    in.printSize = mw.EFMaxSize->Value;
    return in;
}

namespace {

output::SaveRowInput WithRecord(output::SaveRowInput in, const Photographie& record) {
    in.record = record;
    return in;
}

// Back in the source folder only a picture with changes has anything to write: one the user
// reset meanwhile is left as it is.
bool NothingToWrite(const Image& entry, bool intoSourceFolder) {
    return intoSourceFolder && !entry.ImageData.IfPictureChanged();
}

} // namespace

void Traitement::NextRow() {
    if (m_position >= m_plan.size()) {
        EndSteps();
        return;
    }
    if (m_stop) {
        StopHere(m_position);
        return;
    }
    m_index = m_plan[m_position].index;
    const Image* entry = PlannedEntry(m_position);
    if (!entry || NothingToWrite(*entry, m_order.intoSourceFolder)) {
        if (!entry) NotWritten(ZuvadResize::StrReasonUnreadable);
        Counters();
        ScheduleNextRow();
        return;
    }
    // A rename or a deletion the user left by quitting may move or remove the file under the
    // write: the picture keeps its edits, and the report says why.
    if (const std::optional<ActsInFlight::Act> act = ActsInFlight::Moving(entry->SrcImageFolder)) {
        NotWritten(*act == ActsInFlight::Act::Delete ? ZuvadResize::StrReasonStillDeleted
                                                     : ZuvadResize::StrReasonStillRenamed);
        Counters();
        ScheduleNextRow();
        return;
    }
    m_confirmed = false;
    m_input = InputFor(*entry);
    Render render = TakeAhead(m_input);
    LookAhead();
    Await(std::move(render));
}

Traitement::Render Traitement::StartRender(const output::SaveRowInput& in) {
    Render render;
    render.watch = std::make_shared<output::RenderWatch>();
    HandOver(m_renderers, [&] {
        render.result = QtConcurrent::run(m_renderers, RenderJob, in, m_dropAll, render.watch,
                                          m_renderers);
    });
    m_inFlight.removeIf([](const auto& watch) { return watch->Done(); });
    m_inFlight.append(render.watch);
    return render;
}

Traitement::Render Traitement::TakeAhead(const output::SaveRowInput& in) {
    for (qsizetype i = 0; i < m_ahead.size(); ++i) {
        if (m_ahead[i].index != m_index) continue;
        Ahead ahead = m_ahead.takeAt(i);
        if (output::SameWork(ahead.input, in)) return ahead.render;
        ahead.render.result.cancel();
        break;
    }
    return StartRender(in);
}

void Traitement::Await(Render render) {
    m_watch = std::move(render.watch);
    m_awaited.Watch(m_watch, m_input.path);
    m_render.setFuture(render.result);
}

void Traitement::LeaveUnansweredRead() {
    if (!m_running || !m_stop || m_writing || !m_watch || !m_render.isRunning()) return;
    // Still coming back from a decode or a transform: it stops at its next step.
    if (!m_watch->InItsRead()) {
        m_leaveRead.start(int(kStopWaitMs));
        return;
    }
    // A read is never waited for past this: its next piece may be a share's request away, behind
    // the other reads'. It is named by what its share did, as the count line names it: still
    // bringing bytes to any of the program's reads, the picture was stopped; silent, it does not
    // answer.
    const bool silent = m_watch->Silent(output::kSilenceBeforeNamingMs);
    // Behind another read its share went silent on, it is that file that does not answer.
    const QString silentOn = silent ? m_watch->read.SilentBehind() : QString();
    if (!m_watch->Leave(*m_renderers)) {
        m_leaveRead.start(20); // its read answered meanwhile: it comes back at once
        return;
    }
    m_awaited.Clear();
    m_silentOn = silentOn;
    NotWritten(silent && silentOn.isEmpty() ? ZuvadResize::StrReasonNoAnswer
                                            : ZuvadResize::StrReasonStopped);
    Counters();
    StopHere(m_position + 1);
}

void Traitement::LeaveReadsAhead() {
    for (const Ahead& ahead : std::as_const(m_ahead))
        ahead.render.watch->Leave(*m_renderers);
}

void Traitement::LookAhead() {
    // The picture in progress counts as one of the pictures in flight, and always goes; a
    // worker left in its read is none of them.
    const int room = std::max(1, m_renderers->maxThreadCount() - RendersLeft()) - 1;
    const qint64 budget = m_budget > 0 ? m_budget : platform::PictureMemoryBudget();
    // Beside what the screen render holds now.
    qint64 used = output::RowCost(m_input) + std::max<qint64>(0, platform::ChargedBytes() - costInFlight);
    QList<Ahead> next;
    for (int position = m_position + 1; position < m_plan.size() && next.size() < room;
         ++position) {
        const Image* entry = PlannedEntry(position);
        if (!entry || NothingToWrite(*entry, m_order.intoSourceFolder) ||
            ActsInFlight::Moving(entry->SrcImageFolder))
            continue;
        Ahead ahead{m_plan[position].index, InputFor(*entry), {}};
        const qint64 cost = output::RowCost(ahead.input);
        if (used + cost > budget) break;
        used += cost;
        for (const Ahead& started : std::as_const(m_ahead))
            if (started.index == ahead.index && output::SameWork(started.input, ahead.input))
                ahead.render = started.render;
        if (!ahead.render.watch) ahead.render = StartRender(ahead.input);
        next.append(std::move(ahead));
    }
    // What no longer comes next is dropped: not begun, it never runs.
    for (Ahead& old : m_ahead) {
        const bool kept = std::any_of(next.cbegin(), next.cend(), [&](const Ahead& a) {
            return a.index == old.index && output::SameWork(a.input, old.input);
        });
        if (!kept) old.render.result.cancel();
    }
    m_ahead = std::move(next);
}

void Traitement::DropAhead() {
    // Stopped, they come back between their bands; those still in their reads are left.
    if (m_dropAll->load()) LeaveReadsAhead();
    for (Ahead& ahead : m_ahead)
        ahead.render.result.cancel();
    m_ahead.clear();
}

void Traitement::StopHere(int firstUnreached) {
    // Named before the renders ahead are dropped, which tell whether they had begun.
    NameTheRest(firstUnreached);
    DropAhead();
    MW& mw = MW::instance();
    mw.ProgressBar1->hide();
    mw.MyCanvas->hide();
    m_result = output::SaveRowResult();
    m_failed = true;
    EndSteps();
}

void Traitement::Rendered() {
    // A render left in its read that comes back is no longer the run's, nor is any after the end.
    if (!m_running || (m_watch && m_watch->Left())) return;
    m_leaveRead.stop();
    m_awaited.Clear();
    // Taken out of the future, which the watcher keeps until the next picture: no picture
    // outlives its turn.
    QFuture<output::SaveRowResult> future = m_render.future();
    m_result = future.isCanceled() || future.resultCount() == 0 ? output::SaveRowResult()
                                                                : future.takeResult();
    // Stopped while it was made: it may have been given up half way.
    if (m_stop) {
        NotWritten(ZuvadResize::StrReasonStopped);
        StopHere(m_position + 1);
        return;
    }
    const Image* entry = PlannedEntry(m_position);
    if (!entry || NothingToWrite(*entry, m_order.intoSourceFolder)) {
        m_result = output::SaveRowResult();
        if (!entry) NotWritten(ZuvadResize::StrReasonUnreadable);
        Counters();
        ScheduleNextRow();
        return;
    }
    // What the user changed while the picture was made is part of what gets written.
    const output::SaveRowInput now = InputFor(*entry);
    if (!output::SameWork(now, m_input)) {
        m_result = output::SaveRowResult();
        m_input = now;
        Await(StartRender(m_input));
        return;
    }
    m_name = output::SavedFileName(entry->ImageData.NewName, m_input.record.IfPictureChanged(),
                                   m_order.intoSourceFolder, ZuvadBasic::GetDateAndTime("short"));
    if (m_result.jpeg.isEmpty() && m_result.error.isEmpty()) {
        // No box here: the end tells every picture that was not saved, and why.
        NotWritten(
            ZuvadResize::NotMadeReason(m_result.damage, m_result.unread, m_result.readError));
        Counters();
        ScheduleNextRow();
        return;
    }
    m_target = m_order.folder.isNull() ? platform::FolderItem() : m_order.folder.Child(m_name);
    if (m_target.isNull()) {
        m_result = output::SaveRowResult();
        NotWritten();
        Counters();
        ScheduleNextRow();
        return;
    }
    LookAtTarget();
}

void Traitement::LookAtTarget() {
    QStringList listedPaths;
    if (m_order.intoSourceFolder)
        for (const Image& entry : std::as_const(Dizere::Pictures))
            listedPaths.append(entry.SrcImageFolder);
    m_looking = true;
    const quint64 look = ++m_looks;
    platform::AskAsideThen<TargetLook>(
        this,
        [target = m_target.NativePath(), source = m_plan[m_position].path,
         into = m_order.intoSourceFolder, listed = m_listedFiles, listedPaths] {
            return LookAt(target, source, into, listed, listedPaths);
        },
        [this, look](const TargetLook& answer) {
            if (!m_running || !m_looking || look != m_looks) return;
            m_looking = false;
            m_look = answer;
            Guarded([this] { Looked(); });
        },
        // The system gave the look no thread: the run ends, saying why, as for its other threads.
        [this, look] {
            if (!m_running || !m_looking || look != m_looks) return;
            m_looking = false;
            Guarded([] { throw NoThread(); });
        });
}

void Traitement::Looked() {
    // A listed picture's own file in a target folder is never replaced by a copy.
    if (m_look.listedFile) {
        m_result = output::SaveRowResult();
        // Named by the report alone: a box here would stop the run to say it twice.
        NotWritten(ZuvadResize::StrReasonListedFile);
        Counters();
        ScheduleNextRow();
        return;
    }
    AskAndWrite();
}

void Traitement::AskAndWrite() {
    // Beach.png written back as Beach.jpg must not replace another picture so named unasked.
    const bool ownFile = m_order.intoSourceFolder && m_look.ownFile;
    if (m_look.exists && m_ask && !ownFile && !std::exchange(m_confirmed, false)) {
        DlgAskOverWrite& dlg = DlgAskOverWrite::instance();
        dlg.STQuesion->setText(ZuvadResize::StrTheFile + platform::ShownName(m_target.Name()) +
                               ZuvadResize::StrAlreadyExist);
        dlg.CBStopAsking->setChecked(!m_ask);
        dlg.Yes = false;
        platform::ShowModal(&dlg);
        const bool yes = dlg.Yes;
        if (yes && !m_stop) ShowStopButton();
        m_ask = !dlg.CBStopAsking->isChecked();
        if (!yes) {
            m_result = output::SaveRowResult();
            NotWritten();
            if (!m_ask) {
                NameTheRest(m_position + 1);
                EndSteps();
                return;
            }
            Counters();
            ScheduleNextRow();
            return;
        }
        // The picture as the user left it during the question, made again and not asked again;
        // the sizes stay those it was made with before the question.
        const Image* entry = PlannedEntry(m_position);
        if (entry && !output::SameWork(WithRecord(m_input, entry->ImageData), m_input)) {
            m_result = output::SaveRowResult();
            m_input = WithRecord(m_input, entry->ImageData);
            m_confirmed = true;
            Await(StartRender(m_input));
            return;
        }
    }
    if (m_result.jpeg.isEmpty()) {
        // The encoder refused this picture: the next ones may well be taken.
        PictureNotSaved(m_result.tooLarge ? ZuvadResize::StrReasonTooLargeForJpeg : m_result.error);
        return;
    }
    platform::WriteOptions options;
    // A link in a target folder is replaced, never written through into the file it names.
    options.replaceLinks = !m_order.intoSourceFolder;
    m_gate = std::make_shared<platform::WriteGate>();
    const std::shared_ptr<platform::WriteGate> gate = m_gate;
    const QByteArray jpeg = m_result.jpeg;
    const QString path = m_target.NativePath();
    // Back in the source folder the records of the picture, and of a listed picture whose file
    // is replaced, will describe the file as written: their transforms stay as they are now.
    m_writingBack.clear();
    if (m_order.intoSourceFolder) {
        m_writingBack.append(m_index);
        if (!m_look.ownFile)
            if (const int listed = Dizere::IndexOf(m_look.listedPath); listed >= 0)
                m_writingBack.append(listed);
    }
    // The target file a share leaves unanswered is named on the count line, as a read's is.
    auto watch = std::make_shared<output::RenderWatch>();
    watch->Begin();
    QFuture<imaging::JpegWriteResult> writing;
    HandOver(m_writer, [&] {
        writing = QtConcurrent::run(m_writer, [jpeg, path, options, gate, watch] {
            platform::WriteOptions taking = options;
            taking.gate = gate.get();
            taking.progress = &watch->read;
            return imaging::WriteWhole(jpeg, path, taking);
        });
    });
    m_writeWatch = watch;
    m_writeLook.start();
    m_writing = true;
    if (m_stop && !m_stopDeadline.isActive()) m_stopDeadline.start();
    m_slowWriteNamed = false;
    if (m_callerWaits) m_slowWrite.start();
    m_write.setFuture(writing);
}

// The source's creation date is not copied: Linux cannot set a file's birth time.
void Traitement::Written() {
    // A write called off at the stop's deadline is no longer the run's.
    if (!m_writing) return;
    m_writing = false;
    WriteAnswered();
    m_writingBack.clear();
    m_stopDeadline.stop();
    m_slowWrite.stop();
    if (m_stop || std::exchange(m_slowWriteNamed, false)) emit WaitOver();
    const imaging::JpegWriteResult result = m_write.result();
    const QSize written = m_result.size;
    if (!result) {
        if (TargetFault(result)) {
            WriteFailed(result.error);
            return;
        }
        // Nothing was replaced: the record keeps its pending transforms.
        PictureNotSaved(result.error);
        return;
    }
    if (m_order.intoSourceFolder) {
        const QString target = m_target.NativePath();
        if (TakeWrittenPicture(m_index, m_look, written) &&
            std::none_of(m_newFiles.cbegin(), m_newFiles.cend(),
                         [&](const NewFile& file) { return file.path == target; }))
            m_newFiles.append({target, written});
    }
    m_result = output::SaveRowResult();
    ++m_count;
    Counters();
    ScheduleNextRow();
}

void Traitement::SlowWrite() {
    // Stopped, the deadline decides whether the run waits for it.
    if (!m_writing || m_stop || m_write.future().isFinished()) return;
    m_slowWriteNamed = true;
    emit WaitingForWrite(m_target.Name());
}

bool Traitement::WriteSilent() const {
    return m_writeWatch && m_writeWatch->Silent(kStopWaitMs);
}

void Traitement::LookAtWrite() {
    if (!m_writing || !m_writeWatch) {
        WriteAnswered();
        return;
    }
    // A write still taking its bytes at its own pace is being written, not waited on.
    const bool silent = m_writeWatch->Silent(kWriteSilenceBeforeNamingMs);
    if (silent == m_writeNamed) return;
    m_writeNamed = silent;
    MW& mw = MW::instance();
    if (silent)
        mw.SayWaitingFor(m_target.Name());
    else
        mw.SayPictureCount(mw.NbrImages, mw.NbrSelectedPictures);
}

void Traitement::CleanUpAnswered() {
    m_cleanUpLook.stop();
    if (!std::exchange(m_cleanUpNamed, false)) return;
    MW& mw = MW::instance();
    mw.SayPictureCount(mw.NbrImages, mw.NbrSelectedPictures);
}

void Traitement::WriteAnswered() {
    m_writeLook.stop();
    if (!std::exchange(m_writeNamed, false)) return;
    MW& mw = MW::instance();
    mw.SayPictureCount(mw.NbrImages, mw.NbrSelectedPictures);
}

void Traitement::StopDeadline() {
    if (!m_writing) return;
    if (m_write.future().isFinished()) {
        Written();
        return;
    }
    if (!m_gate->CallOff()) {
        // Its rename is under way and cannot be undone: the run ends when it comes back (Written),
        // so that its report, and the record, tell what is on the disk.
        emit WaitingForWrite(m_target.Name());
        return;
    }
    // Called off before its rename: the file stays as it was. One the share left unanswered is
    // told so, as a read that does not answer is.
    m_calledOff = m_write.future();
    m_writing = false;
    WriteAnswered();
    NotWritten(WriteSilent() ? ZuvadResize::StrReasonNoAnswer : ZuvadResize::StrReasonStopped);
    m_writingBack.clear();
    Counters();
    StopHere(m_position + 1);
}

bool Traitement::TargetFault(const imaging::JpegWriteResult& result) {
    // A refusal of the one file (read-only, immutable, a folder of its name) leaves the folder
    // open to the next pictures.
    if (result.fileAlone) return false;
    switch (result.systemError) {
    case ENOSPC:
    case EDQUOT:
    case ENOENT:
    case ENOTDIR:
    case ESTALE:
    case EIO:
    case EACCES:
    case EPERM:
    case EROFS:
        return true;
    default:
        return false;
    }
}

void Traitement::WriteFailed(const QString& why) {
    m_result = output::SaveRowResult();
    // The record keeps its pending transforms: they are in no file yet. The target itself
    // failed, so the next pictures would fail alike: the run ends here with its report.
    NotWritten(); // the box just said why
    ZuvadBasic::NoteBox(ZuvadBasic::WriteFileError + " (" + platform::ShownName(m_target.Name()) +
                        ")\n" + why);
    Counters();
    NameTheRest(m_position + 1);
    EndSteps();
}

bool Traitement::TakeWrittenPicture(int index, const TargetLook& look, QSize written) {
    if (look.ownFile) {
        DescribeWritten(index, written);
        return false;
    }
    // Beach.png stays as it was on the disk, so its record keeps describing it; its changes are
    // done, in Beach.jpg, which joins the list as a picture of its own.
    MW::instance().InitChanges(index);
    const int listed = Dizere::IndexOf(look.listedPath);
    if (listed >= 0) {
        DescribeWritten(listed, written);
        return false;
    }
    return true;
}

namespace {

// The name a picture the run took is known by: its record's, while the record still holds it,
// as every name is shown.
QString ShownName(int index, const QString& path) {
    if (index >= 0 && index < Dizere::Pictures.size() &&
        Dizere::Pictures[index].SrcImageFolder == path)
        return platform::ShownName(Dizere::Pictures[index].ImageData.NewName);
    return platform::ShownName(QFileInfo(path).fileName());
}

} // namespace

void Traitement::NotWritten(const QString& reason) {
    m_failed = true;
    if (m_position < 0 || m_position >= m_plan.size()) return;
    const QString name = ShownName(m_plan[m_position].index, m_plan[m_position].path);
    m_notSaved.append(reason.isEmpty() ? name : name + " (" + reason + ")");
}

void Traitement::PictureNotSaved(QString reason) {
    m_result = output::SaveRowResult();
    NotWritten(reason);
    Counters();
    ScheduleNextRow();
}

void Traitement::Counters() {
    emit Progress(m_count);
}

// Each picture is a turn of the event loop of its own.
void Traitement::ScheduleNextRow() {
    ++m_position;
    QTimer::singleShot(0, this, [this] { Guarded([this] { NextRow(); }); });
}

void Traitement::NameTheRest(int first) {
    for (int position = std::max(first, 0); position < m_plan.size(); ++position) {
        m_failed = true;
        const Planned& planned = m_plan[position];
        const bool begun =
            m_stop && std::any_of(m_ahead.cbegin(), m_ahead.cend(), [&](const Ahead& ahead) {
                return ahead.index == planned.index && ahead.render.watch->Begun();
            });
        // One a left act may still move would not have been written in its turn either.
        const std::optional<ActsInFlight::Act> moving = ActsInFlight::Moving(planned.path);
        QString reason = begun ? ZuvadResize::StrReasonStopped : ZuvadResize::StrReasonNotReached;
        if (moving)
            reason = *moving == ActsInFlight::Act::Delete ? ZuvadResize::StrReasonStillDeleted
                                                          : ZuvadResize::StrReasonStillRenamed;
        else if (begun && planned.path == m_silentOn)
            reason = ZuvadResize::StrReasonNoAnswer; // the file its share went silent on
        m_notSaved.append(ShownName(planned.index, planned.path) + " (" + reason + ")");
    }
}

void Traitement::EndSteps() {
    MW& mw = MW::instance();
    m_leaveRead.stop();
    m_awaited.Clear();
    mw.ProgressBar1->hide();
    if (m_order.intoSourceFolder) mw.ResetSelected();
    AddNewFiles();
    if (m_order.intoSourceFolder && m_count > 0) ShowCurrentAgain();
    Tools::instance().FinishTraiteImage();
    Finished();
}

// The canvas and the sliders show the current record as the save left it.
void Traitement::ShowCurrentAgain() {
    MW& mw = MW::instance();
    if (mw.NbrImages <= 0) return;
    const int index = mw.GetCellTag(mw.LastRow, 0);
    if (index < 0 || index >= Dizere::Pictures.size()) return;
    Tools& palette = Tools::instance();
    const Photographie& rec = Dizere::Pictures[index].ImageData;
    palette.SliderEnabled = false;
    palette.SetSliders(rec.Rotation, rec.BrigthNess, rec.Contrast);
    mw.ShowPicture(index);
    palette.SliderEnabled = true;
}

// Checked, as a crop's new file is.
void Traitement::AddNewFiles() {
    MW& mw = MW::instance();
    bool added = false;
    for (const NewFile& file : std::exchange(m_newFiles, {})) {
        // Written by the run itself: nothing is asked of the disk.
        const platform::FolderItem item(file.path);
        if (Dizere::IndexOf(file.path) >= 0) continue;
        int index = -1;
        mw.AddPictureToList(item, file.size, index);
        added = true;
    }
    if (!added) return;
    mw.NumberOfSelected();
    mw.SortList();
}

void Traitement::Abandon(const QString& told) {
    m_failed = true;
    MW& mw = MW::instance();
    try {
        // Whatever the box lets run meanwhile finds the run already stopping.
        m_dropAll->store(true);
        ZuvadBasic::WarningBox(told.isEmpty() ? "Catch " + ZuvadResize::StrFailureWritten : told);
        // Put back what the run took over, without its report: the bar, the counter, the
        // button, and after a save into the source folder the user's check marks.
        mw.ProgressBar1->hide();
        mw.STNbrSaved->hide();
        mw.STNbrSaved->setText(" ");
        RestorePaletteButton(mw);
        mw.MyCanvas->show();
        if (m_order.intoSourceFolder) mw.ResetSelected();
        mw.SaveCase = false;
        AddNewFiles();
    } catch (...) {
    }
    Finished();
}

void Traitement::Finished() {
    m_looking = false;
    ++m_looks;
    m_index = -1;
    m_result = output::SaveRowResult();
    m_writing = false;
    m_writingBack.clear();
    m_waitingForCleanUp = false;
    CleanUpAnswered();
    m_stopDeadline.stop();
    m_slowWrite.stop();
    m_slowWriteNamed = false;
    WriteAnswered();
    m_leaveRead.stop();
    m_awaited.Clear();
    // Work rendered ahead and never written is dropped, and what was not begun never runs.
    m_dropAll->store(true);
    DropAhead();
    m_inFlight.removeIf([](const auto& watch) { return !watch->Begun() || watch->Done(); });
    m_running = false;
    m_succeeded = !m_failed;
    TrimWhenIdle();
    emit Ended();
}

// The memory of the finished pictures goes back to the system instead of staying with the
// workers' allocator, once no worker still allocates.
void Traitement::TrimWhenIdle() {
    if (m_running) {
        m_trim.stop();
        return;
    }
    if (!Idle()) {
        if (!m_trim.isActive()) m_trim.start();
        return;
    }
    m_trim.stop();
    platform::ReleaseFreeMemory();
}
