// The check marks that make the batch: the mark in each record, the box in column 0 of its row,
// the recount that publishes the batch's size, and a snapshot that lets a command put the marks
// back after it has used them.
#include "mainwindow/MW.h"

#include "app/App.h"
#include "app/ZuvadResize.h"
#include "mainwindow/Pictures.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/System.h"

#include <QComboBox>

namespace {

// Counter line, stored count, page preview and menus, in this order: the preview and the menus
// read the stored count.
void publishCount(MW& mw, int count) {
    mw.SayPictureCount(mw.NbrImages, count);
    mw.NbrSelectedPictures = count;
    mw.ShowPagesSetup();
    App::instance().UpdateMenus();
}

} // namespace

int MW::NumberOfSelected() {
    int count = 0;
    // The bounds are read again on every pass: the yield may let the list change.
    for (int i = 0; i <= NbrImages - 1 && i < Dizere::Pictures.size(); ++i) {
        if (Dizere::Pictures.at(i).ImageData.Selected) ++count;
        platform::Yield();
    }
    publishCount(*this, count);
    return count;
}

void MW::SayCountAgain() {
    // Until the first count the line shows its design text.
    STNbrPict->SayAgain();
    STNbrSaved->SayAgain();
}

void MW::SayPictureCount(int pictures, int selected) {
    STNbrPict->Say([pictures, selected](platform::Label& line) {
        line.setText(QString::number(pictures) + ZuvadResize::StrNbrImages + "/" +
                     QString::number(selected) + ZuvadResize::StrSelected);
    });
}

void MW::SayWaitingFor(const QString& fileName) {
    // A long name gives up its middle: the line keeps its width.
    STNbrPict->Say([fileName](platform::Label& line) {
        line.SetTextShorteningPath(ZuvadResize::StrWaitingFor, fileName, QString());
    });
}

void MW::SetSelected(bool value) {
    for (int row = 0; row < Dizere::Pictures.size(); ++row) {
        ListPict->SetCellCheck(row, 0, value);
        const int index = GetCellTag(row, 0);
        if (index >= 0 && index < Dizere::Pictures.size())
            Dizere::Pictures[index].ImageData.Selected = value;
        platform::Yield();
    }
}

void MW::MakeSelection(int choice) {
    if (choice == 0)
        SetSelected(true);
    else if (choice == 1)
        SetSelected(false);
}

void MW::StoreSelected() {
    WasSelectedPict.assign(Dizere::Pictures.size(), false);
    for (size_t i = 0; i < WasSelectedPict.size() && i < size_t(Dizere::Pictures.size()); ++i) {
        WasSelectedPict[i] = Dizere::Pictures.at(qsizetype(i)).ImageData.Selected;
        platform::Yield();
    }
}

void MW::ResetSelected() {
    // A snapshot of another set of pictures would put marks on the wrong ones.
    if (WasSelectedPict.size() != size_t(Dizere::Pictures.size())) return;
    int count = 0;
    for (size_t i = 0; i < WasSelectedPict.size() && i < size_t(Dizere::Pictures.size()); ++i) {
        Photographie& record = Dizere::Pictures[qsizetype(i)].ImageData;
        record.Selected = WasSelectedPict[i];
        ListPict->SetCellCheck(record.Tag, 0, record.Selected);
        if (record.Selected) ++count;
        platform::Yield();
    }
    publishCount(*this, count);
}

void MW::PPMenuSelection_Change() {
    if (!PPMenuSelectionCanchange) return;
    ChecksChosen = true;
    MakeSelection(PPMenuSelection->currentIndex());
    NumberOfSelected();
}

// Before the popup opens: choosing the item already shown raises no change, yet must act.
bool MW::PPMenuSelection_MouseDown(int /*x*/, int /*y*/) {
    ChecksChosen = true;
    MakeSelection(PPMenuSelection->currentIndex());
    NumberOfSelected();
    return false;
}
