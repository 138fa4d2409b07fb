// Stand-ins for the main window's methods that later work builds; each keeps the program
// running and loses nothing.
#include "mainwindow/MW.h"

#include "app/App.h"
#include "app/ZuvadResize.h"
#include "mainwindow/Pictures.h"
#include "platform/Label.h"
