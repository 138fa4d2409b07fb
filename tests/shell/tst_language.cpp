// The language switch: texts in both languages, captions pushed into the menus, the main window,
// the palette and the dialogs, and a language number the program does not know.
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "heldinput/QueuedInput.h"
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
    // in it; Cancel, or the close box (which acts during a read), puts the former language back
    // at once. While the read still waits on a file, every line of the window speaks it: the
    // folder being read (before any picture of it is listed too), the count lines (the file
    // awaited named), the popups, the list's heading; once the read has ended, none goes back to
    // the language cancelled, and the preferences file keeps the language put back.
    void aSwitchUndoneDuringAReadReachesTheWindowAtOnce_data() {
        QTest::addColumn<int>("former");
        QTest::addColumn<QString>("by");
        QTest::addColumn<bool>("listed"); // a.png is, when the switch is undone
        for (const char* by : {"Cancel", "close box"}) {
            QTest::addRow("English, French chosen live, %s", by) << 0 << QString(by) << true;
            QTest::addRow("French, English chosen live, %s", by) << 1 << QString(by) << true;
        }
        QTest::addRow("English, French chosen live, nothing listed yet")
            << 0 << QString("close box") << false;
        QTest::addRow("French, English chosen live, nothing listed yet")
            << 1 << QString("Cancel") << false;
    }
    void aSwitchUndoneDuringAReadReachesTheWindowAtOnce() {
        QFETCH(int, former);
        QFETCH(QString, by);
        QFETCH(bool, listed);
        // The file the read waits on, which the count line names.
        const QString held = listed ? "b.png" : "a.png";
        setLanguage(former);
        QTemporaryDir dir;
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        for (const char* name : {"a.png", "b.png"})
            QVERIFY(picture.save(dir.filePath(name), "PNG"));
        const QString folderName = platform::FolderItem(dir.path()).Name();
        MW& mw = MW::instance();
        mw.SerieChanged = false;
        holdNext(FileOp::Read, dir.filePath("b.png"));
        if (!listed) holdNext(FileOp::Read, dir.filePath("a.png"));
        const auto release = qScopeGuard([] { releaseHeld(); });
        // The window's lines, and what they must say in the language standing.
        const auto lines = [&mw] {
            return QStringList{mw.LBSourceDir->text(),
                               mw.LBTargetDir->text().left(ZuvadResize::StrTargetDir.size()),
                               mw.STNbrSaved->text(),
                               mw.STNbrPict->text(),
                               mw.PPMenuSizeChoice->itemText(0),
                               mw.LabelGB->text(),
                               mw.ListPict->horizontalHeaderItem(1)->text()};
        };
        const auto spoken = [&folderName, &held, listed](bool reading) {
            return QStringList{ZuvadResize::StrSourceDir + folderName,
                               ZuvadResize::StrTargetDir,
                               reading && listed ? "1" + ZuvadResize::StrFilesLoaded : QString(),
                               reading ? ZuvadResize::StrWaitingFor + held
                                       : "2" + ZuvadResize::StrNbrImages + "/2" +
                                             ZuvadResize::StrSelected,
                               ZuvadResize::StrPPMenuSizeChoice.split(',')[0],
                               ZuvadResize::StrContactSize,
                               ZuvadResize::StrPictName};
        };
        QStringList duringTheRead, expectedDuringTheRead;
        int languageDuringTheRead = -1;
        ModalScript script;
        script.expectDialog([&](QDialog* dialog) {
            auto& prefs = *static_cast<PrefsDlg*>(dialog);
            prefs.PPLangage->setCurrentIndex(1 - former);
            emit prefs.PPLangage->activated(1 - former);
            QCOMPARE(ZuvadBasic::Langage, 1 - former);
            bool cancelled = false;
            QTimer steps;
            connect(&steps, &QTimer::timeout, this, [&] {
                // The read waits on the file held, the count line naming it.
                if (heldCount() == 0 || !MW::ReadingFolder() ||
                    mw.STNbrPict->text() != ZuvadResize::StrWaitingFor + held)
                    return;
                if (!std::exchange(cancelled, true)) {
                    if (by == "Cancel")
                        prefs.PBCancel->click();
                    else
                        heldinput::QueueCloseBox(&prefs);
                    return;
                }
                if (prefs.isVisible()) return;
                steps.stop();
                mw.Event_Activate(); // the window manager's, as the dialog goes
                // Before the read's next turn, which says its count line again.
                duringTheRead = lines();
                expectedDuringTheRead = spoken(true);
                languageDuringTheRead = ZuvadBasic::Langage;
                releaseHeld();
            });
            steps.start(5);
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
        QCOMPARE(languageDuringTheRead, former);
        QCOMPARE(duringTheRead, expectedDuringTheRead);
        const char* source = former == 0 ? "Source folder: " : "Répertoire source: ";
        QCOMPARE(duringTheRead.value(0), QString::fromUtf8(source) + folderName);
        // The read has ended: nothing went back to the language cancelled.
        QCOMPARE(ZuvadBasic::Langage, former);
        QCOMPARE(mw.ListPict->ListCount(), 2);
        QCOMPARE(lines(), spoken(false));
        // The read stored its folder while the other language was in force: the file keeps the
        // language put back, for the next start.
        App::instance().WaitForPreferences();
        QFile file(App::instance().PrefFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList stored = QString::fromUtf8(file.readAll()).split('\n');
        QCOMPARE(stored.value(6), QString("Langage"));
        QCOMPARE(stored.value(7), QString::number(former));
        QCOMPARE(stored.value(11), dir.path());
    }
};

LUMIVANE_TEST_MAIN(TestLanguage)
#include "tst_language.moc"
