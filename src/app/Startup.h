// The start routine: application object, menu bar and handlers, main window, then the
// application's opening, in that order; then the event loop.
#pragma once

namespace Startup {

// Everything before the event loop; the program and the start-up tests share it.
void Start();
// Start, then the event loop until the program quits; returns the exit code.
int RunProgram();

} // namespace Startup
