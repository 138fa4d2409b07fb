#include "platform/PathLine.h"

// Qt
#include <QFontMetrics>
#include <QList>
#include <QTextBoundaryFinder>

// Standard
#include <functional>

namespace platform {

namespace {

const QString Ellipsis(QChar(0x2026));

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

QString FitPathLine(const QFontMetrics& fm, int room, const QString& before, const QString& path,
                    const QString& after) {
    // Measured as the one text shown: the widths of its pieces, each rounded, may add up to less.
    const auto fits = [&](const QString& text) { return fm.horizontalAdvance(text) <= room; };
    const QString whole = before + path + after;
    if (fits(whole)) return whole;

    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folders = path.left(slash + 1);
    const QString name = path.mid(slash + 1);

    // 1. The folders give way from their front, down to the slash before the name.
    if (!folders.isEmpty()) {
        const QList<qsizetype> places = CutPlaces(folders);
        const auto line = [&](qsizetype kept) {
            return before + Ellipsis + folders.mid(places[places.size() - 1 - kept]) + name + after;
        };
        // Kept characters: at least the slash, at most all but the first.
        const qsizetype kept =
            Largest(1, places.size() - 2, [&](qsizetype n) { return fits(line(n)); });
        if (kept >= 1) return line(kept);
    }
    // A name straight under the root keeps its slash: an ellipsis there would stand for nothing.
    const QString head = before + (folders.size() > 1 ? Ellipsis + "/" : folders);

    // 2. The end of the line gives way, the name whole.
    if (!after.isEmpty()) {
        const QList<qsizetype> places = CutPlaces(after);
        const auto line = [&](qsizetype kept) {
            QString shown = after.left(places[kept]);
            while (!shown.isEmpty() && shown.back().isSpace())
                shown.chop(1);
            return head + name + shown + Ellipsis;
        };
        const qsizetype kept =
            Largest(0, places.size() - 2, [&](qsizetype n) { return fits(line(n)); });
        if (kept >= 0) return line(kept);
    } else if (fits(head + name)) {
        return head + name;
    }

    // 3. The name gives way in its middle, two thirds of what it keeps from its end.
    const QList<qsizetype> places = CutPlaces(name);
    const qsizetype count = places.size() - 1;
    const auto line = [&](qsizetype kept) {
        const qsizetype fromEnd = kept - kept / 3;
        return head + name.left(places[kept - fromEnd]) + Ellipsis +
               name.mid(places[count - fromEnd]);
    };
    const qsizetype kept = Largest(0, count - 1, [&](qsizetype n) { return fits(line(n)); });
    if (kept >= 0) return line(kept);
    // Not even that: a label narrower than a few letters shows what fits of the line's start.
    return fm.elidedText(whole, Qt::ElideRight, room);
}

} // namespace platform
