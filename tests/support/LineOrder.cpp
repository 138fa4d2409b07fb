#include "support/LineOrder.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QTextLayout>

#include <algorithm>
#include <optional>

namespace testsupport {

namespace {

bool Isolate(QChar c) {
    return c.unicode() >= 0x2066 && c.unicode() <= 0x2069;
}

struct Piece {
    qsizetype from, to; // [from, to) in the line
};

// The leftmost and rightmost glyph origins of text[from, to), or none where it shows no glyph.
class LaidOut {
public:
    LaidOut(const QString& text, const QFont& font) : m_text(text), m_layout(text, font) {
        // As a label lays out plain text: in the direction of its first strong character outside
        // isolates, on one line.
        QTextOption option;
        option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        m_layout.createLine();
        m_layout.endLayout();
    }
    // The isolates' marks take no room, and a combining mark stands on the character before
    // it, its origin often at that one's end: where they stand tells nothing.
    std::optional<std::pair<qreal, qreal>> Span(qsizetype from, qsizetype to) const {
        std::optional<std::pair<qreal, qreal>> span;
        for (qsizetype i = from; i < to; ++i)
            if (!Isolate(m_text[i]) && m_text[i].category() != QChar::Mark_NonSpacing &&
                m_text[i].category() != QChar::Mark_Enclosing)
                for (const QGlyphRun& run : m_layout.glyphRuns(int(i), 1))
                    for (const QPointF& at : run.positions())
                        span = span ? std::pair(std::min(span->first, at.x()),
                                                std::max(span->second, at.x()))
                                    : std::pair(at.x(), at.x());
        return span;
    }

private:
    QString m_text;
    QTextLayout m_layout;
};

// The characters' own fault, if any: what breaks the line, hides, or redirects it.
QString CharacterFault(const QString& line) {
    int open = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        const QString at = QString("U+%1 at %2").arg(c.unicode(), 4, 16, QChar('0')).arg(i);
        const QChar::Category kind = c.category();
        if (kind == QChar::Other_Control || kind == QChar::Separator_Line ||
            kind == QChar::Separator_Paragraph)
            return "a character that breaks the line or hides: " + at;
        switch (c.direction()) {
        case QChar::DirLRE:
        case QChar::DirRLE:
        case QChar::DirLRO:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
            return "a bidi embedding, override or directed isolate: " + at;
        case QChar::DirFSI:
            if (open++ > 0) return "an isolate inside another: " + at;
            break;
        case QChar::DirPDI:
            if (--open < 0) return "an isolate's end that closes none: " + at;
            break;
        default:
            break;
        }
    }
    return open == 0 ? QString() : "an isolate left open";
}

// The pieces of the line in their order: "[", then for each part of the path its part before
// the last dot, the dot and the part after it, with the slash between parts, then "]" and the
// rest. Where the line was cut in the name, the path runs to its end.
QList<Piece> Pieces(const QString& line) {
    QList<Piece> pieces;
    qsizetype start = 0;
    if (line.startsWith('[')) {
        pieces.append({0, 1});
        start = 1;
    }
    const qsizetype lastSlash = line.lastIndexOf('/');
    qsizetype close = line.indexOf(']', std::max(lastSlash, start));
    if (close < 0) close = line.size();
    const auto addPart = [&](qsizetype from, qsizetype to) {
        qsizetype dot = -1;
        for (qsizetype i = to - 1; i > from && dot < 0; --i)
            if (line[i] == '.') dot = i;
        const bool dotFirst = dot >= 0 && WithoutIsolates(line.mid(from, dot - from)).isEmpty();
        if (dot < 0 || dotFirst) {
            pieces.append({from, to});
        } else {
            pieces.append({from, dot});
            pieces.append({dot, dot + 1});
            pieces.append({dot + 1, to});
        }
    };
    qsizetype from = start;
    for (qsizetype i = start; i < close; ++i) {
        if (line[i] != '/') continue;
        addPart(from, i);
        pieces.append({i, i + 1});
        from = i + 1;
    }
    addPart(from, close);
    if (close < line.size()) pieces.append({close, close + 1});
    if (close + 1 < line.size()) pieces.append({close + 1, line.size()});
    return pieces;
}

// The first and last characters of text[from, to) of a strong direction, and whether the first
// is right to left.
struct Strong {
    qsizetype first = -1, last = -1;
    bool rightToLeft = false;
};
Strong StrongEnds(const QString& line, const Piece& piece) {
    Strong strong;
    for (qsizetype i = piece.from; i < piece.to; ++i) {
        const QChar::Direction d = line[i].direction();
        if (d != QChar::DirL && d != QChar::DirR && d != QChar::DirAL) continue;
        if (strong.first < 0) {
            strong.first = i;
            strong.rightToLeft = d != QChar::DirL;
        }
        strong.last = i;
    }
    return strong;
}

} // namespace

QString WithoutIsolates(QString text) {
    text.removeIf(Isolate);
    return text;
}

QString PathLineFault(const QString& line, const QFont& font) {
    const QString fault = CharacterFault(line);
    if (!fault.isEmpty()) return fault;
    const LaidOut laidOut(line, font);
    const auto text = [&](const Piece& p) {
        return "\"" + WithoutIsolates(line.mid(p.from, p.to - p.from)) + "\"";
    };
    std::optional<std::pair<Piece, qreal>> before; // the last piece shown and its right edge
    for (const Piece& piece : Pieces(line)) {
        const auto span = laidOut.Span(piece.from, piece.to);
        if (!span) continue;
        if (before && span->first <= before->second)
            return text(piece) + " is not right of " + text(before->first);
        before = std::pair(piece, span->second);
        const Strong strong = StrongEnds(line, piece);
        if (strong.first < 0 || strong.first == strong.last) continue;
        const qreal first = laidOut.Span(strong.first, strong.first + 1).value().first;
        const qreal last = laidOut.Span(strong.last, strong.last + 1).value().first;
        if ((first > last) != strong.rightToLeft)
            return text(piece) + " does not read " +
                   (strong.rightToLeft ? "right to left" : "left to right");
    }
    return {};
}

} // namespace testsupport
