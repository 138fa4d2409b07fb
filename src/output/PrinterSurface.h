// The print graphics as the sheet walk draws on them, in printer pixels of 72 per inch whatever
// the device's own resolution.
#pragma once

#include "output/SheetLayout.h"
#include "output/SheetWalk.h"

#include <QFont>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <functional>
#include <limits>
#include <vector>

namespace output {

// Text is measured on the device before the job begins. The job and each page are begun only
// when something is drawn on them, so a job stopped before or between sheets leaves no blank one.
// Where the sheets go to a print queue, a sheet is held until it is whole: a job stopped halfway
// through a sheet sends no half-filled one.
class PrinterSurface : public SheetSurface {
public:
    PrinterSurface(QPagedPaintDevice& device, const QString& font, int size, bool wholeSheets)
        : m_device(device), m_font(font), m_wholeSheets(wholeSheets) {
        m_font.setPixelSize(std::max(size, 1));
    }
    int WrappedHeight(const QString& text, int width) {
        return QFontMetrics(m_font, &m_device)
            .boundingRect(QRect(0, 0, std::max(width, 0), std::numeric_limits<int>::max() / 2),
                          Qt::TextWordWrap, text)
            .height();
    }
    void DrawPicture(const QImage& picture, const QRect& target) override {
        Draw([picture, target](QPainter& g) { g.drawImage(target, picture); });
    }
    int TextWidth(const QString& text) override { return Metrics().horizontalAdvance(text); }
    // The captions' font as the device measures it.
    QFontMetrics Metrics() const { return QFontMetrics(m_font, &m_device); }
    void DrawCaption(const QString& text, int x, int y, int limit) override {
        Draw([=](QPainter& g) { DrawCondensed(g, x, y, text, limit); });
    }
    void NextPage() override {
        Flush();
        m_pageOpen = false;
    }

    // The device failed, at the job's start or at a new page (its spool file, say): nothing more
    // can be drawn. The sheets before stay with the job, to be cancelled as a stopped job's are.
    bool Failed() const { return m_failed; }
    // Something was drawn.
    bool Drawn() const { return m_sheets > 0; }
    // The sheets something was drawn on.
    int Sheets() const { return m_sheets; }

    // The job as laid out goes to the device; one the device failed on is left to Cancel.
    void Finish() {
        Flush();
        if (m_g.isActive() && !m_failed) m_g.end();
    }
    // What a stopped job left to the print system.
    struct Stopped {
        bool aborted = false; // the print system called the job back
        // Aborted: the sheets that had already gone out before. Not aborted: the whole sheets laid
        // out before the stop, which go to the print system as the job closes and will still be
        // printed.
        int sheets = 0;
    };
    // Nothing more is drawn; abortQueue, where given, asks the print system to call the job back
    // (a file has none: its caller drops it). Only whole sheets were ever given to the device.
    Stopped Cancel(const std::function<bool()>& abortQueue) {
        m_held.clear();
        Stopped out;
        out.aborted = abortQueue && m_sheets > 0 && abortQueue();
        // Where the print system cancels, the sheet it still holds open goes with the job.
        out.sheets = out.aborted ? std::max(m_sheets - 1, 0) : m_sheets;
        if (m_g.isActive()) m_g.end();
        return out;
    }

private:
    QPagedPaintDevice& m_device;
    QFont m_font;
    QPainter m_g;
    const bool m_wholeSheets;
    std::vector<std::function<void(QPainter&)>> m_held; // the sheet not yet whole
    bool m_failed = false;
    bool m_pageOpen = false; // something was drawn on the device's current page
    int m_sheets = 0;        // pages the device received something on

    void Draw(std::function<void(QPainter&)> step) {
        if (m_wholeSheets) {
            m_held.push_back(std::move(step));
            return;
        }
        if (OpenPage()) step(m_g);
    }
    bool Begin() {
        if (!m_g.begin(&m_device)) return false;
        const double scale = m_device.logicalDpiX() / 72.0;
        m_g.scale(scale, scale);
        m_g.setRenderHint(QPainter::SmoothPixmapTransform);
        m_g.setFont(m_font);
        m_g.setPen(Qt::black);
        return true;
    }
    bool OpenPage() {
        if (m_failed) return false;
        if (m_pageOpen) return true;
        if (m_sheets == 0 && !Begin()) {
            m_failed = true;
            return false;
        }
        if (m_sheets > 0 && !m_device.newPage()) {
            m_failed = true;
            return false;
        }
        m_pageOpen = true;
        ++m_sheets;
        return true;
    }
    void Flush() {
        if (m_held.empty()) return;
        if (OpenPage())
            for (const auto& step : m_held)
                step(m_g);
        m_held.clear();
    }
};

} // namespace output
