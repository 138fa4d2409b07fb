// A picture file's size from its header alone: the JPEG markers up to the first scan, the PNG
// IHDR, the GIF screen and first image, the BMP and PICT headers, the first TIFF directory. Only
// that head of the file is read, never its picture data, whatever the format or the number of
// scans, so a folder is listed at the cost of its headers. Safe on any thread.
#pragma once

#include <QSize>
#include <QString>

namespace platform {

struct PictureHeader {
    bool sound = false; // the header is one a decoder here reads
    QSize size;         // the picture's size the way up (EXIF or TIFF orientation applied)
    QString error;      // the system's reason when the file could not be read, else empty
};

PictureHeader ReadPictureHeader(const QString& path);

// The most bytes a header read takes from one file: a camera's markers and EXIF block come to a
// few tens of kilobytes; a header still unfinished past this is no header a decoder finishes.
inline constexpr qint64 MaxHeaderBytes = 1024 * 1024;

} // namespace platform
