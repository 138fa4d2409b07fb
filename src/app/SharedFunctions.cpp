#include "app/SharedFunctions.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringList>

namespace {

// Length in characters, not UTF-16 units, so a name outside the BMP counts as it reads.
qsizetype characterCount(const QString& s) {
    return s.toUcs4().size();
}

// Whatever the locale, so that RemoveModMarker always finds the marker's 8-character time.
QString markerTime(const QTime& t) {
    return t.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

namespace ZuvadBasic {

QString SetStrTE(const QString& s) {
    return s;
}

QString GetOSSeparator() {
    return QString(QDir::separator());
}

QString GetExtension(const QString& path, QString& name, QString& folder) {
    const qsizetype n = path.size();
    if (n < 2) return {};
    const QChar sep = GetOSSeparator().at(0);

    // The last character is never the dot. The search ends at a separator: a dot in a folder
    // name would give a folder part outside the file's own folder.
    qsizetype dot = -1;
    for (qsizetype i = n - 2; i >= 0; --i) {
        if (path.at(i) == u'.') {
            dot = i;
            break;
        }
        if (path.at(i) == sep) break;
    }
    const QString extension = dot >= 0 ? path.mid(dot + 1) : QString();
    const qsizetype nameEnd = dot >= 0 ? dot : n;

    qsizetype slash = nameEnd - 1;
    while (slash >= 0 && path.at(slash) != sep)
        --slash;

    name = SetStrTE(path.mid(slash + 1, nameEnd - slash - 1));
    folder = SetStrTE(path.left(slash + 1));
    return SetStrTE(extension);
}

QString GetExtension(const QString& name) {
    const QStringList fields = name.split(u'.');
    if (fields.size() < 2) return {};
    return SetStrTE(fields.last());
}

QString GetNameWithoutExtension(const QString& name) {
    const QStringList fields = name.split(u'.');
    return SetStrTE(fields.mid(0, fields.size() - 1).join(u'.'));
}

QString GetShortDate(const QDate& d) {
    return QStringLiteral("%1/%2/%3")
        .arg(d.day(), 2, 10, QChar(u'0'))
        .arg(d.month(), 2, 10, QChar(u'0'))
        .arg(d.year());
}

QString GetDateAndTime(const QString& mode) {
    return GetDateAndTime(mode, QDateTime::currentDateTime());
}

QString GetDateAndTime(const QString& mode, const QDateTime& when) {
    const QString kind = mode.toUpper();
    QString date;
    if (kind == u"LONG")
        date = QLocale().toString(when.date(), QLocale::LongFormat);
    else if (kind == u"SHORT")
        date = GetShortDate(when.date());
    else
        return {};
    return SetStrTE(u'#' + date + u'#' + markerTime(when.time()) + u'#');
}

QString ToFileName(const QString& composed) {
    QString name = composed;
    name.replace(u'/', u' ');
    name.replace(QDir::separator(), u' ');
    name.replace(QChar(u'\0'), u' ');
    name.replace(u':', u'-');
    return SetStrTE(name);
}

QString FittedFileName(const QString& stem, const QString& tail) {
    constexpr qsizetype LongestName = 255; // bytes, on every file system Linux writes to
    QString kept = stem;
    QString name = ToFileName(kept + tail);
    while (!kept.isEmpty() && QFile::encodeName(name).size() > LongestName) {
        kept.chop(kept.size() >= 2 && kept.back().isLowSurrogate() ? 2 : 1);
        name = ToFileName(kept + tail);
    }
    return name;
}

QColor InvertColor(const QColor& c) {
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
}

} // namespace ZuvadBasic

namespace ZuvadResize {

QString RemoveModMarker(const QString& name) {
    const QStringList fields = name.split(u'#');
    if (fields.size() != 4 || characterCount(fields.at(1)) != 10 ||
        characterCount(fields.at(2)) != 8)
        return ZuvadBasic::SetStrTE(name);
    return ZuvadBasic::SetStrTE(fields.at(0) + fields.at(3));
}

} // namespace ZuvadResize
