// What print tests share: the page setup their sheets are counted on, the printer and the
// printable area a test chooses, a job printed to a PDF file and what that file holds.
#pragma once

#include "app/App.h"
#include "platform/ModalScript.h"

#include <QFile>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QSize>

#include <algorithm>
#include <memory>

namespace testsupport {

// The page setup's printer comes back whatever the test's outcome.
struct KeptPrinter {
    std::shared_ptr<QPrinter> printer = App::instance().PtrSp;
    ~KeptPrinter() { App::instance().PtrSp = printer; }
};

// A printable area of the test's choice, printing on, whatever printer the machine has; the
// former geometry comes back with the test's end.
class ChosenPrintableArea {
public:
    ChosenPrintableArea(int width, int height) {
        App& app = App::instance();
        app.PrinterExist = true;
        app.PrintableWidthInPixels = width;
        app.PrintableHeightInPixels = height;
        app.MaxSizeInPixels = std::min(width, height) - 5;
    }
    ~ChosenPrintableArea() {
        App& app = App::instance();
        app.PrinterExist = m_exists;
        app.PrintableWidthInPixels = m_width;
        app.PrintableHeightInPixels = m_height;
        app.MaxSizeInPixels = m_largest;
    }
    ChosenPrintableArea(const ChosenPrintableArea&) = delete;
    ChosenPrintableArea& operator=(const ChosenPrintableArea&) = delete;

private:
    const bool m_exists = App::instance().PrinterExist;
    const int m_width = App::instance().PrintableWidthInPixels;
    const int m_height = App::instance().PrintableHeightInPixels;
    const int m_largest = App::instance().MaxSizeInPixels;
};

// The print dialog answered as a user printing every page to the PDF file pdf.
inline void ExpectPdfPrint(platform::ModalScript& script, const QString& pdf) {
    script.expectPrintDialog(true, [pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setPrintRange(QPrinter::AllPages);
    });
}

// File > Page Setup confirmed on an upright A5 page; false when another box came.
inline bool ConfirmA5PageSetup() {
    platform::ModalScript script;
    script.expectPageSetup(true, [](QPrinter& p) {
        p.setPageSize(QPageSize(QPageSize::A5));
        p.setPageOrientation(QPageLayout::Portrait);
    });
    App::instance().PrinterSetUp();
    return script.done();
}

// The pixel sizes of the pictures a PDF file holds, in the order it holds them.
inline QList<QSize> PdfImageSizes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromLatin1(f.readAll());
    QList<QSize> sizes;
    static const QRegularExpression image(
        "<<[^>]*/Subtype\\s*/Image[^>]*?/Width\\s+(\\d+)[^>]*?/Height\\s+(\\d+)");
    for (auto it = image.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sizes.append(QSize(m.captured(1).toInt(), m.captured(2).toInt()));
    }
    return sizes;
}

} // namespace testsupport
