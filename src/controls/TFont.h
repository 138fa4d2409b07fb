// The font record of the control library: what a caller hands to the SetText and SetTextFont
// forms that take a record.
#pragma once

#include <QColor>
#include <QString>

struct TFont {
    QString Name;
    int Size = 0;
    bool Bold = false;
    bool Italic = false;
    bool UnderLine = false;
    QColor Colour = QColor(0, 0, 0);

    void Init() { *this = TFont{"System"}; }
};
