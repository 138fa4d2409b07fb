#include "platform/PictureFile.h"

// Qt
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSysInfo>

// GraphicsMagick, for Mac PICT only
#include <Magick++.h>

// Standard
#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

namespace platform {
namespace {

// Room for a 100-megapixel photo at 32 bits a pixel, and more.
constexpr int kAllocationLimitMB = 2048;
constexpr qint64 kAllocationLimitBytes = qint64(kAllocationLimitMB) * 1024 * 1024;
// Up to this many pixels a probe of a PNG, BMP, GIF or TIFF decodes the whole picture: still
// cheap, and it proves the data. Above it the header must do.
constexpr qint64 kSmallPicturePixels = 4'000'000;

std::once_flag g_initOnce;

bool FitsAllocationLimit(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width * height * 4 <= kAllocationLimitBytes;
}

bool IsFile(const FolderItem& item) {
    return !item.isNull() && QFileInfo(item.NativePath()).isFile();
}

// The format comes from the content: a JPEG named .gif opens, a text named .jpg does not.
void PrepareReader(QImageReader& reader) {
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
}

// The reader reports the stored size; EXIF orientations 5 to 8 turn it a quarter.
bool IsTurned(const QImageReader& reader) {
    return reader.transformation() & QImageIOHandler::TransformationRotate90;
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
        if (!FitsAllocationLimit(image.columns(), image.rows())) return std::nullopt;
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

QImage OpenWhole(const FolderItem& item) {
    QImageReader reader(item.NativePath());
    PrepareReader(reader);
    QImage picture;
    if (reader.canRead() && reader.read(&picture)) return picture;
    if (auto pict = ReadPict(item, false)) return ToQImage(*pict);
    return {};
}

} // namespace

void InitPictureReading() {
    std::call_once(g_initOnce, [] {
        QImageReader::setAllocationLimit(kAllocationLimitMB);
        MagickLib::ExceptionInfo exception;
        MagickLib::GetExceptionInfo(&exception);
        // No signal handlers of GraphicsMagick's own: interrupts and crashes stay the program's.
        MagickLib::InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &exception);
        MagickLib::DestroyExceptionInfo(&exception);
        // A PICT header may claim any size; refuse what Qt would refuse before the pixels exist.
        MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, kAllocationLimitBytes / 4);
    });
}

QImage OpenAsPicture(const FolderItem& item) {
    InitPictureReading();
    if (!IsFile(item)) return {};
    return OpenWhole(item);
}

PictureInfo ProbePicture(const FolderItem& item) {
    InitPictureReading();
    if (!IsFile(item)) return {};
    QImageReader reader(item.NativePath());
    PrepareReader(reader);
    if (reader.canRead()) {
        const QSize stored = reader.size();
        const QSize oriented = IsTurned(reader) ? stored.transposed() : stored;
        const bool known = stored.isValid() && !stored.isEmpty();
        if (known && !FitsAllocationLimit(stored.width(), stored.height()))
            return {}; // OpenAsPicture would refuse it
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
            return {true, check.width(), check.height()}; // already the way up
        }
    }
    if (auto pict = ReadPict(item, true)) return {true, int(pict->columns()), int(pict->rows())};
    return {};
}

QImage OpenAsPictureScaled(const FolderItem& item, int longestSide) {
    InitPictureReading();
    if (!IsFile(item)) return {};
    if (longestSide <= 0) return OpenWhole(item);
    QImageReader reader(item.NativePath());
    PrepareReader(reader);
    if (reader.canRead() && reader.format() == "jpeg") {
        const QSize stored = reader.size();
        const bool turned = IsTurned(reader);
        const QSize oriented = turned ? stored.transposed() : stored;
        if (stored.isValid() && !stored.isEmpty() && LongerThan(oriented, longestSide)) {
            // libjpeg decodes at the nearest eighth above the size asked, Qt smooths the rest.
            // The reader scales before it turns, so the size asked is in the stored frame.
            const QSize target = FitLongestSide(oriented, longestSide);
            reader.setScaledSize(turned ? target.transposed() : target);
            QImage picture;
            if (reader.read(&picture)) return picture;
        }
    }
    QImage picture = OpenWhole(item);
    if (picture.isNull() || !LongerThan(picture.size(), longestSide)) return picture;
    return picture.scaled(FitLongestSide(picture.size(), longestSide), Qt::IgnoreAspectRatio,
                          Qt::SmoothTransformation);
}

} // namespace platform
