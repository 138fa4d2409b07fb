// The palette's five effects as the main window offers them to the renders; the pixel work is
// imaging's, so the screen and the saved pictures agree.
#include "mainwindow/MW.h"

#include "imaging/Effects.h"

QImage MW::MakeGray(const QImage& picture) const {
    return imaging::Gray(picture);
}

QImage MW::MakeSepia(const QImage& picture) const {
    return imaging::Sepia(picture);
}

QImage MW::MakeInvert(const QImage& picture) const {
    return imaging::Negative(picture);
}

QImage MW::Blurr(const QImage& picture) const {
    return imaging::Blur(picture);
}

QImage MW::Sharpen(const QImage& picture) const {
    return imaging::Sharpen(picture);
}
