// A push button that sizes itself to its caption: the caption's wrapped height plus 4, and its
// one-line width plus twice that height, maybe kept within bounds. Only SetText and Dizere resize.
#pragma once

#include "controls/TFont.h"

#include <QPushButton>

class TPB : public QPushButton {
    Q_OBJECT
public:
    explicit TPB(QWidget* parent = nullptr);

    virtual void Event_Open();
    virtual void SetText(const QString& text);
    virtual void Dizere();
    virtual void SetTextFont(const TFont& font);
    virtual void SetText(const QString& text, const TFont& font);
    // The upper bound is applied last, so it wins when the bounds cross.
    virtual void Dizere(int lower, int upper);
    virtual void SetText(const QString& text, int lower, int upper);
    virtual void SetText(const QString& text, const TFont& font, int lower, int upper);
    // Sets the caption and keeps the size.
    virtual void ResetText(const QString& text);

private:
    QSize CaptionSize() const;
};
