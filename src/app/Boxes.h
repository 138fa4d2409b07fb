// The program's two kinds of box, each with its icon and its title in the user's language: a
// warning (something went wrong or was refused) and a note (a report that only informs).
#pragma once

#include <QString>

namespace ZuvadBasic {

// Caution icon, one Ok button, titled "Warning !" / "Attention !".
int WarningBox(const QString& text);
// Information icon, one Ok button, titled "Information".
int NoteBox(const QString& text);
// A warning that the system gave no thread for what the user asked (the user's process limit
// reached), with its reason: after notDone, the line that says what was not done, when given.
int NoThreadBox(const QString& notDone = QString());

} // namespace ZuvadBasic
