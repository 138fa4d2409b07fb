#include "app/App.h"

// Stand-ins until the preferences file is built: the defaults stay in force and nothing is
// written.
void App::ReadPreferences() {}

bool App::WritePreferences() { return true; }
