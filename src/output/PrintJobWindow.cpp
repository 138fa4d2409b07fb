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

} // namespace

PrintJobWindow::PrintJobWindow(MW& mw, int pictures) : m_mw(mw) {
    m_mw.Printing = true;
    m_mw.PrintStopRequested = false;
    m_mw.ProgressBar1->setMaximum(std::max(pictures, 1));
    m_mw.ProgressBar1->setValue(0);
    m_mw.ProgressBar1->show();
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
    // The close box counts as input too: quitting halfway through a job is not offered.
    const bool closeBox = event->type() == QEvent::Close && event->spontaneous();
    if (!IsUserInput(event->type()) && !closeBox) return false;
    if (closeBox) return true;
    return !ReachesStopButton(target, event);
}

} // namespace output
