/*
 * Checks whether a picture record has pending transforms, and finds a picture's index in the
 * shared list by its file path.
 */
#include "mainwindow/Pictures.h"

bool Photographie::IfPictureChanged() const {
    return FlipHor || FlipVer || Rotation != 0 || Sepia || BlackAndWhite || BrigthNess != 0 ||
           BlurrHits != 0 || Contrast != 0 || SharperHits != 0 || Invert;
}

namespace Dizere {

int IndexOf(const QString& path) {
    if (path.isEmpty()) return -1;
    // A linear scan comparing exact paths, so a duplicated path returns its lowest index.
    for (qsizetype i = 0; i < Pictures.size(); ++i)
        if (Pictures[i].SrcImageFolder == path) return int(i);
    return -1;
}

} // namespace Dizere
