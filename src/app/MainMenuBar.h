// The program's menu bar, shown inside the main window.
#pragma once

#include <QMenuBar>

class MainMenuBar : public QMenuBar {
    Q_OBJECT
public:
    static MainMenuBar& instance();
    // Binds each menu item that has a handler to the application object's handler.
    void AddMenuHandlers();

private:
    MainMenuBar();
};
