#include "imaging/JpegWriter.h"

#include "imaging/PixelRows.h"
#include "platform/FileOps.h"
#include "platform/Memory.h"

// Qt
#include <QSysInfo>

// libjpeg-turbo
#include <turbojpeg.h>

// Standard
#include <limits>
#include <memory>
#include <utility>

namespace imaging {

namespace {

// From this quality up the colour keeps full resolution.
constexpr int FullColorQuality = 90;

struct CompressorCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Compressor = std::unique_ptr<void, CompressorCloser>;

// A 32-bit QRgb word as bytes in memory: B G R A on little-endian machines.
constexpr int Rgb32PixelFormat =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;

JpegWriteResult Failure(const QString& why, int systemError = 0) {
    return {false, why, systemError};
}

} // namespace

JpegEncodeResult EncodeJpeg(const QImage& picture, int quality) {
    if (picture.isNull()) return {{}, QStringLiteral("No picture to write")};
    if (quality < 1 || quality > 100)
        return {{}, QStringLiteral("JPEG quality %1 is outside 1 to 100").arg(quality)};
    // Told apart from the encoder's other refusals: the picture, not the disk, is at fault.
    if (picture.width() > JpegMaxSide || picture.height() > JpegMaxSide)
        return {{}, QStringLiteral("A JPEG picture has at most %1 pixels a side").arg(JpegMaxSide),
                true};

    // ARGB32 shares RGB32's byte layout; the encoder skips the fourth byte either way.
    const QImage source = picture.format() == QImage::Format_ARGB32 ? picture : ToRgb32(picture);
    if (source.isNull()) return {{}, QStringLiteral("Not enough memory to convert the picture")};

    Compressor compressor(tjInitCompress());
    if (!compressor) return {{}, QString::fromLocal8Bit(tjGetErrorStr2(nullptr))};

    // Encoded straight into the bytes returned, sized for the worst case the encoder knows of:
    // no copy of a picture's worth of bytes afterwards.
    const int subsampling = quality >= FullColorQuality ? TJSAMP_444 : TJSAMP_420;
    const unsigned long room = tjBufSize(source.width(), source.height(), subsampling);
    if (room == static_cast<unsigned long>(-1) ||
        room > static_cast<unsigned long>(std::numeric_limits<qsizetype>::max()))
        return {{}, QStringLiteral("The picture is too large to encode")};
    QByteArray bytes(qsizetype(room), Qt::Uninitialized);
    if (bytes.size() != qsizetype(room))
        return {{}, QStringLiteral("Not enough memory for the encoded picture")};
    platform::AdviseLargePages(bytes.data(), size_t(room));
    // Huffman tables as the standard gives them and no progressive scans: the fastest correct
    // encoding; the accurate DCT, as the fast one loses detail at the top qualities.
    auto* buffer = reinterpret_cast<unsigned char*>(bytes.data());
    unsigned long jpegSize = room;
    const int status =
        tjCompress2(compressor.get(), source.constBits(), source.width(),
                    int(source.bytesPerLine()), source.height(), Rgb32PixelFormat, &buffer,
                    &jpegSize, subsampling, quality, TJFLAG_ACCURATEDCT | TJFLAG_NOREALLOC);
    if (status != 0) return {{}, QString::fromLocal8Bit(tjGetErrorStr2(compressor.get()))};
    bytes.resize(qsizetype(jpegSize));
    return {std::move(bytes), {}};
}

JpegWriteResult WholeWriter::operator()(const QByteArray& bytes, const QString& path,
                                        const platform::WriteOptions& options) const {
    const platform::FileResult written = platform::WriteFileWhole(path, bytes, options);
    if (!written) {
        JpegWriteResult failed = Failure(written.reason, written.error);
        failed.fileAlone = written.fileAlone;
        return failed;
    }
    return {true, {}};
}

JpegWriteResult WriteJpeg(const QImage& picture, const QString& path, int quality) {
    const JpegEncodeResult encoded = EncodeJpeg(picture, quality);
    if (encoded.bytes.isEmpty()) return Failure(encoded.error);
    return WriteWhole(encoded.bytes, path);
}

} // namespace imaging
