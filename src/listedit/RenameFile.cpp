// Renaming the current picture's file: the user edits the name before the extension, which is
// always kept; the record, its path, the list and its order follow the new name, the renamed
// picture stays current at the height its row had, and every check mark is kept.
#include "mainwindow/MW.h"

#include "app/Boxes.h"
#include "app/SharedFunctions.h"
#include "app/ZuvadResize.h"
#include "listedit/FileRenaming.h"
#include "mainwindow/ActsInFlight.h"
#include "mainwindow/Pictures.h"
#include "platform/AskAside.h"
#include "platform/Listbox.h"
#include "platform/Modal.h"
#include "platform/PathLine.h"
#include "platform/System.h"

#include <QScopeGuard>

using namespace FileRenaming;

void MW::RenameThisRow() {
    if (NbrImages < 1 || LastRow < 0 || LastRow >= ListPict->ListCount()) return;
    const Busy busy;
    if (busy.refused()) return;
    const RowsHeldInputAimedAt heldInput(*this);

    int idx = GetCellTag(LastRow, 0);
    if (idx < 0 || idx >= Dizere::Pictures.size()) return;
    // The picture is held by its file: what lands while the window waits may move its record.
    const QString path = Dizere::Pictures[idx].SrcImageFolder;
    if (platform::FolderItem(path).isNull() || ActsInFlight::RefusedWhileInFlight(path)) return;

    const int offset = LastRow - ListPict->ScrollPosition();
    MovePalette(PaletteHomeLeft(*this) - PaletteWidth());
    const auto paletteHome = qScopeGuard([this] { MovePalette(PaletteHomeLeft(*this)); });
    // Asked aside: the window goes on while a busy share answers.
    const platform::AsideAnswer<platform::FolderItem> looked =
        platform::AskAside<platform::FolderItem>(
            platform::FolderItem(path).Name(),
            [item = platform::FolderItem(path)] { return item.LookedAt(); });
    if (looked.refused) {
        ZuvadBasic::NoThreadBox();
        return;
    }
    if (!looked || (idx = Dizere::IndexOf(path)) < 0) return;
    platform::FolderItem file = *looked;
    if (!file.Exists()) {
        ZuvadBasic::WarningBox(ZuvadResize::StrPictureIsGone);
        return;
    }

    const QString current = Dizere::Pictures[idx].ImageData.NewName;
    const QString name = ZuvadBasic::GetNameWithoutExtension(current);
    const QString ext = ZuvadBasic::GetExtension(current);
    QString entry;
    const bool asked = AskNewName(*this, name, entry);
    // A picture that left the list while the dialog was up is not renamed.
    if ((idx = Dizere::IndexOf(path)) < 0) {
        if (asked) ZuvadBasic::WarningBox(ZuvadResize::StrPictureIsGone);
        return;
    }
    if (asked) {
        QString fullName;
        Outcome outcome;
        if (entry == name) {
            ShowPicture(idx);
            SortList();
            ListPict->SetScrollPosition(LastRow - offset);
        } else if (SaveRunning(*this)) {
            // Started while the dialog was up: the run keeps the file under its old name.
            platform::Beep();
        } else {
            fullName = FullName(entry, ext);
            outcome = RenameTo(file, entry, fullName);
            if (outcome.left || (idx = Dizere::IndexOf(path)) < 0) return;
            if (outcome.refused) {
                ZuvadBasic::NoThreadBox();
                return;
            }
            if (!outcome.renamed) {
                ShowPicture(idx);
                SortList();
                ListPict->SetScrollPosition(LastRow - offset);
            } else {
                Photographie& record = Dizere::Pictures[idx].ImageData;
                record.NewName = fullName;
                record.OriginalName = fullName;
                Dizere::Pictures[idx].SrcImageFolder = file.AbsolutePath();
                ListPict->SetCell(LastRow, 1, file.Name());
                ShowPicture(idx);
                // The renamed picture alone checked, so the first checked row after the sort is
                // its new row; then every mark goes back.
                StoreSelected();
                SetSelected(false);
                if (idx < Dizere::Pictures.size()) Dizere::Pictures[idx].ImageData.Selected = true;
                SortList();
                GetFirstSelectedPicture();
                ResetSelected();
            }
        }
        if (!outcome.renamed && !fullName.isEmpty()) {
            if (outcome.errorCode == platform::FolderItem::InvalidName)
                ZuvadBasic::WarningBox(ZuvadResize::StrWrongName + " (" +
                                       platform::ShownName(fullName) + ").");
            else
                ZuvadBasic::WarningBox(ZuvadResize::StrNoWritePermissions);
        }
    }
    ShowPictData(idx, file);
    ListPict->SetScrollPosition(LastRow - offset);
}

void MW::RenamedLate(const QString& path, const platform::FolderItem& renamed,
                     const QString& fullName) {
    for (int idx = 0; idx < Dizere::Pictures.size(); ++idx) {
        Image& image = Dizere::Pictures[idx];
        if (image.SrcImageFolder != path) continue;
        image.ImageData.NewName = fullName;
        image.ImageData.OriginalName = fullName;
        image.SrcImageFolder = renamed.AbsolutePath();
        // The current picture stays current, wherever the sort puts the renamed one.
        SortList();
        if (NbrImages > 0 && GetCellTag(LastRow, 0) == idx) ShowPictData(idx, renamed);
        return;
    }
}
