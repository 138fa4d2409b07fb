#include "platform/Label.h"

// Qt
#include <QMouseEvent>

// Standard
#include <algorithm>

namespace platform {

Label::Label(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void Label::setText(const QString& text) {
    m_shortening = false;
    QString lines = text;
    lines.replace("\r\n", "\n").replace('\r', '\n');
    QLabel::setText(lines);
}

void Label::SetTextShorteningPath(const QString& before, const QString& path,
                                  const QString& after) {
    m_before = before;
    m_path = path;
    m_after = after;
    m_shortening = true;
    ShowShortened();
}

void Label::ShowShortened() {
    const QFontMetrics fm(font());
    const int available = contentsRect().width() - 2 * margin();
    // Measured as the one text shown: the widths of its pieces, each rounded, may add up to less.
    QString text = m_before + m_path + m_after;
    int room = available - fm.horizontalAdvance(m_before + m_after);
    while (fm.horizontalAdvance(text) > available && room > 0) {
        text = m_before + fm.elidedText(m_path, Qt::ElideMiddle, room) + m_after;
        room -= std::max(1, fm.horizontalAdvance(text) - available);
    }
    // Where the rest of the line does not fit either (a narrow window), the path is only an
    // ellipsis and the line gives up its end.
    if (fm.horizontalAdvance(text) > available)
        text = fm.elidedText(m_before + QChar(0x2026) + m_after, Qt::ElideRight, available);
    QLabel::setText(text);
}

void Label::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (m_shortening) ShowShortened();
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
