// Making the batch exactly the pictures with pending transforms, and going to the first of them.
#include "mainwindow/MW.h"

#include "app/Boxes.h"
#include "app/ZuvadResize.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/Listbox.h"
#include "platform/Modal.h"
#include "platform/System.h"

#include <QPalette>

// Clears every row's check box and every record's mark first, then checks only the rows whose
// record has a pending transform. count receives their number, and the result is the first such
// row, or -1 when there is none. A row whose tag is out of range stays unchecked and is not
// counted.
int MW::SelectModified(int& count) {
    count = 0;
    int firstRow = -1;
    for (int row = 0; row <= ListPict->ListCount() - 1; ++row) {
        ListPict->SetCellCheck(row, 0, false);
        const int index = GetCellTag(row, 0);
        if (index >= 0 && index < Dizere::Pictures.size()) {
            Photographie& record = Dizere::Pictures[index].ImageData;
            record.Selected = false;
            if (record.IfPictureChanged()) {
                record.Selected = true;
                ListPict->SetCellCheck(row, 0, true);
                ++count;
                if (firstRow == -1) firstRow = row;
            }
        }
        platform::Yield();
    }
    NumberOfSelected();
    return firstRow;
}

void MW::GetListModified(bool report) {
    // The current row's distance from the top of the visible list, kept when the first changed row
    // becomes current, so that row shows at the same height.
    const int offset = LastRow - ListPict->ScrollPosition();
    // The user's own command; a save's choice of the changed pictures is put back at its end.
    if (report) ChecksChosen = true;
    int count = 0;
    const int firstRow = SelectModified(count);
    if (firstRow < 0) {
        if (report) ZuvadBasic::NoteBox(ZuvadResize::StrNoPictChanged);
        return;
    }
    ListPict->SetSelected(LastRow, false);
    LastRow = firstRow;
    ListPict->SetSelected(LastRow, true);
    ListPict->SetScrollPosition(LastRow - offset);
    const int index = GetCellTag(LastRow, 0);

    // Before the first changed picture is drawn, the canvas gets a plain backdrop in the window's
    // own colour, or the palette's window colour when none is set.
    QImage background(MyCanvas->size(), QImage::Format_RGB32);
    background.fill(HasBackColor() ? BackColor() : palette().color(QPalette::Window));
    MyCanvas->SetBackdrop(background);
    ShowPicture(index);

    if (report) ZuvadBasic::NoteBox(QString::number(count) + " pictures are changed");
}
