#include "platform/UprightRows.h"

#include "platform/Memory.h"

// Standard
#include <algorithm>
#include <new>

namespace platform {
namespace {

// A quarter turn gathers this many rows at once, so that each of the turned picture's rows gets
// a run of pixels at a time rather than one; fewer where rows are so wide that they would hold
// more than kBandBytes.
constexpr int kMostBandRows = 16;
constexpr qint64 kBandBytes = 4 << 20;

} // namespace

UprightRows::UprightRows(QSize stored, QImageIOHandler::Transformations transformation)
    : m_stored(stored), m_mirror(transformation & QImageIOHandler::TransformationMirror),
      m_flip(transformation & QImageIOHandler::TransformationFlip),
      m_turned(transformation & QImageIOHandler::TransformationRotate90) {
    if (stored.isEmpty()) return;
    m_picture = QImage(m_turned ? stored.transposed() : stored, QImage::Format_RGB32);
    if (m_picture.isNull()) return;
    m_bits = m_picture.bits();
    m_stride = m_picture.bytesPerLine();
    AdviseLargePages(m_bits, size_t(m_picture.sizeInBytes()));
    if (!m_turned) return;
    m_bandRows =
        int(std::clamp<qint64>(kBandBytes / (qint64(stored.width()) * 4), 1, kMostBandRows));
    try {
        m_band.resize(size_t(m_bandRows) * size_t(stored.width()));
    } catch (const std::bad_alloc&) {
        m_picture = QImage();
    }
}

QRgb* UprightRows::Line(int row) {
    return reinterpret_cast<QRgb*>(m_bits + qsizetype(row) * m_stride);
}

QRgb* UprightRows::Row(int y) {
    if (m_turned || m_mirror) {
        const int band = y / m_bandRows;
        if (band != m_current) {
            FinishBand();
            m_current = band;
        }
    }
    if (m_turned) return m_band.data() + size_t(y % m_bandRows) * size_t(m_stored.width());
    return Line(m_flip ? m_stored.height() - 1 - y : y);
}

int UprightRows::RowsWithin(int y) const {
    return std::max(1, std::min(m_bandRows - y % m_bandRows, m_stored.height() - y));
}

void UprightRows::Put(int x, int y, QRgb pixel) {
    const int column = m_mirror ? m_stored.width() - 1 - x : x;
    const int row = m_flip ? m_stored.height() - 1 - y : y;
    if (m_turned)
        Line(column)[m_stored.height() - 1 - row] = pixel;
    else
        Line(row)[column] = pixel;
}

void UprightRows::FinishBand() {
    if (m_current < 0) return;
    const int width = m_stored.width();
    const int first = m_current * m_bandRows;
    const int rows = std::min(m_bandRows, m_stored.height() - first);
    m_current = -1;
    if (!m_turned) {
        for (int y = first; y < first + rows; ++y) {
            QRgb* line = Line(m_flip ? m_stored.height() - 1 - y : y);
            std::reverse(line, line + width);
        }
        return;
    }
    // Turned a quarter clockwise, stored row y becomes column height - 1 - y (flipped first: y),
    // and stored column x row x (mirrored first: width - 1 - x): the band fills a run of columns.
    const int left = m_flip ? first : m_stored.height() - first - rows;
    const QRgb* band = m_band.data();
    for (int x = 0; x < width; ++x) {
        QRgb* out = Line(m_mirror ? width - 1 - x : x) + left;
        const QRgb* in = band + x;
        if (m_flip) {
            for (int r = 0; r < rows; ++r)
                out[r] = in[size_t(r) * size_t(width)];
        } else {
            for (int r = 0; r < rows; ++r)
                out[rows - 1 - r] = in[size_t(r) * size_t(width)];
        }
    }
}

QImage UprightRows::Finish() {
    FinishBand();
    m_band = {};
    m_bits = nullptr;
    return std::move(m_picture);
}

} // namespace platform
