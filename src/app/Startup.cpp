#include "app/Startup.h"

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "mainwindow/MW.h"
#include "output/Traitement.h"
#include "platform/PictureFile.h"
#include "platform/WorkerThreads.h"

#include <QApplication>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

namespace Startup {

void Start() {
    platform::KeepSharedWorkers();
    platform::InitPictureReading();
    App& app = App::NewAppInstance();
    MainMenuBar::instance().AddMenuHandlers();
    // The main window's opening handler must have run before the application's.
    MW& mw = MW::instance();
    // The one menu bar lives in the main window.
    mw.setMenuBar(&MainMenuBar::instance());
    app.Event_Open();
}

int RunProgram() {
    Start();
    return EndProgram(QApplication::exec());
}

int EndProgram(int code) {
    // No worker outlives the window: a run cut short by the end is stopped and waited for. A
    // write called off before its rename is not: it may be stuck in the system for good.
    const bool writesBack = MW::instance().EnregistreImages->Shutdown();
    // Nor a preferences write: the last one asked for is on the disk before the program ends.
    App::instance().WaitForPreferences();
    // A screen decode stops at its next band; one left in a read that never answers (a share gone
    // away) sits on the screen render's own pool, which is never joined. Qt's pool holds only row
    // bands of work already stopped; should one still be going, the application object's end
    // would wait for it: the process ends without it, everything of ours being on the disk. So
    // it does without a called-off write, which nothing may join.
    MW::instance().StopScreenRender();
    if (!writesBack || !QThreadPool::globalInstance()->waitForDone(1000)) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

} // namespace Startup
