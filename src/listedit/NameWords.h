// Words typed to pick pictures by name, and the test of a name against them. Pure functions.
#pragma once

#include <QString>
#include <QStringList>

namespace NameWords {

// The comma-separated words of a field, each trimmed; a blank field gives none. A word left
// empty (two commas in a row, a comma at an end) stays in the list.
QStringList WordsOf(const QString& text);

// True when the name holds a word to include (any name when there are none) and no word to
// exclude, letter case ignored. An empty word occurs in no name, in either list, so a stray
// comma neither checks nor unchecks anything.
bool Qualifies(const QString& name, const QStringList& include, const QStringList& exclude);

} // namespace NameWords
