// The start routine: application object, menu bar and handlers, main window, then the
// application's opening, in that order; then the event loop.
#pragma once

namespace Startup {

// Everything before the event loop; the program and the start-up tests share it.
void Start();
// Start, then the event loop until the program quits; returns the exit code.
int RunProgram();
// After the event loop: the workers stopped, the preferences on the disk; returns the exit code,
// or ends the process itself where a thread of ours may never come back (a called-off write in
// a hung share's flush), which nothing may join.
int EndProgram(int code);

} // namespace Startup
