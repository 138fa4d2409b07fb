// What renaming the current picture and renaming all checked pictures share: the new full name,
// the rename itself, the name question, and where the palette stands meanwhile.
#pragma once

#include "platform/FolderItem.h"

#include <QString>

class MW;

namespace FileRenaming {

// entry followed by the extension, one dot between them: an entry that ends with "." takes the
// extension directly.
QString FullName(const QString& entry, const QString& ext);

struct Outcome {
    bool renamed = false;
    int errorCode = platform::FolderItem::NoError; // the file's last error code when refused
    bool left = false; // the user quit while the rename was awaited: nothing more is done
    bool refused = false; // the system gave no thread for the rename: the file is untouched
};

// Renames file to fullName, built from entry; the file follows the new name. An entry that
// would give a file without a name of its own ("", ".", "..") or leave the folder is refused as
// an invalid name and the file is not touched. Success is the name the file now reports. The
// rename is made aside (platform/AskAside.h); the file comes back with its status looked at.
// Should the user leave it by quitting again, the picture follows the rename when it lands.
Outcome RenameTo(platform::FolderItem& file, const QString& entry, const QString& fullName);

// Refused with a beep while another rename runs or a save run walks the records a rename
// changes; otherwise marks a rename as running until the returned guard's owner ends.
class Busy {
public:
    Busy();
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    bool refused() const { return m_refused; }

private:
    bool m_refused = false;
};
// While a save run is active.
bool SaveRunning(const MW& mw);

// The palette's left edge: its usual place beside the size-choice popup.
int PaletteHomeLeft(const MW& mw);
void MovePalette(int left);
int PaletteWidth();
// The canvas's left edge on the screen.
int CanvasLeft(const MW& mw);

// Shows the name question for a file called name (without its extension), ending 20 pixels left
// of the canvas. True on Ok, with the entry as the dialog gives it back.
bool AskNewName(const MW& mw, const QString& name, QString& entry);

} // namespace FileRenaming
