/*
 * Turns the widget's paint, mouse, key and focus events into the canvas's signals and draws in
 * three layers: backdrop, surface, then the Paint handlers. DrawOnSurface makes the surface at the
 * widget's current size, and SurfaceFits drops it after a resize; SetBackdrop and Refresh discard
 * it outright. m_following is set only when a MouseDown handler answers true, and it gates
 * MouseDrag and the one MouseUp.
 */
#include "platform/Canvas.h"

#include "platform/KeyString.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace platform {

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    // MouseMove comes without a button held too.
    setMouseTracking(true);
}

void Canvas::SetBackdrop(const QImage& picture) {
    m_backdrop = picture;
    m_surface = QImage();
    update();
}

// After a resize, paintEvent skips the stale surface, and the next DrawOnSurface starts again from
// a transparent one.
bool Canvas::SurfaceFits() const {
    return !m_surface.isNull() && m_surfaceSize == size();
}

void Canvas::DrawOnSurface(const std::function<void(QPainter&)>& draw) {
    if (!SurfaceFits()) {
        // At the screen's resolution, drawn in window pixels.
        const qreal ratio = devicePixelRatioF();
        // A 200x100 canvas at ratio 2 gets a 400x200 image, while the painter still draws in
        // 200x100 coordinates.
        m_surface = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        m_surface.setDevicePixelRatio(ratio);
        m_surface.fill(Qt::transparent);
        m_surfaceSize = size();
    }
    // An empty widget size gives a null image, and then nothing is drawn.
    if (m_surface.isNull()) return;
    {
        QPainter g(&m_surface);
        draw(g);
    }
    update();
}

void Canvas::Refresh() {
    m_surface = QImage();
    update();
}

void Canvas::paintEvent(QPaintEvent*) {
    QPainter g(this);
    if (!m_backdrop.isNull()) g.drawImage(0, 0, m_backdrop);
    if (SurfaceFits()) g.drawImage(0, 0, m_surface);
    emit Paint(g);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    // A second button during a followed press changes nothing; a press with no other button held
    // starts afresh even if the last release was lost to a modal box.
    if (m_following && (event->buttons() & ~event->button()) != Qt::NoButton) return;
    const QPoint p = event->position().toPoint();
    m_contextual = event->button() == Qt::RightButton;
    bool result = false;
    emit MouseDown(p.x(), p.y(), result);
    m_following = result;
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
    // MouseUp waits for the last held button, so a press joined by a second button yields a single
    // MouseUp.
    if (!m_following || event->buttons() != Qt::NoButton) return;
    m_following = false;
    const QPoint p = event->position().toPoint();
    emit MouseUp(p.x(), p.y());
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->buttons() == Qt::NoButton)
        emit MouseMove(p.x(), p.y());
    else if (m_following)
        emit MouseDrag(p.x(), p.y());
}

void Canvas::enterEvent(QEnterEvent*) {
    emit MouseEnter();
}

void Canvas::leaveEvent(QEvent*) {
    emit MouseExit();
}

void Canvas::keyPressEvent(QKeyEvent* event) {
    bool result = false;
    emit KeyDown(KeyString(*event), result);
    // An ignored key goes on to the parent widget.
    event->setAccepted(result);
}

void Canvas::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    emit GotFocus();
}

} // namespace platform
