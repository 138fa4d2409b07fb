// A text label: carriage returns break lines, the text colour is settable, and the label either
// lets its parent show through (transparent) or fills itself with the parent's background, as a
// title lying across a group box's frame does. Its help tag is plain text, as its text is. Mouse
// press, enter and exit are signals.
//
// MouseDown carries `bool& result`, false when raised, as every event that answers the framework
// does (see Canvas.h); a label follows no press, so the answer only says the press was dealt with.
#pragma once

#include <QLabel>

#include <functional>

namespace platform {

class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);

    // Hides QLabel::setText so every caller holding a Label gets the framework's line breaks.
    void setText(const QString& text);

    // Shows before + path + after on one line, fitted to the label's width as FitPathLine does
    // (the folders give way first, the file's name last), again at every resize; setText ends it.
    void SetTextShorteningPath(const QString& before, const QString& path, const QString& after);

    // Shows a text made of words that may change (the language's): say writes it now, and again
    // at every SayAgain(), until the label is given another text.
    using Saying = std::function<void(Label&)>;
    void Say(Saying say);
    void SayAgain();
    // What the label says now, to be said again later; empty when its text was given as such.
    const Saying& Said() const { return m_said; }

    QColor TextColor() const;
    void SetTextColor(const QColor& color);
    // True (the default): nothing is drawn behind the text.
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool transparent) { setAutoFillBackground(!transparent); }

signals:
    void MouseDown(int x, int y, bool& result);
    void MouseEnter();
    void MouseExit();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowShortened();

    bool m_shortening = false;
    QString m_before, m_path, m_after;
    Saying m_said;
    bool m_saying = false; // Say() writes the text
};

} // namespace platform
