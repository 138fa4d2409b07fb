// The target-folder button, which starts a save into the chosen folder, and the two folder
// lines, which open their folder on the desktop.
#include "mainwindow/MW.h"

#include "app/App.h"
#include "app/Boxes.h"
#include "app/ZuvadResize.h"
#include "output/Traitement.h"
#include "platform/AskAside.h"
#include "platform/ItemIdentity.h"
#include "platform/Label.h"
#include "platform/Modal.h"
#include "platform/PathLine.h"
#include "platform/System.h"

// Qt
#include <QUrl>

namespace {

// Only a folder that is there is handed to the desktop. Asked aside: the window goes on while
// a busy share answers.
void OpenFolder(const platform::FolderItem& folder) {
    if (folder.isNull()) return;
    const platform::AsideAnswer<platform::FolderItem> looked =
        platform::AskAside<platform::FolderItem>(folder.Name(),
                                                 [folder] { return folder.LookedAt(); });
    if (looked.refused) ZuvadBasic::NoThreadBox();
    if (looked && looked->Exists() && looked->Directory())
        platform::OpenUrl(QUrl::fromLocalFile(folder.NativePath()));
}

} // namespace

void MW::PBSelectTargetFolder_Action() {
    if (SaveRunRefused()) return;
    const platform::FolderItem folder =
        platform::SelectFolder(ZuvadResize::StrPromptSave, DestinationFolder,
                               ZuvadResize::StrFolderChoice, ZuvadResize::StrSelect);
    if (folder.isNull()) return;
    // The source by another path (a link, a bind mount) is the source all the same: the run
    // would offer to replace the originals with its copies. Asked aside, as any question to
    // the disk; the chooser may have let a run start meanwhile. The source's identity comes
    // from its read, so only the target is asked (a stat of the source on a busy share waits
    // behind the screen's reads); before any read, both are, and the wait names the source.
    const platform::FolderItem source = InitialFolder;
    const platform::FileIdentity sourceIs = InitialFolderIdentity;
    platform::AsideAnswer<bool> same;
    if (source.isNull())
        same.emplace(false);
    else if (sourceIs.valid)
        same = platform::AskAside<bool>(folder.Name(), [folder, source, sourceIs] {
            return platform::SameItem(folder.NativePath(), source.NativePath(), sourceIs);
        });
    else
        same = platform::AskAside<bool>(source.Name(), [folder, source] {
            return platform::SameItem(folder.NativePath(), source.NativePath());
        });
    if (same.refused) {
        ZuvadBasic::NoThreadBox(ZuvadResize::StrSaveNotStarted);
        return;
    }
    if (!same || SaveRunRefused()) return;
    if (*same) {
        ZuvadBasic::WarningBox(ZuvadResize::StrSourceAndTargetShouldBeDifferent);
        return;
    }
    DestinationFolder = folder;
    // The run's start writes the preferences, with this folder: once, not twice.
    LBTargetDir->setText(ZuvadResize::StrTargetDir + platform::ShownName(folder.Name()));
    SaveRunOrder order;
    order.folder = folder;
    EnregistreImages->Run(order);
}

bool MW::LBSourceDir_MouseDown(int, int) {
    OpenFolder(InitialFolder);
    return false;
}

void MW::LBSourceDir_MouseEnter() {
    if (InitialFolder.isNull() || NbrImages <= 0) return;
    // The finger comes once the folder is known to be there, if the pointer still is.
    const platform::FolderItem folder = InitialFolder;
    platform::AskAsideThen<bool>(
        LBSourceDir, [folder] { return folder.LookedAt().Exists(); },
        [this, folder](const bool& exists) {
            if (exists && folder == InitialFolder && LBSourceDir->underMouse())
                LBSourceDir->setCursor(Qt::PointingHandCursor);
        });
}

void MW::LBSourceDir_MouseExit() {
    LBSourceDir->setCursor(Qt::ArrowCursor);
}

bool MW::LBTargetDir_MouseDown(int, int) {
    OpenFolder(DestinationFolder);
    return false;
}

void MW::LBTargetDir_MouseEnter() {
    if (!LBTargetDir->text().contains(ZuvadResize::StrNone))
        LBTargetDir->setCursor(Qt::PointingHandCursor);
}

void MW::LBTargetDir_MouseExit() {
    LBTargetDir->setCursor(Qt::ArrowCursor);
}
