#include "output/StopButton.h"

#include "render/Tools.h"

#include <QMouseEvent>
#include <QPushButton>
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

} // namespace output
