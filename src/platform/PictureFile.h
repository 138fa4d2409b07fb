// Opening a file as a picture: the whole picture, its size without decoding all of it, or a copy
// reduced for the screen. The format is taken from the content, never from the name; JPEG, PNG,
// BMP, GIF and TIFF go through Qt's readers, Mac PICT through GraphicsMagick. Every picture comes
// out the way up its EXIF orientation says. Safe on any thread.
#pragma once

#include "platform/FolderItem.h"

#include <QImage>

namespace platform {

struct PictureInfo {
    bool ok = false; // some decoder reads the file
    int width = 0;   // of the picture the way up, as OpenAsPicture gives it
    int height = 0;
};

// Raises Qt's allocation limit (128 MB would refuse a 40-megapixel photo) and starts
// GraphicsMagick. Call once at start; further calls do nothing, and the functions below call it
// themselves.
void InitPictureReading();

// The whole picture; a null QImage when no decoder can read the file.
QImage OpenAsPicture(const FolderItem& item);

// The oriented size read from the header, and whether the file really decodes, at a small
// fraction of the cost of OpenAsPicture (a JPEG is decoded at an eighth of its size).
PictureInfo ProbePicture(const FolderItem& item);

// The picture with its longer side brought down to longestSide, the other side keeping the ratio
// and never rounded below it; a JPEG is decoded at that size directly. A picture no larger than
// asked (or a longestSide of 0 or less) comes whole. Null when no decoder can read the file.
QImage OpenAsPictureScaled(const FolderItem& item, int longestSide);

} // namespace platform
