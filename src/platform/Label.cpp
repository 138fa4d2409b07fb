#include "platform/Label.h"

#include <QMouseEvent>

namespace platform {

Label::Label(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void Label::setText(const QString& text) {
    QString lines = text;
    lines.replace("\r\n", "\n").replace('\r', '\n');
    QLabel::setText(lines);
}

QColor Label::TextColor() const {
    return palette().color(QPalette::WindowText);
}

void Label::SetTextColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

void Label::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    bool result = false;
    emit MouseDown(p.x(), p.y(), result);
}

void Label::enterEvent(QEnterEvent*) {
    emit MouseEnter();
}

void Label::leaveEvent(QEvent*) {
    emit MouseExit();
}

} // namespace platform
