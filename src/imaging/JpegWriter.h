// Writing a picture as a JPEG file at a chosen quality through libjpeg-turbo. Qt's own writer
// always halves the colour resolution; this one keeps full colour resolution (4:4:4) from
// quality 90 up and uses 4:2:0 below. Safe on any thread.
#pragma once

#include "imaging/PixelRows.h"
#include "platform/FileOps.h"

// Qt
#include <QByteArray>
#include <QImage>
#include <QString>

namespace imaging {

struct JpegWriteResult {
    bool written = false;
    QString error;       // why not, when not written
    int systemError = 0; // the system's error code (errno) when the file failed, else 0
    bool fileAlone = false; // the system refused that one file, not its folder (FileResult)

    explicit operator bool() const { return written; }
};

// The longest side the JPEG encoder takes (libjpeg's JPEG_MAX_DIMENSION).
inline constexpr int JpegMaxSide = 65500;

struct JpegEncodeResult {
    QByteArray bytes;      // the JPEG file's content; empty when not encoded
    QString error;         // why not, when not encoded
    bool tooLarge = false; // not encoded as a side is longer than JpegMaxSide
};

// Encodes picture (any format; alpha is dropped) at quality 1 to 100 into memory, from the
// picture's own buffer when it is 32-bit, a band of StopBandRows rows at a time. No picture, a
// quality out of range or a side longer than JpegMaxSide give an error. Given stop, it is asked
// first and before every band: once it says true the encode is given up, with no bytes and no
// error.
JpegEncodeResult EncodeJpeg(const QImage& picture, int quality, const StopAsked& stop = {});

// Writes bytes to path whole or not at all, replacing an existing file only once the new one is
// complete (platform::WriteFileWhole, with its options).
// A callable object rather than a function, so that WriteWhole(bytes, path) takes the default
// options also where WriteWhole itself is handed to a thread to call (QtConcurrent::run).
struct WholeWriter {
    JpegWriteResult operator()(const QByteArray& bytes, const QString& path,
                               const platform::WriteOptions& options = {}) const;
};
inline constexpr WholeWriter WriteWhole{};

// Encodes picture (any format; alpha is dropped) at quality 1 to 100 and writes it to path
// whole or not at all: a failure never leaves a partial file, and an existing file at path is
// replaced only once the new one is complete. No picture, a quality out of range, an encoder
// error or a file error give written false with the reason.
JpegWriteResult WriteJpeg(const QImage& picture, const QString& path, int quality);

} // namespace imaging
