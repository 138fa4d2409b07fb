// Moving through the picture list with the arrow keys and clicks.
#include "mainwindow/MW.h"

#include "mainwindow/Pictures.h"
#include "platform/Listbox.h"
#include "render/Tools.h"

namespace {

constexpr ushort UpArrow = 30;
constexpr ushort DownArrow = 31;

// The sliders take the picture's values without writing them back, then the picture is shown.
void showWithSliders(MW& mw, int index) {
    Tools& tools = Tools::instance();
    tools.SliderEnabled = false;
    const Photographie& rec = Dizere::Pictures.at(index).ImageData;
    tools.SetSliders(rec.Rotation, rec.BrigthNess, rec.Contrast);
    mw.ShowPicture(index);
    tools.SliderEnabled = true;
}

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
    if (moved) showWithSliders(*this, GetCellTag(LastRow, 0));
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
    if (column == 0) {
        // The list flips the box after this handler; the mark takes the state it will show.
        Dizere::Pictures[index].ImageData.Selected = !ListPict->CellCheck(row, 0);
        NumberOfSelected();
        ShowPicture(index);
    } else {
        showWithSliders(*this, index);
    }
    return false;
}
