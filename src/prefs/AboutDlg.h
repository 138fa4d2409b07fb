// The about box: the program icon, the machine's address, version and copyright, a short text
// about the program, the maker's site and mail links and the system's name and version. One box
// for the whole program, created hidden on first use and shown modally by the About command.
// Whether the site link and its update line show is decided by App::GetNetworkInterface.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;
namespace platform {
class Label;
}

class AboutDlg : public QDialog {
    Q_OBJECT
public:
    static AboutDlg& instance();
    static bool exists();

    QLabel* ImageWell1 = nullptr;
    platform::Label* STLocalIP = nullptr;
    platform::Label* STVersion = nullptr;
    platform::Label* STCopyright = nullptr;
    QTextEdit* EFAbout = nullptr;
    platform::Label* STUpdate = nullptr;
    platform::Label* STURL = nullptr;
    platform::Label* STemailTo = nullptr;
    platform::Label* STmailName = nullptr;
    platform::Label* STSystem = nullptr;
    platform::Label* STSystemName = nullptr;
    QPushButton* PBOk = nullptr;

    void PBOk_Action();
    bool STURL_MouseDown(int x, int y);
    void STURL_MouseEnter();
    void STURL_MouseExit();
    bool STmailName_MouseDown(int x, int y);
    void STmailName_MouseEnter();
    void STmailName_MouseExit();
    void STSystem_Open();
    void STSystemName_Open();
    void Event_Open();
    void Event_Activate();
    void Init();

    // The version line's text after "Version ": the application's version information.
    static QString LongVersion();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AboutDlg();
    void CreateControls();
    void ConnectEvents();
};
