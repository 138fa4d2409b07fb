// A GIF's first frame on its logical screen, decoded one line at a time by giflib and averaged
// down as it comes: what the decode holds follows the size asked, however large the screen the
// file claims. The picture is the one Qt's reader gave: the screen's size, the frame placed on it
// and clipped to it, the rest of the screen transparent when the frame has a transparent colour,
// else the background colour of the global colour table, else black; transparent parts on white.
#include "platform/RowDecoders.h"

// giflib
#include <gif_lib.h>

// Standard
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace platform {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

struct GifSource {
    const GifByteType* data = nullptr;
    size_t size = 0;
    size_t at = 0;
};

// giflib reads through this from memory; a read past the end gives fewer bytes, which giflib
// takes for a file cut short.
int GifRead(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    if (length <= 0 || source->at >= source->size) return 0;
    const size_t n = std::min(size_t(length), source->size - source->at);
    std::memcpy(out, source->data + source->at, n);
    source->at += n;
    return int(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

// The colours of a frame's indices: its own table, else the global one; the transparent index
// and indices past the table as Qt's reader drew them.
std::array<QRgb, 256> Palette(const ColorMapObject* map, int transparent) {
    std::array<QRgb, 256> palette;
    palette.fill(kBlack);
    if (map && map->Colors) {
        const int count = std::clamp(map->ColorCount, 0, 256);
        for (int i = 0; i < count; ++i) {
            const GifColorType& c = map->Colors[i];
            palette[size_t(i)] = qRgb(c.Red, c.Green, c.Blue);
        }
    }
    if (transparent >= 0 && transparent < 256) palette[size_t(transparent)] = kWhite;
    return palette;
}

// Rows of interlaced frames come in four passes: every 8th from 0, every 8th from 4, every 4th
// from 2, every 2nd from 1.
int InterlacedRow(int index, int height) {
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) /
                                                     kStep[pass]
                                               : 0;
        if (index < rows) return kStart[pass] + index * kStep[pass];
        index -= rows;
    }
    return -1;
}

} // namespace

bool LooksLikeGif(const QByteArray& bytes) {
    return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
}

RowDecoded DecodeGifRows(const QByteArray& bytes, const ReductionForStored& reduction,
                         const std::atomic<bool>* cancel) {
    RowDecoded result;
    if (!LooksLikeGif(bytes)) return result;
    GifSource source{reinterpret_cast<const GifByteType*>(bytes.constData()),
                     size_t(bytes.size()), 0};
    int error = 0;
    const std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, GifRead, &error));
    if (!gif) return result;
    // giflib failed past its signature: the file or the frame's data stops early, or its data is
    // broken (an LZW code size over 8, which giflib tells as a failed read, a code past the table).
    const auto damaged = [&] {
        const bool early = gif->Error == D_GIF_ERR_EOF_TOO_SOON ||
                           (gif->Error == D_GIF_ERR_READ_FAILED && source.at >= source.size);
        result.damage = early ? PictureDamage::EndsEarly : PictureDamage::Corrupt;
        return result;
    };

    // Past the extensions to the first frame; the last graphic control block before it tells
    // its transparent colour.
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return damaged();
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        if (type != EXTENSION_RECORD_TYPE) return result; // the trailer: no frame at all
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return damaged();
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
            GraphicsControlBlock control{};
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
        }
        while (block)
            if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return damaged();
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return damaged();
    const GifImageDesc frame = gif->Image;
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0) return result;

    // A screen of no size takes the frame's extent, as the header reader has it.
    const int screenWidth = gif->SWidth > 0 ? gif->SWidth : frame.Left + frame.Width;
    const int screenHeight = gif->SHeight > 0 ? gif->SHeight : frame.Top + frame.Height;
    result.stored = QSize(screenWidth, screenHeight);
    const int factor = reduction(result.stored);
    if (factor <= 0) {
        result.status = RowDecode::Refused;
        return result;
    }

    const std::array<QRgb, 256> palette =
        Palette(frame.ColorMap ? frame.ColorMap : gif->SColorMap, transparent);
    // The screen around a frame that does not cover it.
    QRgb around = kBlack;
    if (transparent != NO_TRANSPARENT_COLOR)
        around = kWhite;
    else if (gif->SColorMap)
        around = palette[size_t(std::clamp(gif->SBackGroundColor, 0, 255))];

    // The part of the frame on the screen.
    const int left = std::min(frame.Left, screenWidth);
    const int right = int(std::min<qint64>(qint64(frame.Left) + frame.Width, screenWidth));
    const int top = std::min(frame.Top, screenHeight);
    const int bottom = int(std::min<qint64>(qint64(frame.Top) + frame.Height, screenHeight));

    try {
        RowReducer reducer(result.stored, factor, !frame.Interlace);
        if (!reducer.ok()) return result;
        std::vector<GifPixelType> line(size_t(frame.Width));
        std::vector<QRgb> plain(size_t(screenWidth), around);
        std::vector<QRgb> pixels(size_t(screenWidth), around);
        const auto stopped = [&] {
            NoteDecodedBand();
            return Cancelled(cancel);
        };
        const auto addPlain = [&](int y) {
            reducer.Add(y, plain.data(), 0, 1, screenWidth);
            return !stopped();
        };
        // A file cut short or broken gives the lines it holds, and the frame's others as Qt's
        // reader left them: transparent (white) in a frame with a transparent colour, else black.
        bool cut = false;
        const QRgb missing = transparent != NO_TRANSPARENT_COLOR ? kWhite : kBlack;
        // One line of the frame read and put on row y of the screen (when it lies on it).
        const auto addLine = [&](int y) {
            if (!cut && DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) {
                cut = true;
                damaged();
            }
            if (y >= bottom) return;
            for (int x = left; x < right; ++x)
                pixels[size_t(x)] = cut ? missing : palette[line[size_t(x - frame.Left)]];
            reducer.Add(y, pixels.data(), 0, 1, screenWidth);
        };

        const auto cancelled = [&] {
            result.status = RowDecode::Cancelled;
            return result;
        };
        if (Cancelled(cancel)) return cancelled();
        if (!frame.Interlace) {
            for (int y = 0; y < top; ++y)
                if (!addPlain(y)) return cancelled();
            for (int y = top; y < bottom; ++y) {
                addLine(y);
                if (stopped()) return cancelled();
            }
            for (int y = bottom; y < screenHeight; ++y)
                if (!addPlain(y)) return cancelled();
        } else {
            for (int y = 0; y < top; ++y)
                if (!addPlain(y)) return cancelled();
            for (int y = bottom; y < screenHeight; ++y)
                if (!addPlain(y)) return cancelled();
            // The frame's lines come pass after pass; every one is read, even those past the
            // screen's bottom, as the next pass lies after them.
            for (int i = 0; i < frame.Height; ++i) {
                addLine(top + InterlacedRow(i, frame.Height));
                if (stopped()) return cancelled();
            }
        }
        result.picture = reducer.Finish();
        result.status = RowDecode::Picture;
    } catch (const std::bad_alloc&) {
        result.picture = QImage();
        result.status = RowDecode::Failed;
    }
    return result;
}

} // namespace platform
