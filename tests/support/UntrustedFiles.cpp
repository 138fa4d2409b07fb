/*
 * Makes JPEGs through libjpeg and asks libjpeg how far it gets with a given JPEG. Each function
 * that calls libjpeg routes fatal errors through JumpBack to its own setjmp. That branch destroys
 * the libjpeg object, also frees the output when encoding, and returns an empty result or
 * libjpeg's message. ProgressiveJpeg hands a scan script from ManyScans to EncodeJpeg through its
 * settings hook.
 */
#include "support/UntrustedFiles.h"

// Standard
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

// libjpeg, for a scan script of our own; TurboJPEG writes none
#include <jpeglib.h>

namespace testsupport {

namespace {

// The manager comes first, so the err pointer libjpeg holds can be cast back to the whole struct
// in JumpBack.
struct JumpingErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

// Stands in for libjpeg's default error_exit, which ends the process; it jumps back to the setjmp
// of the call in progress.
[[noreturn]] void JumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->back, 1);
}

// Every coefficient band of every component in its own scans, the DC bands first.
std::vector<jpeg_scan_info> ManyScans(int components, int levels) {
    std::vector<jpeg_scan_info> scans;
    const auto add = [&](int component, int band) {
        // Each band gets levels scans, top bit first. The first scan sends bits from Al up (Ah 0),
        // and each later scan refines one bit. With levels 2 that gives (Ah 0, Al 1), then (Ah 1,
        // Al 0). So 3 components at 2 levels give 3 x 64 x 2 = 384 scans.
        for (int bit = levels - 1; bit >= 0; --bit) {
            jpeg_scan_info scan{};
            scan.comps_in_scan = 1;
            scan.component_index[0] = component;
            scan.Ss = band;
            scan.Se = band;
            scan.Ah = bit == levels - 1 ? 0 : bit + 1;
            scan.Al = bit;
            scans.push_back(scan);
        }
    };
    for (int c = 0; c < components; ++c)
        add(c, 0);
    for (int c = 0; c < components; ++c)
        for (int band = 1; band < 64; ++band)
            add(c, band);
    return scans;
}

} // namespace

bool LibjpegReadsHeader(const QByteArray& jpeg) {
    return LibjpegHeaderRefusal(jpeg).isEmpty();
}

QString LibjpegHeaderRefusal(const QByteArray& jpeg) {
    jpeg_decompress_struct info{};
    JumpingErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpBack;
    // Warnings are dropped, so only fatal errors count as refusals.
    errors.manager.emit_message = [](j_common_ptr, int) {};
    if (setjmp(errors.back)) {
        char words[JMSG_LENGTH_MAX] = {};
        // The message comes from the code libjpeg left in the error manager, so it is formatted
        // before the object is destroyed.
        errors.manager.format_message(reinterpret_cast<j_common_ptr>(&info), words);
        jpeg_destroy_decompress(&info);
        return QString::fromLatin1(words);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_destroy_decompress(&info);
    return {};
}

QString LibjpegStartRefusal(const QByteArray& jpeg) {
    jpeg_decompress_struct info{};
    JumpingErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpBack;
    errors.manager.emit_message = [](j_common_ptr, int) {};
    if (setjmp(errors.back)) {
        char words[JMSG_LENGTH_MAX] = {};
        errors.manager.format_message(reinterpret_cast<j_common_ptr>(&info), words);
        jpeg_destroy_decompress(&info);
        return QString::fromLatin1(words);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    const bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // CMYK and YCCK files are asked for as CMYK pixels; all others as 32-bit BGRX.
    info.out_color_space = inks ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    jpeg_destroy_decompress(&info);
    return {};
}

QByteArray EncodeJpeg(QSize size, int components, int quality,
                      const std::function<void(jpeg_compress_struct&)>& settings,
                      const std::function<JSAMPLE(int x, int y, int c)>& sample) {
    // One interleaved row, refilled for each scanline. Component c of pixel x sits at x *
    // components + c, so with 3 components, x 1 and c 2 land at 5.
    std::vector<JSAMPLE> row(size_t(size.width()) * size_t(components));
    jpeg_compress_struct info{};
    JumpingErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpBack;
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&info);
        // The buffer from jpeg_mem_dest is released with free on both paths.
        std::free(bytes);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &bytes, &length);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = components;
    info.in_color_space = components == 1   ? JCS_GRAYSCALE
                          : components == 3 ? JCS_RGB
                          : components == 4 ? JCS_CMYK
                                            : JCS_UNKNOWN;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // The hook runs after the defaults and the quality, so it can replace the scan script or
    // colour space they set.
    settings(info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < size.width(); ++x)
            for (int c = 0; c < components; ++c)
                row[size_t(x * components + c)] = sample(x, y, c);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray jpeg(reinterpret_cast<const char*>(bytes), qsizetype(length));
    std::free(bytes);
    return jpeg;
}

QByteArray ProgressiveJpeg(QSize size, int components, int levels) {
    const std::vector<jpeg_scan_info> scans = ManyScans(components, levels);
    // scans is captured by reference and outlives the encode, so scan_info stays valid while
    // libjpeg writes.
    return EncodeJpeg(
        size, components, 90,
        [&scans](jpeg_compress_struct& info) {
            info.scan_info = scans.data();
            info.num_scans = int(scans.size());
        },
        [](int x, int y, int c) { return JSAMPLE((x * (c + 1) + y * 3 + x * y / 7) % 256); });
}

} // namespace testsupport
