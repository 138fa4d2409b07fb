/*
 * Writes PNG and TIFF test pictures with libpng and libtiff directly, their layout set field by
 * field, their pixels coming one row at a time from a RowFill callback that fills the row's bytes
 * for a given y. The PNG write runs in a helper guarded by setjmp, so a libpng error returns false
 * instead of leaving the stack. The TIFF write gives each row to libtiff as a scanline, except for
 * RgbaTiled, whose rows are gathered and cut into 64-pixel tiles.
 */
#include "support/RowWriters.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace testsupport {
namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// The whole write, with no object of its own: libpng jumps out of it on an error.
bool WritePngRows(png_structp png, png_infop info, const PngLayout& layout, const RowFill& fill,
                  std::vector<png_byte>& row, std::vector<png_color>& colours,
                  std::vector<png_byte>& alphas, std::vector<char>& text) {
    // Any libpng error lands here and returns false; every buffer belongs to the caller, so the
    // jump skips no destructor and the caller frees them afterwards.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(layout.size.width()), png_uint_32(layout.size.height()),
                 layout.depth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, layout.level);
    // When filtered is false, each row is written with no filter at all.
    if (!layout.filtered) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
        for (const QRgb c : layout.palette) {
            colours.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
            alphas.push_back(png_byte(qAlpha(c)));
        }
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
        // One alpha per palette entry, in the same order as the colours pushed above.
        png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    }
    if (layout.textBytes > 0) {
        // The comment text is textBytes letters 'x' plus a terminator; for textBytes 3 that is
        // "xxx\0", with text_length 3.
        text.assign(size_t(layout.textBytes) + 1, 'x');
        text.back() = 0;
        png_text chunk{};
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        chunk.key = const_cast<char*>("Comment");
        chunk.text = text.data();
        chunk.text_length = size_t(layout.textBytes);
        png_set_text(png, info, &chunk, 1);
    }
    png_write_info(png, info);
    // With Adam7, libpng reports 7 passes, and fill is called again for every row in each pass. It
    // must therefore give the same bytes for the same y each time.
    const int passes = layout.interlaced ? png_set_interlace_handling(png) : 1;
    // The row size follows from the header: width times channels times depth, rounded up to whole
    // bytes. For example, 10 pixels of 1-bit grey take 2 bytes.
    row.assign(png_get_rowbytes(png, info), 0);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < layout.size.height(); ++y) {
            fill(y, row.data());
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    return true;
}

} // namespace

bool WritePng(const QString& path, const PngLayout& layout, const RowFill& fill) {
    // FileCloser closes the file on every return, which comes after png_destroy_write_struct has
    // run.
    const std::unique_ptr<FILE, FileCloser> file(std::fopen(path.toLocal8Bit().constData(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) return false;
    png_init_io(png, file.get());
    std::vector<png_byte> row, alphas;
    std::vector<png_color> colours;
    std::vector<char> text;
    const bool written = WritePngRows(png, info, layout, fill, row, colours, alphas, text);
    // Destroys the structures whether or not the write succeeded.
    png_destroy_write_struct(&png, &info);
    return written;
}

bool WriteTiff(const QString& path, const TiffLayout& layout, const RowFill& fill) {
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tiff) return false;
    const int width = layout.size.width(), height = layout.size.height();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(layout.orientation));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    bool ok = true;
    if (layout.kind == TiffLayout::FaxPage) {
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        // The whole page is a single strip.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(height)); // one strip, as scanners do
    } else {
        const bool alpha = layout.kind == TiffLayout::RgbaTiled;
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(alpha ? 4 : 3));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        if (alpha) {
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
        }
        // Plain RGB is written in strips of 16 rows.
        if (!alpha) TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
        if (alpha) {
            // Tiles: the rows are gathered a tile's height at a time.
            constexpr int kTile = 64;
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(kTile));
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(kTile));
            const size_t rowBytes = size_t(width) * 4;
            // The rows buffer holds one tile's height of rows. It is zeroed before each band, so
            // the rows below the picture's bottom edge stay zero.
            std::vector<unsigned char> rows(rowBytes * kTile), tile(size_t(kTile) * kTile * 4);
            for (int top = 0; top < height && ok; top += kTile) {
                std::fill(rows.begin(), rows.end(), 0);
                for (int y = top; y < std::min(height, top + kTile); ++y)
                    fill(y, rows.data() + size_t(y - top) * rowBytes);
                for (int left = 0; left < width && ok; left += kTile) {
                    std::fill(tile.begin(), tile.end(), 0);
                    // Columns past the right edge stay zero; for width 100, the tile at left 64
                    // takes columns 64 to 99 and leaves its last 28 columns zero.
                    for (int r = 0; r < kTile; ++r)
                        for (int c = 0; c < kTile && left + c < width; ++c)
                            for (int s = 0; s < 4; ++s)
                                tile[(size_t(r) * kTile + c) * 4 + s] =
                                    rows[size_t(r) * rowBytes + size_t(left + c) * 4 + s];
                    ok = TIFFWriteTile(tiff, tile.data(), uint32_t(left), uint32_t(top), 0, 0) >= 0;
                }
            }
            // The tiled picture is closed and returned here, so the scanline loop below serves
            // only the fax page and plain RGB.
            TIFFClose(tiff);
            return ok;
        }
    }
    // TIFFScanlineSize follows the fields set above; for a 1-bit fax row of width 100, that is 13
    // bytes.
    std::vector<unsigned char> row(size_t(TIFFScanlineSize(tiff)), 0);
    for (int y = 0; y < height && ok; ++y) {
        fill(y, row.data());
        // The first scanline that fails ends the loop, and false is returned after TIFFClose.
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    return ok;
}

} // namespace testsupport
