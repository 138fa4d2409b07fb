// The program's menu bar, shown inside the main window: File, Edit and Help, their items with
// design names, captions and shortcuts, and the binding of items to the application's commands.
// Items are never disabled; what the user reaches is decided by their visibility.
#pragma once

#include <QMenuBar>

class QAction;
class QMenu;

class MainMenuBar : public QMenuBar {
    Q_OBJECT
public:
    // Created with its menus on first use.
    static MainMenuBar& instance();
    // Binds each item that has a command to the application object's handler of that name.
    void AddMenuHandlers();

private:
    MainMenuBar();
    void Untitled0(); // File menu
    void Untitled1(); // Edit menu
    void Untitled2(); // Help menu
};

// The items that code reaches, each looked up by its name in the menu bar.
QMenu* FichierMenu();
QMenu* EditMenu();
QMenu* AideMenu();
QAction* FileQuit();
QAction* FilePrtOptions();
QAction* AideHelp();
QAction* AidePreferences();
QAction* AideApropos();
QAction* MenuOpen();
QAction* MenuSave();
QAction* MenuCrop();
QAction* MenuChangesDates();
QAction* MenuDelete();
QAction* MenuRename();
QAction* MenuRenameAll();
QAction* MenuSelectByName();
QAction* MenuSelectByModif();
QAction* MenuPrevious();
QAction* MenuNext();
QAction* EditSelectAll();
QAction* MenuCheckUpdate();
