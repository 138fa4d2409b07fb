#include "imaging/JpegWriter.h"

#include "imaging/PixelRows.h"

// Qt
#include <QSaveFile>
#include <QSysInfo>

// libjpeg-turbo
#include <turbojpeg.h>

// Standard
#include <memory>

namespace imaging {

namespace {

// From this quality up the colour keeps full resolution.
constexpr int FullColorQuality = 90;

struct CompressorCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
struct BufferFreer {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};
using Compressor = std::unique_ptr<void, CompressorCloser>;
using JpegBuffer = std::unique_ptr<unsigned char, BufferFreer>;

// A 32-bit QRgb word as bytes in memory: B G R A on little-endian machines.
constexpr int Rgb32PixelFormat =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;

JpegWriteResult Failure(const QString& why) {
    return {false, why};
}

} // namespace

JpegWriteResult WriteJpeg(const QImage& picture, const QString& path, int quality) {
    if (picture.isNull()) return Failure(QStringLiteral("No picture to write"));
    if (quality < 1 || quality > 100)
        return Failure(QStringLiteral("JPEG quality %1 is outside 1 to 100").arg(quality));

    // ARGB32 shares RGB32's byte layout; the encoder skips the fourth byte either way.
    const QImage source = picture.format() == QImage::Format_ARGB32 ? picture : ToRgb32(picture);
    if (source.isNull()) return Failure(QStringLiteral("Not enough memory to convert the picture"));

    Compressor compressor(tjInitCompress());
    if (!compressor) return Failure(QString::fromLocal8Bit(tjGetErrorStr2(nullptr)));

    unsigned char* rawBuffer = nullptr;
    unsigned long jpegSize = 0;
    const int subsampling = quality >= FullColorQuality ? TJSAMP_444 : TJSAMP_420;
    const int status = tjCompress2(compressor.get(), source.constBits(), source.width(),
                                   int(source.bytesPerLine()), source.height(), Rgb32PixelFormat,
                                   &rawBuffer, &jpegSize, subsampling, quality, TJFLAG_ACCURATEDCT);
    const JpegBuffer jpeg(rawBuffer);
    if (status != 0) return Failure(QString::fromLocal8Bit(tjGetErrorStr2(compressor.get())));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return Failure(file.errorString());
    const auto size = qint64(jpegSize);
    if (file.write(reinterpret_cast<const char*>(jpeg.get()), size) != size) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Failure(why);
    }
    if (!file.commit()) return Failure(file.errorString());
    return {true, {}};
}

} // namespace imaging
