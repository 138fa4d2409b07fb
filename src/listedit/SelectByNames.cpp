// Checking the pictures whose shown name holds one of the words to include and none of the
// words to exclude, asked for in DlgSearch.
#include "mainwindow/MW.h"

#include "app/SharedFunctions.h"
#include "app/ZuvadResize.h"
#include "listedit/DlgSearch.h"
#include "listedit/NameWords.h"
#include "mainwindow/Pictures.h"
#include "platform/Listbox.h"
#include "platform/Modal.h"
#include "platform/System.h"

#include <QLineEdit>

// Shows DlgSearch preset with the last words. On Ok, stores the words back, unchecks every row,
// then checks each row whose shown name qualifies, keeping each record's Selected in step with its
// row.
void MW::SelectByNames() {
    DlgSearch& dialog = DlgSearch::instance();
    dialog.EFWordsToSearch->setText(ZuvadResize::SearchWord);
    dialog.EFWordsToExclude->setText(ZuvadResize::ExcludedWord);
    platform::ShowModal(&dialog);
    if (!dialog.IsOk) return;

    ChecksChosen = true;
    BuildPictList();
    ZuvadResize::SearchWord = dialog.EFWordsToSearch->text();
    ZuvadResize::ExcludedWord = dialog.EFWordsToExclude->text();
    const QStringList include = NameWords::WordsOf(ZuvadResize::SearchWord);
    const QStringList exclude = NameWords::WordsOf(ZuvadResize::ExcludedWord);

    // The first pass clears every check before any row is tested. A row whose tag falls outside
    // Pictures changes only its list check.
    for (int row = 0; row <= ListPict->LastIndex(); ++row) {
        ListPict->SetCellCheck(row, 0, false);
        const int index = GetCellTag(row, 0);
        if (index >= 0 && index < Dizere::Pictures.size())
            Dizere::Pictures[index].ImageData.Selected = false;
        // Yielding on each row keeps the window answering over a long list.
        platform::Yield();
    }
    for (int row = 0; row <= ListPict->LastIndex(); ++row) {
        const int index = GetCellTag(row, 0);
        // The name tested is the one shown in column 1.
        const QString name = ZuvadBasic::SetStrTE(ListPict->Cell(row, 1));
        const bool outcome = NameWords::Qualifies(name, include, exclude);
        ListPict->SetCellCheck(row, 0, outcome);
        if (index >= 0 && index < Dizere::Pictures.size())
            Dizere::Pictures[index].ImageData.Selected = outcome;
        platform::Yield();
    }

    // With the checks final, the first checked picture, the count and the page setup are
    // refreshed.
    GetFirstSelectedPicture();
    NumberOfSelected();
    ShowPagesSetup();
}
