#include "platform/RowDecoders.h"

#include "platform/UprightRows.h"

// libpng, libtiff
#include <png.h>
#include <tiffio.h>

// Standard
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdarg>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace platform {
namespace {

bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Rows of source pixels averaged into a picture factor times smaller on each side: each pixel of
// it is the mean of the factor x factor block it covers (fewer at the right and bottom edges).
// A factor is at most MaxReduction, so a block's sums fit 32 bits.
// Rows that come in order are summed one band of output at a time; rows that come in any order
// (the passes of an interlaced PNG) are summed for the whole output at once. The output is made
// the way up asked as its rows are done.
class BoxReducer {
public:
    BoxReducer(QSize stored, int factor, bool rowsInOrder,
               QImageIOHandler::Transformations upright = QImageIOHandler::TransformationNone)
        : m_width(stored.width()), m_height(stored.height()), m_factor(factor),
          m_outWidth((m_width + factor - 1) / factor),
          m_outHeight((m_height + factor - 1) / factor), m_inOrder(rowsInOrder),
          m_out(QSize(m_outWidth, m_outHeight), upright) {
        if (!m_out.ok()) return;
        // Rows in any order may not all come (a damaged interlaced file): those missing are black.
        if (m_factor == 1 && !m_inOrder) m_out.Fill(0xFF000000u);
        if (m_factor == 1) return;
        const size_t rows = m_inOrder ? 1 : size_t(m_outHeight);
        try {
            m_sums.assign(rows * size_t(m_outWidth) * 3, 0);
        } catch (const std::bad_alloc&) {
            m_failed = true;
        }
    }

    bool ok() const { return m_out.ok() && !m_failed; }
    bool InOrder() const { return m_inOrder; }

    // Opaque pixels of stored row y; pixel i lies at column first + i * step.
    void Add(int y, const QRgb* pixels, int first, int step, int count) {
        if (m_factor == 1) {
            // Rows in no order cannot wait in a band to be turned: each pixel goes to its place.
            if (!m_inOrder && !m_out.direct()) {
                for (int i = 0; i < count; ++i)
                    m_out.Put(first + i * step, y, pixels[i]);
                return;
            }
            QRgb* line = m_out.Row(y);
            if (step == 1) {
                std::memcpy(line + first, pixels, size_t(count) * sizeof(QRgb));
            } else {
                for (int i = 0; i < count; ++i)
                    line[first + i * step] = pixels[i];
            }
            return;
        }
        const int outRow = y / m_factor;
        quint32* sums = m_sums.data();
        if (m_inOrder) {
            if (outRow != m_band) {
                if (m_band >= 0) Flush(m_band, sums);
                m_band = outRow;
            }
        } else {
            sums += size_t(outRow) * size_t(m_outWidth) * 3;
        }
        if (step == 1) {
            int i = 0;
            int x = first;
            while (i < count) {
                const int cell = x / m_factor;
                const int end = std::min(count, i + (cell + 1) * m_factor - x);
                quint32 r = 0, g = 0, b = 0;
                for (; i < end; ++i, ++x) {
                    r += qRed(pixels[i]);
                    g += qGreen(pixels[i]);
                    b += qBlue(pixels[i]);
                }
                quint32* sum = sums + size_t(cell) * 3;
                sum[0] += r;
                sum[1] += g;
                sum[2] += b;
            }
            return;
        }
        for (int i = 0; i < count; ++i) {
            quint32* sum = sums + size_t((first + i * step) / m_factor) * 3;
            sum[0] += qRed(pixels[i]);
            sum[1] += qGreen(pixels[i]);
            sum[2] += qBlue(pixels[i]);
        }
    }

    QImage Finish() {
        if (m_factor > 1) {
            if (m_inOrder) {
                if (m_band >= 0) Flush(m_band, m_sums.data());
            } else {
                for (int row = 0; row < m_outHeight; ++row)
                    Flush(row, m_sums.data() + size_t(row) * size_t(m_outWidth) * 3);
            }
            m_sums = {};
        }
        return m_out.Finish();
    }

private:
    // The means of one output row, its sums then cleared for the next band.
    void Flush(int outRow, quint32* sums) {
        const quint32 rows = quint32(std::min(m_factor, m_height - outRow * m_factor));
        QRgb* line = m_out.Row(outRow);
        for (int x = 0; x < m_outWidth; ++x) {
            const quint32 n = rows * quint32(std::min(m_factor, m_width - x * m_factor));
            quint32* sum = sums + size_t(x) * 3;
            line[x] = qRgb(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n),
                           int((sum[2] + n / 2) / n));
            sum[0] = sum[1] = sum[2] = 0;
        }
    }

    const int m_width, m_height, m_factor, m_outWidth, m_outHeight;
    const bool m_inOrder;
    UprightRows m_out;
    bool m_failed = false;
    std::vector<quint32> m_sums;
    int m_band = -1;
};

// ---- PNG

struct PngSource {
    const png_byte* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    bool cut = false; // libpng asked for more than the file holds
};

void PngRead(png_structp png, png_bytep out, size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->at) {
        source->cut = true;
        png_error(png, "cut short");
    }
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

[[noreturn]] void PngFail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void PngQuiet(png_structp, png_const_charp) {}

// What the decode keeps outside the frame libpng may jump out of.
struct PngJob {
    PngSource source;
    const ReductionForStored* reduction = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    QImageIOHandler::Transformations upright;
    std::vector<png_byte> row;
    std::vector<QRgb> pixels;
    std::optional<BoxReducer> reducer;
    int rowsDone = 0; // of a picture whose rows come in order
    RowDecoded result;
};

// Rows of black from row from to the end, for a picture whose file failed before them.
void AddBlackRows(BoxReducer& reducer, int from, QSize stored) {
    const std::vector<QRgb> black(size_t(stored.width()), 0xFF000000u);
    for (int y = from; y < stored.height(); ++y)
        reducer.Add(y, black.data(), 0, 1, stored.width());
}

// RGBA of 8 bits on white.
void OnWhite(const png_byte* rgba, QRgb* out, int count) {
    for (int i = 0; i < count; ++i, rgba += 4) {
        const int a = rgba[3];
        if (a == 255) {
            out[i] = qRgb(rgba[0], rgba[1], rgba[2]);
            continue;
        }
        const int white = 255 * (255 - a) + 127;
        out[i] = qRgb((rgba[0] * a + white) / 255, (rgba[1] * a + white) / 255,
                      (rgba[2] * a + white) / 255);
    }
}

// False when libpng found the data damaged. Holds no object of its own: a jump out of libpng
// lands here.
bool ReadPng(png_structp png, png_infop info, PngJob& job) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) return false;
    job.result.stored = QSize(int(width), int(height));
    const int factor = (*job.reduction)(job.result.stored);
    if (factor <= 0) {
        job.result.status = RowDecode::Refused;
        return true;
    }
    // Every kind of PNG as RGBA of 8 bits: palettes and low depths expanded, 16 bits rounded.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const bool interlaced = interlace == PNG_INTERLACE_ADAM7;
    job.reducer.emplace(job.result.stored, factor, !interlaced, job.upright);
    if (!job.reducer->ok()) return false;
    job.row.resize(png_get_rowbytes(png, info));
    job.pixels.resize(width);
    // Without libpng's interlace handling each pass comes as a picture of its own; its pixels
    // are placed where they belong, so no whole-size picture is ever held.
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const png_uint_32 rows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
        const png_uint_32 columns = interlaced ? PNG_PASS_COLS(width, pass) : width;
        if (rows == 0 || columns == 0) continue;
        const int first = interlaced ? int(PNG_PASS_START_COL(pass)) : 0;
        const int step = interlaced ? 1 << PNG_PASS_COL_SHIFT(pass) : 1;
        for (png_uint_32 r = 0; r < rows; ++r) {
            if (Cancelled(job.cancel)) {
                job.result.status = RowDecode::Cancelled;
                return true;
            }
            png_read_row(png, job.row.data(), nullptr);
            OnWhite(job.row.data(), job.pixels.data(), int(columns));
            const int y = interlaced ? int(PNG_ROW_FROM_PASS_ROW(r, pass)) : int(r);
            job.reducer->Add(y, job.pixels.data(), first, step, int(columns));
            job.rowsDone = y + 1;
            NoteDecodedBand();
        }
    }
    job.result.picture = job.reducer->Finish();
    job.result.status = RowDecode::Picture;
    return true;
}

// ---- TIFF

struct TiffSource {
    const uchar* data = nullptr;
    toff_t size = 0;
    toff_t at = 0;
};

tmsize_t TiffRead(thandle_t handle, void* out, tmsize_t length) {
    auto* source = static_cast<TiffSource*>(handle);
    if (length <= 0 || source->at >= source->size) return 0;
    const toff_t n = std::min<toff_t>(toff_t(length), source->size - source->at);
    std::memcpy(out, source->data + source->at, size_t(n));
    source->at += n;
    return tmsize_t(n);
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<TiffSource*>(handle);
    const toff_t base = whence == SEEK_CUR ? source->at : whence == SEEK_END ? source->size : 0;
    source->at = base + offset;
    return source->at;
}

int TiffClose(thandle_t) {
    return 0;
}

toff_t TiffSize(thandle_t handle) {
    return static_cast<TiffSource*>(handle)->size;
}

int TiffMap(thandle_t handle, void** base, toff_t* size) {
    auto* source = static_cast<TiffSource*>(handle);
    *base = const_cast<uchar*>(source->data);
    *size = source->size;
    return 1;
}

void TiffUnmap(thandle_t, void*, toff_t) {}

int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// Whether a strip or tile of the picture lies past the file's end: a file cut short.
bool StripsPastEnd(TIFF* tiff, toff_t size) {
    const uint32_t count = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tiff, i);
        const uint64_t length = TIFFGetStrileByteCount(tiff, i);
        if (offset > size || length > size - offset) return true;
    }
    return false;
}

// The bytes a band of decoded rows may take; a strip or tile taller than that is read in parts.
constexpr qint64 kTiffBandBytes = 32 * 1024 * 1024;
// Rows read at once when strips are shorter: fewer calls into libtiff.
constexpr int kTiffLeastBand = 64;

} // namespace

struct RowReducer::Reducer : BoxReducer {
    using BoxReducer::BoxReducer;
};

RowReducer::RowReducer(QSize stored, int factor, bool rowsInOrder)
    : m_reducer(std::make_unique<Reducer>(stored, factor, rowsInOrder)) {}

RowReducer::~RowReducer() = default;

bool RowReducer::ok() const {
    return m_reducer->ok();
}

void RowReducer::Add(int y, const QRgb* pixels, int first, int step, int count) {
    m_reducer->Add(y, pixels, first, step, count);
}

QImage RowReducer::Finish() {
    return m_reducer->Finish();
}

std::function<void()>& DecodedBandHook() {
    // Never destroyed: a decode left in its read may go on past the program's statics.
    static auto& hook = *new std::function<void()>;
    return hook;
}

void NoteDecodedBand() {
    if (const auto& hook = DecodedBandHook()) hook();
}

bool LooksLikePng(const QByteArray& bytes) {
    return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()),
                                            0, 8) == 0;
}

bool LooksLikeTiff(const QByteArray& bytes) {
    return bytes.size() >= 4 && (bytes.startsWith("II*\0") || bytes.startsWith("MM\0*") ||
                                 bytes.startsWith("II+\0") || bytes.startsWith("MM\0+"));
}

static_assert(quint64(MaxReduction) * MaxReduction * 255 <= 0xFFFFFFFFu);

int ReductionFor(QSize stored, QSize minimum) {
    if (minimum.isEmpty() || stored.isEmpty()) return 1;
    // A side divided by k and rounded up stays at least m while k * (m - 1) < side.
    const auto most = [](int side, int m) { return m <= 1 ? side : (side - 1) / (m - 1); };
    return std::clamp(std::min(most(stored.width(), minimum.width()),
                               most(stored.height(), minimum.height())),
                      1, MaxReduction);
}

RowDecoded DecodePngRows(const QByteArray& bytes, const ReductionForStored& reduction,
                         const std::atomic<bool>* cancel,
                         QImageIOHandler::Transformations upright) {
    if (!LooksLikePng(bytes)) return {};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return {};
    }
    PngJob job;
    job.source = {reinterpret_cast<const png_byte*>(bytes.constData()), size_t(bytes.size()), 0};
    job.reduction = &reduction;
    job.cancel = cancel;
    job.upright = upright;
    png_set_read_fn(png, &job.source, PngRead);
    // Text is never shown: its chunks, which may be large or compressed, are passed over.
    static constexpr png_byte kText[] = "tEXt\0zTXt\0iTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kText, 3);
    const bool read = ReadPng(png, info, job);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read && job.reducer && job.reducer->ok()) {
        // Failed among its rows: what decoded, the rest black, told as damaged.
        if (!job.reducer->InOrder()) job.rowsDone = job.result.stored.height();
        AddBlackRows(*job.reducer, job.rowsDone, job.result.stored);
        job.result.picture = job.reducer->Finish();
        job.result.status = RowDecode::Picture;
        job.result.damage = job.source.cut ? PictureDamage::EndsEarly : PictureDamage::Corrupt;
        return std::move(job.result);
    }
    if (!read) {
        // Broken past its signature: told, unless libpng never knew the picture's size.
        const PictureDamage damage = job.source.cut ? PictureDamage::EndsEarly
                                     : job.result.stored.isEmpty() ? PictureDamage::None
                                                                   : PictureDamage::Corrupt;
        return {RowDecode::Failed, {}, job.result.stored, damage};
    }
    if (job.result.status != RowDecode::Picture) job.result.picture = QImage();
    return std::move(job.result);
}

RowDecoded DecodeTiffRows(const QByteArray& bytes, const ReductionForStored& reduction,
                          const std::atomic<bool>* cancel,
                          QImageIOHandler::Transformations upright) {
    RowDecoded result;
    if (!LooksLikeTiff(bytes)) return result;
    TiffSource source{reinterpret_cast<const uchar*>(bytes.constData()), toff_t(bytes.size()), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return result;
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
    const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt(
        "picture", "r", &source, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
        TiffUnmap, options));
    TIFFOpenOptionsFree(options);
    if (!tiff) return result;
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0 ||
        width > INT_MAX || height > INT_MAX)
        return result;
    result.stored = QSize(int(width), int(height));
    const int factor = reduction(result.stored);
    if (factor <= 0) {
        result.status = RowDecode::Refused;
        return result;
    }
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff.get(), message)) return result;
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageBegin(&image, tiff.get(), 1, message)) return result;
    // The rows in the order they are stored; the caller turns them the way up.
    image.req_orientation = image.orientation;

    // A band is the rows of a strip or a tile, so each is decoded once where it fits.
    uint32_t stored = 0;
    if (TIFFIsTiled(tiff.get()))
        TIFFGetField(tiff.get(), TIFFTAG_TILELENGTH, &stored);
    else
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ROWSPERSTRIP, &stored);
    const qint64 most = std::max<qint64>(1, kTiffBandBytes / (qint64(width) * 4));
    qint64 band = std::clamp<qint64>(stored, 1, height);
    if (band < kTiffLeastBand) band *= (kTiffLeastBand + band - 1) / band;
    band = std::clamp<qint64>(band, 1, std::min<qint64>(most, height));

    bool done = false;
    try {
        std::vector<uint32_t> raster(size_t(width) * size_t(band));
        std::vector<QRgb> pixels(width);
        BoxReducer reducer(result.stored, factor, true, upright);
        if (reducer.ok()) {
            done = true;
            for (uint32_t row = 0; row < height && done; row += uint32_t(band)) {
                if (Cancelled(cancel)) {
                    result.status = RowDecode::Cancelled;
                    done = false;
                    break;
                }
                const uint32_t rows = uint32_t(std::min<qint64>(band, height - row));
                image.row_offset = int(row);
                image.col_offset = 0;
                if (!TIFFRGBAImageGet(&image, raster.data(), width, rows)) {
                    // Failed among its rows: the bands that decoded, the rest black, told as
                    // damaged; never left to another reader that would make it whole.
                    AddBlackRows(reducer, int(row), result.stored);
                    result.damage = StripsPastEnd(tiff.get(), source.size)
                                        ? PictureDamage::EndsEarly
                                        : PictureDamage::Corrupt;
                    break;
                }
                for (uint32_t r = 0; r < rows; ++r) {
                    const uint32_t* from = raster.data() + size_t(r) * width;
                    // libtiff gives alpha premultiplied: white shows through what is missing.
                    for (uint32_t x = 0; x < width; ++x) {
                        const uint32_t p = from[x];
                        const int white = 255 - int(TIFFGetA(p));
                        pixels[x] = qRgb(std::min(255, int(TIFFGetR(p)) + white),
                                         std::min(255, int(TIFFGetG(p)) + white),
                                         std::min(255, int(TIFFGetB(p)) + white));
                    }
                    reducer.Add(int(row + r), pixels.data(), 0, 1, int(width));
                }
                NoteDecodedBand();
            }
            if (done) result.picture = reducer.Finish();
        }
    } catch (const std::bad_alloc&) {
        done = false;
    }
    TIFFRGBAImageEnd(&image);
    if (done) result.status = RowDecode::Picture;
    return result;
}

} // namespace platform
