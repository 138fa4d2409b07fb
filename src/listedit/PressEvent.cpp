/*
 * Adds a mouse-press hook to any widget by installing an event filter. The filter hands the
 * position of a left-button press, in the widget's coordinates, to a caller-supplied handler.
 */
#include "listedit/PressEvent.h"

#include <QMouseEvent>
#include <QWidget>

namespace {

class PressFilter : public QObject {
public:
    PressFilter(QWidget* widget, std::function<bool(int, int)> handler)
        : QObject(widget), m_handler(std::move(handler)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress) return QObject::eventFilter(watched, event);
        const auto* press = static_cast<QMouseEvent*>(event);
        // Presses of other buttons go on to the widget untouched.
        if (press->button() != Qt::LeftButton) return false;
        const QPoint at = press->position().toPoint();
        return m_handler(at.x(), at.y());
    }

private:
    std::function<bool(int, int)> m_handler;
};

} // namespace

void OnMouseDown(QWidget* widget, std::function<bool(int x, int y)> handler) {
    widget->installEventFilter(new PressFilter(widget, std::move(handler)));
}
