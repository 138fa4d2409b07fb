// Opening a file as a picture: the whole picture, its size without decoding all of it, or a copy
// reduced for the screen or the contact size. The format is taken from the content, never from
// the name; JPEG goes through libjpeg-turbo (decoded at a reduced size where one is asked), PNG,
// TIFF, GIF and BMP through libpng, libtiff, giflib and the program's own reader a band of rows at
// a time (averaged down as they come), Mac PICT through GraphicsMagick. Every picture comes out the way
// up its EXIF or TIFF orientation says. Safe on any thread.
#pragma once

#include "platform/FileKind.h"
#include "platform/FolderItem.h"
#include "platform/PictureDamage.h"
#include "platform/UnreadKind.h"

#include <QImage>
#include <QSize>

#include <atomic>

namespace platform {

struct ReadProgress; // platform/FileOps.h

// What a picture may cost: one of more pixels than this is refused whatever its format, before
// its pixels are decoded, and counts as no picture. 250 megapixels admits every camera, scanner
// and stitched panorama a user meets; a header that claims more is a damaged or hostile file.
inline constexpr qint64 MaxPicturePixels = 250'000'000;

// The one rule every reader asks: a size with area, of at most MaxPicturePixels.
bool PictureSizeAllowed(qint64 width, qint64 height);

// The most scans a progressive JPEG may have: libjpeg-turbo stops a decode past this many (its own
// bound on a decode's time, as advised for files from anywhere), and the other JPEG reader is held
// to the same. A file of more is refused when decoded, with the reason.
inline constexpr int MaxJpegScans = 500;

struct PictureInfo {
    bool ok = false;      // its header is one a decoder here reads, within the pixel limit
    bool refused = false; // its header claims more pixels than MaxPicturePixels
    int width = 0;        // of the picture the way up, as OpenAsPicture gives it
    int height = 0;
    QString error; // the system's reason when the file could not be read, else empty
    UnreadKind unread = UnreadKind::None; // not a picture, but a kind its header tells
    QString refusal; // libjpeg's own words for the header it refuses (unread is RefusedJpeg)
    FileKind kind = FileKind::Regular; // what the path names: no picture file unless regular
};

// How many times picture data was decoded since the program started (a header read is not one):
// tests see that listing decodes no scans.
quint64 PictureDecodes();

// Raises Qt's allocation limit (128 MB would refuse a 40-megapixel photo) and starts
// GraphicsMagick. Call once at start; further calls do nothing, and the functions below call it
// themselves.
void InitPictureReading();

// Every decode below may be given a flag that stops it once raised: it is looked at between the
// stages of a decode and after every band of rows a PNG, TIFF, GIF or BMP decode makes; a stopped
// decode gives a null picture and no reason. A PNG, TIFF, GIF or BMP is decoded a band of rows at
// a time and averaged down as it comes to the least size asked, so its memory follows that size;
// a whole picture is weighed by its pixels against PictureMemoryBudget before its decode starts,
// and refused beyond it.

// The whole picture; a null QImage when no decoder can read the file or the rule refuses it.
// Every reader reads the file into memory first: a file cut short while it is read is not
// readable, and no decoder ever touches the file itself.
QImage OpenAsPicture(const FolderItem& item, const std::atomic<bool>* cancel = nullptr);

// The oriented size read from the header alone, for listing: only the file's head is read (a
// JPEG's markers up to its first scan, a PNG's IHDR, a TIFF's first directory ...), never its
// picture data, so its cost does not depend on the file's size, format or number of scans. A
// picture is admitted when its header is sound and within the pixel limit; what its data costs
// is bounded when it is decoded.
// progress, when given, counts the bytes of the file's head as they come, from its open on.
PictureInfo ProbePicture(const FolderItem& item, ReadProgress* progress = nullptr);

// The picture with its longer side brought down to longestSide, the other side keeping the ratio
// and never rounded below it; a JPEG is decoded at the nearest eighth above that size directly.
// A picture no larger than asked (or a longestSide of 0 or less) comes whole. Null when no
// decoder can read the file.
// read, when given, is done once the file's bytes are in memory (or its read failed), and counts
// them as they come: a read on a share may hang, or bring its bytes slowly. The read stops at its
// next piece when cancel is raised, and the decode between bands.
// damage, when given, tells why the picture is only what its data held (see ReducedPicture).
// unread, when given, tells the kind of a file no decoder here reads, and words libjpeg's own
// for a header it refuses.
QImage OpenAsPictureScaled(const FolderItem& item, int longestSide,
                           const std::atomic<bool>* cancel = nullptr, ReadProgress* read = nullptr,
                           PictureDamage* damage = nullptr, UnreadKind* unread = nullptr,
                           QString* words = nullptr);

struct ReducedPicture {
    QImage picture; // null when the file does not open
    QSize whole;    // the whole picture's size, the way up
    // The system's reason when the file could not be read, else the decoder's own refusal
    // (libjpeg's words for a header it refuses, a JPEG of too many scans), else empty.
    QString error;
    // Not None when the data ends early or breaks midway: the picture, when there is one, holds
    // what decoded and the rest filled; never to be saved or printed as the file's picture.
    PictureDamage damage = PictureDamage::None;
    // No picture: the file is of a kind its header tells, which no decoder here reads.
    UnreadKind unread = UnreadKind::None;
};

// The picture at the smallest size a decoder gives directly that is still at least minimum on
// both sides (the way up): a JPEG at an eighth, a quarter ... of its size, a PNG, TIFF, GIF or
// BMP divided by the largest whole factor that keeps it so, any other format whole. A minimum as
// large as the picture, or empty, gives it whole. read as for OpenAsPictureScaled.
ReducedPicture OpenAsPictureAtLeast(const FolderItem& item, QSize minimum,
                                    const std::atomic<bool>* cancel = nullptr,
                                    ReadProgress* read = nullptr);

} // namespace platform
