#include "platform/PictureFile.h"

#include "platform/FileOps.h"
#include "platform/Memory.h"
#include "platform/PictureHeader.h"
#include "platform/ReadAside.h"
#include "platform/RowDecoders.h"
#include "platform/System.h"
#include "platform/UprightRows.h"

// Qt
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSysInfo>
#include <QTransform>

// libjpeg-turbo: libjpeg reads the header and decodes by scanlines; TurboJPEG's header gives its
// scaled-size rule
#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>
#include <jerror.h>
#include <turbojpeg.h>

// GraphicsMagick, for Mac PICT only
#include <Magick++.h>

// Standard
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {
namespace {

// Room for the largest admitted picture even at 8 bytes a pixel (a 16-bit PNG); the pixel rule
// refuses larger claims before this limit is ever reached.
constexpr int kAllocationLimitMB = 2048;
constexpr qint64 kAllocationLimitBytes = qint64(kAllocationLimitMB) * 1024 * 1024;
static_assert(MaxPicturePixels * 8 <= kAllocationLimitBytes);

std::once_flag g_initOnce;

// The format comes from the content: a JPEG named .gif opens, a text named .jpg does not. The
// orientation is the program's own reading (StoredTransformation), never Qt's.
void PrepareReader(QImageReader& reader) {
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
}

// The EXIF or TIFF orientation as the list read it: the program's one reader of it, on the bytes
// about to be decoded, so the list, the canvas, the saves and the print all turn alike.
QImageIOHandler::Transformations StoredTransformation(const QByteArray& bytes) {
    switch (ReadPictureHeaderFromBytes(bytes).orientation) {
    case 2: return QImageIOHandler::TransformationMirror;
    case 3: return QImageIOHandler::TransformationRotate180;
    case 4: return QImageIOHandler::TransformationFlip;
    case 5: return QImageIOHandler::TransformationFlipAndRotate90;
    case 6: return QImageIOHandler::TransformationRotate90;
    case 7: return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8: return QImageIOHandler::TransformationRotate270;
    default: return QImageIOHandler::TransformationNone;
    }
}

// The reader reports the stored size; EXIF orientations 5 to 8 turn it a quarter.
bool IsTurned(QImageIOHandler::Transformations transformation) {
    return transformation & QImageIOHandler::TransformationRotate90;
}

// The stored picture turned the way up, as Qt's reader turns it: mirrors first, then the turn.
// Only for the pictures Qt's readers decode whole; the program's own decoders turn their rows as
// they come.
QImage Oriented(QImage picture, QImageIOHandler::Transformations transformation) {
    if (picture.isNull() || transformation == QImageIOHandler::TransformationNone) return picture;
    if (transformation == QImageIOHandler::TransformationRotate270)
        return picture.transformed(QTransform().rotate(270));
    picture = std::move(picture).mirrored(transformation & QImageIOHandler::TransformationMirror,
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

bool IsCancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

// A whole picture decoded at full size is weighed by its pixels, as it will be held, against the
// bytes pictures in flight may hold, before its decode starts.
bool WholeDecodeAffordable(QSize size) {
    return qint64(size.width()) * size.height() * 4 <= PictureMemoryBudget();
}

// ---- The file's bytes: read whole into memory, never mapped, so a file cut short while it is
// read gives a reason instead of a fault in the middle of a decoder.

std::atomic<quint64> g_decodes{0};

void CountDecode() {
    g_decodes.fetch_add(1, std::memory_order_relaxed);
}

// The file's bytes; false with the system's reason in error when it cannot be read whole, false
// with no reason when it is too large to be a picture we open.
bool ReadBytes(const FolderItem& item, QByteArray& bytes, QString& error,
               const std::atomic<bool>* cancel, ReadProgress* read) {
    if (item.isNull()) return false;
    // A folder, or a file too large to be ours, is no picture; a file gone is the read's to tell.
    const QFileInfo info(item.NativePath());
    if (info.exists() &&
        (!info.isFile() || info.size() <= 0 || info.size() > kAllocationLimitBytes))
        return false;
    const FileResult result =
        ReadFileWhole(item.NativePath(), bytes, kAllocationLimitBytes, cancel, read);
    if (!result) {
        if (result.error != ECANCELED) error = result.reason; // stopped: no reason of the file's
        return false;
    }
    return !bytes.isEmpty();
}

// ---- JPEG through libjpeg: decoded at an eighth, a quarter ... directly when less is needed.

bool LooksLikeJpeg(const QByteArray& bytes) {
    return bytes.size() > 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 &&
           uchar(bytes[2]) == 0xFF;
}

// The scans of a JPEG, counted by walking its markers (a pass at memory speed, no decoding);
// stops counting past MaxJpegScans.
int JpegScans(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const size_t n = size_t(bytes.size());
    const auto nextFF = [&](size_t from) {
        const void* found = from < n ? std::memchr(p + from, 0xFF, n - from) : nullptr;
        return found ? size_t(static_cast<const uchar*>(found) - p) : n;
    };
    int scans = 0;
    size_t i = 2;
    while (i + 1 < n && scans <= MaxJpegScans) {
        if (p[i] != 0xFF) {
            i = nextFF(i);
            continue;
        }
        const uchar marker = p[i + 1];
        if (marker == 0xFF) { // fill
            ++i;
            continue;
        }
        i += 2;
        if (marker == 0xD9) break; // end of picture
        const bool standalone =
            marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
        if (standalone) continue;
        if (i + 2 > n) break;
        const size_t length = size_t(p[i]) << 8 | p[i + 1];
        if (length < 2) break;
        i += length;
        if (marker != 0xDA) continue;
        ++scans;
        // The scan's data runs to the next marker that is neither a stuffed 0xFF nor a restart.
        for (i = nextFF(i); i + 1 < n; i = nextFF(i)) {
            const uchar next = p[i + 1];
            if (next == 0xFF)
                ++i;
            else if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                i += 2;
            else
                break;
        }
    }
    return scans;
}

// libjpeg-turbo's own words when TJFLAG_LIMITSCANS stops a decode.
QString TooManyScans() {
    return QStringLiteral("Progressive JPEG image has more than %1 scans").arg(MaxJpegScans);
}

// A 32-bit QRgb word as bytes in memory; libjpeg-turbo sets the fourth byte to 0xFF.
constexpr J_COLOR_SPACE Rgb32ColorSpace =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;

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

enum class Verdict { Picture, Refused, NotForLibjpeg };

struct JpegHeader {
    QSize stored;
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
};

// libjpeg leaves a decode through a jump back to it: on a failure (never exit()), past the scan
// limit, or when the stop flag is raised.
struct JpegExit {
    jpeg_error_mgr manager; // first, so libjpeg's pointer to it is one to this
    std::jmp_buf jump;
    enum class Why { Failed, TooManyScans, Stopped } why = Why::Failed;
    char message[JMSG_LENGTH_MAX] = {};
    const QByteArray* bytes = nullptr;          // the file's, which libjpeg reads from memory
    PictureDamage damage = PictureDamage::None; // the first libjpeg's warnings told
    bool ranOut = false; // the file's bytes ended before its end marker; libjpeg put one there
};

// What one decode asks of libjpeg, and its watch over the decode: the progress monitor sees it.
struct JpegJob {
    jpeg_progress_mgr manager; // first, as above
    const std::atomic<bool>* stop = nullptr;
    const QByteArray* bytes = nullptr;
    int eighths = 8;
    UprightRows* rows = nullptr; // where the rows go, the way up
    int rowsDone = 0;            // rows written whole so far
    bool started = false;        // past the header: a failure from here is damaged data
    unsigned scanned = 0;        // the components some scan has held, a bit each
    QString error;               // libjpeg's reason, or the scan limit's
    PictureDamage damage = PictureDamage::None;
};

[[noreturn]] void LeaveJpeg(j_common_ptr info, JpegExit::Why why) {
    auto* leave = reinterpret_cast<JpegExit*>(info->err);
    leave->why = why;
    std::longjmp(leave->jump, 1);
}

void JpegFailed(j_common_ptr info) {
    (*info->err->format_message)(info, reinterpret_cast<JpegExit*>(info->err)->message);
    LeaveJpeg(info, JpegExit::Why::Failed);
}

// The most bytes libjpeg's Huffman decoders read past the data they need: a bit buffer's 64 bits.
constexpr int kJpegReadAhead = 8;

// Whether the bytes libjpeg just passed over before a marker are data a scan left unread. Before
// the first scan they lie between the header's segments, a quirk of some writers that costs no
// pixel. After a scan, those before a restart marker or the next scan's segments are its data it
// never reached; those before the end marker too, unless they are the zero bytes writers pad a
// file with. libjpeg tells their count once it has passed them, so they end where its reading
// stands. Where the file's bytes ran out, libjpeg reads its own end marker and they are the file's
// last (but for the fill bytes of a marker cut short); zeros there may also be the rest of a file
// cut short whose length was set first (a copy, a download), eaten as data by a scan that never
// reached its end: padding only while the scan read no more of them than it reads ahead.
bool LeftByAScan(const jpeg_decompress_struct& info, const QByteArray& bytes) {
    if (info.input_scan_number == 0) return false;
    if (info.err->msg_parm.i[1] != JPEG_EOI) return true;
    const auto* begin = reinterpret_cast<const JOCTET*>(bytes.constData());
    const auto size = std::uintptr_t(bytes.size());
    const auto read = reinterpret_cast<std::uintptr_t>(info.src->next_input_byte) -
                      reinterpret_cast<std::uintptr_t>(begin);
    const bool ownEndMarker = read > size;
    const JOCTET* end = begin + (ownEndMarker ? size : read);
    if (ownEndMarker)
        while (end > begin && end[-1] == 0xFF)
            --end;
    const long count = info.err->msg_parm.i[0];
    if (count > end - begin) return true;
    const JOCTET* left = end - count;
    if (!std::all_of(left, end, [](JOCTET byte) { return byte == 0; })) return true;
    if (!ownEndMarker) return false;
    const JOCTET* run = left;
    while (run > begin && run[-1] == 0 && left - run <= kJpegReadAhead)
        --run;
    return left - run > kJpegReadAhead;
}

// A warning (a file cut short, a damaged segment) leaves what decodes, libjpeg filling the rest;
// nothing goes to stderr. A picture is damaged where its pixels are not what the whole file gives:
// where a scan lost its way (a bad code, a marker in its data, its data left unread, more asked of
// it than came before a marker), or, once the file's bytes have run out, where a scan still needed
// them. The first such warning says how.
void JpegWarning(j_common_ptr info, int level) {
    if (level >= 0) return; // trace messages
    ++info->err->num_warnings;
    auto& leave = *reinterpret_cast<JpegExit*>(info->err);
    bool lost = false;
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF: // harmless while nothing more is needed: whole but for its end marker
        leave.ranOut = true;
        break;
    case JWRN_EXTRANEOUS_DATA:
        lost = LeftByAScan(*reinterpret_cast<j_decompress_ptr>(info), *leave.bytes);
        break;
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE: // libjpeg-turbo's fast path passes one silently: the data the
                             // scan then leaves unread, or runs past, tells it there
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
        lost = true;
        break;
    default: // an unknown JFIF revision, a bogus ICC profile: the pixels are whole
        break;
    }
    if (lost && leave.damage == PictureDamage::None)
        leave.damage = leave.ranOut ? PictureDamage::EndsEarly : PictureDamage::Corrupt;
}

void NoJpegWarning(j_common_ptr, int) {}

// The size of the frame a JPEG's header describes, read by libjpeg as its decode reads it. A
// warning is no refusal: the decode weighs the warnings. False when libjpeg cannot open the file.
[[gnu::noinline]] bool ReadJpegFrame(const QByteArray& bytes, QSize& stored) {
    jpeg_decompress_struct info{};
    JpegExit leave;
    info.err = jpeg_std_error(&leave.manager);
    leave.manager.error_exit = JpegFailed;
    leave.manager.emit_message = NoJpegWarning;
    if (setjmp(leave.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    stored = QSize(int(info.image_width), int(info.image_height));
    jpeg_destroy_decompress(&info);
    return true;
}

// The header of a JPEG, weighed by the pixel rule before any scan is decoded. NotForLibjpeg
// leaves a file libjpeg cannot open to Qt's reader. The scans are bounded by the decoder itself.
Verdict ReadJpegHeader(const QByteArray& bytes, JpegHeader& header) {
    QSize stored;
    if (!ReadJpegFrame(bytes, stored)) return Verdict::NotForLibjpeg;
    if (!PictureSizeAllowed(stored.width(), stored.height())) return Verdict::Refused;
    header.stored = stored;
    header.transformation = StoredTransformation(bytes);
    return Verdict::Picture;
}

// Whether every scan the frame calls for has come: each coefficient of a progressive file
// refined to its last bit, each component of a sequential one in some scan.
bool ScansComplete(const jpeg_decompress_struct& info, unsigned scanned) {
    if (!info.progressive_mode) return scanned == (1u << info.num_components) - 1;
    for (int c = 0; c < info.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (info.coef_bits[c][k] != 0) return false;
    return true;
}

// How the decode's data was damaged: as the warnings told, else, where the file's bytes ran out,
// whether anything was still to come. libjpeg's arithmetic decoder reads on into the missing bytes
// without a word, so there the bytes running out is damage.
PictureDamage JpegDamage(const JpegExit& leave, bool whole) {
    if (leave.damage != PictureDamage::None || !leave.ranOut || whole) return leave.damage;
    return PictureDamage::EndsEarly;
}

// Called by libjpeg at each step of the input of a progressive file's scans and at each band of
// rows it gives out: the scan limit (the decode's time follows its scans), the components the
// scan holds, and the stop flag.
void JpegStep(j_common_ptr common) {
    const auto* info = reinterpret_cast<j_decompress_ptr>(common);
    auto* job = reinterpret_cast<JpegJob*>(common->progress);
    if (info->input_scan_number > MaxJpegScans) LeaveJpeg(common, JpegExit::Why::TooManyScans);
    for (int i = 0; i < info->comps_in_scan; ++i)
        job->scanned |= 1u << info->cur_comp_info[i]->component_index;
    if (const auto& step = hooks().jpegDecodeStep)
        step(info->input_scan_number, int(info->output_scanline));
    if (IsCancelled(job->stop)) LeaveJpeg(common, JpegExit::Why::Stopped);
}

// Ink amounts (CMYK, or YCCK that libjpeg gives as CMYK) in place as the RGB32 pixels of one
// row: each colour is what its ink and the black leave of white. Adobe's files, told by their
// marker, store every amount inverted (255 for no ink); files without it store plain amounts.
void InksToRgb(JSAMPROW row, int width, bool inverted) {
    auto* out = reinterpret_cast<QRgb*>(row);
    for (int x = 0; x < width; ++x) {
        const JSAMPLE* ink = row + 4 * x;
        int c = ink[0], m = ink[1], y = ink[2], k = ink[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
    }
}

// Decodes the job's file into its rows with libjpeg, a band of rows at a time. False with the
// reason in job.error, or with none when the stop came. Apart from its caller so that nothing
// but libjpeg's own state and the job (both in memory) lives across the jump back.
[[gnu::noinline]] bool ReadJpegRows(JpegJob& job) {
    jpeg_decompress_struct info{};
    JpegExit leave;
    leave.bytes = job.bytes;
    info.err = jpeg_std_error(&leave.manager);
    leave.manager.error_exit = JpegFailed;
    leave.manager.emit_message = JpegWarning;
    job.manager.progress_monitor = JpegStep;
    if (setjmp(leave.jump)) {
        jpeg_destroy_decompress(&info);
        if (leave.why == JpegExit::Why::Failed) job.error = QString::fromLocal8Bit(leave.message);
        if (leave.why == JpegExit::Why::TooManyScans) job.error = TooManyScans();
        // Broken midway: the rows made so far stay, the others mid-grey as libjpeg fills them.
        if (leave.why == JpegExit::Why::Failed && job.started) {
            const PictureDamage damage = JpegDamage(leave, false);
            job.damage = damage == PictureDamage::None ? PictureDamage::Corrupt : damage;
            const QSize size = job.rows->stored();
            for (int y = job.rowsDone; y < size.height(); ++y)
                std::fill_n(job.rows->Row(y), size.width(), 0xFF808080u);
            return job.rowsDone > 0;
        }
        return false;
    }
    jpeg_create_decompress(&info);
    info.progress = &job.manager;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(job.bytes->constData()),
                 static_cast<unsigned long>(job.bytes->size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = unsigned(job.eighths);
    info.scale_denom = 8;
    // Print files' inks come as CMYK, four bytes a pixel like the RGB32 they become in place.
    const bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = inks ? JCS_CMYK : Rgb32ColorSpace;
    jpeg_calc_output_dimensions(&info);
    const QSize size = job.rows->stored();
    if (int(info.output_width) != size.width() || int(info.output_height) != size.height()) {
        // Not the frame the header reader saw: nothing is written past the picture's rows.
        jpeg_destroy_decompress(&info);
        job.error = QStringLiteral("JPEG frame differs from its header");
        return false;
    }
    // A progressive file's scans are all read here, JpegStep looking on at each step.
    job.started = true;
    jpeg_start_decompress(&info);
    const bool inverted = info.saw_Adobe_marker;
    JSAMPROW band[16];
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        const int asked = std::min(job.rows->RowsWithin(y), int(std::size(band)));
        for (int i = 0; i < asked; ++i)
            band[i] = reinterpret_cast<JSAMPROW>(job.rows->Row(y + i));
        const int read = int(jpeg_read_scanlines(&info, band, JDIMENSION(asked)));
        if (inks)
            for (int i = 0; i < read; ++i)
                InksToRgb(band[i], size.width(), inverted);
        job.rowsDone = int(info.output_scanline);
    }
    // Every scan has been read by now but the end of a single one: read on to the end marker, so
    // that data the scan left unread is heard.
    const bool whole = !info.arith_code && ScansComplete(info, job.scanned);
    jpeg_finish_decompress(&info);
    job.damage = JpegDamage(leave, whole);
    jpeg_destroy_decompress(&info);
    return true;
}

// Decodes a JPEG at the smallest eighth that is at least minimum (in the oriented frame), with
// libjpeg's DCT scaling, a band of rows at a time straight into the picture the way up. A
// truncated or broken file gives what decodes, the rest filled, and says it is damaged; more than
// MaxJpegScans scans give no picture but the reason; a raised stop gives neither, at the next band
// or the next step of the scans' input.
bool DecodeJpeg(const QByteArray& bytes, const JpegHeader& header, QSize minimum,
                const std::atomic<bool>* stop, ReducedPicture& out) {
    const QSize stored = header.stored;
    const bool turned = IsTurned(header.transformation);
    const int eighths = EighthsFor(stored, turned ? minimum.transposed() : minimum);
    const tjscalingfactor factor{eighths, 8};
    UprightRows rows(QSize(TJSCALED(stored.width(), factor), TJSCALED(stored.height(), factor)),
                     header.transformation);
    if (!rows.ok()) return false;
    CountDecode();
    JpegJob job;
    job.stop = stop;
    job.bytes = &bytes;
    job.eighths = eighths;
    job.rows = &rows;
    const bool made = ReadJpegRows(job);
    out.damage = job.damage;
    if (!made) {
        out.error = job.error;
        return false;
    }
    out.picture = rows.Finish();
    out.whole = turned ? stored.transposed() : stored;
    return true;
}

// ---- The JPEGs libjpeg leaves and the TIFFs libtiff's RGBA reader leaves through Qt's
// readers, from memory; PNG and TIFF headers through them too.

// The header's claim against the pixel rule; Picture when the size is unknown until decoded
// (Qt's allocation limit then bounds the decode, and the rule is asked after it).
Verdict WeighQtHeader(QImageReader& reader) {
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) return Verdict::Picture;
    return PictureSizeAllowed(stored.width(), stored.height()) ? Verdict::Picture
                                                               : Verdict::Refused;
}

// ---- Mac PICT through GraphicsMagick.

// A Mac PICT file through GraphicsMagick's PICT coder alone: the "PICT:" prefix stops it from
// guessing another format from the content, and it reads the bytes from memory, so nothing in
// the file's name is ever taken for one of its own name prefixes or frame selectors. Its ping
std::optional<Magick::Image> ReadPict(const QByteArray& bytes, bool& refused) {
    try {
        const Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
        Magick::Image image;
        image.quiet(true); // a warning still leaves a picture
        image.fileName("PICT:");
        CountDecode();
        image.read(blob);
        if (!PictureSizeAllowed(image.columns(), image.rows())) {
            refused = true;
            return std::nullopt;
        }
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

// What one look at a file's bytes found: its picture (reduced as asked), or only its size when
// probing.
struct Opened {
    bool ok = false;
    bool refused = false;
    ReducedPicture reduced; // the picture, unless probing
    QSize whole;            // the way up
};

// The least size a reduced decode must give, from the picture's whole size the way up.
using MinimumFor = std::function<QSize(QSize whole)>;

// A PNG, TIFF, GIF or BMP decoded a band of rows at a time and averaged down to the least size
// asked, in result. False leaves the file to Qt's reader: a TIFF libtiff's RGBA reader does not
// take.
bool OpenByRows(const QByteArray& bytes, QImageIOHandler::Transformations transformation,
                const MinimumFor& minimumFor, const std::atomic<bool>* cancel, Opened& result) {
    const bool turned = IsTurned(transformation);
    const auto reduction = [&](QSize stored) {
        if (!PictureSizeAllowed(stored.width(), stored.height())) return 0;
        const QSize minimum = minimumFor(turned ? stored.transposed() : stored);
        const int factor = ReductionFor(stored, turned ? minimum.transposed() : minimum);
        return factor > 1 || WholeDecodeAffordable(stored) ? factor : 0;
    };
    CountDecode();
    const bool tiff = LooksLikeTiff(bytes);
    // GIF and BMP have no orientation: they come as stored.
    RowDecoded decoded =
        LooksLikePng(bytes)   ? DecodePngRows(bytes, reduction, cancel, transformation)
        : LooksLikeGif(bytes) ? DecodeGifRows(bytes, reduction, cancel)
        : LooksLikeBmp(bytes) ? DecodeBmpRows(bytes, reduction, cancel)
                              : DecodeTiffRows(bytes, reduction, cancel, transformation);
    switch (decoded.status) {
    case RowDecode::Picture:
        result.ok = true;
        result.whole = turned ? decoded.stored.transposed() : decoded.stored;
        result.reduced = {std::move(decoded.picture), result.whole, {}, decoded.damage};
        return true;
    case RowDecode::Refused:
        result.refused = true;
        return true;
    case RowDecode::Cancelled:
        return true;
    case RowDecode::Failed:
        break;
    }
    // Damaged before any row: told, never handed to another reader that would make it whole.
    result.reduced.damage = decoded.damage;
    return !tiff || decoded.damage != PictureDamage::None;
}

// Opens the bytes of a file as a picture. A raised cancel gives no picture and no reason.
Opened OpenBytes(const QByteArray& bytes, const MinimumFor& minimumFor,
                 const std::atomic<bool>* cancel) {
    Opened result;
    if (LooksLikeJpeg(bytes)) {
        JpegHeader header;
        switch (ReadJpegHeader(bytes, header)) {
        case Verdict::Refused:
            result.refused = true;
            return result;
        case Verdict::Picture: {
            result.whole =
                IsTurned(header.transformation) ? header.stored.transposed() : header.stored;
            const QSize minimum = minimumFor(result.whole);
            if (EighthsFor(header.stored,
                           IsTurned(header.transformation) ? minimum.transposed() : minimum) == 8 &&
                !WholeDecodeAffordable(header.stored)) {
                result.refused = true;
                return result;
            }
            if (IsCancelled(cancel)) return result;
            result.ok = DecodeJpeg(bytes, header, minimum, cancel, result.reduced);
            return result;
        }
        case Verdict::NotForLibjpeg:
            // Qt's reader has no bound on scans of its own: held to libjpeg-turbo's.
            if (JpegScans(bytes) > MaxJpegScans) {
                result.reduced.error = TooManyScans();
                return result;
            }
            break;
        }
    }
    // GIF and BMP by rows only: no whole decode of a claim by Qt's readers.
    if (LooksLikeGif(bytes) || LooksLikeBmp(bytes)) {
        OpenByRows(bytes, QImageIOHandler::TransformationNone, minimumFor, cancel, result);
        return result;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    PrepareReader(reader);
    if (reader.canRead()) {
        const bool byRows = reader.format() == "png" || reader.format() == "tiff";
        if (WeighQtHeader(reader) == Verdict::Refused) {
            result.refused = true;
            return result;
        }
        const QSize stored = reader.size();
        const bool known = stored.isValid() && !stored.isEmpty();
        const QImageIOHandler::Transformations transformation = StoredTransformation(bytes);
        if (byRows && OpenByRows(bytes, transformation, minimumFor, cancel, result))
            return result;
        if (known && !WholeDecodeAffordable(stored)) {
            result.refused = true;
            return result;
        }
        if (IsCancelled(cancel)) return result;
        QImage picture;
        CountDecode();
        if (reader.read(&picture)) {
            if (IsCancelled(cancel)) return {};
            // A size the header did not tell is weighed now that it is known.
            if (!PictureSizeAllowed(picture.width(), picture.height())) {
                result.refused = true;
                return result;
            }
            picture = Oriented(std::move(picture), transformation);
            result.ok = true;
            result.whole = picture.size();
            result.reduced = {std::move(picture), result.whole, {}};
            return result;
        }
    }
    bool refused = false;
    if (auto pict = ReadPict(bytes, refused)) {
        result.whole = QSize(int(pict->columns()), int(pict->rows()));
        result.reduced.picture = ToQImage(*pict);
        result.reduced.whole = result.whole;
        result.ok = !result.reduced.picture.isNull();
    }
    result.refused = refused;
    return result;
}

// The file read into memory, then opened; the system's reason when it could not be read.
Opened OpenFile(const FolderItem& item, const MinimumFor& minimumFor, QString& error,
                const std::atomic<bool>* cancel = nullptr, ReadProgress* read = nullptr) {
    InitPictureReading();
    QByteArray bytes;
    if (IsCancelled(cancel)) return {};
    const bool whole = ReadBytes(item, bytes, error, cancel, read);
    if (read) read->done.store(true);
    if (!whole || IsCancelled(cancel)) return {};
    return OpenBytes(bytes, minimumFor, cancel);
}

ReducedPicture OpenReduced(const FolderItem& item, const MinimumFor& minimumFor,
                           const std::atomic<bool>* cancel, ReadProgress* read = nullptr) {
    ReducedPicture out;
    Opened opened = OpenFile(item, minimumFor, out.error, cancel, read);
    out.damage = opened.reduced.damage;
    if (opened.ok) {
        out.picture = std::move(opened.reduced.picture);
        out.whole = opened.whole;
    } else if (out.error.isEmpty()) {
        out.error = opened.reduced.error; // the decoder's own refusal, as a many-scan JPEG's
    }
    return out;
}

} // namespace

bool PictureSizeAllowed(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= MaxPicturePixels &&
           width * height <= MaxPicturePixels;
}

quint64 PictureDecodes() {
    return g_decodes.load(std::memory_order_relaxed);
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
        aside::StartTaskAhead();
    });
}

QImage OpenAsPicture(const FolderItem& item, const std::atomic<bool>* cancel) {
    return OpenReduced(
               item, [](QSize) { return QSize(); }, cancel)
        .picture;
}

ReducedPicture OpenAsPictureAtLeast(const FolderItem& item, QSize minimum,
                                    const std::atomic<bool>* cancel, ReadProgress* read) {
    return OpenReduced(
        item, [minimum](QSize) { return minimum; }, cancel, read);
}

PictureInfo ProbePicture(const FolderItem& item) {
    InitPictureReading();
    if (item.isNull()) return {};
    const PictureHeader header = ReadPictureHeader(item.NativePath());
    PictureInfo info;
    info.error = header.error;
    if (!header.sound) return info;
    if (!PictureSizeAllowed(header.size.width(), header.size.height())) {
        info.refused = true;
        return info;
    }
    info.ok = true;
    info.width = header.size.width();
    info.height = header.size.height();
    return info;
}

QImage OpenAsPictureScaled(const FolderItem& item, int longestSide, const std::atomic<bool>* cancel,
                           ReadProgress* read, PictureDamage* damage) {
    // A JPEG is decoded at the eighth its own size, the way up, calls for.
    const auto minimumFor = [longestSide](QSize whole) {
        return longestSide > 0 && LongerThan(whole, longestSide)
                   ? FitLongestSide(whole, longestSide)
                   : QSize();
    };
    QString error;
    Opened opened = OpenFile(item, minimumFor, error, cancel, read);
    if (damage) *damage = opened.reduced.damage;
    if (!opened.ok || IsCancelled(cancel)) return {};
    QImage picture = std::move(opened.reduced.picture);
    if (longestSide <= 0 || !LongerThan(opened.whole, longestSide)) return picture;
    // Fitted from the whole size: a reduced decode's sides are each rounded up on their own.
    const QSize target = FitLongestSide(opened.whole, longestSide);
    if (picture.size() == target) return picture;
    return picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace platform
