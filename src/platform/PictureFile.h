// Opening a file as a picture: the whole picture, its size without decoding all of it, or a copy
// reduced for the screen or the contact size. The format is taken from the content, never from
// the name; JPEG goes through libjpeg-turbo (decoded at a reduced size where one is asked), PNG,
// BMP, GIF and TIFF through Qt's readers, Mac PICT through GraphicsMagick. Every picture comes
// out the way up its EXIF orientation says. Safe on any thread.
#pragma once

#include "platform/FolderItem.h"

#include <QImage>
#include <QSize>

namespace platform {

// What a picture may cost: one of more pixels than this is refused whatever its format, before
// its pixels are decoded, and counts as no picture. 250 megapixels admits every camera, scanner
// and stitched panorama a user meets; a header that claims more is a damaged or hostile file.
inline constexpr qint64 MaxPicturePixels = 250'000'000;

// The one rule every reader asks: a size with area, of at most MaxPicturePixels.
bool PictureSizeAllowed(qint64 width, qint64 height);

struct PictureInfo {
    bool ok = false; // some decoder reads the file
    int width = 0;   // of the picture the way up, as OpenAsPicture gives it
    int height = 0;
};

// Raises Qt's allocation limit (128 MB would refuse a 40-megapixel photo) and starts
// GraphicsMagick. Call once at start; further calls do nothing, and the functions below call it
// themselves.
void InitPictureReading();

// The whole picture; a null QImage when no decoder can read the file or the rule refuses it.
QImage OpenAsPicture(const FolderItem& item);

// The oriented size read from the header, and whether the file really decodes, at a small
// fraction of the cost of OpenAsPicture (a JPEG is decoded for its first rows only).
PictureInfo ProbePicture(const FolderItem& item);

// The picture with its longer side brought down to longestSide, the other side keeping the ratio
// and never rounded below it; a JPEG is decoded at the nearest eighth above that size directly.
// A picture no larger than asked (or a longestSide of 0 or less) comes whole. Null when no
// decoder can read the file.
QImage OpenAsPictureScaled(const FolderItem& item, int longestSide);

struct ReducedPicture {
    QImage picture; // null when the file does not open
    QSize whole;    // the whole picture's size, the way up
};

// The picture at the smallest size a decoder gives directly that is still at least minimum on
// both sides (the way up): a JPEG at an eighth, a quarter ... of its size, any other format
// whole. A minimum as large as the picture, or empty, gives it whole.
ReducedPicture OpenAsPictureAtLeast(const FolderItem& item, QSize minimum);

} // namespace platform
