/*
 * Every text reaches QLabel as plain text, either as given with its carriage returns made line
 * feeds, or as a path line fitted again at each resize. A Saying stored by Say stays until some
 * other text replaces it, so SayAgain can write the label anew. The label shows its own help tag
 * so that markup-like names stay literal, and mouse presses, enters and exits become signals.
 */
#include "platform/Label.h"

#include "platform/PathLine.h"

// Qt
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTextDocument>
#include <QToolTip>

namespace platform {

namespace {

// Qt shows a help tag that looks like markup (a file named "<b>1.jpg") as rich text: the tags
// vanish and its lines run into one wrapped paragraph. A word joiner, which takes no room, after
// each "<" and "&" keeps it plain text.
QString PlainHelpTag(const QString& tag) {
    if (!Qt::mightBeRichText(tag)) return tag;
    QString plain = tag;
    const QString joiner(QChar(0x2060));
    return plain.replace(u'<', "<" + joiner).replace(u'&', "&" + joiner);
}

} // namespace

Label::Label(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void Label::setText(const QString& text) {
    // Say() calls back into setText while m_saying is set, so only a text given from outside
    // forgets the stored Saying.
    if (!m_saying) m_said = nullptr;
    m_shortening = false;
    QString lines = text;
    // The pair is replaced before lone carriage returns, so "a\r\nb" becomes "a\nb", one break
    // rather than two.
    lines.replace("\r\n", "\n").replace('\r', '\n');
    QLabel::setText(lines);
}

void Label::SetTextShorteningPath(const QString& before, const QString& path,
                                  const QString& after) {
    if (!m_saying) m_said = nullptr;
    m_before = before;
    m_path = path;
    m_after = after;
    m_shortening = true;
    ShowShortened();
}

void Label::Say(Saying say) {
    m_saying = true;
    say(*this);
    m_saying = false;
    // SayAgain passes m_said by value, so the copy runs, and it is then moved back into m_said.
    m_said = std::move(say);
}

void Label::SayAgain() {
    if (m_said) Say(m_said);
}

void Label::ShowShortened() {
    // The width left for the line is the contents width less the margin on both sides.
    QLabel::setText(FitPathLine(QFontMetrics(font()), contentsRect().width() - 2 * margin(),
                                m_before, m_path, m_after));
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

bool Label::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip || toolTip().isEmpty()) return QLabel::event(event);
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), PlainHelpTag(toolTip()), this,
                       QRect(), toolTipDuration());
    return true;
}

void Label::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    bool result = false;
    // The answer is not read, and QLabel's own press handling is not called.
    emit MouseDown(p.x(), p.y(), result);
}

void Label::enterEvent(QEnterEvent*) {
    emit MouseEnter();
}

void Label::leaveEvent(QEvent*) {
    emit MouseExit();
}

} // namespace platform
