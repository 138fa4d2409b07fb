#include "platform/BreakingLabel.h"

// Qt
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// A width a box's text takes before it wraps: some forty average characters.
int PreferredWidth(const QFont& font) {
    return QFontMetrics(font).averageCharWidth() * 40;
}

// The paragraph as it is laid out: a blank before a mark French sets after a space is laid out
// as a no-break space, so the mark never starts a line alone. Same length, so the lines are cut
// from the text as given.
QString LaidOut(const QString& paragraph) {
    QString laid = paragraph;
    for (qsizetype i = 0; i + 1 < laid.size(); ++i) {
        const QChar next = laid.at(i + 1);
        if (laid.at(i) == u' ' && (next == u'?' || next == u'!' || next == u':' || next == u';'))
            laid[i] = QChar(0x00A0);
    }
    return laid;
}

// The width the paragraph takes on one line, as the layout measures it.
int NaturalWidth(const QString& paragraph, const QFont& font) {
    if (paragraph.isEmpty()) return 0;
    QTextLayout layout(LaidOut(paragraph), font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setLineWidth(1e6); // lays the line out, unwrapped
    const qreal width = line.isValid() ? line.naturalTextWidth() : 0;
    layout.endLayout();
    return int(std::ceil(width));
}

} // namespace

QStringList WrappedLines(const QString& text, const QFont& font, int width) {
    QStringList lines;
    const QStringList paragraphs = text.split(QChar('\n'));
    for (const QString& paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(LaidOut(paragraph), font);
        QTextOption option;
        // Breaks at word boundaries, and anywhere (between whole characters) in a word that
        // cannot fit a line of its own.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

void BreakingLabel::setLineLimit(int width) {
    m_lineLimit = std::max(0, width);
    updateGeometry();
}

BreakingLabel::BreakingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int BreakingLabel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const int room = width - m.left() - m.right() - 2 * margin();
    const int lines = int(WrappedLines(text(), font(), room).size());
    return lines * QFontMetrics(font()).lineSpacing() + m.top() + m.bottom() + 2 * margin();
}

QSize BreakingLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    const int extra = m.left() + m.right() + 2 * margin();
    int natural = 0;
    for (const QString& paragraph : text().split(QChar('\n')))
        natural = std::max(natural, NaturalWidth(paragraph, font()));
    const int limit = m_lineLimit > 0 ? m_lineLimit : PreferredWidth(font());
    const int width = std::min(natural, limit) + extra;
    return {width, heightForWidth(width)};
}

QSize BreakingLabel::minimumSizeHint() const {
    // Any width holds the text: it breaks between any two characters where it must.
    const int width = QFontMetrics(font()).maxWidth() + contentsMargins().left() +
                      contentsMargins().right() + 2 * margin();
    return {width, QFontMetrics(font()).lineSpacing()};
}

void BreakingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QFontMetrics fm(font());
    const QStringList lines = WrappedLines(text(), font(), area.width());
    int y = area.top();
    if (alignment() & Qt::AlignVCenter)
        y += std::max(0, (area.height() - int(lines.size()) * fm.lineSpacing()) / 2);
    for (const QString& line : lines) {
        const QRect row(area.left(), y, area.width(), fm.lineSpacing());
        style()->drawItemText(&painter, row, int(alignment() & Qt::AlignHorizontal_Mask) |
                                                 Qt::AlignVCenter | Qt::TextSingleLine,
                              palette(), isEnabled(), line, foregroundRole());
        y += fm.lineSpacing();
    }
}

} // namespace platform
