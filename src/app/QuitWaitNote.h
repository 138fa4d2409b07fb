// The note that a quit waits for a write still in the system (a rename issued on a slow share):
// it names the file and says the program quits once it lands. It stands beside the window, not
// modal, so every further Quit or close box can answer by bringing it back.
#pragma once

#include <QString>

class QMessageBox;
class QObject;

namespace QuitWaitNote {

// Shows the note for the file named, or, when it is up, raises it to the front. saying is the
// note's text, "%1" standing for the name; none: the file is still being written.
void Tell(const QString& fileName, const QString& saying = {});
// The write landed: the note no longer holds.
void Close();
// Input aimed at the note: a job that holds input back lets it through.
bool Owns(const QObject* target);
// For tests: the note when it is up, else nullptr; how often it was shown or raised.
QMessageBox* Shown();
int Told();

} // namespace QuitWaitNote
