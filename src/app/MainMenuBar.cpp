#include "app/MainMenuBar.h"

MainMenuBar::MainMenuBar() { setObjectName("MainMenuBar"); }

MainMenuBar& MainMenuBar::instance() {
    static MainMenuBar* bar = new MainMenuBar();
    return *bar;
}

void MainMenuBar::AddMenuHandlers() {}
