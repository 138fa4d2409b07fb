// PNG and TIFF files written a row at a time through libpng and libtiff: large flat pictures
// (posters, charts, scanned pages) made in code in a fraction of a second, without ever holding
// the whole picture.
#pragma once

#include <QList>
#include <QRgb>
#include <QSize>
#include <QString>

#include <functional>

namespace testsupport {

// Fills the stored samples of row y (as the file stores them: packed bits, 16-bit big-endian).
using RowFill = std::function<void(int y, unsigned char* row)>;

struct PngLayout {
    QSize size;
    int colourType = 2; // PNG's own: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int depth = 8;
    bool interlaced = false;
    QList<QRgb> palette;      // with its alpha, for colour type 3
    qsizetype textBytes = 0;  // a tEXt chunk of this many bytes before the data
    int level = 1;            // zlib's
    // false: the rows unfiltered, where libpng's trying every filter on every row would cost
    // more than the file gains (a picture of one colour).
    bool filtered = true;
};
bool WritePng(const QString& path, const PngLayout& layout, const RowFill& fill);

struct TiffLayout {
    QSize size;
    enum Kind { FaxPage, Rgb, RgbaTiled } kind = Rgb; // 1-bit G4 (white is 0), RGB strips, RGBA tiles
    int orientation = 1; // TIFF's own, 1 to 8
};
bool WriteTiff(const QString& path, const TiffLayout& layout, const RowFill& fill);

} // namespace testsupport
