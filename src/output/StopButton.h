// The palette's button as the Stop of a long job (a save run, a print job): while such a job holds
// the user's input back, this tells which input still goes through to Stop.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

class QWindow;

namespace output {

// Clicks, keys, wheel, touch and context-menu requests: what a user does, as opposed to what the
// program or the window system does on its own.
bool IsUserInput(QEvent::Type type);

// A mouse click on the palette's Stop button, whether it comes to the button or, as the window
// system hands it over, to the palette's window at the button's place.
bool ReachesStopButton(QObject* target, QEvent* event);

// Input aimed at the modal dialog now active: the dialog, a widget or a window of it. A dialog
// that comes up above a job takes its own answer.
bool ReachesActiveModal(QObject* target);

// While it lives, the palette's Stop stays clickable under any modal dialog. Qt drops a click on
// a window that a modal dialog blocks before any event filter sees it, except on the dialog's own
// windows; so while a dialog is up the palette's window counts as the dialog's transient child,
// and afterwards as the main window's again. Only Qt's bookkeeping changes: the window manager
// keeps the palette where it was, above the main window.
class StopAboveModals : public QObject {
public:
    StopAboveModals();
    ~StopAboveModals() override;

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    QPointer<QWindow> m_home; // the palette's own transient parent
    bool m_pending = false;
    void Follow();
};

} // namespace output
