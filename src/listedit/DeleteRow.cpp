// Deleting the current picture's file after the user's Yes: its record and row go, a neighbour
// becomes current, and every other picture keeps its check mark.
#include "mainwindow/MW.h"

#include "app/DamageReasons.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "listedit/DialogYesNo.h"
#include "mainwindow/ActsInFlight.h"
#include "mainwindow/Pictures.h"
#include "output/Traitement.h"
#include "platform/AskAside.h"
#include "platform/Canvas.h"
#include "platform/FolderItem.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/Modal.h"
#include "platform/PathLine.h"
#include "platform/System.h"

#include <QLabel>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

namespace {

// True from the question to the end: the loops yield, and a second deletion started meanwhile
// would act on a list half rebuilt.
bool deleting = false;

// The file removed, as far as the system let it: done when the name is no longer taken, by the
// file or by anything in its place. Made on a worker.
struct Removal {
    bool gone = false;
    QString reason; // the system's, when the file stays
};

Removal Remove(const QString& path) {
    platform::FolderItem victim(path);
    if (victim.Delete()) return {true, {}};
    const platform::FolderItem still = platform::FolderItem(path).LookedAt();
    return {!still.Exists() && !still.IsLink(), victim.LastErrorReason()};
}

bool SaveRunning(const MW& mw) {
    return mw.EnregistreImages && mw.EnregistreImages->IsRunning();
}

// The question names the picture it is about: the user agrees to lose that file and no other.
bool AskToDelete(const QString& path) {
    DialogYesNo& ask = DialogYesNo::instance();
    ask.setWindowTitle(ZuvadBasic::Warning + " !");
    ask.Label1->setText(ZuvadResize::StrWarnDelete + "\n" + ZuvadResize::StrWantContinue + "\n" +
                        platform::ShownName(platform::FolderItem(path).Name()));
    platform::ShowModal(&ask);
    return ask.IsOk;
}

// One empty row per record, then each record at its row, its rows below the deleted one moved
// up. No yield halfway: anything that runs between two events finds every row with its tag.
void RebuildRowsAfter(MW& mw, int deletedRow) {
    platform::Listbox* list = mw.ListPict;
    list->DeleteAllRows();
    for (int n = 0; n < mw.NbrImages; ++n) {
        list->AddRow(QStringLiteral(" "));
        list->SetCellType(n, 0, platform::Listbox::TypeCheckBox);
    }
    for (int i = 0; i < Dizere::Pictures.size(); ++i) {
        Image& image = Dizere::Pictures[i];
        Photographie& record = image.ImageData;
        if (record.Tag > deletedRow) --record.Tag;
        const int row = record.Tag;
        list->SetCell(row, 1, platform::FolderItem(image.SrcImageFolder).Name());
        list->SetCellTag(row, 0, QString::number(i));
        list->SetCellCheck(row, 0, record.Selected);
        list->SetCell(row, 3,
                      record.OriginalRwSh > 1.0 ? QStringLiteral("L") : QStringLiteral("P"));
    }
}

// The list is empty: the placeholder, the mascot, and no picture's line.
void ShowNoPicture(MW& mw) {
    mw.EraseCanvas();
    mw.MyCanvas->show();
    mw.TimerYoda->start();
    mw.LabelPictInfos->setText(QString());
    mw.LabelPictInfos->setToolTip(QString());
}

} // namespace

void MW::DeleteThisRow() {
    // The palette's delete button stays enabled on an empty list: no current picture, no deletion.
    if (NbrImages < 1 || LastRow < 0 || LastRow >= NbrImages) return;
    // A save run walks the records and rows that a deletion renumbers.
    if (deleting || SaveRunning(*this)) {
        platform::Beep();
        return;
    }
    const QScopedValueRollback<bool> busy(deleting, true);
    const RowsHeldInputAimedAt heldInput(*this);

    const int asked = GetCellTag(LastRow, 0);
    if (asked < 0 || asked >= Dizere::Pictures.size()) return;
    const QString askedPath = Dizere::Pictures.at(asked).SrcImageFolder;
    if (ActsInFlight::RefusedWhileInFlight(askedPath)) return;
    if (!AskToDelete(askedPath)) {
        BuildPictList();
        return;
    }
    // The question let the event loop run: the picture it named must still be the current one.
    if (SaveRunning(*this) || LastRow < 0 || LastRow >= NbrImages || GetCellTag(LastRow, 0) < 0 ||
        GetCellTag(LastRow, 0) >= Dizere::Pictures.size() ||
        Dizere::Pictures.at(GetCellTag(LastRow, 0)).SrcImageFolder != askedPath) {
        platform::Beep();
        return;
    }

    RestoreListPict();
    const int r = LastRow;
    const int n = ListPict->ListCount();
    const int d = GetCellTag(r, 0);
    if (d < 0 || d >= Dizere::Pictures.size()) return;
    const QString victimPath = Dizere::Pictures.at(d).SrcImageFolder;

    StoreSelected();
    SetSelected(false);
    // The yields above let events run: only the picture the user agreed to lose is deleted.
    if (LastRow != r || ListPict->ListCount() != n || GetCellTag(r, 0) != d ||
        d >= Dizere::Pictures.size() || Dizere::Pictures.at(d).SrcImageFolder != victimPath) {
        ResetSelected();
        return;
    }

    // Only a file that is really gone leaves the list. One the system keeps is reported, and
    // the picture stays current and checked as it was.
    // Asked aside: the window goes on while a busy share answers. Held input waits for it, so
    // the list is as it was when the answer comes.
    const platform::AsideAnswer<Removal> removal = ActsInFlight::Ask<Removal>(
        ActsInFlight::Act::Delete, victimPath, [victimPath] { return Remove(victimPath); },
        [victimPath](const Removal& late) {
            if (late.gone && MW::exists()) MW::instance().DeletedLate(victimPath);
        });
    // Left by the quit: the marks come back now, as they would with the answer; the list
    // follows the answer when it lands.
    if (!removal && !removal.refused) {
        ResetSelected();
        return;
    }
    if (LastRow != r || ListPict->ListCount() != n || GetCellTag(r, 0) != d ||
        d >= Dizere::Pictures.size() || Dizere::Pictures.at(d).SrcImageFolder != victimPath) {
        ResetSelected();
        return;
    }
    if (removal.refused || !removal->gone) {
        ResetSelected();
        ListPict->SetSelected(LastRow, true);
        platform::MsgBox(ZuvadResize::StrNotDeleted + "\n" +
                             platform::ShownName(platform::FolderItem(victimPath).Name()) + "\n" +
                             (removal.refused ? ZuvadResize::NoThreadReason() : removal->reason),
                         platform::MsgCautionOk, ZuvadBasic::Warning + " !");
        return;
    }

    // From here until the rows are rebuilt nothing yields: records and rows change together.
    if (n >= 2) {
        const int targetRow = r < n - 1 ? r + 1 : n - 2;
        const int t = GetCellTag(targetRow, 0);
        if (t >= 0 && t < Dizere::Pictures.size()) Dizere::Pictures[t].ImageData.Selected = true;
    }
    ListPict->RemoveRow(r);
    Dizere::Pictures.removeAt(d);
    RecordRemovedAt(d);
    if (size_t(d) < WasSelectedPict.size()) WasSelectedPict.erase(WasSelectedPict.begin() + d);
    NbrImages = int(Dizere::Pictures.size());
    if (LastRow > NbrImages - 1) LastRow = NbrImages - 1;
    RebuildRowsAfter(*this, r);

    if (LastRow > -1) {
        // The neighbour, the only checked picture now, becomes current and shown.
        GetFirstSelectedPicture();
    } else {
        ShowNoPicture(*this);
    }
    ShowPagesSetup();
    ResetSelected();
    ZuvadBasic::Click();
}

void MW::DeletedLate(const QString& path) {
    int d = -1;
    for (int i = 0; i < Dizere::Pictures.size() && d < 0; ++i)
        if (Dizere::Pictures.at(i).SrcImageFolder == path) d = i;
    if (d < 0) return;
    RestoreListPict();
    const int r = Dizere::Pictures.at(d).ImageData.Tag;
    if (r < 0 || r >= ListPict->ListCount() || GetCellTag(r, 0) != d) return;
    const int current = LastRow >= 0 && LastRow < NbrImages ? GetCellTag(LastRow, 0) : -1;
    // Nothing yields until the rows are rebuilt: records and rows change together. The check
    // marks stay as they are, a snapshot of them (a run's) losing the deleted picture's.
    ListPict->RemoveRow(r);
    Dizere::Pictures.removeAt(d);
    RecordRemovedAt(d);
    if (size_t(d) < WasSelectedPict.size()) WasSelectedPict.erase(WasSelectedPict.begin() + d);
    NbrImages = int(Dizere::Pictures.size());
    RebuildRowsAfter(*this, r);
    // The current picture stays current; the deleted one's row goes to its neighbour, as the
    // deletion gives it.
    int row = -1;
    if (current == d)
        row = std::min(r, NbrImages - 1);
    else if (current >= 0)
        row = Dizere::Pictures.at(current > d ? current - 1 : current).ImageData.Tag;
    LastRow = row;
    if (row > -1) {
        ListPict->SetSelected(row, true);
        // Indices past the deleted one moved down: the canvas takes its picture again.
        ShowPicture(GetCellTag(row, 0));
    } else {
        ShowNoPicture(*this);
    }
    NumberOfSelected();
}
