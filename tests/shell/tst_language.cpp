// The language switch: texts in both languages, captions pushed into the menus, the main window,
// the palette and the dialogs, and a language number the program does not know.
#include "app/MainMenuBar.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "listedit/DlgAskOverWrite.h"
#include "listedit/DlgSearch.h"
#include "mainwindow/MW.h"
#include "platform/Canvas.h"
#include "platform/Label.h"
#include "platform/ModalScript.h"
#include "render/Tools.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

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
};

LUMIVANE_TEST_MAIN(TestLanguage)
#include "tst_language.moc"
