#include "mainwindow/MW.h"

#include "app/App.h"
#include "crop/Selection.h"
#include "platform/Canvas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTimer>

namespace {
MW* theWindow = nullptr;
}

MW& MW::instance() {
    if (!theWindow) {
        theWindow = new MW();
        // The opening handler finds the window through this accessor, so it is stored first.
        theWindow->Event_Open();
    }
    return *theWindow;
}

bool MW::exists() {
    return theWindow != nullptr;
}

MW::MW() : QMainWindow(nullptr) {
    setObjectName("MW");
    m_client = new QWidget(this);
    m_client->setObjectName("MWClient");
    m_client->setAutoFillBackground(true);
    setCentralWidget(m_client);
    CreateControls();
}

void MW::SetBackColor(const QColor& c) {
    m_backColor = c;
    applyBackground();
}

void MW::SetHasBackColor(bool on) {
    m_hasBackColor = on;
    applyBackground();
}

void MW::applyBackground() {
    QPalette pal = m_client->palette();
    pal.setColor(QPalette::Window,
                 m_hasBackColor ? m_backColor : palette().color(QPalette::Window));
    m_client->setPalette(pal);
}

int MW::Width() const {
    return m_client->width();
}
int MW::Height() const {
    return m_client->height();
}

void MW::Event_Resizing() {
    Dizere();
}
void MW::Event_Resized() {
    Dizere();
}

bool MW::Event_CancelClose(bool /*appQuitting*/) {
    return App::instance().DoClose();
}

void MW::closeEvent(QCloseEvent* event) {
    if (Event_CancelClose(false))
        event->ignore();
    else
        event->accept();
}

void MW::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
    QMainWindow::changeEvent(event);
}

void MW::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Event_Resized();
}

// A key that a control of the window let pass is not the window's own: Return in the print-size
// field or in the list never commits a crop.
void MW::keyPressEvent(QKeyEvent* event) {
    const QWidget* focus = QApplication::focusWidget();
    const bool own = !focus || focus == this || focus == centralWidget() || focus == MyCanvas;
    if (!own || !Event_KeyDown(event->text())) QMainWindow::keyPressEvent(event);
}

// The window holds the keys in the canvas's place: Tab and Shift+Tab go on from there, to the
// controls on either side of the canvas, not from the window's first control.
bool MW::focusNextPrevChild(bool next) {
    if (QApplication::focusWidget() == this) {
        // Back on the canvas for the step alone, without its hand-off to the window.
        const QSignalBlocker quiet(MyCanvas);
        MyCanvas->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    return QMainWindow::focusNextPrevChild(next);
}
