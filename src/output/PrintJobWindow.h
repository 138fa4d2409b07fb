// The window while a print job is built: the job's progress on the window's bar, the palette shown
// with its button as the job's Stop (as during a save run), and the user's input kept to that
// button alone, so the job can turn the event loop freely and the window paints and answers Stop
// while nothing else acts on the job's half-made state. The main window's close box stops the job
// as Stop does; its caller goes on with the close once the job has ended.
#pragma once

#include <QObject>
#include <QString>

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
    // The main window's close box was used during the job: the close is to go on after it.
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
};

} // namespace output
