// Clicks, keys and the close box queued for the event loop as the window system queues them, not
// sent at once as QTest does: each goes to its window, stamped with the time it was made, so a
// handler that yields meets it the way it meets the user's.
#pragma once

#include "platform/HeldInput.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace heldinput {

// Stamps are whole milliseconds, and input stamped in the millisecond of a change counts as made
// before it: input made now is stamped in a millisecond after whatever the test did before.
inline qint64 FreshMillisecond() {
    const qint64 before = platform::InputClockNow();
    qint64 now = before;
    while (now == before)
        now = platform::InputClockNow();
    return now;
}

template <class Event> void Post(QWidget* inWindow, Event* event, qint64 madeAt = -1) {
    event->setTimestamp(quint64(madeAt < 0 ? FreshMillisecond() : madeAt));
    QCoreApplication::postEvent(inWindow->window()->windowHandle(), event);
}

inline void QueueMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QWidget* top = target->window();
    const QPointF local = target->mapTo(top, at);
    const QPointF global = target->mapToGlobal(at);
    Post(target, new QMouseEvent(type, local, local, global, Qt::LeftButton, buttons,
                                 Qt::NoModifier, QPointingDevice::primaryPointingDevice()));
}

// A click at a point of target (its centre when none is given).
inline void QueueClick(QWidget* target, QPoint at = QPoint(-1, -1)) {
    const QPoint point = at.x() < 0 ? target->rect().center() : at;
    QueueMouse(target, QEvent::MouseButtonPress, point, Qt::LeftButton);
    QueueMouse(target, QEvent::MouseButtonRelease, point, Qt::NoButton);
}

// A double click: two clicks, the second one's press a double click.
inline void QueueDoubleClick(QWidget* target, QPoint at) {
    QueueClick(target, at);
    QueueMouse(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    QueueMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

inline void QueueKey(QWidget* inWindow, int key, const QString& text,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Post(inWindow, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    Post(inWindow, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

// A key made at a given time on platform::InputClockNow()'s clock.
inline void QueueKeyMadeAt(QWidget* inWindow, int key, const QString& text,
                           Qt::KeyboardModifiers modifiers, qint64 madeAt) {
    Post(inWindow, new QKeyEvent(QEvent::KeyPress, key, modifiers, text), madeAt);
    Post(inWindow, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text), madeAt);
}

inline void QueueCloseBox(QWidget* top) {
    QCoreApplication::postEvent(top->windowHandle(), new QCloseEvent);
}

// The close box answered at once, as the window gets it between two steps of a run.
inline void SendCloseBox(QWidget* top) {
    QCloseEvent close;
    QCoreApplication::sendEvent(top, &close);
}

} // namespace heldinput
