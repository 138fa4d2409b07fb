// The language switch: texts in both languages, captions pushed into the menus, the main window,
// the palette and the dialogs, and a language number the program does not know.
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "listedit/DlgAskOverWrite.h"
#include "listedit/DlgSearch.h"
#include "mainwindow/MW.h"
#include "platform/Canvas.h"
#include "platform/FileOps.h"
#include "platform/FolderItem.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "prefs/PrefsDlg.h"
#include "render/Tools.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

using namespace platform;

namespace {

void setLanguage(int language) {
    ZuvadBasic::Langage = language;
    ZuvadBasic::SetLangage();
}

// Everything a switch writes that a test can read back, for comparing whole states.
QStringList snapshot() {
    MW& mw = MW::instance();
    QStringList s;
    for (QAction* item : MainMenuBar::instance().findChildren<QAction*>())
        s << item->text();
    s << mw.STMaxSize->text() << mw.PBSelectTargetFolder->text() << mw.PBPrint->text()
      << mw.LabelCB->text() << mw.PPMenuSizeChoice->toolTip() << Tools::instance().windowTitle()
      << ZuvadBasic::AboutStr << ZuvadBasic::HelpFileName << ZuvadBasic::URLHelpFileName
      << ZuvadBasic::StrCancel << ZuvadResize::StrAlreadyExist << ZuvadResize::StrBadDate;
    return s;
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ModalScript script;
        Startup::Start();
        QVERIFY(script.done());
    }
    void cleanup() { setLanguage(0); }

    void textsAndCaptions_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("English") << 0
                                 << QStringList{"&File",
                                                "Printer options...",
                                                "Edit",
                                                "?",
                                                "About Lumivane...",
                                                "Preferences...",
                                                "Lumivane help...",
                                                "Select All/Select None",
                                                "Open a source folder",
                                                "Save the changes...",
                                                "Crop the picture",
                                                "Maximal picture width or height\nwhen printing:",
                                                "Save to a target folder",
                                                "Printing with names",
                                                "Tools",
                                                "Cancel",
                                                "Stop asking",
                                                "MacHelpLumivaneEnglish.pdf",
                                                "Unable to find file "};
        QTest::newRow("French") << 1
                                << QStringList{"&Fichier",
                                               "Mise en page...",
                                               "Édition",
                                               "?",
                                               "À propos de Lumivane...",
                                               "Préférences...",
                                               "Aide de Lumivane...",
                                               "Tout sélectionner/désélectionner",
                                               "Ouvrir un dossier source",
                                               "Sauvegarder les modifications...",
                                               "Recadrer l'image",
                                               "Largeur ou hauteur maximale\ndes images à "
                                               "l'impression:",
                                               "Copier vers un dossier cible",
                                               "Imprimer avec les noms",
                                               "Outils",
                                               "Annuler",
                                               "Ne plus demander",
                                               "MacHelpLumivaneFrench.pdf",
                                               "Impossible de trouver le fichier "};
    }
    void textsAndCaptions() {
        QFETCH(int, language);
        QFETCH(QStringList, expected);
        setLanguage(language);
        MW& mw = MW::instance();
        const QStringList actual{FichierMenu()->title(),
                                 FilePrtOptions()->text(),
                                 EditMenu()->title(),
                                 AideMenu()->title(),
                                 AideApropos()->text(),
                                 AidePreferences()->text(),
                                 AideHelp()->text(),
                                 EditSelectAll()->text(),
                                 MenuOpen()->text(),
                                 MenuSave()->text(),
                                 MenuCrop()->text(),
                                 mw.STMaxSize->text(),
                                 mw.PBSelectTargetFolder->text(),
                                 mw.LabelCB->text(),
                                 Tools::instance().windowTitle(),
                                 DlgSearch::instance().PBCancel->text(),
                                 DlgAskOverWrite::instance().CBStopAsking->text(),
                                 ZuvadBasic::HelpFileName,
                                 ZuvadBasic::UnableToOpenFile};
        QCOMPARE(actual, expected);
        // The source-folder button and the open command always read the same.
        QCOMPARE(mw.PBSelectSourceFolder->text(), MenuOpen()->text());
        QCOMPARE(mw.CBNamesOption->text(), QString());
        QCOMPARE(mw.PBSelectTargetFolder->toolTip(), ZuvadResize::PBSelectTargetFolderHelpTag);
        QVERIFY(ZuvadResize::PBSelectTargetFolderHelpTag.contains("\n   "));
        QCOMPARE(ZuvadBasic::URLHelpFileName.section('/', 3),
                 "Contents/Lumivane/" + ZuvadBasic::HelpFileName);
        QCOMPARE(ZuvadResize::StrUnits, QString("mm,inch,pixels"));
        const QStringList about = ZuvadBasic::AboutStr.split('\n');
        QCOMPARE(about.size(), 4);
        QVERIFY(about[1].startsWith(language == 0 ? "     Type" : "  Tapez"));
    }

    // The count and information lines are said again at the switch, not at the next recount; Qt's
    // own dialogs follow the program's language.
    void switchSaysTheLinesAgain() {
        QTemporaryDir dir;
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        MW& mw = MW::instance();
        const int index = testsupport::AddPictureFile(dir.path(), "a.png", picture);
        QVERIFY(index >= 0);
        mw.NbrImages = 1;
        mw.ListPict->SetListIndex(0);
        mw.LastRow = 0;
        mw.ShowPicture(index);
        QVERIFY(testsupport::WaitShown());
        mw.NumberOfSelected();
        setLanguage(1);
        QVERIFY2(mw.STNbrPict->text().contains(ZuvadResize::StrNbrImages),
                 qPrintable(mw.STNbrPict->text()));
        QVERIFY(mw.STNbrPict->text().contains(" images(s)"));
        QVERIFY(testsupport::WaitShown());
        QVERIFY2(mw.LabelPictInfos->text().contains(ZuvadResize::StrSize.trimmed()),
                 qPrintable(mw.LabelPictInfos->text()));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Annuler"));
        setLanguage(0);
        QVERIFY(mw.STNbrPict->text().contains(" pictures(s)"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
    }
    void switchingBackGivesTheFirstValues() {
        setLanguage(0);
        const QStringList english = snapshot();
        setLanguage(1);
        QVERIFY(snapshot() != english);
        setLanguage(0);
        QCOMPARE(snapshot(), english);
    }

    // A hand-edited preferences file: nothing is assigned, the current values are pushed again
    // and the language-independent stems are set anew.
    void unknownLanguageAssignsNoText() {
        setLanguage(1);
        ZuvadBasic::PBHeight = 0;
        setLanguage(2);
        QCOMPARE(ZuvadBasic::StrCancel, QString("Annuler"));
        QCOMPARE(FichierMenu()->title(), QString("&Fichier"));
        QCOMPARE(MenuOpen()->text(), QString("Ouvrir un dossier source"));
        QCOMPARE(ZuvadBasic::HelpFileName, QString("MacHelp"));
        QVERIFY(ZuvadBasic::URLHelpFileName.endsWith("/Contents/Lumivane/MacHelp"));
        QCOMPARE(ZuvadBasic::PBHeight, 20);
    }

    void cropButtonsFollowCropMode() {
        MW& mw = MW::instance();
        mw.ShowCatch = true;
        setLanguage(1);
        mw.ShowCatch = false;
        QCOMPARE(Tools::instance().BBCatch->toolTip(), QString("Quitter le mode capture"));
        QCOMPARE(Tools::instance().BBClip->toolTip(),
                 QString("Cliquez pour enregistrer la nouvelle image"));
        setLanguage(0);
        QCOMPARE(Tools::instance().BBCatch->toolTip(), QString("Start capture mode"));
    }

    // The launch timer reads a folder while the preferences dialog is up, a language chosen live
    // in it; its close box, used during the read, hides it at once (the window is activated) but
    // puts the former language back only once the read has ended, and no activation follows.
    // The window's lines then speak that language: the folder lines, the popups, the list's
    // heading.
    void aSwitchUndoneAfterAReadReachesTheWindowsLines_data() {
        QTest::addColumn<int>("former");
        QTest::newRow("English, French chosen live") << 0;
        QTest::newRow("French, English chosen live") << 1;
    }
    void aSwitchUndoneAfterAReadReachesTheWindowsLines() {
        QFETCH(int, former);
        setLanguage(former);
        QTemporaryDir dir;
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        for (const char* name : {"a.png", "b.png"})
            QVERIFY(picture.save(dir.filePath(name), "PNG"));
        MW& mw = MW::instance();
        mw.SerieChanged = false;
        holdNext(FileOp::Read, dir.filePath("b.png"));
        const auto release = qScopeGuard([] { releaseHeld(); });
        bool closedDuringTheRead = false;
        ModalScript script;
        script.expectDialog([&](QDialog* dialog) {
            auto& prefs = *static_cast<PrefsDlg*>(dialog);
            prefs.PPLangage->setCurrentIndex(1 - former);
            emit prefs.PPLangage->activated(1 - former);
            QCOMPARE(ZuvadBasic::Langage, 1 - former);
            QTimer closeBox;
            connect(&closeBox, &QTimer::timeout, this, [&] {
                if (heldCount() == 0 || !MW::ReadingFolder()) return;
                closeBox.stop();
                prefs.close();
                mw.Event_Activate(); // the window manager's, as the dialog goes
                closedDuringTheRead = true;
                releaseHeld();
            });
            closeBox.start(5);
            // Never held past a failure.
            QTimer watchdog;
            watchdog.setSingleShot(true);
            connect(&watchdog, &QTimer::timeout, this, [] { releaseHeld(); });
            watchdog.start(30000);
            mw.DoSelectSourceFolder(); // as the launch timer does
        });
        script.expectFolder(dir.path());
        App::instance()._AidePreferences_Action();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QVERIFY(closedDuringTheRead);
        QCOMPARE(ZuvadBasic::Langage, former);
        QCOMPARE(mw.ListPict->ListCount(), 2);
        const char* source = former == 0 ? "Source folder: " : "Répertoire source: ";
        QCOMPARE(mw.LBSourceDir->text(),
                 QString::fromUtf8(source) + platform::FolderItem(dir.path()).Name());
        QVERIFY2(mw.LBTargetDir->text().startsWith(ZuvadResize::StrTargetDir),
                 qPrintable(mw.LBTargetDir->text()));
        QCOMPARE(mw.PPMenuSizeChoice->itemText(0), ZuvadResize::StrPPMenuSizeChoice.split(',')[0]);
        QCOMPARE(mw.LabelGB->text(), ZuvadResize::StrContactSize);
        QCOMPARE(mw.ListPict->horizontalHeaderItem(1)->text(), ZuvadResize::StrPictName);
        // The read stored its folder while the other language was in force: the file keeps the
        // language put back, for the next start.
        App::instance().WaitForPreferences();
        QFile file(App::instance().PrefFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        QCOMPARE(lines.value(6), QString("Langage"));
        QCOMPARE(lines.value(7), QString::number(former));
        QCOMPARE(lines.value(11), dir.path());
    }
};

LUMIVANE_TEST_MAIN(TestLanguage)
#include "tst_language.moc"
