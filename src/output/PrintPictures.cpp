// Printing the checked pictures as contact sheets: the print dialog on the kept page setup, then
// each checked picture rendered for its cell at the printer's resolution and fitted into it, page
// by page, with the window's progress and Stop.
#include "app/App.h"

#include "app/EditNum.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/PrintJobWindow.h"
#include "output/SaveRow.h"
#include "output/SheetLayout.h"
#include "output/SheetWalk.h"
#include "platform/FolderItem.h"
#include "platform/Modal.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFutureWatcher>
#include <QPainter>
#include <QPrinter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <limits>

namespace {

// The print graphics in printer pixels of 72 per inch, whatever the printer's own resolution.
// Text is measured before the job begins: a job begun prints at least one sheet.
class PrinterSurface : public output::SheetSurface {
public:
    PrinterSurface(QPrinter& printer, const QString& font, int size)
        : m_printer(printer), m_font(font) {
        m_font.setPixelSize(std::max(size, 1));
    }
    bool Begin() {
        if (!m_g.begin(&m_printer)) return false;
        const double scale = m_printer.resolution() / 72.0;
        m_g.scale(scale, scale);
        m_g.setRenderHint(QPainter::SmoothPixmapTransform);
        m_g.setFont(m_font);
        m_g.setPen(Qt::black);
        return true;
    }

    int WrappedHeight(const QString& text, int width) {
        return QFontMetrics(m_font, &m_printer)
            .boundingRect(QRect(0, 0, std::max(width, 0), std::numeric_limits<int>::max() / 2),
                          Qt::TextWordWrap, text)
            .height();
    }
    void DrawPicture(const QImage& picture, const QRect& target) override {
        m_g.drawImage(target, picture);
    }
    int TextWidth(const QString& text) override {
        return QFontMetrics(m_font, &m_printer).horizontalAdvance(text);
    }
    void DrawCaption(const QString& text, int x, int y, int limit) override {
        output::DrawCondensed(m_g, x, y, text, limit);
    }
    void NextPage() override { m_printer.newPage(); }

private:
    QPrinter& m_printer;
    QFont m_font;
    QPainter m_g;
};

// Pixels per inch a picture is drawn at: the printer's own, up to what a photo printer puts on
// paper; a PDF "printer" claims 1200, where a page of photos would weigh a hundred megabytes.
constexpr int kPhotoPixelsPerInch = 300;

// The pixels of the printer across a box of side printer pixels of 72 per inch.
double DevicePixels(int side, const QPrinter& printer) {
    return side * std::min(printer.resolution(), kPhotoPixelsPerInch) / 72.0;
}

// The picture of one record rendered for its cell, away from the window's thread, the window
// turning meanwhile; null when it does not render.
QImage RenderForCell(const Image& entry, int maxCanvasSize, double pixels, QThreadPool& pool) {
    output::SaveRowInput in;
    in.record = entry.ImageData;
    in.path = entry.SrcImageFolder;
    in.maxCanvasSize = maxCanvasSize;
    in.fullSize = false;
    in.printSize = pixels;
    QFutureWatcher<QImage> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<QImage>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(&pool, [in] {
        try {
            return output::RenderForPrint(in);
        } catch (...) {
            return QImage();
        }
    }));
    if (!watcher.isFinished()) loop.exec();
    return watcher.result();
}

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

} // namespace

void App::PrintPictures() {
    if (!PtrSp) return;
    QPrinter& printer = *PtrSp;
    if (!platform::PrintDialog(printer)) return;

    MW& mw = MW::instance();
    PrinterSurface surface(printer, PrintFont, PrintStringHeight);

    const int captionHeight = surface.WrappedHeight(output::SampleCaption, MaxSizeInPixels);
    const bool names = mw.CBNamesOption->isChecked();
    const output::PrintCell cell = output::PrintCellSize(
        mw.ContactSizeChoice == 1, mw.EFMaxSize->Value, MaxSizeInPixels, PrintableWidthInPixels,
        PrintableHeightInPixels, captionHeight, names);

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
        platform::MsgBox(ZuvadResize::StrNothingToPrint, platform::MsgCautionOk,
                         ZuvadBasic::Warning + " !");
        return;
    }
    if (!surface.Begin()) return;

    // Each picture is drawn from as many pixels as the printer puts into its box, never the
    // original's: a page of camera photos stays a few megabytes.
    const double pixels = DevicePixels(job.box, printer);
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    output::PrintJobWindow window(mw, PicturesInRange(job, checked));
    output::SheetSource source;
    source.count = [&mw] { return std::min<int>(mw.NbrImages, Dizere::Pictures.size()); };
    source.checked = [](int i) { return Dizere::Pictures.at(i).ImageData.Selected; };
    source.render = [&mw, &window, &pool, pixels](int i) {
        const QImage picture =
            RenderForCell(Dizere::Pictures.at(i), mw.MaxCanvasSize, pixels, pool);
        window.Advance();
        return picture;
    };
    source.yield = &output::PrintJobWindow::Turn;
    source.stopped = [&window] { return window.Stopped(); };
    source.caption = [](int i) {
        const platform::FolderItem file(Dizere::Pictures.at(i).SrcImageFolder);
        return output::CaptionText(file.AbsolutePath(), file.Name());
    };
    source.names = [&mw] { return mw.CBNamesOption->isChecked(); };
    output::WalkSheets(job, source, surface);
}
