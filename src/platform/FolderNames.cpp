/*
 * Reads a folder's entries straight from readdir as raw bytes, so names Qt's own listing would
 * lose still show up: each name that decodes as UTF-8 becomes an item under the folder, and the
 * others are kept as text for the user.
 */
#include "platform/FolderNames.h"

#include "platform/FileOps.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <cstring>
#include <dirent.h>

namespace platform {

FolderNames ListFolder(const FolderItem& folder) {
    FolderNames names;
    if (folder.isNull() || !folder.Directory()) return names;
    NoteListing(folder.NativePath());
    DIR* dir = ::opendir(QFile::encodeName(folder.NativePath()).constData());
    if (!dir) return names;
    const QDir parent(folder.NativePath());
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        // A new decoder for each name, so one name's error never flags the next.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString name = utf8.decode(QByteArray(entry->d_name));
        if (utf8.hasError())
            names.undecodable.append(name);
        else
            names.items.append(FolderItem(parent.filePath(name)));
    }
    ::closedir(dir);
    return names;
}

QStringList UndecodableNames(const FolderItem& folder) {
    return ListFolder(folder).undecodable;
}

} // namespace platform
