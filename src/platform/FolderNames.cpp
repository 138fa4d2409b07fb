#include "platform/FolderNames.h"

#include "platform/FileOps.h"

#include <QFile>
#include <QStringDecoder>

#include <dirent.h>

namespace platform {

QStringList UndecodableNames(const FolderItem& folder) {
    QStringList names;
    if (folder.isNull()) return names;
    NoteListing(folder.NativePath());
    DIR* dir = ::opendir(QFile::encodeName(folder.NativePath()).constData());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString name = utf8.decode(raw);
        if (utf8.hasError()) names.append(name);
    }
    ::closedir(dir);
    return names;
}

} // namespace platform
