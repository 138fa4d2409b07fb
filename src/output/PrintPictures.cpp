// Printing the checked pictures as contact sheets: the print dialog on the kept page setup, then
// each checked picture rendered at full size and fitted into its cell, page by page.
#include "app/App.h"

#include "app/EditNum.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/SheetLayout.h"
#include "output/SheetWalk.h"
#include "platform/FolderItem.h"
#include "platform/Modal.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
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
    job.lastPage = std::min(job.lastPage, job.grid.PageCount(mw.NumberOfSelected()));
    if (job.firstPage > job.lastPage) {
        platform::MsgBox(ZuvadResize::StrNothingToPrint, platform::MsgCautionOk,
                         ZuvadBasic::Warning + " !");
        return;
    }
    if (!surface.Begin()) return;

    output::SheetSource source;
    source.count = [&mw] { return std::min<int>(mw.NbrImages, Dizere::Pictures.size()); };
    source.checked = [](int i) { return Dizere::Pictures.at(i).ImageData.Selected; };
    source.render = [&mw](int i) { return mw.ShowPictureFromOriginal(i); };
    source.caption = [](int i) {
        const platform::FolderItem file(Dizere::Pictures.at(i).SrcImageFolder);
        return output::CaptionText(file.AbsolutePath(), file.Name());
    };
    source.names = [&mw] { return mw.CBNamesOption->isChecked(); };
    output::WalkSheets(job, source, surface);
}
