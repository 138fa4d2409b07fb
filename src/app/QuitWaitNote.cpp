/*
 * Keeps one non-modal information box that tells the user a quit is waiting on a file operation.
 * The box lives behind a guarded pointer and a call counter. Tell builds the text from the shown
 * file name. If an identical box is already visible, Tell raises it; otherwise it replaces the old
 * box with a fresh one over the main window. Close disposes of the box, Owns lets input filters
 * recognise it, and Shown and Told report state to tests.
 */
#include "app/QuitWaitNote.h"

#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "mainwindow/MW.h"
#include "platform/PathLine.h"

#include <QMessageBox>
#include <QPointer>
#include <QWindow>

namespace QuitWaitNote {

namespace {
// Goes null by itself once the box deletes itself on close (WA_DeleteOnClose), so later checks see
// no note.
QPointer<QMessageBox> note;
// Counts every call to Tell, including those that only raise the box already shown.
int told = 0;
} // namespace

void Tell(const QString& fileName, const QString& saying) {
    ++told;
    const QString text = saying.isEmpty()
                             ? platform::ShownName(fileName) + ZuvadResize::StrQuitAfterWrite
                             : saying.arg(platform::ShownName(fileName));
    // A repeated quit for the same text brings the existing box forward instead of stacking a
    // second one.
    if (note && note->isVisible() && note->text() == text) {
        note->raise();
        note->activateWindow();
        return;
    }
    Close();
    // Above the main window, whose close box stays live while the note is up.
    note = new QMessageBox(QMessageBox::Information, ZuvadBasic::Information, text, QMessageBox::Ok,
                           MW::exists() ? &MW::instance() : nullptr);
    note->setObjectName("QuitWaitNote");
    note->setTextFormat(Qt::PlainText); // a name such as "<b>1.jpg" is no markup
    note->setWindowModality(Qt::NonModal);
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->show();
    note->raise();
    note->activateWindow();
}

void Close() {
    if (!note) return;
    QMessageBox* box = note;
    // Cleared before hiding, so nothing reached during hide still finds this box as the note;
    // deleteLater leaves the destruction to the event loop.
    note = nullptr;
    box->hide();
    box->deleteLater();
}

bool Owns(const QObject* target) {
    if (!note || !target) return false;
    // A window target matches only the box's own native window; a widget target matches if the box
    // is it or any of its parents.
    if (const auto* window = qobject_cast<const QWindow*>(target))
        return window == note->windowHandle();
    for (auto* widget = qobject_cast<const QWidget*>(target); widget;
         widget = widget->parentWidget())
        if (widget == note) return true;
    return false;
}

QMessageBox* Shown() {
    return note && note->isVisible() ? note.data() : nullptr;
}

int Told() {
    return told;
}

} // namespace QuitWaitNote
