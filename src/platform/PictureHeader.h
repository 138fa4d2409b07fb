// A picture file's size from its header alone: the JPEG markers up to the first scan, the PNG
// IHDR, the GIF screen and first image, the BMP and PICT headers, the first TIFF directory. Only
// that head of the file is read, never its picture data, whatever the format or the number of
// scans, so a folder is listed at the cost of its headers. Segments a reader does not need are
// passed over by their lengths, never read. Every offset and length taken from a file is checked
// against its size by InFile. The same walk reads a file's bytes already in memory: it is the
// one reader of the EXIF and TIFF orientation, for the list and for every decode. Safe on any
// thread.
#pragma once

#include "platform/FileKind.h"
#include "platform/UnreadKind.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

namespace platform {

struct ReadProgress; // platform/FileOps.h

struct PictureHeader {
    bool sound = false; // the header is one a decoder here reads
    QSize size;         // the picture's size the way up (EXIF or TIFF orientation applied)
    int orientation = 1; // EXIF or TIFF orientation, 1 to 8 (1 when none, or out of range)
    QString error;      // the system's reason when the file could not be read, else empty
    UnreadKind unread = UnreadKind::None; // not sound, but a JPEG of a kind told by its header
    QString refusal; // libjpeg's own words for the header it refuses (unread is RefusedJpeg)
    FileKind kind = FileKind::Regular; // what the path names: no header unless a regular file
};

// progress, when given, counts the file's bytes as they come, from its open on.
PictureHeader ReadPictureHeader(const QString& path, ReadProgress* progress = nullptr);

// The same read on a file's bytes held in memory, as a decode has them: the size and orientation
// it gives are the ones the list shows.
PictureHeader ReadPictureHeaderFromBytes(const QByteArray& bytes);

// The colours of a JPEG frame libjpeg opens, from its channels' sampling factors (horizontal,
// vertical, one each) and the channels of its first scan (their places in the frame): None when
// the decoder takes them, else the kind libjpeg gives in no form the program takes (two
// channels, more than four, sampling it does not bring together).
UnreadKind JpegLayoutNotRead(const QList<QSize>& sampling, const QList<int>& firstScan);

// True when n bytes at offset lie inside a file of size bytes. Done by subtraction, so no value
// read from a file, however large, can overflow it.
constexpr bool InFile(quint64 offset, quint64 n, qint64 size) {
    return size >= 0 && offset <= quint64(size) && n <= quint64(size) - offset;
}

// The most bytes a header read needs from one file: the markers up to the frame, the EXIF block,
// the directory's entries. A camera's come to a few tens of kilobytes; a header still unfinished
// past this is no header a decoder finishes. Segments passed over are not counted.
inline constexpr qint64 MaxHeaderBytes = 1024 * 1024;

// The most bytes a header read takes from the file, in blocks of 4 KB from where it needs them:
// bounds the cost of a file of many segments passed over (a 4 MB colour profile in 65 segments
// reads 260 KB).
inline constexpr qint64 MaxHeaderReadBytes = 4 * MaxHeaderBytes;

} // namespace platform
