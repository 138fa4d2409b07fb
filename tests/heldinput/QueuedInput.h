// Clicks, keys and the close box as the window system hands them over: queued for the event loop,
// not sent at once, so a handler that yields meets them the way it meets the user's.
#pragma once

#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace heldinput {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

// A click at a point of target (its centre when none is given).
inline void QueueClick(QWidget* target, QPoint at = QPoint(-1, -1)) {
    QWidget* top = target->window();
    QWindow* window = top->windowHandle();
    const QPoint point = at.x() < 0 ? target->rect().center() : at;
    const QPointF local = target->mapTo(top, point);
    const QPointF global = target->mapToGlobal(point);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::LeftButton,
                                                     Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::NoButton,
                                                     Qt::LeftButton, QEvent::MouseButtonRelease);
}

inline void QueueKey(QWidget* inWindow, int key, const QString& text,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWindow* window = inWindow->window()->windowHandle();
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, key, modifiers, text);
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, key, modifiers,
                                                   text);
}

inline void QueueCloseBox(QWidget* top) {
    QWindowSystemInterface::handleCloseEvent<Queued>(top->windowHandle());
}

} // namespace heldinput
