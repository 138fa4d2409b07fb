// A label that sizes itself to its text, with an even margin on every side. Only SetText resizes:
// a style set afterwards shows at once but is measured at the next SetText.
#pragma once

#include "controls/TFont.h"

#include <QWidget>

namespace platform {
class Label;
}

class STText : public QWidget {
    Q_OBJECT
public:
    explicit STText(QWidget* parent = nullptr);

    virtual platform::Label* ST() const { return m_st; }
    virtual void SetText(const QString& text);
    virtual void SetTextFont(const QString& name);
    virtual void SetTextSize(int size);
    virtual void SetTextColor(const QColor& colour);
    virtual void SetTextMargin(int margin);
    virtual void SetTextBold(bool on);
    virtual void SetTextItalic(bool on);
    virtual void SetTextUnderline(bool on);
    // Sets the text and keeps the size.
    virtual void ReSetText(const QString& text);
    // 0 default, 1 left, 2 centred, 3 right.
    virtual void SetTextAlign(int code);
    // Takes the flag only; the label keeps its own look.
    virtual void SetTextTransparent(bool on);
    virtual void SetText(const QString& text, const TFont& font);
    virtual void SetTextFont(const TFont& font);

    int Margin() const { return m_margin; }

private:
    void ST_Open();
    void Event_Open();
    void Dizere();
    void SetSTWhidth();

    platform::Label* m_st = nullptr;
    int m_margin = 1;
};
