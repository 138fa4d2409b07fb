/*
 * Computes where the caption, entry and arrows go and the field size for each arrangement. It
 * starts from the given record, so coordinates an arrangement does not set keep their values.
 * Arrangements 0 and 3 stack the caption above or below the entry row and centre the narrower of
 * the two on the wider. Arrangements 1 and 2 put all three parts in one row, and AjusteHeight
 * centres each part on the tallest.
 */
#include "controls/SpinLayout.h"

#include "platform/System.h"

namespace {

// A position plus half a difference: the half is real, the sum whole pixels.
int PlusHalf(int base, int difference) {
    // Halving in double keeps an odd difference's half pixel until the single conversion.
    return platform::ToInt32(base + difference / 2.0);
}

// On a tie the earlier part, in caption, entry, arrows order, counts as tallest. The tallest part
// sits at m + 1 and the others are centred on it. Example: heights 22, 22 and 23 with m 2 put the
// arrows at 3 and make the field 29 high.
void AjusteHeight(SpinParts& p, int m, QSize caption, QSize entry, QSize arrows) {
    QPoint* parts[] = {&p.caption, &p.entry, &p.arrows};
    const int heights[] = {caption.height(), entry.height(), arrows.height()};
    int tallest = 0;
    if (heights[1] > heights[tallest]) tallest = 1;
    if (heights[2] > heights[tallest]) tallest = 2;
    const int h = heights[tallest];
    for (int k = 0; k < 3; ++k)
        parts[k]->setY(k == tallest ? m + 1 : PlusHalf(m + 1, h - heights[k]));
    p.field.setHeight(h + 2 * m + 2);
}

} // namespace

SpinParts LayOutSpin(int dispoLeg, int dispoArrow, int m, QSize caption, QSize entry, QSize arrows,
                     const SpinParts& current) {
    SpinParts p = current;
    const int wc = caption.width(), hc = caption.height();
    const int we = entry.width(), he = entry.height();
    const int wa = arrows.width(), ha = arrows.height();
    // r is the width of the entry row: the arrows, a 3-pixel gap and the entry.
    const int r = wa + 3 + we;

    switch (dispoLeg) {
    case 0: {
        const int t = m + 1 + hc;
        p.caption.setY(m + 1);
        // The taller of the entry and the arrows sets the row height, and the other is centred in
        // it.
        if (he < ha) {
            p.entry.setY(PlusHalf(t, ha - he));
            p.arrows.setY(t);
            p.field.setHeight(p.arrows.y() + ha + m + 2);
        } else {
            p.entry.setY(t);
            p.arrows.setY(PlusHalf(t, he - ha));
            p.field.setHeight(p.entry.y() + he + m + 2);
        }
        break;
    }
    case 3:
        if (he < ha) {
            p.entry.setY(PlusHalf(m + 1, ha - he));
            p.arrows.setY(m + 1);
            p.caption.setY(m + 1 + ha);
        } else {
            p.entry.setY(m + 1);
            p.arrows.setY(PlusHalf(m + 1, he - ha));
            p.caption.setY(m + 1 + he);
        }
        p.field.setHeight(p.caption.y() + hc + m + 2);
        break;
    // No gaps separate the parts in this row, and the field adds 6 pixels after the arrows besides
    // the margin.
    case 1:
        p.caption.setX(m + 1);
        p.entry.setX(p.caption.x() + wc);
        p.arrows.setX(p.entry.x() + we);
        p.field.setWidth(p.arrows.x() + wa + m + 6);
        AjusteHeight(p, m, caption, entry, arrows);
        return p;
    // The arrows start 4 pixels in from the margin, with 3-pixel gaps between the parts.
    case 2:
        p.arrows.setX(m + 4);
        p.entry.setX(p.arrows.x() + wa + 3);
        p.caption.setX(p.entry.x() + we + 3);
        p.field.setWidth(p.caption.x() + wc + m + 2);
        AjusteHeight(p, m, caption, entry, arrows);
        return p;
    default:
        return p;
    }

    // Arrangements 0 and 3 share the horizontal placement.
    const bool narrow = wc < r;
    if (dispoArrow == 0) {
        if (narrow) {
            p.caption.setX(PlusHalf(m + 1, r - wc));
            p.entry.setX(m + 1);
        } else {
            p.caption.setX(m + 1);
            p.entry.setX(PlusHalf(m + 1, wc - r));
        }
        p.arrows.setX(p.entry.x() + we);
        p.field.setWidth(narrow ? p.entry.x() + r + 3 + 2 * m + 4 : p.caption.x() + wc + 2 * m + 4);
    } else if (dispoArrow == 1) {
        if (narrow) {
            p.caption.setX(PlusHalf(m + 1, r - wc));
            p.arrows.setX(m + 4);
        } else {
            p.caption.setX(m + 1);
            p.arrows.setX(PlusHalf(m + 1, wc - r));
        }
        p.entry.setX(p.arrows.x() + wa + 3);
        p.field.setWidth(narrow ? p.arrows.x() + r + 2 * m + 4 : p.caption.x() + wc + 2 * m + 4);
    }
    return p;
}
