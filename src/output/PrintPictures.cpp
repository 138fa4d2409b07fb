// Printing the checked pictures as contact sheets: the print dialog on the kept page setup, then
// each checked picture rendered for its cell at the printer's resolution and fitted into it, page
// by page, with the window's progress and Stop.
#include "app/App.h"

#include "app/Boxes.h"
#include "app/DamageReasons.h"
#include "app/EditNum.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "imaging/PixelRows.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/AwaitedRead.h"
#include "output/PrintJobWindow.h"
#include "output/PrinterSurface.h"
#include "output/RowCost.h"
#include "output/SaveRow.h"
#include "output/SheetLayout.h"
#include "output/SheetWalk.h"
#include "platform/FolderItem.h"
#include "platform/Memory.h"
#include "platform/Modal.h"
#include "platform/PathLine.h"
#include "platform/Printing.h"
#include "platform/WholeFileDevice.h"
#include "platform/WorkerThreads.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFutureWatcher>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <cerrno>
#include <deque>
#include <limits>
#include <optional>

namespace {

// Pixels per inch a picture is drawn at: the printer's own, up to what a photo printer puts on
// paper; a PDF "printer" claims 1200, where a page of photos would weigh a hundred megabytes.
constexpr int kPhotoPixelsPerInch = 300;

// The pixels of the printer across a box of side printer pixels of 72 per inch.
double DevicePixels(int side, int resolution) {
    return side * std::min(resolution, kPhotoPixelsPerInch) / 72.0;
}

// The renders of a job run here, below the window's priority, one per core. The pool outlives the
// job: a render still under way when the job is stopped ends on its own, unread, while the window
// goes on; one left in a read that does not answer gets a worker more, and is never joined.
// A pool that lost a thread to the system (Qt counts it busy for good) is let go, never
// deleted: the renders still on it end there, and the next ones get a new pool.
QThreadPool* renderers = nullptr;
QThreadPool& Renderers() {
    if (!renderers) {
        renderers = new QThreadPool();
        renderers->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    }
    return *renderers;
}

output::SaveRowInput InputFor(const Image& entry, int maxCanvasSize, double pixels) {
    output::SaveRowInput in;
    in.record = entry.ImageData;
    in.path = entry.SrcImageFolder;
    in.maxCanvasSize = maxCanvasSize;
    in.fullSize = false;
    in.printSize = pixels;
    return in;
}

// What the job's renders hold of the budget now: the rest is the screen render's.
std::atomic<qint64> g_printCharged{0};

output::PrintRender RenderJob(output::SaveRowInput in,
                              const std::shared_ptr<output::RenderWatch>& watch,
                              const std::shared_ptr<std::atomic<bool>>& jobEnded,
                              QThreadPool* pool) {
    const auto done = qScopeGuard([&watch, pool] { watch->End(*pool); });
    // The one budget is shared with the screen render: this picture waits here for its room,
    // unless the job is over.
    const qint64 cost = output::RowCost(in);
    const platform::BudgetCharge charge(cost, jobEnded.get());
    if (!charge.held()) return {};
    g_printCharged += cost;
    const auto uncharge = qScopeGuard([cost] { g_printCharged -= cost; });
    platform::LowerThisThreadPriority();
    const imaging::BandsOnThisThread bands;
    watch->Begin();
    in.read = &watch->read;
    try {
        return output::RenderForPrintTold(in);
    } catch (...) {
        return {};
    }
}

// The pictures of a job, taken in the order the sheets ask for them and rendered ahead on every
// core, as many at once as the memory budget allows, never more than the job still draws.
class CellRenders {
public:
    CellRenders(int maxCanvasSize, double pixels, int pictures)
        : m_maxCanvasSize(maxCanvasSize), m_pixels(pixels), m_left(pictures),
          m_budget(platform::PictureMemoryBudget()) {}
    ~CellRenders() {
        // Not begun, they never run; those still in their reads are left.
        m_jobEnded->store(true);
        for (Ahead& a : m_ahead) {
            a.result.cancel();
            a.watch->Leave(*a.pool);
        }
    }
    CellRenders(const CellRenders&) = delete;
    CellRenders& operator=(const CellRenders&) = delete;

    // The picture of record index, null when it does not render (with why, when the file is
    // damaged or could not be read) or the job was stopped while it was made; the window turns
    // meanwhile.
    output::PrintRender Take(int index, const std::function<bool()>& stopped) {
        const Image& entry = Dizere::Pictures.at(index);
        const output::SaveRowInput in = InputFor(entry, m_maxCanvasSize, m_pixels);
        Ahead taken{index, in, {}, {}, nullptr};
        while (!m_ahead.empty() && m_ahead.front().index <= index) {
            Ahead a = std::move(m_ahead.front());
            m_ahead.pop_front();
            if (a.index == index && output::SameWork(a.input, in))
                taken = a;
            else
                a.result.cancel();
        }
        if (!taken.watch) Start(taken);
        m_left = std::max(m_left - 1, 0);
        m_scanFrom = std::max(m_scanFrom, index + 1);
        LookAhead(output::RowCost(in));
        m_awaited.Watch(taken.watch, in.path);
        output::PrintRender picture = Wait(taken, stopped);
        // Named in the report only when the count line had named it: not a read merely slow.
        m_leftInRead = taken.watch->Left() && m_awaited.Named();
        m_awaited.Clear();
        return picture;
    }
    // The picture last taken was given up in a read of its file that had not answered for a
    // second.
    bool LeftInRead() const { return m_leftInRead; }

private:
    struct Ahead {
        int index;
        output::SaveRowInput input;
        QFuture<output::PrintRender> result;
        std::shared_ptr<output::RenderWatch> watch;
        QThreadPool* pool; // where it was given
    };
    const int m_maxCanvasSize;
    const double m_pixels;
    int m_left;           // pictures the job still draws, beyond those taken
    const qint64 m_budget;
    int m_scanFrom = 0;   // the first record not yet looked at for rendering ahead
    std::deque<Ahead> m_ahead;
    const std::shared_ptr<std::atomic<bool>> m_jobEnded =
        std::make_shared<std::atomic<bool>>(false);
    output::AwaitedReadLine m_awaited;
    bool m_leftInRead = false;

    // A picture the system refused a thread is not printed, and the report says why.
    void Start(Ahead& a) {
        a.watch = std::make_shared<output::RenderWatch>();
        a.pool = &Renderers();
        const platform::Handed handed = platform::HandToPool([&] {
            a.result = QtConcurrent::run(a.pool, RenderJob, a.input, a.watch, m_jobEnded, a.pool);
        });
        if (handed == platform::Handed::Yes) return;
        if (handed == platform::Handed::RefusedInPool) renderers = nullptr;
        output::PrintRender refused;
        refused.readError = ZuvadResize::NoThreadReason();
        a.result = QtFuture::makeReadyFuture(refused);
    }

    void LookAhead(qint64 used) {
        // One worker per core: those the pool got for renders left in their reads are theirs.
        const int room = std::max(1, QThread::idealThreadCount()) - 1;
        for (const Ahead& a : m_ahead)
            used += output::RowCost(a.input);
        used += std::max<qint64>(0, platform::ChargedBytes() - g_printCharged);
        const int count = std::min<int>(Dizere::Pictures.size(), MW::instance().NbrImages);
        while (int(m_ahead.size()) < std::min(room, m_left) && m_scanFrom < count) {
            const Image& entry = Dizere::Pictures.at(m_scanFrom);
            if (!entry.ImageData.Selected) {
                ++m_scanFrom;
                continue;
            }
            const output::SaveRowInput in = InputFor(entry, m_maxCanvasSize, m_pixels);
            const qint64 cost = output::RowCost(in);
            if (used + cost > m_budget) break;
            used += cost;
            Ahead a{m_scanFrom++, in, {}, {}, nullptr};
            Start(a);
            m_ahead.push_back(std::move(a));
        }
    }

    // Stopped, a render still under way ends on its own, unread; one in its read is left.
    static output::PrintRender Wait(const Ahead& taken, const std::function<bool()>& stopped) {
        QFuture<output::PrintRender> result = taken.result;
        if (!result.isFinished()) {
            QFutureWatcher<output::PrintRender> watcher;
            QEventLoop loop;
            QObject::connect(&watcher, &QFutureWatcher<output::PrintRender>::finished, &loop,
                             &QEventLoop::quit);
            // Stop is heard while a large picture is still being made, not once it is done.
            QTimer poll;
            poll.setInterval(50);
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (stopped()) loop.quit();
            });
            watcher.setFuture(result);
            poll.start();
            if (!result.isFinished() && !stopped()) loop.exec();
        }
        if (!result.isFinished()) {
            result.cancel();
            taken.watch->Leave(*taken.pool);
            return {};
        }
        return result.resultCount() > 0 ? result.result() : output::PrintRender();
    }
};

// The records a job walks, by their files, in their order at its start: a change that lands
// while the job turns moves none of its cells, and a picture that left the list takes none.
class JobPictures {
public:
    explicit JobPictures(int count) {
        for (int i = 0; i < count; ++i)
            m_files.append(Dizere::Pictures.at(i).SrcImageFolder);
    }
    int Count() const { return int(m_files.size()); }
    // The record of the job's picture i now, -1 when it left the list.
    int Record(int i) const {
        if (i < 0 || i >= m_files.size()) return -1;
        if (i < Dizere::Pictures.size() && Dizere::Pictures.at(i).SrcImageFolder == m_files.at(i))
            return i;
        return Dizere::IndexOf(m_files.at(i));
    }

private:
    QStringList m_files;
};

// How many pictures the pages of the range will draw.
int PicturesInRange(const output::SheetJob& job, int checked) {
    const qint64 perPage = job.grid.CellsPerPage();
    const qint64 first = (job.firstPage - 1) * perPage;
    const qint64 last = std::min<qint64>(checked, job.lastPage * perPage);
    return int(std::max<qint64>(0, last - first));
}

// The dialog's range; no range chosen is every page.
std::pair<int, int> ChosenPages(const QPrinter& printer) {
    if (printer.printRange() != QPrinter::PageRange || printer.fromPage() < 1)
        return {1, std::numeric_limits<int>::max()};
    return {printer.fromPage(), std::max(printer.toPage(), printer.fromPage())};
}

void Warn(const QString& text) {
    ZuvadBasic::WarningBox(text);
}

// Why the print system took nothing of a job, or may not have.
QString NotTaken(platform::QueueAnswer answer) {
    switch (answer) {
    case platform::QueueAnswer::JobUnanswered:
        return ZuvadResize::StrJobNotAnswered;
    case platform::QueueAnswer::NotFound:
        return ZuvadResize::StrQueueNotFound;
    case platform::QueueAnswer::Unreachable:
        return ZuvadResize::StrPrintServerUnreachable;
    case platform::QueueAnswer::NoAnswer:
        return ZuvadResize::StrPrintServerNoAnswer;
    default:
        return ZuvadResize::StrPrinterRefused;
    }
}

// A PDF file is written whole or not at all: put in place only once the job is whole and every
// byte of it was written, so a stopped job or a disk that fills up leaves the file the user chose
// as it was. Qt's PDF engine drops what its writes answer: the device keeps it.
struct PdfFile {
    platform::WholeFileDevice file;
    QPdfWriter writer;

    // Into the file the user chose.
    explicit PdfFile(const QPrinter& printer) : PdfFile(printer, printer.outputFileName(), 0) {}
    // Into a spool of the program's own, for a print queue.
    PdfFile(const QPrinter& printer, platform::WholeWrite spool)
        : PdfFile(printer, std::move(spool), 0) {}

private:
    template <class Into>
    PdfFile(const QPrinter& printer, Into&& into, int)
        : file(std::forward<Into>(into)), writer(static_cast<QIODevice*>(&file)) {
        writer.setPdfVersion(printer.pdfVersion());
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        writer.setTitle(printer.docName());
        writer.setCreator(printer.creator());
    }
};

} // namespace

void App::PrintPictures() {
    if (!PtrSp) return;
    // The dialog asks the print server for its printers: it is asked aside first, and where it
    // does not answer the dialog offers a PDF file, as with no print server at all.
    const platform::Heard heard = platform::AskPrintServer();
    if (!PrintSystemToldOf(heard)) return;
    QPrinter& printer = *PtrSp;
    {
        std::optional<platform::NoPrintServerHere> nowhere;
        if (heard != platform::Heard::Answered) nowhere.emplace();
        if (!platform::PrintDialog(printer)) return;
    }

    MW& mw = MW::instance();
    const bool toFile =
        printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    // A job for a print queue is laid out in a spool of the program's own, checked whole, and
    // only then handed to the queue: Qt's printing sends its own spool however it was cut short.
    // A printer with engines of its own has no queue: it is drawn on, and sends what it takes.
    const QString queue = toFile ? QString() : platform::QueueName(printer);
    const bool spooled = !queue.isEmpty();
    std::optional<PdfFile> pdf;
    if (toFile) pdf.emplace(printer);
    if (spooled) pdf.emplace(printer, platform::WholeWrite::Spool(QDir::tempPath()));
    // The file as the boxes name it.
    const QString fileName = platform::ShownName(QFileInfo(printer.outputFileName()).fileName());
    QPagedPaintDevice& device = pdf ? static_cast<QPagedPaintDevice&>(pdf->writer) : printer;
    output::PrinterSurface surface(device, PrintFont, PrintStringHeight, !pdf);

    const int captionHeight = surface.WrappedHeight(output::SampleCaption, MaxSizeInPixels);
    const bool names = mw.CBNamesOption->isChecked();
    const output::PrintCell cell = output::PrintCellSize(
        mw.ContactSizeChoice == 1, mw.EFMaxSize->Value, MaxSizeInPixels, PrintableWidthInPixels,
        PrintableHeightInPixels, captionHeight, names);
    // A box of no pixel would print blank sheets.
    if (cell.box < 1) {
        Warn(ZuvadResize::StrPrintSizeTooSmall);
        return;
    }

    output::SheetJob job;
    job.grid = output::ContactGrid::Compute(PrintableWidthInPixels, PrintableHeightInPixels,
                                            cell.box, cell.height);
    job.box = cell.box;
    job.captionHeight = captionHeight;
    std::tie(job.firstPage, job.lastPage) = ChosenPages(printer);
    // The range is held to the job's pages: one past its end would print a blank sheet.
    const int checked = mw.NumberOfSelected();
    job.lastPage = std::min(job.lastPage, job.grid.PageCount(checked));
    if (job.firstPage > job.lastPage) {
        Warn(ZuvadResize::StrNothingToPrint);
        return;
    }
    // What failed (the file as the boxes name it, or the job on this computer), with the
    // system's reason.
    const auto withReason = [](const QString& head, const platform::FileResult& failed) {
        return head + " (" + failed.reason + ")";
    };
    if (pdf && !pdf->file.open(QIODevice::WriteOnly)) {
        Warn(toFile ? ZuvadResize::StrPrintNotWritten + withReason(fileName, pdf->file.Failure())
                    : withReason(ZuvadResize::StrPrintNotStarted, pdf->file.Failure()));
        return;
    }
    // A queue that takes no job, is gone, or whose server cannot be reached or does not answer,
    // is told before any sheet is laid out; where it cannot be asked, the job goes on and its
    // answer is read once it is sent.
    const std::optional<platform::QueueAnswer> answer = platform::QueueAcceptsJobs(queue);
    // Quit came meanwhile: it goes on, nothing else does.
    if (!answer) return;
    if (platform::TakesNothing(*answer)) {
        Warn(NotTaken(*answer));
        return;
    }

    // Each picture is drawn from as many pixels as the printer puts into its box, never the
    // original's: a page of camera photos stays a few megabytes.
    const double pixels = DevicePixels(job.box, device.logicalDpiX());
    std::optional<output::PrinterSurface::Stopped> queueStopped;
    QString notTaken; // why the print system took nothing of the job, or may not have
    enum { No, AtStart, AtAPage } deviceFailed = No;
    bool closeAsked = false;
    bool nothingDrawn = false;
    QString notWritten;
    QString spoolFailed;      // why the job's spool could not be written whole
    bool fileStopped = false; // stopped: the file the user chose was not written
    QStringList notPrinted; // the checked pictures that did not render, each with why
    {
        output::PrintJobWindow window(mw, PicturesInRange(job, checked));
        CellRenders renders(mw.MaxCanvasSize, pixels, PicturesInRange(job, checked));
        // A write of the file that failed stops the job: nothing more of it can be kept.
        const auto fileFailed = [&pdf] { return pdf && !pdf->file.Failure(); };
        const std::function<bool()> stopped = [&window, &surface, &fileFailed] {
            return window.Stopped() || surface.Failed() || fileFailed();
        };
        output::SheetSource source;
        const JobPictures pictures(std::min<int>(mw.NbrImages, Dizere::Pictures.size()));
        source.count = [&pictures] { return pictures.Count(); };
        source.checked = [&pictures](int i) {
            const int record = pictures.Record(i);
            return record >= 0 && Dizere::Pictures.at(record).ImageData.Selected;
        };
        // The picture last taken, by its file: the job turns while it is made, and its name and
        // caption stay its own whatever moves in the list meanwhile.
        QString takenPath;
        source.render = [&window, &renders, &stopped, &notPrinted, &takenPath, &pictures](int i) {
            const int record = pictures.Record(i);
            if (record < 0) return QImage();
            takenPath = Dizere::Pictures.at(record).SrcImageFolder;
            const QString name = platform::ShownName(Dizere::Pictures.at(record).ImageData.NewName);
            output::PrintRender made = renders.Take(record, stopped);
            window.Advance();
            // A damaged file is never printed as if whole: its cell stays empty and it is named;
            // so is a file the job was stopped on while its read never answered.
            if (made.picture.isNull() && renders.LeftInRead())
                notPrinted.append(name + " (" + ZuvadResize::StrReasonNoAnswer + ")");
            else if (made.picture.isNull() && !stopped())
                notPrinted.append(
                    name + " (" +
                    ZuvadResize::NotMadeReason(made.damage, made.unread, made.readError) + ")");
            return made.picture;
        };
        source.yield = &output::PrintJobWindow::Turn;
        source.stopped = stopped;
        // Asked right after the picture it goes under was taken.
        source.caption = [&surface, box = job.box, &takenPath](int) {
            // The record's path, never a look at the disk: a caption waits on no share.
            return output::CaptionText(surface.Metrics(), box, takenPath,
                                       platform::FolderItem(takenPath).Name());
        };
        source.names = [&mw] { return mw.CBNamesOption->isChecked(); };
        output::WalkSheets(job, source, surface);

        // The spool, whole, goes to the queue as the window turns; Stop given meanwhile calls
        // the job back where the queue took it.
        const auto send = [&] {
            const bool stoppedBefore = window.Stopped();
            const platform::JobWait wait{&output::PrintJobWindow::Turn,
                                         [&] { return !stoppedBefore && window.Stopped(); }};
            const QString title = printer.docName().isEmpty() ? QCoreApplication::applicationName()
                                                              : printer.docName();
            platform::QueueJob sent{queue, title, platform::JobOptions(printer),
                                    pdf->file.ReadBack()};
            if (sent.document < 0) {
                spoolFailed = withReason(ZuvadResize::StrPrintNotContinued,
                                             {errno, platform::SystemErrorText(errno), {}});
                return;
            }
            const std::optional<platform::QueueAnswer> answer =
                platform::SendToQueue(std::move(sent), wait);
            if (!answer)
                queueStopped = output::PrinterSurface::Stopped{};
            else if (*answer == platform::QueueAnswer::Takes && window.Stopped())
                queueStopped = output::PrinterSurface::Stopped{false, surface.Sheets()};
            else if (platform::TakesNothing(*answer) ||
                     *answer == platform::QueueAnswer::JobUnanswered)
                notTaken = NotTaken(*answer);
        };
        // A printer with engines of its own sends its sheets as its painter ends; it may call the
        // job back.
        const auto abortQueue = [&printer] { return printer.abort(); };
        if (stopped()) {
            if (pdf) surface.Cancel({});
            if (fileFailed() && toFile)
                notWritten = withReason(fileName, pdf->file.Failure());
            else if (fileFailed())
                spoolFailed =
                    withReason(ZuvadResize::StrPrintNotContinued, pdf->file.Failure());
            else if (toFile)
                fileStopped = !surface.Failed();
            else if (spooled)
                queueStopped = output::PrinterSurface::Stopped{};
            else if (!surface.Failed() || surface.Drawn())
                queueStopped = surface.Cancel(abortQueue);
            else
                surface.Cancel({}); // the device never began: there is no job
        } else {
            surface.Finish();
            // The device failing at the last sheet leaves the sheets before as a stopped job's.
            if (surface.Failed()) {
                const output::PrinterSurface::Stopped left =
                    surface.Cancel(pdf ? std::function<bool()>() : abortQueue);
                // A spool cut short is never sent: nothing of it will print.
                queueStopped = spooled ? output::PrinterSurface::Stopped{} : left;
            }
            // A job with no picture that rendered leaves no empty file, and says so.
            nothingDrawn = !surface.Drawn() && !surface.Failed();
            const bool whole = pdf && surface.Drawn() && !surface.Failed();
            const platform::FileResult written =
                whole ? pdf->file.Finish() : platform::FileResult();
            if (whole && !written && toFile) notWritten = withReason(fileName, written);
            if (whole && !written && spooled)
                spoolFailed = withReason(ZuvadResize::StrPrintNotContinued, written);
            if (whole && written && spooled) send();
        }
        if (surface.Failed() && toFile && notWritten.isEmpty()) notWritten = fileName;
        // The print device failed here, not the print server: told as such, never as refused.
        if (surface.Failed() && !toFile) deviceFailed = surface.Drawn() ? AtAPage : AtStart;
        closeAsked = window.CloseAsked();
    }
    // Told once the job is over, never over it.
    if (!notWritten.isEmpty()) Warn(ZuvadResize::StrPrintNotWritten + notWritten);
    const QString notPrintedLine =
        output::NotSavedReport(notPrinted, ZuvadResize::StrNotPrintedCount);
    // What became of the job heads the pictures it names, in one box.
    const auto withNotPrinted = [&notPrintedLine](const QString& outcome) {
        return notPrintedLine.isEmpty() ? outcome : outcome + "\n" + notPrintedLine;
    };
    // A stopped job leaves no file, not even the sheets already made, and says so: the pictures
    // it names must not read as left out of a file that was written. A stopped job for a print
    // queue says what became of its sheets, none included, whatever stopped it (Stop, the close
    // box or Quit, which goes on once the box is answered).
    // A device that failed at a new page heads what became of the sheets before.
    const QString failedHead =
        deviceFailed == AtAPage ? ZuvadResize::StrPrintNotContinued + "\n" : QString();
    if (!spoolFailed.isEmpty())
        Warn(withNotPrinted(spoolFailed + "\n" + ZuvadResize::StrNothingPrinted));
    else if (nothingDrawn)
        Warn(withNotPrinted(ZuvadResize::StrNothingDrawn));
    else if (fileStopped)
        Warn(withNotPrinted(ZuvadResize::StrPrintStoppedNoFile + fileName));
    else if (deviceFailed == AtStart)
        Warn(withNotPrinted(ZuvadResize::StrPrintNotStarted));
    else if (!notTaken.isEmpty())
        Warn(withNotPrinted(notTaken));
    else if (queueStopped && queueStopped->sheets == 0)
        Warn(withNotPrinted(failedHead + ZuvadResize::StrNothingPrinted));
    else if (queueStopped)
        Warn(withNotPrinted(failedHead +
                            (queueStopped->aborted ? ZuvadResize::StrPagesAlreadyPrinted
                                                   : ZuvadResize::StrPagesStillPrinted) +
                            QString::number(queueStopped->sheets)));
    else if (!notPrintedLine.isEmpty())
        Warn(notPrintedLine);
    // A box that came from elsewhere during the job waited for its end.
    TellWaitingPreferencesReport();
    // The main window's close box or Quit was used during the job: the close goes on now.
    if (closeAsked) QTimer::singleShot(0, this, [this] { DoClose(); });
}
