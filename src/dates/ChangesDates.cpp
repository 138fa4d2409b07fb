// The file-dates change of the current picture: its file's two dates into the file-dates window,
// and after Ok the order check and the write. Linux keeps no settable creation date: a changed
// one is reported and only the modification date is written.
#include "mainwindow/MW.h"

#include "app/ZuvadResize.h"
#include "dates/DateFields.h"
#include "dates/WChangeDate.h"
#include "mainwindow/Pictures.h"
#include "platform/Listbox.h"
#include "platform/Modal.h"
#include "platform/System.h"

void MW::ChangesDates() {
    if (LastRow < 0) return;
    const int offset = LastRow - ListPict->ScrollPosition();
    const int index = GetCellTag(LastRow, 0);
    if (index < 0 || index >= Dizere::Pictures.size()) return;
    platform::FolderItem file(Dizere::Pictures[index].SrcImageFolder);
    if (!file.Exists()) {
        platform::MsgBox(ZuvadResize::StrPictureIsGone);
        return;
    }

    WChangeDate& window = WChangeDate::instance();
    const QDateTime fileCreation = file.CreationDate();
    window.IciDateCreation = fileCreation;
    window.IciDateModification = file.ModificationDate();
    platform::ShowModal(&window);
    if (!window.IsOk) return;

    BuildPictList();
    ListPict->SetScrollPosition(LastRow - offset);

    const double creation = DateFields::TotalSeconds(window.IciDateCreation);
    const double modification = DateFields::TotalSeconds(window.IciDateModification);
    if (modification < creation) {
        platform::MsgBox(ZuvadResize::StrBadDate);
        BuildPictList();
        return;
    }

    if (creation != DateFields::TotalSeconds(fileCreation))
        platform::MsgBox(ZuvadResize::StrCreationDateNotSettable);
    if (!file.SetModificationDate(window.IciDateModification))
        platform::MsgBox(ZuvadResize::StrModifDateNotWritten);

    platform::TickWait(1);
    ShowPictData(index, file);
}
