#include "mainwindow/Pictures.h"

bool Photographie::IfPictureChanged() const {
    return FlipHor || FlipVer || Rotation != 0 || Sepia || BlackAndWhite || BrigthNess != 0 ||
           BlurrHits != 0 || Contrast != 0 || SharperHits != 0 || Invert;
}
