#include "app/App.h"

// Stand-in until the menu bar's items exist: nothing to show or hide yet.
void App::UpdateMenus() {}
