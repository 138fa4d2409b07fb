// Moving the current row to the first, next or previous checked row of the list. The boxes of
// column 0 decide, not the records; the row found keeps the current row's place on screen.
#include "mainwindow/MW.h"

#include "platform/Listbox.h"
#include "platform/System.h"
#include "render/Tools.h"

#include <optional>

namespace {

// The first checked row from `from` to `to` (both included) in steps of `step`, one yield per
// row passed.
std::optional<int> FindChecked(platform::Listbox* list, int from, int to, int step) {
    for (int row = from; step > 0 ? row <= to : row >= to; row += step) {
        if (row < 0 || row > list->LastIndex()) break; // the yield may have shortened the list
        if (list->CellCheck(row, 0)) return row;
        platform::Yield();
    }
    return std::nullopt;
}

// The found row becomes current at the visible offset the old one had, and its picture shows.
void MoveTo(MW& mw, int row, int offset) {
    platform::Listbox* list = mw.ListPict;
    list->SetSelected(mw.LastRow, false);
    mw.LastRow = row;
    list->SetSelected(row, true);
    list->SetScrollPosition(row - offset);
    Tools::instance().ShowAgain();
    mw.ShowPicture(mw.GetCellTag(row, 0));
}

} // namespace

void MW::GetFirstSelectedPicture() {
    const int offset = LastRow - ListPict->ScrollPosition();
    if (const auto found = FindChecked(ListPict, 0, ListPict->LastIndex(), 1))
        MoveTo(*this, *found, offset);
}

void MW::GetNextPicture() {
    const int offset = LastRow - ListPict->ScrollPosition();
    int start = LastRow + 1;
    if (start > ListPict->LastIndex()) start = 0;
    if (const auto found = FindChecked(ListPict, start, ListPict->LastIndex(), 1))
        MoveTo(*this, *found, offset);
    else
        platform::Beep();
}

void MW::GetPreviousPicture() {
    const int offset = LastRow - ListPict->ScrollPosition();
    int start = LastRow - 1;
    if (start < 0) start = ListPict->LastIndex();
    if (const auto found = FindChecked(ListPict, start, 0, -1))
        MoveTo(*this, *found, offset);
    else
        platform::Beep();
}
