// A picture made the way up while a decoder gives its stored rows, so that an EXIF or TIFF
// orientation costs no second whole copy: a flipped row goes straight to its place, a mirrored
// one is reversed there, and rows turned a quarter are gathered a band at a time and turned into
// place. Safe on any thread (one decode each).
#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QSize>

#include <vector>

namespace platform {

class UprightRows {
public:
    // The picture of stored size turned as transformation says (mirrors first, then the quarter
    // turn, as Qt's readers apply it).
    UprightRows(QSize stored, QImageIOHandler::Transformations transformation);
    UprightRows(const UprightRows&) = delete;
    UprightRows& operator=(const UprightRows&) = delete;

    bool ok() const { return !m_picture.isNull(); } // false when its memory could not be had
    QSize stored() const { return m_stored; }
    // Whether Row() may be asked in any order (no band to finish).
    bool direct() const { return m_band.empty() && !m_mirror; }

    // Where the stored width of RGB32 pixels of stored row y are to be written. Rows come band by
    // band, in either direction: a band is finished when a row of another band is asked for.
    QRgb* Row(int y);
    // How many rows from y on Row() may give at once (they share y's band).
    int RowsWithin(int y) const;
    // One pixel of stored row y, for rows that come in no order (interlaced passes).
    void Put(int x, int y, QRgb pixel);
    // Every pixel to one value, before any row is written (rows that may never come).
    void Fill(QRgb pixel) { m_picture.fill(pixel); }
    // The picture the way up, once every row was written.
    QImage Finish();

private:
    QRgb* Line(int row); // of the picture the way up
    void FinishBand();

    QSize m_stored;
    bool m_mirror = false; // left and right
    bool m_flip = false;   // top and bottom
    bool m_turned = false; // a quarter clockwise, after the mirrors
    int m_bandRows = 16;
    int m_current = -1;       // the band being written
    std::vector<QRgb> m_band; // a quarter turn's rows before they are turned into place
    QImage m_picture;
    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
};

} // namespace platform
