#include "imaging/JpegWriter.h"

#include "imaging/PixelRows.h"
#include "platform/FileOps.h"
#include "platform/Memory.h"

// Qt
#include <QSysInfo>

// libjpeg-turbo: libjpeg's scanline compressor for the rows, TurboJPEG for the worst case size.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <turbojpeg.h>

// Standard
#include <algorithm>
#include <csetjmp>
#include <limits>
#include <utility>

namespace imaging {

namespace {

// From this quality up the colour keeps full resolution.
constexpr int FullColorQuality = 90;

// A 32-bit QRgb word as bytes in memory: B G R A on little-endian machines.
constexpr J_COLOR_SPACE Rgb32ColorSpace =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;

JpegWriteResult Failure(const QString& why, int systemError = 0) {
    return {false, why, systemError};
}

// libjpeg leaves an encode through a jump back to it on a failure, never exit().
struct EncodeExit {
    jpeg_error_mgr manager; // first, so libjpeg's pointer to it is one to this
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void EncodeFailed(j_common_ptr info) {
    auto* leave = reinterpret_cast<EncodeExit*>(info->err);
    (*info->err->format_message)(info, leave->message);
    std::longjmp(leave->jump, 1);
}

// The encoded bytes go into the room the caller sized for the worst case: running out of it is
// a failure, as TurboJPEG's own writer into a buffer it may not grow.
struct RoomDestination {
    jpeg_destination_mgr manager; // first, as above
    JOCTET* room;
    size_t size;
};

void StartRoom(j_compress_ptr info) {
    auto* to = reinterpret_cast<RoomDestination*>(info->dest);
    to->manager.next_output_byte = to->room;
    to->manager.free_in_buffer = to->size;
}

boolean RoomFull(j_compress_ptr info) {
    ERREXIT(info, JERR_BUFFER_SIZE);
    return FALSE;
}

void EndRoom(j_compress_ptr) {}

// One encode: the picture's rows, where its bytes go, and what came of it.
struct EncodeJob {
    const uchar* bits = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;
    int quality = 0;
    bool fullColor = true;
    const StopAsked* stop = nullptr;
    JOCTET* room = nullptr;
    size_t roomSize = 0;
    size_t written = 0;   // bytes of the file, once whole
    bool stopped = false; // the stop came between two bands
    QString error;        // libjpeg's reason
};

// Encodes as TurboJPEG's tjCompress2 does with TJFLAG_ACCURATEDCT (the same settings, so the
// same bytes), but a band of rows at a time, the stop asked before each. Apart from its caller so
// that nothing but libjpeg's own state and the job lives across the jump back.
[[gnu::noinline]] bool CompressRows(EncodeJob& job) {
    jpeg_compress_struct info{};
    EncodeExit leave;
    RoomDestination to{{}, job.room, job.roomSize};
    info.err = jpeg_std_error(&leave.manager);
    leave.manager.error_exit = EncodeFailed;
    if (setjmp(leave.jump)) {
        jpeg_destroy_compress(&info);
        job.error = QString::fromLocal8Bit(leave.message);
        return false;
    }
    jpeg_create_compress(&info);
    to.manager.init_destination = StartRoom;
    to.manager.empty_output_buffer = RoomFull;
    to.manager.term_destination = EndRoom;
    info.dest = &to.manager;
    info.image_width = JDIMENSION(job.width);
    info.image_height = JDIMENSION(job.height);
    info.in_color_space = Rgb32ColorSpace;
    info.input_components = 4; // the fourth byte is skipped
    jpeg_set_defaults(&info);
    // Huffman tables as the standard gives them and no progressive scans: the fastest correct
    // encoding; the accurate DCT, as the fast one loses detail at the top qualities.
    jpeg_set_quality(&info, job.quality, TRUE);
    info.dct_method = JDCT_ISLOW;
    jpeg_set_colorspace(&info, JCS_YCbCr);
    const int lumaSampling = job.fullColor ? 1 : 2;
    info.comp_info[0].h_samp_factor = lumaSampling;
    info.comp_info[0].v_samp_factor = lumaSampling;
    for (int c = 1; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    JSAMPROW band[StopBandRows];
    while (info.next_scanline < info.image_height) {
        if (*job.stop && (*job.stop)()) {
            jpeg_destroy_compress(&info);
            job.stopped = true;
            return false;
        }
        const int first = int(info.next_scanline);
        const int rows = std::min(StopBandRows, job.height - first);
        for (int i = 0; i < rows; ++i)
            band[i] = const_cast<JSAMPROW>(job.bits + (first + i) * job.stride);
        jpeg_write_scanlines(&info, band, JDIMENSION(rows));
        NoteRowBand(rows);
    }
    jpeg_finish_compress(&info);
    job.written = job.roomSize - to.manager.free_in_buffer;
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

JpegEncodeResult EncodeJpeg(const QImage& picture, int quality, const StopAsked& stop) {
    if (picture.isNull()) return {{}, QStringLiteral("No picture to write")};
    if (quality < 1 || quality > 100)
        return {{}, QStringLiteral("JPEG quality %1 is outside 1 to 100").arg(quality)};
    // Told apart from the encoder's other refusals: the picture, not the disk, is at fault.
    if (picture.width() > JpegMaxSide || picture.height() > JpegMaxSide)
        return {{}, QStringLiteral("A JPEG picture has at most %1 pixels a side").arg(JpegMaxSide),
                true};

    if (stop && stop()) return {};

    // ARGB32 shares RGB32's byte layout; the encoder skips the fourth byte either way.
    const QImage source = picture.format() == QImage::Format_ARGB32 ? picture : ToRgb32(picture);
    if (source.isNull()) return {{}, QStringLiteral("Not enough memory to convert the picture")};

    // Encoded straight into the bytes returned, sized for the worst case the encoder knows of:
    // no copy of a picture's worth of bytes afterwards.
    const bool fullColor = quality >= FullColorQuality;
    const unsigned long room =
        tjBufSize(source.width(), source.height(), fullColor ? TJSAMP_444 : TJSAMP_420);
    if (room == static_cast<unsigned long>(-1) ||
        room > static_cast<unsigned long>(std::numeric_limits<qsizetype>::max()))
        return {{}, QStringLiteral("The picture is too large to encode")};
    QByteArray bytes(qsizetype(room), Qt::Uninitialized);
    if (bytes.size() != qsizetype(room))
        return {{}, QStringLiteral("Not enough memory for the encoded picture")};
    platform::AdviseLargePages(bytes.data(), size_t(room));

    EncodeJob job;
    job.bits = source.constBits();
    job.stride = source.bytesPerLine();
    job.width = source.width();
    job.height = source.height();
    job.quality = quality;
    job.fullColor = fullColor;
    job.stop = &stop;
    job.room = reinterpret_cast<JOCTET*>(bytes.data());
    job.roomSize = size_t(room);
    if (!CompressRows(job)) return {{}, job.error};
    bytes.resize(qsizetype(job.written));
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
