// Small text, date, file-name and colour functions shared by the whole program. They keep no
// state, never fail on any text and are safe on any thread.
#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace ZuvadBasic {

// A QString already holds its characters as Unicode, so the text comes back as it is.
QString SetStrTE(const QString& s);

// The native path separator.
QString GetOSSeparator();

// Splits an absolute path: returns the extension, fills name (the base name) and folder (ending
// with its separator). A path shorter than 2 characters returns nothing and leaves both as they
// were. A dot in a folder name never counts as the file's extension.
QString GetExtension(const QString& path, QString& name, QString& folder);
// The last "."-field of name; empty when name has no dot.
QString GetExtension(const QString& name);
// Name without its last "."-field and that dot; empty when name has no dot.
QString GetNameWithoutExtension(const QString& name);

// dd/mm/yyyy, the year without padding.
QString GetShortDate(const QDate& d);

// The date-time marker of the present moment for mode "short" or "long" (any case):
// "#" date "#" time "#", the time always 24-hour HH:mm:ss; any other mode gives the empty text.
QString GetDateAndTime(const QString& mode);
QString GetDateAndTime(const QString& mode, const QDateTime& when);

// A name composed with a marker made fit for a file name: every "/" becomes a blank and every
// ":" a "-", so the marker's date and time never split the name into folders.
QString ToFileName(const QString& composed);
// ToFileName(stem + tail), the stem shortened by whole characters where the name would pass the
// file system's 255 bytes: the tail (a marker, the extension) is what tells the file apart.
QString FittedFileName(const QString& stem, const QString& tail);

QColor InvertColor(const QColor& c);

} // namespace ZuvadBasic

namespace ZuvadResize {

// The name without its date-time marker, raw or in file-name form; the name unchanged when it
// holds no marker (exactly three "#", a 10-character date and an 8-character time between them).
QString RemoveModMarker(const QString& name);

} // namespace ZuvadResize
