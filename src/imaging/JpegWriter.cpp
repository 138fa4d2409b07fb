#include "imaging/JpegWriter.h"

#include "imaging/PixelRows.h"
#include "platform/FileOps.h"

// Qt
#include <QSysInfo>

// libjpeg-turbo
#include <turbojpeg.h>

// Standard
#include <memory>
#include <utility>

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

JpegEncodeResult EncodeJpeg(const QImage& picture, int quality) {
    if (picture.isNull()) return {{}, QStringLiteral("No picture to write")};
    if (quality < 1 || quality > 100)
        return {{}, QStringLiteral("JPEG quality %1 is outside 1 to 100").arg(quality)};

    // ARGB32 shares RGB32's byte layout; the encoder skips the fourth byte either way.
    const QImage source = picture.format() == QImage::Format_ARGB32 ? picture : ToRgb32(picture);
    if (source.isNull()) return {{}, QStringLiteral("Not enough memory to convert the picture")};

    Compressor compressor(tjInitCompress());
    if (!compressor) return {{}, QString::fromLocal8Bit(tjGetErrorStr2(nullptr))};

    // Huffman tables as the standard gives them and no progressive scans: the fastest correct
    // encoding; the accurate DCT, as the fast one loses detail at the top qualities.
    unsigned char* rawBuffer = nullptr;
    unsigned long jpegSize = 0;
    const int subsampling = quality >= FullColorQuality ? TJSAMP_444 : TJSAMP_420;
    const int status = tjCompress2(compressor.get(), source.constBits(), source.width(),
                                   int(source.bytesPerLine()), source.height(), Rgb32PixelFormat,
                                   &rawBuffer, &jpegSize, subsampling, quality, TJFLAG_ACCURATEDCT);
    const JpegBuffer jpeg(rawBuffer);
    if (status != 0) return {{}, QString::fromLocal8Bit(tjGetErrorStr2(compressor.get()))};
    QByteArray bytes(reinterpret_cast<const char*>(jpeg.get()), qsizetype(jpegSize));
    if (bytes.size() != qsizetype(jpegSize))
        return {{}, QStringLiteral("Not enough memory for the encoded picture")};
    return {std::move(bytes), {}};
}

JpegWriteResult WriteWhole(const QByteArray& bytes, const QString& path) {
    const platform::FileResult written = platform::WriteFileWhole(path, bytes);
    if (!written) return Failure(written.reason);
    return {true, {}};
}

JpegWriteResult WriteJpeg(const QImage& picture, const QString& path, int quality) {
    const JpegEncodeResult encoded = EncodeJpeg(picture, quality);
    if (encoded.bytes.isEmpty()) return Failure(encoded.error);
    return WriteWhole(encoded.bytes, path);
}

} // namespace imaging
