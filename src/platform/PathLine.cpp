#include "platform/PathLine.h"

// Qt
#include <QFontMetrics>
#include <QList>
#include <QTextBoundaryFinder>

// Standard
#include <algorithm>
#include <functional>

namespace platform {

namespace {

const QString Ellipsis(QChar(0x2026));
const QChar FirstStrongIsolate(0x2068);
const QChar PopDirectionalIsolate(0x2069);

// A line break or a tab in a name would split the one-line label or hide what is there; an
// embedding, override or isolate of its own would turn the line around or end the name's isolate.
// Each shows as a mark in its place: its control picture where Unicode has one, else the
// replacement character, which the common fonts draw.
QChar Visible(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x20) return QChar(char16_t(0x2400 + u));
    if (u == 0x7F) return QChar(0x2421);
    const bool hidden = (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029 ||
                        (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    return hidden ? QChar(QChar::ReplacementCharacter) : c;
}

QString Visible(const QString& text) {
    QString shown = text;
    std::transform(shown.begin(), shown.end(), shown.begin(), [](QChar c) { return Visible(c); });
    return shown;
}

// With every right-to-left piece in an isolate of its own, nothing outside one can turn the line,
// and the line's direction is that of the program's own words.
QString Isolated(const QString& piece) {
    const QList<uint> points = piece.toUcs4();
    const bool rightToLeft = std::any_of(points.begin(), points.end(), [](uint point) {
        const QChar::Direction d = QChar::direction(char32_t(point));
        return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN;
    });
    return rightToLeft ? FirstStrongIsolate + piece + PopDirectionalIsolate : piece;
}

// Isolated one by one, the pieces keep their places: the dot before an extension stays between
// them, the extension after its name.
QString NameWithIsolates(const QString& shown) {
    const qsizetype dot = shown.lastIndexOf(u'.');
    return dot > 0 ? Isolated(shown.left(dot)) + u'.' + Isolated(shown.mid(dot + 1))
                   : Isolated(shown);
}

// Where text may be cut: before each character as the user sees it (a letter with its accents,
// a pair of surrogates), and at its end.
QList<qsizetype> CutPlaces(const QString& text) {
    QList<qsizetype> places{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        places.append(at);
    if (places.last() != text.size()) places.append(text.size());
    return places;
}

// The largest n in [low, high] for which fits(n) holds, or low - 1 when none does; the text
// made for n grows with n, so its width does too.
qsizetype Largest(qsizetype low, qsizetype high, const std::function<bool(qsizetype)>& fits) {
    qsizetype found = low - 1;
    while (low <= high) {
        const qsizetype mid = low + (high - low) / 2;
        if (fits(mid)) {
            found = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return found;
}

} // namespace

// A mark that begins a name would join whatever stands before it on the line (a folder's slash,
// a caption's colon): it gets the dotted circle, the base Unicode shows a lone mark on.
QString WithOwnBase(const QString& shown) {
    if (shown.isEmpty()) return shown;
    const char32_t first = shown.at(0).isHighSurrogate() && shown.size() > 1
                               ? QChar::surrogateToUcs4(shown.at(0), shown.at(1))
                               : char32_t(shown.at(0).unicode());
    const QChar::Category category = QChar::category(first);
    const bool mark = category == QChar::Mark_NonSpacing ||
                      category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
    return mark ? QChar(0x25CC) + shown : shown;
}

QString ShownName(const QString& name) {
    return NameWithIsolates(WithOwnBase(Visible(name)));
}

namespace {

// As ShownPath, with separator shown before the last name.
QString ShownPath(const QString& path, QChar separator) {
    QString line;
    const QStringList names = path.split(u'/');
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0) line += i + 1 < names.size() ? QChar(u'/') : separator;
        line += ShownName(names[i]);
    }
    return line;
}

} // namespace

QString ShownPath(const QString& path) {
    return ShownPath(path, u'/');
}

QString FitPathLine(const QFontMetrics& fm, int room, const QString& before,
                    const QString& original, const QString& after, QChar separator) {
    // Measured as the one text shown: the widths of its pieces, each rounded, may add up to less.
    const auto fits = [&](const QString& text) { return fm.horizontalAdvance(text) <= room; };
    // The cuts are made in the path's characters as shown, the isolates put around what is kept
    // (a mark shows as itself: ShownPath of what is shown only adds the isolates).
    const QString path = Visible(original);
    const QString whole = before + ShownPath(path, separator) + after;
    if (fits(whole)) return whole;

    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folders = path.left(slash + 1);
    const QString name = path.mid(slash + 1);

    // 1. The folders give way from their front, down to the slash before the name.
    if (!folders.isEmpty()) {
        const QList<qsizetype> places = CutPlaces(folders);
        const auto line = [&](qsizetype kept) {
            return before + Ellipsis +
                   ShownPath(folders.mid(places[places.size() - 1 - kept]) + name, separator) +
                   after;
        };
        // Kept characters: at least the slash, at most all but the first.
        const qsizetype kept =
            Largest(1, places.size() - 2, [&](qsizetype n) { return fits(line(n)); });
        if (kept >= 1) return line(kept);
    }
    // A name straight under the root keeps its slash: an ellipsis there would stand for nothing.
    const QString head = before + (folders.size() > 1  ? Ellipsis + separator
                                   : folders.isEmpty() ? QString()
                                                       : QString(separator));

    // 2. The end of the line gives way, the name whole.
    if (!after.isEmpty()) {
        const QList<qsizetype> places = CutPlaces(after);
        const auto line = [&](qsizetype kept) {
            QString shown = after.left(places[kept]);
            while (!shown.isEmpty() && shown.back().isSpace())
                shown.chop(1);
            return head + ShownPath(name) + shown + Ellipsis;
        };
        const qsizetype kept =
            Largest(0, places.size() - 2, [&](qsizetype n) { return fits(line(n)); });
        if (kept >= 0) return line(kept);
    } else if (fits(head + ShownPath(name))) {
        return head + ShownPath(name);
    }

    // 3. The name gives way in its middle, two thirds of what it keeps from its end.
    const QList<qsizetype> places = CutPlaces(name);
    const qsizetype count = places.size() - 1;
    const auto line = [&](qsizetype kept) {
        const qsizetype fromEnd = kept - kept / 3;
        return head + ShownPath(name.left(places[kept - fromEnd]) + Ellipsis +
                                name.mid(places[count - fromEnd]));
    };
    const qsizetype kept = Largest(0, count - 1, [&](qsizetype n) { return fits(line(n)); });
    if (kept >= 0) return line(kept);
    // Not even that: a label narrower than a few letters shows what fits of the line's start
    // (Qt keeps the bidi marks of what it cuts away, so the isolates stay paired).
    return fm.elidedText(whole, Qt::ElideRight, room);
}

} // namespace platform
