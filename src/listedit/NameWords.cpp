/*
 * Splits a typed field into trimmed, comma-separated words, and tests a file name against the
 * words to include and to exclude. Nothing is kept between calls.
 */
#include "listedit/NameWords.h"

namespace NameWords {
namespace {

bool Occurs(const QString& word, const QString& name) {
    return !word.isEmpty() && name.contains(word, Qt::CaseInsensitive);
}

} // namespace

QStringList WordsOf(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    // An empty list of words to include lets any name through in Qualifies.
    if (start == text.size()) return {};
    QStringList words = text.mid(start).split(',');
    for (QString& word : words)
        word = word.trimmed();
    return words;
}

bool Qualifies(const QString& name, const QStringList& include, const QStringList& exclude) {
    bool outcome = include.isEmpty();
    for (const QString& word : include)
        if (Occurs(word, name)) outcome = true;
    for (const QString& word : exclude)
        if (Occurs(word, name)) return false;
    // With include {"cat", ""}, the name "Dog" matches no word, so the test gives false.
    return outcome;
}

} // namespace NameWords
