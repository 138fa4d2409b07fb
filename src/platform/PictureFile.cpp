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

// The turn an EXIF or TIFF orientation gives.
QImageIOHandler::Transformations TransformationOf(int orientation) {
    switch (orientation) {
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

// The EXIF or TIFF orientation as the list read it: the program's one reader of it, on the bytes
// about to be decoded, so the list, the canvas, the saves and the print all turn alike.
QImageIOHandler::Transformations StoredTransformation(const QByteArray& bytes) {
    return TransformationOf(ReadPictureHeaderFromBytes(bytes).orientation);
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
    // The look below waits on the file's share too, behind its other reads.
    if (read) read->HeardThrough(ShareOfFolderOf(item.NativePath()));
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

// libjpeg asks for its start marker, then looks for the next marker past whatever bytes follow.
bool LooksLikeJpeg(const QByteArray& bytes) {
    return bytes.size() > 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8;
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

// RefusedAtStart: libjpeg reads the header but refuses to start a decode of it.
enum class Verdict { Picture, Refused, NotForLibjpeg, RefusedAtStart };

struct JpegHeader {
    QSize stored;
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
    QString refusal; // libjpeg's words when it cannot open the file or start its decode
};

// libjpeg reads a JPEG's bytes from memory in windows, as its own tools read a file through their
// buffer, and never all at once: libjpeg-turbo's Huffman decoder takes a fast path while 512 bytes
// a block of the MCU lie ahead in its buffer, and that path turns a bad code into a zero without a
// word. In windows shorter than that, every code of every scan takes the path that checks it, so a
// bad code is heard wherever it lies, even where libjpeg's own tools (4 KB windows) pass it by.
// Measured on one core (bench_decode, bench/README.md), that costs 0 to 7 % of a baseline decode,
// about what 4 KB windows cost while they still leave most of each window unchecked.
constexpr size_t kJpegWindow = 256;
static_assert(kJpegWindow < DCTSIZE2 * 8,
              "a window must keep the Huffman decoder off its fast path");

struct JpegSource {
    jpeg_source_mgr manager; // first, so libjpeg's pointer to it is one to this
    const JOCTET* begin = nullptr;
    size_t size = 0;
    size_t next = 0;     // where the next window begins
    bool ranOut = false; // libjpeg asked for more than the file holds and was given an end marker
};

void NoSourceWork(j_decompress_ptr) {}

boolean NextJpegWindow(j_decompress_ptr info) {
    auto& source = *reinterpret_cast<JpegSource*>(info->src);
    if (source.next < source.size) {
        const size_t n = std::min(kJpegWindow, source.size - source.next);
        source.manager.next_input_byte = source.begin + source.next;
        source.manager.bytes_in_buffer = n;
        source.next += n;
        return TRUE;
    }
    // As libjpeg's own sources do: a warning, and an end marker in place of the missing bytes.
    static const JOCTET endMarker[2] = {0xFF, JPEG_EOI};
    WARNMS(info, JWRN_JPEG_EOF);
    source.ranOut = true;
    source.manager.next_input_byte = endMarker;
    source.manager.bytes_in_buffer = sizeof endMarker;
    return TRUE;
}

// A segment passed over: within the window, or the next window begins where the skip ends.
void SkipJpegBytes(j_decompress_ptr info, long count) {
    auto& source = *reinterpret_cast<JpegSource*>(info->src);
    jpeg_source_mgr& window = source.manager;
    if (count <= 0) return;
    if (size_t(count) <= window.bytes_in_buffer) {
        window.next_input_byte += count;
        window.bytes_in_buffer -= size_t(count);
        return;
    }
    const size_t beyond = size_t(count) - window.bytes_in_buffer;
    if (!source.ranOut)
        source.next = beyond >= source.size - source.next ? source.size : source.next + beyond;
    window.next_input_byte += window.bytes_in_buffer;
    window.bytes_in_buffer = 0;
}

void ReadJpegFromMemory(jpeg_decompress_struct& info, JpegSource& source, const QByteArray& bytes) {
    source.manager.init_source = NoSourceWork;
    source.manager.fill_input_buffer = NextJpegWindow;
    source.manager.skip_input_data = SkipJpegBytes;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = NoSourceWork;
    source.manager.next_input_byte = nullptr;
    source.manager.bytes_in_buffer = 0; // the first read asks for the first window
    source.begin = reinterpret_cast<const JOCTET*>(bytes.constData());
    source.size = size_t(bytes.size());
    info.src = &source.manager;
}

// Where libjpeg's reading stands in the file's bytes: at their end once it was given its own end
// marker.
size_t JpegReadingAt(const JpegSource& source) {
    if (source.ranOut || !source.manager.next_input_byte) return source.ranOut ? source.size : 0;
    return size_t(source.manager.next_input_byte - source.begin);
}

// libjpeg leaves a decode through a jump back to it: on a failure (never exit()), past the scan
// limit, or when the stop flag is raised.
struct JpegExit {
    jpeg_error_mgr manager; // first, so libjpeg's pointer to it is one to this
    std::jmp_buf jump;
    enum class Why { Failed, TooManyScans, Stopped } why = Why::Failed;
    char message[JMSG_LENGTH_MAX] = {};
    PictureDamage damage = PictureDamage::None; // the first libjpeg's warnings told
    bool ranOut = false; // the file's bytes ended before its end marker; libjpeg put one there
    // Zero bytes passed over after this scan (from 1), before a marker that is neither a restart
    // nor the end: a writer's padding if no scan follows, else data that scan left unread.
    int zerosAfterScan = 0;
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
    UnreadKind unread = UnreadKind::None; // colours libjpeg gives in no form taken here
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

// What the bytes libjpeg just passed over before a marker were.
enum class PassedOver {
    Harmless,       // bytes between the header's segments, or a writer's zero padding
    ZerosAfterScan, // zeros after a scan, before a segment: padding unless another scan follows
    ScanData,       // data a scan never reached: it lost its way
};

// Before the first scan, the bytes passed over lie between the header's segments, a quirk of some
// writers that costs no pixel. After a scan, those before a restart marker or a scan's header are
// its data it never reached, as are any but zeros; zero bytes are a writer's padding before the end
// marker, and before any other segment (a comment, an APP block) once no scan follows. libjpeg
// tells their count once it has passed them, so they end where its reading stands, at the marker
// (a window may begin among the marker's fill bytes). Where the file's bytes ran out, libjpeg reads
// its own end marker and they are the file's last (but for the fill bytes of a marker cut short);
// zeros there may also be the rest of a file cut short whose length was set first (a copy, a
// download), eaten as data by a scan that never reached its end: padding only while the scan read
// no more of them than it reads ahead.
PassedOver WhatWasPassedOver(const jpeg_decompress_struct& info, const JpegSource& source) {
    if (info.input_scan_number == 0) return PassedOver::Harmless;
    const int marker = info.err->msg_parm.i[1];
    if ((marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7) || marker == 0xDA)
        return PassedOver::ScanData;
    const JOCTET* begin = source.begin;
    const JOCTET* end = begin + JpegReadingAt(source);
    while (end > begin && end[-1] == 0xFF)
        --end;
    const long count = info.err->msg_parm.i[0];
    if (count > end - begin) return PassedOver::ScanData;
    const JOCTET* left = end - count;
    if (!std::all_of(left, end, [](JOCTET byte) { return byte == 0; })) return PassedOver::ScanData;
    if (marker != JPEG_EOI) return PassedOver::ZerosAfterScan;
    if (!source.ranOut) return PassedOver::Harmless;
    const JOCTET* run = left;
    while (run > begin && run[-1] == 0 && left - run <= kJpegReadAhead)
        --run;
    return left - run > kJpegReadAhead ? PassedOver::ScanData : PassedOver::Harmless;
}

// A warning (a file cut short, a damaged segment) leaves what decodes, libjpeg filling the rest;
// nothing goes to stderr. A picture is damaged where its pixels are not what the whole file gives:
// where a scan lost its way (a bad code, a marker in its data, its data left unread, more asked of
// it than came before a marker, a scan that refines what no scan before it gave), or, once the
// file's bytes have run out, where a scan still needed them. The first such warning says how.
// The others leave the pixels whole: an unknown JFIF revision or Adobe colour transform, a
// sequential scan whose header gives progressive parameters (some writers leave them zero; the
// decoder reads every coefficient whatever they say).
void JpegWarning(j_common_ptr info, int level) {
    if (level >= 0) return; // trace messages
    ++info->err->num_warnings;
    auto& leave = *reinterpret_cast<JpegExit*>(info->err);
    const auto& decode = *reinterpret_cast<j_decompress_ptr>(info);
    bool lost = false;
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF: // harmless while nothing more is needed: whole but for its end marker
        leave.ranOut = true;
        break;
    case JWRN_EXTRANEOUS_DATA:
        switch (WhatWasPassedOver(decode, *reinterpret_cast<const JpegSource*>(decode.src))) {
        case PassedOver::Harmless:
            break;
        case PassedOver::ZerosAfterScan:
            if (leave.zerosAfterScan == 0) leave.zerosAfterScan = decode.input_scan_number;
            break;
        case PassedOver::ScanData:
            lost = true;
            break;
        }
        break;
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
        lost = true;
        break;
    default:
        break;
    }
    if (lost && leave.damage == PictureDamage::None)
        leave.damage = leave.ranOut ? PictureDamage::EndsEarly : PictureDamage::Corrupt;
}

void NoJpegWarning(j_common_ptr, int) {}

// The size of the frame a JPEG's header describes, read by libjpeg as its decode reads it. A
// warning is no refusal: the decode weighs the warnings. False with libjpeg's words when it
// cannot open the file.
[[gnu::noinline]] bool ReadJpegFrame(const QByteArray& bytes, QSize& stored, QString& refusal) {
    jpeg_decompress_struct info{};
    JpegExit leave;
    info.err = jpeg_std_error(&leave.manager);
    leave.manager.error_exit = JpegFailed;
    leave.manager.emit_message = NoJpegWarning;
    if (setjmp(leave.jump)) {
        jpeg_destroy_decompress(&info);
        refusal = QString::fromLatin1(leave.message);
        return false;
    }
    jpeg_create_decompress(&info);
    JpegSource source;
    ReadJpegFromMemory(info, source, bytes);
    jpeg_read_header(&info, TRUE);
    stored = QSize(int(info.image_width), int(info.image_height));
    jpeg_destroy_decompress(&info);
    return true;
}

// The header of a JPEG, weighed by the pixel rule before any scan is decoded. NotForLibjpeg
// leaves a file libjpeg cannot open to Qt's reader. The scans are bounded by the decoder itself.
Verdict ReadJpegHeader(const QByteArray& bytes, JpegHeader& header) {
    QSize stored;
    if (!ReadJpegFrame(bytes, stored, header.refusal)) return Verdict::NotForLibjpeg;
    // The listing's own reading: a first scan libjpeg refuses before any of its data (a table
    // never defined, progressive parameters out of bounds) is no picture, as the list told it,
    // and never a damaged one.
    const PictureHeader walked = ReadPictureHeaderFromBytes(bytes);
    if (walked.unread == UnreadKind::RefusedJpeg) {
        header.refusal = walked.refusal;
        return Verdict::RefusedAtStart;
    }
    if (!PictureSizeAllowed(stored.width(), stored.height())) return Verdict::Refused;
    header.stored = stored;
    header.transformation = TransformationOf(walked.orientation);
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

// How the decode's data was damaged, once scans scans were read: as the warnings told; else where
// zeros passed over after a scan came before another scan, the data that scan left unread; else,
// where the file's bytes ran out, whether anything was still to come. libjpeg's arithmetic decoder
// reads on into the missing bytes without a word, so there the bytes running out is damage.
PictureDamage JpegDamage(const JpegExit& leave, int scans, bool whole) {
    if (leave.damage != PictureDamage::None) return leave.damage;
    if (leave.zerosAfterScan > 0 && scans > leave.zerosAfterScan) return PictureDamage::Corrupt;
    return leave.ranOut && !whole ? PictureDamage::EndsEarly : PictureDamage::None;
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

// The frame's layout as JpegLayoutNotRead weighs it. Its lists live in this frame only: a jump
// back to the decode skips every destructor between, so nothing that owns memory may be alive
// there when libjpeg leaves.
UnreadKind JpegFrameNotRead(const jpeg_decompress_struct& info) {
    QList<QSize> sampling;
    for (int c = 0; c < info.num_components; ++c)
        sampling.append(QSize(info.comp_info[c].h_samp_factor, info.comp_info[c].v_samp_factor));
    QList<int> firstScan;
    for (int i = 0; i < info.comps_in_scan; ++i)
        firstScan.append(info.cur_comp_info[i]->component_index);
    return JpegLayoutNotRead(sampling, firstScan);
}

// Decodes the job's file into its rows with libjpeg, a band of rows at a time. False with the
// reason in job.error, or with none when the stop came. Apart from its caller so that nothing
// but libjpeg's own state and the job (both in memory) lives across the jump back.
[[gnu::noinline]] bool ReadJpegRows(JpegJob& job) {
    jpeg_decompress_struct info{};
    JpegExit leave;
    JpegSource source;
    info.err = jpeg_std_error(&leave.manager);
    leave.manager.error_exit = JpegFailed;
    leave.manager.emit_message = JpegWarning;
    job.manager.progress_monitor = JpegStep;
    if (setjmp(leave.jump)) {
        const int scans = info.input_scan_number;
        jpeg_destroy_decompress(&info);
        if (leave.why == JpegExit::Why::Failed) job.error = QString::fromLocal8Bit(leave.message);
        if (leave.why == JpegExit::Why::TooManyScans) job.error = TooManyScans();
        // Broken midway: the rows made so far stay, the others mid-grey as libjpeg fills them.
        if (leave.why == JpegExit::Why::Failed && job.started) {
            const PictureDamage damage = JpegDamage(leave, scans, false);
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
    ReadJpegFromMemory(info, source, *job.bytes);
    jpeg_read_header(&info, TRUE);
    info.scale_num = unsigned(job.eighths);
    info.scale_denom = 8;
    // Two channels, more than four, or sampling libjpeg does not bring together: no colours it
    // gives, and nothing damaged.
    job.unread = JpegFrameNotRead(info);
    if (job.unread != UnreadKind::None || info.jpeg_color_space == JCS_UNKNOWN) {
        jpeg_destroy_decompress(&info);
        if (job.unread == UnreadKind::None) job.unread = UnreadKind::ManyChannelJpeg;
        return false;
    }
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
    job.damage = JpegDamage(leave, info.input_scan_number, whole);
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
    out.unread = job.unread;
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
    QString libjpegRefusal; // a JPEG whose header libjpeg refuses, should no other reader take it
    if (LooksLikeJpeg(bytes)) {
        JpegHeader header;
        switch (ReadJpegHeader(bytes, header)) {
        case Verdict::Refused:
            result.refused = true;
            return result;
        case Verdict::RefusedAtStart:
            result.reduced.unread = UnreadKind::RefusedJpeg;
            result.reduced.error = header.refusal;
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
            // A 12-bit, lossless or DNL frame: no reader here takes it, and it is told as what it
            // is.
            if (const UnreadKind kind = ReadPictureHeaderFromBytes(bytes).unread;
                kind != UnreadKind::None && kind != UnreadKind::RefusedJpeg) {
                result.reduced.unread = kind;
                return result;
            }
            // Qt's reader has no bound on scans of its own: held to libjpeg-turbo's.
            if (JpegScans(bytes) > MaxJpegScans) {
                result.reduced.error = TooManyScans();
                return result;
            }
            libjpegRefusal = header.refusal;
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
    if (!result.ok && !refused && !libjpegRefusal.isEmpty() && !IsCancelled(cancel)) {
        result.reduced.unread = UnreadKind::RefusedJpeg;
        result.reduced.error = libjpegRefusal;
    }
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
    out.unread = opened.reduced.unread;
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

PictureInfo ProbePicture(const FolderItem& item, ReadProgress* progress) {
    InitPictureReading();
    if (item.isNull()) return {};
    const PictureHeader header = ReadPictureHeader(item.NativePath(), progress);
    PictureInfo info;
    info.error = header.error;
    info.unread = header.unread;
    info.refusal = header.refusal;
    info.kind = header.kind;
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
                           ReadProgress* read, PictureDamage* damage, UnreadKind* unread,
                           QString* words) {
    // A JPEG is decoded at the eighth its own size, the way up, calls for.
    const auto minimumFor = [longestSide](QSize whole) {
        return longestSide > 0 && LongerThan(whole, longestSide)
                   ? FitLongestSide(whole, longestSide)
                   : QSize();
    };
    QString error;
    Opened opened = OpenFile(item, minimumFor, error, cancel, read);
    if (damage) *damage = opened.reduced.damage;
    if (unread) *unread = opened.reduced.unread;
    if (words && opened.reduced.unread == UnreadKind::RefusedJpeg)
        *words = error.isEmpty() ? opened.reduced.error : error;
    if (!opened.ok || IsCancelled(cancel)) return {};
    QImage picture = std::move(opened.reduced.picture);
    if (longestSide <= 0 || !LongerThan(opened.whole, longestSide)) return picture;
    // Fitted from the whole size: a reduced decode's sides are each rounded up on their own.
    const QSize target = FitLongestSide(opened.whole, longestSide);
    if (picture.size() == target) return picture;
    return picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace platform
