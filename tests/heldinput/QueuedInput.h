// Clicks, keys and the close box as the window system hands them over: queued for the event loop,
// not sent at once, so a handler that yields meets them the way it meets the user's.
#pragma once

#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace heldinput {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

inline void QueueClick(QWidget* target) {
    QWidget* top = target->window();
    QWindow* window = top->windowHandle();
    const QPoint centre = target->rect().center();
    const QPointF local = target->mapTo(top, centre);
    const QPointF global = target->mapToGlobal(centre);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::LeftButton,
                                                     Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::NoButton,
                                                     Qt::LeftButton, QEvent::MouseButtonRelease);
}

inline void QueueKey(QWidget* inWindow, int key, const QString& text) {
    QWindow* window = inWindow->window()->windowHandle();
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, key, Qt::NoModifier,
                                                   text);
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, key, Qt::NoModifier,
                                                   text);
}

inline void QueueCloseBox(QWidget* top) {
    QWindowSystemInterface::handleCloseEvent<Queued>(top->windowHandle());
}

} // namespace heldinput
