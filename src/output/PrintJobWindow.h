// The window while a print job is built: the job's progress on the window's bar, the palette shown
// above the main window with its button as the job's Stop (as during a save run), and the user's
// input kept to that button alone, so the job can turn the event loop freely and the window paints
// and answers Stop while nothing else acts on the job's half-made state. A modal dialog that comes
// up above the job takes its own input, and Stop stays clickable under it. The main window's close
// box and Quit (its key or the menu) stop the job as Stop does; the caller goes on with the close
// once the job has ended.
#pragma once

#include "output/StopButton.h"

#include <QObject>
#include <QString>
#include <memory>

class MW;

namespace output {

class PrintJobWindow : public QObject {
public:
    // pictures: how many the job will draw, the bar's end.
    PrintJobWindow(MW& mw, int pictures);
    ~PrintJobWindow() override;

    // One picture further along.
    void Advance();
    // A turn of the event loop that delivers the Stop button's clicks and drops other input.
    static void Turn();
    // The user asked the job to stop.
    bool Stopped() const;
    // The main window's close box or Quit was used during the job: the close is to go on after
    // it.
    bool CloseAsked() const { return m_closeAfter; }

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    MW& m_mw;
    int m_done = 0;
    QString m_caption;
    bool m_enabled = false;
    bool m_default = false;
    bool m_closeAfter = false;
    std::unique_ptr<StopAboveModals> m_stopAbove;

    void StopAndClose();
};

} // namespace output
