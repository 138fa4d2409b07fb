// The page preview of the print-size panel: one contact sheet in small, the printable area in its
// true proportions with the cells one page holds in grey, and the pages the checked pictures need.
#include "mainwindow/MW.h"

#include "app/App.h"
#include "app/EditNum.h"
#include "app/ZuvadResize.h"
#include "output/ContactGrid.h"
#include "output/SheetLayout.h"
#include "platform/Canvas.h"
#include "platform/Listbox.h"
#include "platform/System.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <limits>

using platform::ToInt32;

namespace {

constexpr QRgb CellGrey = 0xDDDDDD;

// Each drawing of the sheet yields between cells; a drawing started meanwhile (a new print size
// typed, a check mark changed) makes the older one stop, so it never paints over the newer.
quint64 sheetGeneration = 0;

// Pen of width n, drawn inside the picture's edge.
void Outline(QPainter& g, QSize size, int n, QColor colour) {
    const int w = size.width();
    const int h = size.height();
    g.fillRect(0, 0, w, n, colour);
    g.fillRect(0, h - n, w, n, colour);
    g.fillRect(0, 0, n, h, colour);
    g.fillRect(w - n, 0, n, h, colour);
}

void BlankPage(QPainter& g, QSize size) {
    g.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    Outline(g, size, 1, Qt::black);
}

int WrappedHeight(const QFontMetrics& m, const QString& text, int width) {
    return m
        .boundingRect(QRect(0, 0, std::max(width, 0), std::numeric_limits<int>::max() / 2),
                      Qt::TextWordWrap, text)
        .height();
}

QFont PixelFont(const QString& family, int size) {
    QFont f(family);
    f.setPixelSize(std::max(size, 1));
    return f;
}

} // namespace

void MW::DrawCnvPrt() {
    App& app = App::instance();
    if (app.PrintableHeightInPixels == 0 || app.PrintableWidthInPixels == 0) return;

    const int bandTop = ClientPos(GBSize).y() + 27;
    const int left = ClientPos(PPUnits).x() + PPUnits->width() + 20;
    const int right = ClientPos(ListPict).x() + ListPict->width() - 20;
    const QRect r = output::PreviewCanvasRect(app.Orientation, app.PrintableWidthInPixels,
                                              app.PrintableHeightInPixels, bandTop, left, right);
    CnvPrt->resize(std::max(r.width(), 0), std::max(r.height(), 0));
    MoveInClient(CnvPrt, r.left(), r.top());

    if (r.width() < 1 || r.height() < 1) {
        CnvPrt->SetBackdrop(QImage());
        return;
    }
    QImage page(r.size(), QImage::Format_RGB32);
    {
        QPainter g(&page);
        BlankPage(g, page.size());
    }
    CnvPrt->SetBackdrop(page);
    ShowPagesSetup();
}

void MW::ShowPagesSetup() {
    QImage page = CnvPrt->Backdrop();
    if (page.isNull()) return;
    const quint64 generation = ++sheetGeneration;
    const auto superseded = [generation] { return generation != sheetGeneration; };

    App& app = App::instance();
    QPainter g(&page);
    // A blank page first, so that nothing of the previous count shows through the new one.
    BlankPage(g, page.size());
    if (NbrImages < 1) {
        g.end();
        CnvPrt->SetBackdrop(page);
        return;
    }

    const double printSize = EFMaxSize->Value;
    const int cellWidth = output::PreviewCellWidth(printSize, app.MaxSizeInPixels);
    int cellHeight = cellWidth;
    if (CBNamesOption->isChecked()) {
        const QFontMetrics m(PixelFont(app.PrintFont, app.PrintStringHeight), CnvPrt);
        cellHeight += WrappedHeight(m, output::SampleCaption, ToInt32(printSize));
    }
    const output::ContactGrid grid = output::ContactGrid::Compute(
        app.PrintableWidthInPixels, app.PrintableHeightInPixels, cellWidth, cellHeight);

    // A print size below one pixel prints nothing (the job says so): no cell, and no page.
    const bool printable = cellWidth >= 1;
    const double scaleX = double(page.width()) / app.PrintableWidthInPixels;
    const double scaleY = double(page.height()) / app.PrintableHeightInPixels;
    const int drawnWidth = ToInt32(grid.CellWidth * scaleX);
    const int drawnHeight = ToInt32(grid.CellHeight * scaleY);
    const auto x = [&](int c) { return ToInt32(grid.CellOrigin(c, 1).x() * scaleX); };
    const auto y = [&](int r) { return ToInt32(grid.CellOrigin(1, r).y() * scaleY); };

    // Cells.
    for (int c = 1; printable && c <= grid.Columns; ++c) {
        for (int r = 1; r <= grid.Rows; ++r) {
            g.fillRect(x(c), y(r), drawnWidth, drawnHeight, QColor::fromRgb(CellGrey));
            platform::Yield();
            if (superseded()) return;
        }
        platform::Yield();
        if (superseded()) return;
    }
    // A white line along every cell's left and top edge, across the page.
    g.setPen(QPen(Qt::white, 1));
    for (int c = 1; printable && c <= grid.Columns; ++c) {
        g.drawLine(x(c), 0, x(c), page.height());
        platform::Yield();
        if (superseded()) return;
    }
    for (int r = 1; printable && r <= grid.Rows; ++r) {
        g.drawLine(0, y(r), page.width(), y(r));
        platform::Yield();
        if (superseded()) return;
    }
    Outline(g, page.size(), 3, Qt::white);
    Outline(g, page.size(), 1, Qt::black);

    // Page count, centred, with the paper-size warning below it when the size was cut down.
    const bool limited = output::LimitedByPaper(printSize, app.MaxSizeInPixels);
    constexpr int TextSize = 10;
    g.setFont(PixelFont("Geneva", TextSize));
    g.setPen(limited ? QColor::fromRgb(0xFF0000) : QColor::fromRgb(0x0000FF));
    const QFontMetrics m(g.font(), &page);
    const QString count =
        QString::number(printable ? grid.PageCount(NbrSelectedPictures) : 0) + " page(s)";
    const QStringList lines =
        limited ? QStringList{count, ZuvadResize::StrWarningSize1, ZuvadResize::StrWarningSize2}
                : QStringList{count};
    // The count fits the cell it would stand in; with no cell, the page.
    const int textLimit = printable ? cellWidth : page.width();
    int baseline = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const int width = ToInt32(m.horizontalAdvance(lines[i]));
        if (i == 0) {
            const int height = WrappedHeight(m, lines[i], textLimit);
            baseline = ToInt32((page.height() - height) / 2.0 + height);
        } else {
            baseline += TextSize;
        }
        output::DrawCondensed(g, ToInt32((page.width() - width) / 2.0), baseline, lines[i],
                              textLimit);
    }
    g.end();
    CnvPrt->SetBackdrop(page);
}
