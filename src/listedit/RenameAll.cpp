// Renaming every checked picture from the current row down: each is shown and its new name asked
// for, a refused name is reported and asked again, Cancel ends the walk. The list is sorted once,
// at the end, with the last row visited current.
#include "mainwindow/MW.h"

#include "app/Boxes.h"
#include "app/SharedFunctions.h"
#include "app/ZuvadResize.h"
#include "listedit/FileRenaming.h"
#include "mainwindow/ActsInFlight.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/Listbox.h"
#include "platform/Modal.h"
#include "platform/System.h"

#include <QPainter>
#include <QScopeGuard>
#include <QTimer>

using namespace FileRenaming;

namespace {

enum class RowEnd { Done, Cancelled, Broken };

// The canvas blank in the window's colour, then the picture drawn over it: a picture whose file
// no longer opens leaves the canvas blank rather than showing the one before.
void ShowOnBlank(MW& mw, int idx) {
    const QColor blank = mw.HasBackColor() ? mw.BackColor() : mw.palette().color(QPalette::Window);
    mw.MyCanvas->DrawOnSurface(
        [&](QPainter& g) { g.fillRect(0, 0, mw.MyCanvas->width(), mw.MyCanvas->height(), blank); });
    mw.ShowPicture(idx);
    const QImage shown = mw.BackDropPict;
    mw.MyCanvas->DrawOnSurface([&](QPainter& g) {
        g.drawImage(QRect(0, 0, mw.MyCanvas->width(), mw.MyCanvas->height()), shown);
    });
}

// The row that shows picture index, -1 when none does.
int RowOf(MW& mw, int index) {
    if (index < 0 || index >= Dizere::Pictures.size()) return -1;
    const int row = Dizere::Pictures[index].ImageData.Tag;
    return row >= 0 && row < mw.ListPict->ListCount() && mw.GetCellTag(row, 0) == index ? row : -1;
}

// Asks for the picture whose file is at path until its name is given, kept or Cancel is pressed;
// path follows the rename. The picture is held by its file: what lands while the dialog is up
// may move its record and its row.
RowEnd AskRow(MW& mw, QString& path, int offset) {
    for (;;) {
        int idx = Dizere::IndexOf(path);
        if (idx < 0) return RowEnd::Done;
        ShowOnBlank(mw, idx);
        // Told, and the walk goes on with the next checked row.
        if (ActsInFlight::RefusedWhileInFlight(path)) return RowEnd::Done;
        platform::FolderItem file(path);
        const QString current = Dizere::Pictures[idx].ImageData.NewName;
        const QString name = ZuvadBasic::GetNameWithoutExtension(current);
        const QString ext = ZuvadBasic::GetExtension(current);

        QString entry;
        const bool asked = AskNewName(mw, name, entry);
        idx = Dizere::IndexOf(path);
        if (idx < 0) {
            // Gone from the list meanwhile: nothing is renamed, and the walk goes on.
            if (!asked) return RowEnd::Cancelled;
            ZuvadBasic::WarningBox(ZuvadResize::StrPictureIsGone);
            return RowEnd::Done;
        }
        if (const int row = RowOf(mw, idx); row >= 0) mw.LastRow = row;
        if (!asked) return RowEnd::Cancelled;
        mw.ListPict->SetSelected(mw.LastRow, true);
        mw.ListPict->SetScrollPosition(mw.LastRow - offset);
        if (QString::compare(entry, name, Qt::CaseInsensitive) == 0) return RowEnd::Done;
        // Started while the dialog was up: the run keeps the files under their names.
        if (SaveRunning(mw)) {
            platform::Beep();
            return RowEnd::Cancelled;
        }
        if (file.isNull()) return RowEnd::Broken;

        const QString fullName = FullName(entry, ext);
        const Outcome outcome = RenameTo(file, entry, fullName);
        if (outcome.left) return RowEnd::Cancelled;
        if (outcome.refused) {
            ZuvadBasic::NoThreadBox();
            return RowEnd::Cancelled;
        }
        if (outcome.renamed) {
            idx = Dizere::IndexOf(path);
            path = file.AbsolutePath();
            if (idx < 0) return RowEnd::Done;
            Image& image = Dizere::Pictures[idx];
            image.ImageData.NewName = fullName;
            image.ImageData.OriginalName = fullName;
            image.SrcImageFolder = path;
            if (const int row = RowOf(mw, idx); row >= 0)
                mw.ListPict->SetCell(row, 1, image.ImageData.NewName);
            return RowEnd::Done;
        }
        ZuvadBasic::WarningBox(outcome.errorCode == platform::FolderItem::InvalidName
                                   ? ZuvadResize::StrWrongName
                                   : ZuvadResize::StrNoWritePermissions);
    }
}

} // namespace

void MW::RenameAllRows() {
    if (NbrImages < 1 || LastRow < 0 || LastRow >= ListPict->ListCount()) return;
    const Busy busy;
    if (busy.refused()) {
        // The callers took the highlight off for the walk that does not come.
        ListPict->SetSelected(LastRow, true);
        return;
    }
    const RowsHeldInputAimedAt heldInput(*this);

    const int offset = LastRow - ListPict->ScrollPosition();
    MovePalette(CanvasLeft(*this) - PaletteWidth());
    TimerColor->stop();
    const auto restore = qScopeGuard([this] {
        MovePalette(PaletteHomeLeft(*this));
        TimerColor->start();
    });

    // The bound is read again on every pass: the yields let the list change.
    for (int i = LastRow; i <= ListPict->LastIndex(); ++i) {
        LastRow = i;
        if (i > 0) ListPict->SetSelected(i - 1, false);
        ListPict->SetSelected(i, true);
        const int idx = GetCellTag(i, 0);
        if (ListPict->CellCheck(i, 0) && idx >= 0 && idx < Dizere::Pictures.size()) {
            QString path = Dizere::Pictures[idx].SrcImageFolder;
            const int after = i < ListPict->LastIndex() ? GetCellTag(i + 1, 0) : -1;
            const QString next = after >= 0 && after < Dizere::Pictures.size()
                                     ? Dizere::Pictures[after].SrcImageFolder
                                     : QString();
            const RowEnd end = AskRow(*this, path, offset);
            if (end == RowEnd::Broken) {
                ZuvadBasic::WarningBox(QString::fromUtf8("Une erreur s'est produite..."));
                return;
            }
            if (end == RowEnd::Cancelled) break;
            // The walk goes on below the row the picture stands on now; gone from the list, with
            // the picture that followed it.
            if (const int row = RowOf(*this, Dizere::IndexOf(path)); row >= 0)
                i = LastRow = row;
            else if (const int row = RowOf(*this, Dizere::IndexOf(next)); row >= 0)
                i = row - 1;
        }
        platform::Yield();
    }

    ListPict->SetSelected(LastRow, true);
    ListPict->SetScrollPosition(LastRow - offset);
    const int idx = GetCellTag(LastRow, 0);
    if (idx < 0 || idx >= Dizere::Pictures.size()) return;
    ShowPicture(idx);
    SortList();
    LastRow = SearchIndex(idx);
    ListPict->SetSelected(LastRow, true);
}
