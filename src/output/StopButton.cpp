#include "output/StopButton.h"

#include "mainwindow/MW.h"
#include "render/Tools.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace output {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

bool ReachesStopButton(QObject* target, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        break;
    default:
        return false;
    }
    if (!Tools::exists()) return false;
    Tools& palette = Tools::instance();
    QPushButton* stop = palette.PBChanged;
    if (target == stop) return true;
    if (target != palette.windowHandle()) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    return stop->rect().contains(stop->mapFrom(&palette, mouse->position().toPoint()));
}

bool ReachesActiveModal(QObject* target) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !target) return false;
    if (auto* window = qobject_cast<QWindow*>(target)) {
        const QWindow* own = modal->windowHandle();
        return own && (window == own || own->isAncestorOf(window, QWindow::IncludeTransients));
    }
    // Its popups (a list of a combo box) are windows of their own, still the dialog's.
    for (auto* widget = qobject_cast<QWidget*>(target); widget; widget = widget->parentWidget())
        if (widget == modal) return true;
    return false;
}

StopAboveModals::StopAboveModals() {
    if (Tools::exists())
        if (const QWindow* palette = Tools::instance().windowHandle())
            m_home = palette->transientParent();
    if (!m_home && MW::exists()) m_home = MW::instance().windowHandle();
    qApp->installEventFilter(this);
    Follow();
}

StopAboveModals::~StopAboveModals() {
    qApp->removeEventFilter(this);
    if (!Tools::exists()) return;
    if (QWindow* palette = Tools::instance().windowHandle())
        if (palette->transientParent() != m_home) palette->setTransientParent(m_home);
}

bool StopAboveModals::eventFilter(QObject*, QEvent* event) {
    // Qt tells every window when a modal dialog comes or goes; the palette follows once Qt has
    // done so, not from within its walk over the windows.
    const QEvent::Type type = event->type();
    if ((type == QEvent::WindowBlocked || type == QEvent::WindowUnblocked) && !m_pending) {
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            Follow();
        });
    }
    return false;
}

void StopAboveModals::Follow() {
    if (!Tools::exists()) return;
    QWindow* palette = Tools::instance().windowHandle();
    if (!palette) return;
    QWindow* modal = QGuiApplication::modalWindow();
    QWindow* wanted = m_home;
    if (modal && modal != palette) {
        // A dialog raised over the palette itself stands over the main window instead, so the
        // palette can be its child without a loop.
        for (QWindow* w = modal; w; w = w->transientParent())
            if (w->transientParent() == palette) {
                w->setTransientParent(m_home);
                break;
            }
        wanted = modal;
    }
    if (palette->transientParent() != wanted) palette->setTransientParent(wanted);
}

} // namespace output
