// Stand-ins for the list commands that later work builds; each keeps the program running and
// loses nothing.
#include "mainwindow/MW.h"

// Nothing is deleted yet: the picture and its file stay.
void MW::DeleteThisRow() {}
