#include "platform/PictureFile.h"

#include "platform/Memory.h"

// Qt
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSysInfo>
#include <QTransform>

// libjpeg-turbo
#include <turbojpeg.h>

// GraphicsMagick, for Mac PICT only
#include <Magick++.h>

// Standard
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
namespace {

// Room for the largest admitted picture even at 8 bytes a pixel (a 16-bit PNG); the pixel rule
// refuses larger claims before this limit is ever reached.
constexpr int kAllocationLimitMB = 2048;
constexpr qint64 kAllocationLimitBytes = qint64(kAllocationLimitMB) * 1024 * 1024;
static_assert(MaxPicturePixels * 8 <= kAllocationLimitBytes);
// Up to this many pixels a probe of a PNG, BMP, GIF or TIFF decodes the whole picture: still
// cheap, and it proves the data. Above it the header must do.
constexpr qint64 kSmallPicturePixels = 4'000'000;

std::once_flag g_initOnce;

bool IsFile(const FolderItem& item) {
    return !item.isNull() && QFileInfo(item.NativePath()).isFile();
}

// The format comes from the content: a JPEG named .gif opens, a text named .jpg does not.
void PrepareReader(QImageReader& reader) {
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
}

// The reader reports the stored size; EXIF orientations 5 to 8 turn it a quarter.
bool IsTurned(QImageIOHandler::Transformations transformation) {
    return transformation & QImageIOHandler::TransformationRotate90;
}

// The stored picture turned the way up, as Qt's reader turns it: mirrors first, then the turn.
QImage Oriented(QImage picture, QImageIOHandler::Transformations transformation) {
    if (picture.isNull() || transformation == QImageIOHandler::TransformationNone) return picture;
    if (transformation == QImageIOHandler::TransformationRotate270)
        return picture.transformed(QTransform().rotate(270));
    picture = picture.mirrored(transformation & QImageIOHandler::TransformationMirror,
                               transformation & QImageIOHandler::TransformationFlip);
    if (IsTurned(transformation)) picture = picture.transformed(QTransform().rotate(90));
    return picture;
}

// The longer side becomes longestSide; the other is rounded up, so the copy never falls short.
QSize FitLongestSide(QSize size, int longestSide) {
    const bool wide = size.width() >= size.height();
    const double longer = wide ? size.width() : size.height();
    const int shorter = wide ? size.height() : size.width();
    const int reduced = std::clamp(int(std::ceil(shorter * (longestSide / longer))), 1, shorter);
    return wide ? QSize(longestSide, reduced) : QSize(reduced, longestSide);
}

bool LongerThan(QSize size, int longestSide) {
    return std::max(size.width(), size.height()) > longestSide;
}

// ---- JPEG through TurboJPEG: decoded at an eighth, a quarter ... directly when less is needed.

struct DecompressorCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Decompressor = std::unique_ptr<void, DecompressorCloser>;

// A 32-bit QRgb word as bytes in memory; libjpeg-turbo sets the fourth byte to 0xFF.
constexpr int Rgb32PixelFormat =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;

// The smallest eighth of stored whose sides are at least minimum's; 8 (whole) when none is.
int EighthsFor(QSize stored, QSize minimum) {
    if (minimum.isEmpty()) return 8;
    for (int n = 1; n < 8; ++n) {
        const tjscalingfactor factor{n, 8};
        if (TJSCALED(stored.width(), factor) >= minimum.width() &&
            TJSCALED(stored.height(), factor) >= minimum.height())
            return n;
    }
    return 8;
}

enum class JpegOutcome { Decoded, Refused, NotForTurboJpeg };

// Decodes a JPEG file at the smallest eighth that is at least minimum (in the oriented frame).
// A truncated file gives what decodes, as libjpeg fills the rest; a progressive file of more
// than 500 scans is refused (TurboJPEG's own bound on a decode's time).
JpegOutcome DecodeJpeg(const FolderItem& item, QImageIOHandler::Transformations transformation,
                       QSize minimum, ReducedPicture& out) {
    QFile file(item.NativePath());
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || file.size() > kAllocationLimitBytes)
        return JpegOutcome::Refused;
    QByteArray bytes;
    const uchar* data = file.map(0, file.size());
    if (!data) {
        bytes = file.readAll();
        if (bytes.size() != file.size()) return JpegOutcome::Refused;
        data = reinterpret_cast<const uchar*>(bytes.constData());
    }
    const auto size = static_cast<unsigned long>(file.size());

    Decompressor decompressor(tjInitDecompress());
    if (!decompressor) return JpegOutcome::NotForTurboJpeg;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(decompressor.get(), data, size, &width, &height, &subsampling,
                            &colorspace) != 0)
        return JpegOutcome::NotForTurboJpeg;
    // CMYK and YCCK (print files, Adobe's inverted ink) are Qt's to convert.
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) return JpegOutcome::NotForTurboJpeg;
    if (!PictureSizeAllowed(width, height)) return JpegOutcome::Refused;

    const bool turned = IsTurned(transformation);
    const QSize stored(width, height);
    const int eighths = EighthsFor(stored, turned ? minimum.transposed() : minimum);
    const tjscalingfactor factor{eighths, 8};
    QImage picture(TJSCALED(width, factor), TJSCALED(height, factor), QImage::Format_RGB32);
    if (picture.isNull()) return JpegOutcome::Refused;
    AdviseLargePages(picture.bits(), size_t(picture.sizeInBytes()));
    const int status = tjDecompress2(decompressor.get(), data, size, picture.bits(),
                                     picture.width(), int(picture.bytesPerLine()), picture.height(),
                                     Rgb32PixelFormat, TJFLAG_LIMITSCANS);
    if (status != 0 && tjGetErrorCode(decompressor.get()) != TJERR_WARNING)
        return JpegOutcome::Refused;
    out.picture = Oriented(std::move(picture), transformation);
    out.whole = turned ? stored.transposed() : stored;
    return JpegOutcome::Decoded;
}

// ---- Mac PICT through GraphicsMagick.

// GraphicsMagick reads the bytes from memory, so nothing in the file's name is ever taken for one
// of its own name prefixes or frame selectors.
bool LoadBlob(const FolderItem& item, Magick::Blob& blob) {
    QFile file(item.NativePath());
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || file.size() > kAllocationLimitBytes)
        return false;
    if (const uchar* mapped = file.map(0, file.size())) {
        blob = Magick::Blob(mapped, size_t(file.size()));
        return true;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size()) return false;
    blob = Magick::Blob(bytes.constData(), size_t(bytes.size()));
    return true;
}

// A Mac PICT file through GraphicsMagick's PICT coder alone: the "PICT:" prefix stops it from
// guessing another format from the content. Its ping decodes the data too, so a ping proves the
// file as well as a read.
std::optional<Magick::Image> ReadPict(const FolderItem& item, bool pingOnly) {
    Magick::Blob blob;
    if (!LoadBlob(item, blob)) return std::nullopt;
    try {
        Magick::Image image;
        image.quiet(true); // a warning still leaves a picture
        image.fileName("PICT:");
        if (pingOnly)
            image.ping(blob);
        else
            image.read(blob);
        if (!PictureSizeAllowed(image.columns(), image.rows())) return std::nullopt;
        return image;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QImage ToQImage(Magick::Image& image) {
    const int width = int(image.columns());
    const int height = int(image.rows());
    QImage picture(width, height, image.matte() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull()) return {};
    Q_ASSERT(picture.bytesPerLine() == qsizetype(width) * 4);
    // Each pixel is one 32-bit word 0xAARRGGBB; its bytes in memory follow the byte order.
    const char* order = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "BGRA" : "ARGB";
    try {
        image.write(0, 0, width, height, order, Magick::CharPixel, picture.bits());
    } catch (const std::exception&) {
        return {};
    }
    return picture;
}

// ---- Every format.

// A header that tells its size is held to the rule before any pixel is decoded; one that does
// not is held to it after, Qt's allocation limit bounding the decode meanwhile.
ReducedPicture OpenReduced(const FolderItem& item, QSize minimum) {
    QImageReader reader(item.NativePath());
    PrepareReader(reader);
    if (reader.canRead()) {
        if (reader.format() == "jpeg") {
            ReducedPicture jpeg;
            switch (DecodeJpeg(item, reader.transformation(), minimum, jpeg)) {
            case JpegOutcome::Decoded:
                return jpeg;
            case JpegOutcome::Refused:
                return {};
            case JpegOutcome::NotForTurboJpeg:
                break;
            }
        }
        const QSize stored = reader.size();
        if (stored.isValid() && !PictureSizeAllowed(stored.width(), stored.height())) return {};
        QImage picture;
        if (reader.read(&picture)) {
            if (!PictureSizeAllowed(picture.width(), picture.height())) return {};
            const QSize whole = picture.size();
            return {std::move(picture), whole};
        }
    }
    if (auto pict = ReadPict(item, false)) {
        QImage picture = ToQImage(*pict);
        const QSize whole = picture.size();
        return {std::move(picture), whole};
    }
    return {};
}

} // namespace

bool PictureSizeAllowed(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= MaxPicturePixels &&
           width * height <= MaxPicturePixels;
}

void InitPictureReading() {
    std::call_once(g_initOnce, [] {
        QImageReader::setAllocationLimit(kAllocationLimitMB);
        MagickLib::ExceptionInfo exception;
        MagickLib::GetExceptionInfo(&exception);
        // No signal handlers of GraphicsMagick's own: interrupts and crashes stay the program's.
        MagickLib::InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &exception);
        MagickLib::DestroyExceptionInfo(&exception);
        // A PICT header may claim any size; refuse what the rule refuses before the pixels exist.
        MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, MaxPicturePixels);
    });
}

QImage OpenAsPicture(const FolderItem& item) {
    InitPictureReading();
    if (!IsFile(item)) return {};
    return OpenReduced(item, QSize()).picture;
}

ReducedPicture OpenAsPictureAtLeast(const FolderItem& item, QSize minimum) {
    InitPictureReading();
    if (!IsFile(item)) return {};
    return OpenReduced(item, minimum);
}

PictureInfo ProbePicture(const FolderItem& item) {
    InitPictureReading();
    if (!IsFile(item)) return {};
    QImageReader reader(item.NativePath());
    PrepareReader(reader);
    if (reader.canRead()) {
        const QSize stored = reader.size();
        const QSize oriented = IsTurned(reader.transformation()) ? stored.transposed() : stored;
        const bool known = stored.isValid() && !stored.isEmpty();
        if (known && !PictureSizeAllowed(stored.width(), stored.height())) return {};
        QImage check;
        if (known && reader.format() == "jpeg") {
            // The first rows prove the tables and the start of the scan. Any decode of the whole
            // scan, even at an eighth, costs near half a full decode: libjpeg must still read
            // every coefficient. A file cut further on still opens, showing what decodes.
            reader.setQuality(0);
            reader.setClipRect(QRect(0, 0, stored.width(), std::min(stored.height(), 16)));
            if (reader.read(&check)) return {true, oriented.width(), oriented.height()};
        } else if (known && qint64(stored.width()) * stored.height() > kSmallPicturePixels) {
            return {true, oriented.width(), oriented.height()};
        } else if (reader.read(&check)) {
            if (!PictureSizeAllowed(check.width(), check.height())) return {};
            return {true, check.width(), check.height()}; // already the way up
        }
    }
    if (auto pict = ReadPict(item, true)) return {true, int(pict->columns()), int(pict->rows())};
    return {};
}

QImage OpenAsPictureScaled(const FolderItem& item, int longestSide) {
    InitPictureReading();
    if (!IsFile(item)) return {};
    if (longestSide <= 0) return OpenReduced(item, QSize()).picture;
    QImageReader reader(item.NativePath());
    PrepareReader(reader);
    QSize minimum;
    if (reader.canRead() && reader.format() == "jpeg") {
        const QSize stored = reader.size();
        if (stored.isValid() && !stored.isEmpty()) {
            const QSize oriented = IsTurned(reader.transformation()) ? stored.transposed() : stored;
            if (LongerThan(oriented, longestSide)) minimum = FitLongestSide(oriented, longestSide);
        }
    }
    const ReducedPicture opened = OpenReduced(item, minimum);
    if (opened.picture.isNull() || !LongerThan(opened.whole, longestSide)) return opened.picture;
    // Fitted from the whole size: a reduced decode's sides are each rounded up on their own.
    const QSize target = FitLongestSide(opened.whole, longestSide);
    if (opened.picture.size() == target) return opened.picture;
    return opened.picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace platform
