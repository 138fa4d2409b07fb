// The Preferences and About commands of the Help menu.
#include "app/App.h"

#include "app/EditNum.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/Modal.h"
#include "platform/Printing.h"
#include "prefs/AboutDlg.h"
#include "prefs/PrefsDlg.h"
#include "prefs/SparkleModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPrinter>
#include <algorithm>
#include <utility>

namespace {

// The printable area for the new orientation: the printer's when one is known (its unit popup
// follows the preferences), the fixed sheet otherwise.
void ApplyOrientation(App& app) {
    MW& mw = MW::instance();
    if (app.PrinterExist && app.PtrSp) {
        // The page setup reports the sizes of the paper as turned, so turning it crosses them.
        platform::SetLandscape(*app.PtrSp, app.Orientation != 1);
        mw.CurrentUnit = app.Unit;
        mw.PPUnits->setCurrentIndex(mw.CurrentUnit);
        const platform::PageFacts f = platform::ReadPageFacts(*app.PtrSp);
        app.PrintableHeightInPixels = f.printableHeight;
        app.PrintableWidthInPixels = f.printableWidth;
        mw.Dizere();
    } else if (app.Orientation == 2) {
        app.PrintableWidthInPixels = 783;
        app.PrintableHeightInPixels = 559;
    } else {
        app.PrintableWidthInPixels = 559;
        app.PrintableHeightInPixels = 783;
    }
}

} // namespace

bool App::_AidePreferences_Action() {
    PrefsDlg& dlg = PrefsDlg::instance();
    dlg.Ok = false;
    dlg.Longueur = Longueur;
    dlg.Unit = Unit;
    dlg.Orientation = Orientation;
    const int formerLanguage = ZuvadBasic::Langage;
    const int writesBefore = m_prefsWritesAsked;
    dlg.CBUpdAtStart->setChecked(SparkleModule::CheckAtStart);
    // Undoes a language switched live in the dialog (nothing else was applied), as the dialog
    // goes: the launch timer's folder read under it may keep the modal call from returning.
    bool undone = false;
    const auto undo = [this, &undone, formerLanguage, writesBefore] {
        if (std::exchange(undone, true)) return;
        ZuvadBasic::Langage = formerLanguage;
        ZuvadBasic::SetLangage();
        // A write made while the dialog was up (that read's) took the language chosen live: the
        // file keeps the one put back.
        if (m_prefsWritesAsked != writesBefore) WritePreferences();
    };
    const QObject showing;
    QObject::connect(&dlg, &PrefsDlg::Cancelled, &showing, undo);
    platform::ShowModal(&dlg);

    if (!dlg.Ok) {
        undo();
        return false;
    }
    Longueur = dlg.Longueur;
    Scale = Longueur / 500.0;
    Unit = dlg.Unit;
    Orientation = dlg.Orientation;
    // Takes effect at the next start; no check starts now.
    SparkleModule::CheckAtStart = dlg.CBUpdAtStart->isChecked();
    ApplyOrientation(*this);
    // A failed write is reported by the writer; the settings stay in force for this run.
    WritePreferences();
    MaxSizeInPixels = std::min(PrintableHeightInPixels, PrintableWidthInPixels) - 5;
    MW& mw = MW::instance();
    mw.EFMaxSize->MaxValue = 5000.0;
    mw.Dizere();
    return false;
}

bool App::_AideApropos_Action() {
    platform::ShowModal(&AboutDlg::instance());
    return false;
}
