/*
 * Helpers shared by the two rename commands. A caller takes a Busy guard first, asks for the name,
 * builds the full name, then renames. The rename runs aside through ActsInFlight, and the file
 * comes back as it landed. Busy keeps one file-wide flag so that renames never overlap each other
 * or a save run. The remaining helpers give screen positions for the palette and the name dialog.
 */
#include "listedit/FileRenaming.h"

#include "app/SharedFunctions.h"
#include "listedit/RenameDlg.h"
#include "mainwindow/ActsInFlight.h"
#include "mainwindow/MW.h"
#include "output/Traitement.h"
#include "platform/AskAside.h"
#include "platform/Canvas.h"
#include "platform/Modal.h"
#include "platform/System.h"
#include "render/Tools.h"

#include <QComboBox>
#include <QLineEdit>

namespace FileRenaming {

namespace {
// Set only by a Busy that was accepted, and cleared only by that same guard's destructor.
bool renaming = false;
} // namespace

QString FullName(const QString& entry, const QString& ext) {
    // "photo." with "jpg" gives "photo.jpg"; "photo" with "jpg" gives the same name.
    if (entry.endsWith(u'.')) return ZuvadBasic::SetStrTE(entry + ext);
    return ZuvadBasic::SetStrTE(entry + "." + ext);
}

Outcome RenameTo(platform::FolderItem& file, const QString& entry, const QString& fullName) {
    if (!platform::FolderItem::IsSafeName(entry)) return {false, platform::FolderItem::InvalidName};
    const QString path = file.NativePath();
    const platform::AsideAnswer<platform::FolderItem> renamed =
        ActsInFlight::Ask<platform::FolderItem>(
            ActsInFlight::Act::Rename, path,
            [file, fullName]() mutable {
                // On failure the unchanged file comes back; its name then differs from fullName,
                // and its error code is reported below.
                if (!file.Rename(fullName)) return file;
                return file.LookedAt();
            },
            [path, fullName](const platform::FolderItem& landed) {
                if (ZuvadBasic::SetStrTE(landed.Name()) == fullName && MW::exists())
                    MW::instance().RenamedLate(path, landed, fullName);
            });
    // Tested before the empty answer, so a refusal is told apart from a user leaving.
    if (renamed.refused) return {false, platform::FolderItem::NoError, false, true};
    if (!renamed) return {false, platform::FolderItem::NoError, true};
    file = *renamed;
    // Success is judged by the name the file reports, not by the result of Rename.
    if (ZuvadBasic::SetStrTE(file.Name()) != fullName) return {false, file.LastErrorCode()};
    return {true, platform::FolderItem::NoError};
}

bool SaveRunning(const MW& mw) {
    return mw.EnregistreImages && mw.EnregistreImages->IsRunning();
}

Busy::Busy() {
    // MW::exists() is checked first, so the guard never creates the main window.
    if (renaming || (MW::exists() && SaveRunning(MW::instance()))) {
        m_refused = true;
        platform::Beep();
        return;
    }
    renaming = true;
}

Busy::~Busy() {
    if (!m_refused) renaming = false;
}

int PaletteHomeLeft(const MW& mw) {
    // The popup's right edge in screen coordinates.
    return mw.PPMenuSizeChoice->mapToGlobal(QPoint(mw.PPMenuSizeChoice->width(), 0)).x();
}

void MovePalette(int left) {
    Tools& palette = Tools::instance();
    palette.MoveOnScreen({left, palette.y()});
}

int PaletteWidth() {
    return Tools::instance().frameGeometry().width();
}

int CanvasLeft(const MW& mw) {
    return mw.MyCanvas->mapToGlobal(QPoint(0, 0)).x();
}

bool AskNewName(const MW& mw, const QString& name, QString& entry) {
    RenameDlg& dialog = RenameDlg::instance();
    dialog.ActualName = ZuvadBasic::SetStrTE(name);
    // The dialog's right edge stops 20 pixels left of the canvas: with the canvas at x 500 and a
    // frame 300 wide, the dialog's left edge is 180. Its height on screen stays as it was.
    dialog.move(CanvasLeft(mw) - dialog.frameGeometry().width() - 20, dialog.y());
    platform::ShowModal(&dialog);
    if (!dialog.IsOk) return false;
    entry = ZuvadBasic::SetStrTE(dialog.EFNewName->text());
    return true;
}

} // namespace FileRenaming
