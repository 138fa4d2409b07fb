// The file-dates change of the current picture: its file's two dates into the file-dates window,
// and after Ok the order check and the write. Linux keeps no settable creation date: the window
// shows the birth time without a way to change it, and only the modification date is written.
#include "mainwindow/MW.h"

#include "app/Boxes.h"
#include "app/ZuvadResize.h"
#include "dates/DateFields.h"
#include "dates/WChangeDate.h"
#include "mainwindow/ActsInFlight.h"
#include "mainwindow/Pictures.h"
#include "platform/AskAside.h"
#include "platform/Listbox.h"
#include "platform/Modal.h"
#include "platform/PathLine.h"
#include "platform/System.h"

void MW::ChangesDates() {
    if (LastRow < 0) return;
    const int offset = LastRow - ListPict->ScrollPosition();
    const int index = GetCellTag(LastRow, 0);
    if (index < 0 || index >= Dizere::Pictures.size()) return;
    if (ActsInFlight::RefusedWhileInFlight(Dizere::Pictures[index].SrcImageFolder)) return;
    // The picture is held by its file: what lands while the window waits may move its record.
    const RowsHeldInputAimedAt heldInput(*this);
    // Every question to the file is asked aside: the window goes on while a busy share answers.
    const platform::FolderItem listed(Dizere::Pictures[index].SrcImageFolder);
    const platform::AsideAnswer<platform::FolderItem> looked =
        platform::AskAside<platform::FolderItem>(listed.Name(),
                                                 [listed] { return listed.LookedAt(); });
    if (looked.refused) {
        ZuvadBasic::NoThreadBox();
        return;
    }
    if (!looked) return;
    platform::FolderItem file = *looked;
    if (!file.Exists()) {
        ZuvadBasic::WarningBox(ZuvadResize::StrPictureIsGone);
        return;
    }

    WChangeDate& window = WChangeDate::instance();
    // Invalid where the file system keeps no birth time; the window then says so.
    window.IciDateCreation = file.BirthTime();
    window.IciDateModification = file.ModificationDate();
    platform::ShowModal(&window);
    if (!window.IsOk) return;
    // Gone from the list while the window was up: no date is written.
    if (Dizere::IndexOf(listed.NativePath()) < 0) {
        ZuvadBasic::WarningBox(ZuvadResize::StrPictureIsGone);
        return;
    }

    BuildPictList();
    ListPict->SetScrollPosition(LastRow - offset);

    // The order rule binds only dates the user can set: a copied photo's birth time often lies
    // after its modification date, and must not forbid re-dating it.
    if (platform::FolderItem::CanSetCreationDate() && window.IciDateCreation.isValid() &&
        DateFields::TotalSeconds(window.IciDateModification) <
            DateFields::TotalSeconds(window.IciDateCreation)) {
        ZuvadBasic::WarningBox(ZuvadResize::StrBadDate);
        BuildPictList();
        return;
    }

    const QDateTime wanted = window.IciDateModification;
    // Written, then read back: a file system may keep another date than the one written.
    const QString path = listed.NativePath();
    const platform::AsideAnswer<std::pair<bool, platform::FolderItem>> written =
        ActsInFlight::Ask<std::pair<bool, platform::FolderItem>>(
            ActsInFlight::Act::Dates, path,
            [file, wanted]() mutable {
                const bool done = file.SetModificationDate(wanted);
                return std::pair(done, file.LookedAt());
            },
            [path](const std::pair<bool, platform::FolderItem>& late) {
                if (MW::exists()) MW::instance().DatesChangedLate(path, late.second);
            });
    if (written.refused) {
        ZuvadBasic::NoThreadBox(ZuvadResize::StrModifDateNotWritten + "\n" +
                                platform::ShownPath(file.AbsolutePath()));
        return;
    }
    if (!written) return;
    file = written->second;
    if (!written->first) {
        QString reason = platform::ShownPath(file.AbsolutePath());
        if (!file.LastErrorReason().isEmpty()) reason += "\n" + file.LastErrorReason();
        ZuvadBasic::WarningBox(ZuvadResize::StrModifDateNotWritten + "\n" + reason);
    } else if (const QDateTime kept = file.ModificationDate();
               kept.toMSecsSinceEpoch() != wanted.toMSecsSinceEpoch()) {
        // A file system may round the date or hold no date past its range, without an error.
        ZuvadBasic::WarningBox(ZuvadResize::StrModifDateNotKept + "\n" +
                               WChangeDate::DateAndTimeText(kept) + "\n" +
                               platform::ShownPath(file.AbsolutePath()));
    }

    platform::TickWait(1);
    if (const int now = Dizere::IndexOf(path); now >= 0) ShowPictData(now, file);
}

void MW::DatesChangedLate(const QString& path, const platform::FolderItem& file) {
    // Only the information line shows a file's dates: the current picture's.
    if (NbrImages < 1 || LastRow < 0 || LastRow >= NbrImages) return;
    const int index = GetCellTag(LastRow, 0);
    if (index >= 0 && index < Dizere::Pictures.size() &&
        Dizere::Pictures[index].SrcImageFolder == path)
        ShowPictData(index, file);
}
