// A label whose text wraps at blanks, and inside a word only where a word is wider than the line
// (a long file name): the text it holds, shows and gives to the clipboard is the text it was
// given, nothing inserted, and a character with its accents stays whole on one line. A blank
// before "?", "!", ":" or ";", as French sets them, never breaks: the mark stays with its word.
#pragma once

#include <QLabel>
#include <QStringList>

namespace platform {

// The lines text takes in a width of width pixels in font, in order; joined they give text back
// (the line ends it had become the ends of lines).
QStringList WrappedLines(const QString& text, const QFont& font, int width);

class BreakingLabel : public QLabel {
    Q_OBJECT
public:
    explicit BreakingLabel(QWidget* parent = nullptr);

    // The widest its lines grow before they wrap, in pixels; 0 for some forty characters.
    void setLineLimit(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_lineLimit = 0;
};

} // namespace platform
