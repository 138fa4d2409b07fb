// A drawing surface: a backdrop picture drawn at its top-left corner without scaling, then what
// code drew on the canvas's own surface, then what the Paint handlers draw over it; its mouse,
// key and focus events as signals.
//
// Events that give the framework an answer carry a last argument `bool& result`, false when the
// event is raised; a handler sets it. Connect them directly (same thread). Here:
//   MouseDown: true follows the press: MouseDrag while the button is held, MouseUp at its release;
//              false sends neither.
//   KeyDown:   true keeps the key; false passes it on to the parent widget.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace platform {

class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);

    const QImage& Backdrop() const { return m_backdrop; }
    // A null picture leaves the surface empty; the canvas is redrawn.
    void SetBackdrop(const QImage& picture);

    // Draws on the canvas's own surface, over the backdrop. What is drawn there is kept by
    // nothing else: a new backdrop, Refresh or a change of size wipes it.
    void DrawOnSurface(const std::function<void(QPainter&)>& draw);
    // Wipes the surface and redraws the canvas.
    void Refresh();

    // Whether the press being handled (or the last one) came from the contextual button.
    bool IsContextualClick() const { return m_contextual; }

signals:
    void Paint(QPainter& g);
    void MouseDown(int x, int y, bool& result);
    void MouseUp(int x, int y);
    void MouseMove(int x, int y); // no button held
    void MouseDrag(int x, int y); // button held after a followed MouseDown
    void MouseEnter();
    void MouseExit();
    void KeyDown(const QString& key, bool& result);
    void GotFocus();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool SurfaceFits() const;

    QImage m_backdrop;
    QImage m_surface;    // transparent where nothing was drawn
    QSize m_surfaceSize; // the canvas's size when the surface was made
    bool m_following = false;
    bool m_contextual = false;
};

} // namespace platform
