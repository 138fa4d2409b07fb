/*
 * Builds large pictures whose files stay small, each encoded in memory and paired with the pixel
 * size it should decode to. Each picture is drawn in its own block, so its full-size image is
 * released before the next is made. GraphicsMagick, Qt's image writer and EncodeJpeg each encode
 * some of them.
 */
#include "support/FlatPictures.h"
#include "support/UntrustedFiles.h"

#include "platform/PictureFile.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <Magick++.h>

#include <vector>

namespace testsupport {
namespace {

// Returns an empty array if the PNG writer fails, so a caller sees no bytes rather than a partial
// file.
QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    return writer.write(image) ? bytes : QByteArray();
}

// The format name set here decides the encoder used by write; the blob's bytes are then copied
// into the returned array.
QByteArray Magick(Magick::Image& image, const char* format) {
    image.magick(format);
    Magick::Blob blob;
    image.write(&blob);
    return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
}

// A grey JPEG of a smooth vertical gradient: progressive with a scan per coefficient (64), or
// sequential with arithmetic coding.
QByteArray GreyJpeg(QSize size, bool arithmetic, int quality) {
    // Builds one single-component scan for each coefficient index 0 to 63 (Ss equals Se); fields
    // left zero by value-initialisation include the successive-approximation bits.
    std::vector<jpeg_scan_info> scans;
    for (int band = 0; band < 64; ++band) {
        jpeg_scan_info scan{};
        scan.comps_in_scan = 1;
        scan.Ss = band;
        scan.Se = band;
        scans.push_back(scan);
    }
    // Sequential samples are 120 + 100 * y / height, so a 4000-line picture runs from 120 at the
    // top to 219 at the bottom; arithmetic ones are all 235.
    return EncodeJpeg(
        size, 1, quality,
        [&](jpeg_compress_struct& info) {
            // The arithmetic case leaves scan_info unset, so that file is sequential, not
            // progressive.
            if (arithmetic) {
                info.arith_code = TRUE;
            } else {
                info.scan_info = scans.data();
                info.num_scans = int(scans.size());
            }
        },
        [&](int, int y, int) { return JSAMPLE(arithmetic ? 235 : 120 + 100 * y / size.height()); });
}

} // namespace

QList<FlatPicture> FlatPictures() {
    platform::InitPictureReading(); // starts GraphicsMagick
    QList<FlatPicture> pictures;
    {
        // A poster of four colours.
        Magick::Image poster(Magick::Geometry(7000, 5000), Magick::Color("white"));
        poster.fillColor("red");
        poster.draw(Magick::DrawableRectangle(500, 500, 3000, 2000));
        poster.fillColor("blue");
        poster.draw(Magick::DrawableRectangle(4000, 3000, 6500, 4500));
        poster.fillColor("black");
        poster.draw(Magick::DrawableRectangle(0, 2400, 6999, 2600));
        // Quantizing to four colours keeps the GIF palette to the four drawn colours.
        poster.quantizeColors(4);
        poster.quantize();
        pictures.append({"poster.gif", Magick(poster, "GIF"), QSize(7000, 5000)});
    }
    {
        QImage palette(7000, 5000, QImage::Format_Indexed8);
        palette.setColorTable({qRgb(255, 255, 255), qRgb(200, 0, 0), qRgb(0, 0, 200), 0xFF000000});
        // Index 0 is white; the band of rows 1000 to 1399 cycles indices 1, 2, 3 by row, so row
        // 1000 (1000 % 3 is 1) gets index 2, blue.
        palette.fill(0);
        for (int y = 1000; y < 1400; ++y)
            std::fill_n(palette.scanLine(y) + 1000, 5000, uchar(1 + y % 3));
        pictures.append({"palette.png", Png(palette), QSize(7000, 5000)});
    }
    {
        // A 600 dpi page with one line, as a fax machine or a scanner stores it.
        Magick::Image page(Magick::Geometry(5100, 6600), Magick::Color("white"));
        page.fillColor("black");
        page.draw(Magick::DrawableRectangle(600, 3300, 4500, 3303));
        // A bilevel Group 4 TIFF stores mostly-white rows in very few bytes.
        page.type(Magick::BilevelType);
        page.compressType(Magick::Group4Compression);
        pictures.append({"page.tiff", Magick(page, "TIFF"), QSize(5100, 6600)});
    }
    {
        QImage gradient(6000, 4000, QImage::Format_Grayscale16);
        for (int y = 0; y < gradient.height(); ++y) {
            auto* line = reinterpret_cast<quint16*>(gradient.scanLine(y));
            // Each row rises from 0 at the left; column 3000 of 6000 holds 3000 * 65535 / 6000 =
            // 32767.
            for (int x = 0; x < gradient.width(); ++x)
                line[x] = quint16(x * 65535 / gradient.width());
        }
        pictures.append({"gradient.png", Png(gradient), QSize(6000, 4000)});
    }
    pictures.append({"wall.jpg", GreyJpeg({6000, 4000}, false, 90), QSize(6000, 4000)});
    pictures.append({"arithmetic.jpg", GreyJpeg({6000, 4000}, true, 75), QSize(6000, 4000)});
    {
        QImage chart(6000, 4000, QImage::Format_RGB888);
        chart.fill(Qt::white);
        QPainter painter(&chart);
        painter.setPen(QPen(Qt::darkBlue, 6));
        // Twenty segments of 300 by 170 climb from (0, 3800) to (6000, 400).
        for (int i = 0; i < 20; ++i)
            painter.drawLine(300 * i, 3800 - 170 * i, 300 * (i + 1), 3800 - 170 * (i + 1));
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(100, 3900, 5900, 3900);
        painter.drawLine(100, 100, 100, 3900);
        // The painter is ended before encoding, so all drawing is in the image.
        painter.end();
        pictures.append({"chart.png", Png(chart), QSize(6000, 4000)});
    }
    return pictures;
}

} // namespace testsupport
