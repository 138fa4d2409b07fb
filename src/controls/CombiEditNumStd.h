// A spin field: a caption (STText), a numeric entry (CEditNum) and up and down arrows in one of
// four arrangements, sized around them, maybe with a rounded outline. The arrows step the entry;
// the entry's value changes come out as CValueChanged. Only Dizere moves the parts or resizes.
#pragma once

#include "controls/TFont.h"

#include <QWidget>

class CEditNum;
class STText;
namespace platform {
class UpDownArrows;
}

class CombiEditNumStd : public QWidget {
    Q_OBJECT
public:
    explicit CombiEditNumStd(QWidget* parent = nullptr);

    // 0 caption above, 1 caption-entry-arrows in a row, 2 arrows-entry-caption, 3 caption below.
    int DispoLeg = 0;
    // Arrangements 0 and 3: 0 arrows right of the entry, 1 left of it.
    int DispoArrow = 0;

    virtual CEditNum* EditNumC() const { return m_entry; }
    virtual STText* STTextC() const { return m_caption; }
    virtual platform::UpDownArrows* ArrowUDC() const { return m_arrows; }

    virtual void ArrowUDC_Up();
    virtual void ArrowUDC_Down();
    virtual void Event_Activate();

    virtual void SetValue(int v);
    virtual void SetValue(double v);
    virtual void SetMaxValue(int v);
    virtual void SetMaxValue(double v);
    virtual void SetMinValue(int v);
    virtual void SetMinValue(double v);
    virtual void SetStep(double v);
    virtual void SetStep(int v);
    virtual void SetText(const QString& text);
    virtual double GetValue() const;
    virtual void Dizere(int margin, int width, const QColor& outline);
    virtual void Dizere(int margin, int width);
    // Writes the value with the format in force, then takes the new format for later values.
    virtual void SetValue(double v, const QString& format);
    virtual void SetTextColor(const QColor& colour);
    virtual void SetTextFont(const QString& name);
    virtual void SetTextSize(int size);
    virtual void SetTextBold(bool on);
    virtual void SetTextItalic(bool on);
    virtual void SetTextUnderline(bool on);
    // Pair forms: the entry's first, the caption's second.
    virtual void SetTextBold(bool entry, bool caption);
    virtual void SetTextColor(const QColor& entry, const QColor& caption);
    virtual void SetTextFont(const QString& entry, const QString& caption);
    virtual void SetTextItalic(bool entry, bool caption);
    virtual void SetTextSize(int entry, int caption);
    virtual void SetTextUnderline(bool entry, bool caption);
    virtual void SetTextTransparent(bool on);
    virtual void SetTextFont(const TFont& font);
    virtual void SetTextFont(const TFont& entry, const TFont& caption);

    bool Outline() const { return m_outline; }
    QColor OutlineColor() const { return m_outlineColor; }

signals:
    void CValueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Event_Open();
    void Layout(int margin, bool outline, const QColor& colour, int entryMargin, int width);
    void Dispose();
    void FollowEntry(QSize before);
    void Setlangage();

    STText* m_caption = nullptr;
    CEditNum* m_entry = nullptr;
    platform::UpDownArrows* m_arrows = nullptr;
    bool m_outline = false;
    int m_margin = 0;
    QColor m_outlineColor = QColor(0x7F, 0x7F, 0x7F);
};
