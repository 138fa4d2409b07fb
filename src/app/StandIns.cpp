// Commands of the menus whose subsystems are not built yet; each keeps the program running and
// changes nothing.
#include "app/App.h"
#include "mainwindow/MW.h"
#include "prefs/SparkleModule.h"

void MW::RenameThisRow() {}
void MW::RenameAllRows() {}
void MW::ChangesDates() {}
bool App::_AidePreferences_Action() {
    return false;
}
bool App::_AideApropos_Action() {
    return false;
}
void SparkleModule::SetLangageSparkle() {}
void SparkleModule::VerifieMiseAJour() {}
