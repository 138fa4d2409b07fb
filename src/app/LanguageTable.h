// A table of interface texts: each row names a module value and its English and French text.
#pragma once

#include <QString>
#include <span>

struct LanguageText {
    QString* target;
    const char* english;
    const char* french;
};

// Assigns every row for the language (0 English, 1 French); another number assigns nothing.
inline void AssignTexts(std::span<const LanguageText> table, int language) {
    if (language != 0 && language != 1) return;
    for (const LanguageText& t : table)
        *t.target = QString::fromUtf8(language == 0 ? t.english : t.french);
}
