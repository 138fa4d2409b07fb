/*
 * Works out from the main window's picture count, current row, check marks and save run which
 * buttons and popups are enabled and which menu items show; commands such as page setup call it
 * again so the controls follow at once.
 */
#include "app/App.h"

#include "app/MainMenuBar.h"
#include "mainwindow/MW.h"
#include "output/Traitement.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

void App::UpdateMenus() {
    MW& mw = MW::instance();
    const bool loaded = mw.NbrImages > 0;
    // A LastRow of -1 means no current row.
    const bool current = loaded && mw.LastRow > -1;
    // Counts check marks, not rows: with one checked picture, Previous, Next and Rename are
    // hidden.
    const bool severalChecked = mw.NbrSelectedPictures > 1;

    const bool canSave = mw.NbrSelectedPictures > 0;
    // A save run owns the progress bar and the Stop button while it goes on: no print job then.
    const bool running = mw.EnregistreImages && mw.EnregistreImages->IsRunning();
    // With three pictures checked and a printer known, a save run still under way turns printing
    // off.
    const bool canPrint = canSave && PrinterExist && !running;
    mw.PBSelectTargetFolder->setVisible(true);
    mw.PBSelectTargetFolder->setEnabled(canSave);
    mw.PBPrint->setEnabled(canPrint);
    mw.CBNamesOption->setEnabled(canPrint);
    mw.PPMenuSelection->setEnabled(loaded);
    mw.PPMenuSizeChoice->setEnabled(canSave);

    // Menu items are shown or hidden, never disabled.
    const std::pair<QAction*, bool> shown[] = {
        {MenuChangesDates(), current},
        {MenuCrop(), current},
        {MenuDelete(), current},
        {MenuNext(), loaded && severalChecked},
        {MenuPrevious(), loaded && severalChecked},
        {MenuRename(), current && severalChecked},
        {MenuRenameAll(), mw.NbrImages > 1 && mw.LastRow > -1},
        {MenuSelectByModif(), current && mw.SerieChanged},
        {MenuSelectByName(), current},
        {MenuSave(), loaded && mw.SerieChanged},
        {EditSelectAll(), loaded},
    };
    // Every listed item is set on each call, so no earlier visibility survives.
    for (const auto& [item, visible] : shown)
        item->setVisible(visible);
}
