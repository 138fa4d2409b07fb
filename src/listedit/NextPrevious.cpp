// Stepping to the previous or next checked picture of the list, round the ends.
#include "mainwindow/MW.h"

#include "platform/Listbox.h"
#include "platform/System.h"

#include <algorithm>

namespace {

// Moves the current row one step (wrapping at the ends), then searches on in that direction up
// to the list's end for a checked row; found, its picture is shown with the list scrolled so that
// the row keeps the current row's place on screen. None found: a beep and no row selected.
void StepToChecked(MW& mw, int direction) {
    platform::Listbox* list = mw.ListPict;
    const int last = list->LastIndex();
    if (last < 0) return;
    const int offset = mw.LastRow - list->ScrollPosition();
    list->SetSelected(mw.LastRow, false);
    mw.LastRow += direction;
    if (mw.LastRow < 0) mw.LastRow = last;
    if (mw.LastRow > last) mw.LastRow = 0;
    for (int row = mw.LastRow; row >= 0 && row <= last; row += direction) {
        if (list->CellCheck(row, 0)) {
            mw.LastRow = row;
            list->SetSelected(row, true);
            list->SetScrollPosition(std::max(0, row - offset));
            mw.ShowPicture(mw.GetCellTag(row, 0));
            return;
        }
        platform::Yield();
    }
    platform::Beep();
}

} // namespace

void MW::GetPreviousPicture() {
    StepToChecked(*this, -1);
}

void MW::GetNextPicture() {
    StepToChecked(*this, +1);
}
