// Moving through the picture list: the arrow keys and clicks, and every other gesture that moves
// the list's highlight, make the row reached current and show its picture.
#include "mainwindow/MW.h"

#include "mainwindow/Pictures.h"
#include "platform/Listbox.h"
#include "render/Tools.h"

#include <algorithm>

namespace {

constexpr ushort UpArrow = 30;
constexpr ushort DownArrow = 31;

} // namespace

bool MW::ListPict_KeyDown(const QString& key) {
    if (key.isEmpty()) return false;
    const ushort code = key.at(0).unicode();
    bool moved = false;
    if (code == DownArrow && LastRow < NbrImages - 1) {
        ++LastRow;
        moved = true;
    } else if (code == UpArrow && LastRow > 0) {
        --LastRow;
        moved = true;
    }
    // Showing the picture loads the palette's sliders from its record.
    if (moved) {
        Tools::instance().ShowAgain();
        ShowPicture(GetCellTag(LastRow, 0));
    }
    // The list's own arrow handling then moves its highlight onto the new current row.
    return false;
}

bool MW::ListPict_CellClick(int row, int column, int /*x*/, int /*y*/) {
    if (row < 0 || row > ListPict->LastIndex()) return false;
    ListPict->SetSelected(LastRow, false);
    LastRow = row;
    ListPict->SetSelected(row, true);
    const int index = GetCellTag(row, 0);
    if (index < 0 || index >= Dizere::Pictures.size()) return false;
    // A contextual click only makes its row current: the menu acts on it, the batch stays.
    if (column == 0 && !ListPict->IsContextualClick()) {
        // The list flips the box after this handler; the mark takes the state it will show.
        Dizere::Pictures[index].ImageData.Selected = !ListPict->CellCheck(row, 0);
        ChecksChosen = true;
        NumberOfSelected();
    }
    Tools::instance().ShowAgain();
    ShowPicture(index);
    return false;
}

void MW::ListPict_Change() {
    if (NbrImages < 1 || ListPict->ListCount() < 1) return;
    int row = ListPict->ListIndex();
    // A click under the rows or a control-click on the highlighted row leaves none: the current
    // row keeps the highlight, as long as there are pictures.
    if (row < 0) {
        row = std::clamp(LastRow, 0, ListPict->LastIndex());
        ListPict->SetSelected(row, true);
    }
    if (row == LastRow) return;
    LastRow = row;
    const int index = GetCellTag(row, 0);
    if (index >= 0 && index < Dizere::Pictures.size()) ShowPicture(index);
}
