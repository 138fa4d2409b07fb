#include "output/PrintJobWindow.h"

#include "app/MainMenuBar.h"
#include "mainwindow/MW.h"
#include "output/StopButton.h"
#include "render/Tools.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <algorithm>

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

// Quit asked: the menu item's key as its shortcut delivers it, or as a key press where no
// shortcut took it.
bool IsQuit(QObject* target, QEvent* event) {
    QAction* quit = FileQuit();
    if (!quit) return false;
    if (event->type() == QEvent::Shortcut) return target == quit;
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    const QList<QKeySequence> keys = quit->shortcuts();
    return std::any_of(keys.cbegin(), keys.cend(), [&](const QKeySequence& k) {
        return k.matches(pressed) == QKeySequence::ExactMatch;
    });
}

} // namespace

PrintJobWindow::PrintJobWindow(MW& mw, int pictures) : m_mw(mw) {
    m_mw.Printing = true;
    m_mw.PrintStopRequested = false;
    m_mw.ProgressBar1->setMaximum(std::max(pictures, 1));
    m_mw.ProgressBar1->setValue(0);
    m_mw.ProgressBar1->show();
    // The palette carries Stop: hidden, it comes back for the job, above the main window.
    Tools::instance().ShowAbove();
    if (QPushButton* stop = StopButton()) {
        m_caption = stop->text();
        m_enabled = stop->isEnabled();
        m_default = stop->isDefault();
        stop->setText(QStringLiteral("Stop"));
        stop->setEnabled(true);
        stop->setDefault(true);
    }
    m_stopAbove = std::make_unique<StopAboveModals>();
    qApp->installEventFilter(this);
}

PrintJobWindow::~PrintJobWindow() {
    qApp->removeEventFilter(this);
    m_stopAbove.reset();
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

void PrintJobWindow::StopAndClose() {
    m_closeAfter = true;
    m_mw.PrintStopRequested = true;
}

bool PrintJobWindow::eventFilter(QObject* target, QEvent* event) {
    if (event->type() == QEvent::Close && event->spontaneous()) {
        // A dialog above the job is closed as its own close box does.
        if (ReachesActiveModal(target)) return false;
        // The main window's close box stops the job, then the close goes on; the palette's
        // stays open, as it carries Stop.
        if (Is(target, &m_mw)) StopAndClose();
        event->ignore();
        return true;
    }
    if (!IsUserInput(event->type())) return false;
    if (ReachesStopButton(target, event)) return false;
    // A dialog above the job takes its answer; nothing else does meanwhile, Quit included, as Qt
    // holds the main window's close box while a dialog is up.
    if (QApplication::activeModalWidget()) return !ReachesActiveModal(target);
    if (IsQuit(target, event)) StopAndClose();
    return true;
}

} // namespace output
