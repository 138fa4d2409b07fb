#include "output/PrintJobWindow.h"

#include "mainwindow/MW.h"
#include "output/StopButton.h"
#include "render/Tools.h"

#include <QApplication>
#include <QEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

namespace output {
namespace {

QPushButton* StopButton() {
    return Tools::exists() ? Tools::instance().PBChanged : nullptr;
}

// The window target stands for, whether the window system addresses the window or its widget.
bool Is(QObject* target, QWidget* widget) {
    if (!widget) return false;
    if (target == widget) return true;
    const auto* window = qobject_cast<QWindow*>(target);
    return window && window == widget->windowHandle();
}

} // namespace

PrintJobWindow::PrintJobWindow(MW& mw, int pictures) : m_mw(mw) {
    m_mw.Printing = true;
    m_mw.PrintStopRequested = false;
    m_mw.ProgressBar1->setMaximum(std::max(pictures, 1));
    m_mw.ProgressBar1->setValue(0);
    m_mw.ProgressBar1->show();
    // The palette carries Stop: closed by the window manager, it comes back for the job.
    Tools::instance().ShowAgain();
    if (QPushButton* stop = StopButton()) {
        m_caption = stop->text();
        m_enabled = stop->isEnabled();
        m_default = stop->isDefault();
        stop->setText(QStringLiteral("Stop"));
        stop->setEnabled(true);
        stop->setDefault(true);
    }
    qApp->installEventFilter(this);
}

PrintJobWindow::~PrintJobWindow() {
    qApp->removeEventFilter(this);
    if (QPushButton* stop = StopButton()) {
        // A press on Stop released after the job would otherwise reset every picture.
        stop->setDown(false);
        stop->setText(m_caption);
        stop->setEnabled(m_enabled);
        stop->setDefault(m_default);
    }
    m_mw.ProgressBar1->hide();
    m_mw.ProgressBar1->setValue(0);
    m_mw.PrintStopRequested = false;
    m_mw.Printing = false;
}

void PrintJobWindow::Advance() {
    m_mw.ProgressBar1->setValue(std::min(++m_done, m_mw.ProgressBar1->maximum()));
}

void PrintJobWindow::Turn() {
    QCoreApplication::processEvents();
}

bool PrintJobWindow::Stopped() const {
    return m_mw.PrintStopRequested;
}

bool PrintJobWindow::eventFilter(QObject* target, QEvent* event) {
    if (event->type() == QEvent::Close && event->spontaneous()) {
        // The main window's close box stops the job, then the close goes on; the palette's
        // stays open, as it carries Stop.
        if (Is(target, &m_mw)) {
            m_closeAfter = true;
            m_mw.PrintStopRequested = true;
        }
        event->ignore();
        return true;
    }
    if (!IsUserInput(event->type())) return false;
    return !ReachesStopButton(target, event);
}

} // namespace output
