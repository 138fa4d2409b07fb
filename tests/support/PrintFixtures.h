// What print tests share: the page setup their sheets are counted on, what a PDF file holds.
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

namespace testsupport {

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
