// Every window and dialog of the program, in English and in French, at the designed size: each
// label, button, check box, popup and field shows its whole text, in a font that is the same on
// every machine.
#include "app/App.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "controls/TPB.h"
#include "dates/DlgAskDate.h"
#include "dates/DlgDate.h"
#include "dates/WChangeDate.h"
#include "listedit/DlgAskOverWrite.h"
#include "mainwindow/MW.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "prefs/AboutDlg.h"
#include "prefs/PrefsDlg.h"
#include "render/Tools.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"
#include "support/TextFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace platform;
using testsupport::CutTexts;

namespace {

// Sets the language number first, since SetLangage only applies whatever ZuvadBasic::Langage
// holds; the data rows use 0 for English and 1 for French.
void SetLanguage(int language) {
    ZuvadBasic::Langage = language;
    ZuvadBasic::SetLangage();
}

// Resizes the main window so that its client area gets the designed size.
bool SetDesignedSize() {
    MW& mw = MW::instance();
    // Adds the frame's share (window size less central widget size) so that the client area, not
    // the whole window, comes out at 1021 x 777; with a window of 800 x 600 around a 780 x 560
    // client area, the window is resized to 1041 x 817.
    mw.resize(QSize(1021, 777) + (mw.size() - mw.centralWidget()->size()));
    // The new size may not be in place at once, so events are processed until it is; false when it
    // never arrives within qWaitFor's timeout.
    return QTest::qWaitFor([&] { return mw.Width() == 1021 && mw.Height() == 777; });
}

} // namespace

class TestTextFit : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Gathers every cut text found in one data row, so that cleanup can list them all together
    // instead of stopping at the first one.
    QStringList m_cut;

    // Each line is prefixed with when, such as "French month: ", so that the report shows which
    // language and which step produced the cut.
    void Check(const QWidget* window, const QString& when) {
        for (const QString& line : CutTexts(window))
            m_cut << when + ": " + line;
    }

private slots:
    void initTestCase() {
        // A fixed font makes text widths the same on every machine; the message names the package
        // that provides the font.
        QVERIFY2(testsupport::UseFixedFont(9), "DejaVu Sans (fonts-dejavu-core) is missing");
        // A deep folder, so that the information line has a long path to show.
        const QString folder =
            m_dir.filePath("Photographies de vacances/Été 2014 en Bretagne et en Normandie/"
                           "Les plus belles vues de la côte sauvage");
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < 3; ++i) {
            QImage picture(60, 40, QImage::Format_RGB32);
            picture.fill(QColor(40 * i, 120, 200));
            QVERIFY(picture.save(folder + QString("/Une photo au nom assez long %1.png").arg(i)));
        }
        QVERIFY(testsupport::UseShippedResources());
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        // Silences beeps so that no sound is made while dialogs are driven.
        hooks().beep = [] {};
        ModalScript script;
        Startup::Start();
        MW& mw = MW::instance();
        mw.TimerLaunch->stop();
        // The script answers the folder chooser that DoSelectSourceFolder opens with the deep
        // folder, whose three pictures are then listed.
        script.expectFolder(folder);
        mw.DoSelectSourceFolder();
        QVERIFY(script.done());
        QCOMPARE(mw.NbrImages, 3);
        QVERIFY(SetDesignedSize());
    }

    // Runs after each data row: it resets the language to English for the next row, prints the
    // gathered lines as warnings, and fails the row if there were any.
    void cleanup() {
        SetLanguage(0);
        for (const QString& line : m_cut)
            qWarning().noquote() << line;
        const bool whole = m_cut.isEmpty();
        m_cut.clear();
        QVERIFY2(whole, "some texts are cut (listed above)");
    }

    void everyWindowShowsWholeTexts_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("French") << 1;
    }
    void everyWindowShowsWholeTexts() {
        QFETCH(int, language);
        SetLanguage(language);
        MW& mw = MW::instance();
        const QString lang = language == 0 ? "English" : "French";
        Check(&mw, lang);
        QVERIFY(Tools::instance().isVisible());
        Check(&Tools::instance(), lang);

        // Each expectation is registered before the call that opens its dialog, and its callback
        // checks the dialog while it is showing.
        ModalScript script;
        script.expectDialog([&](QDialog* d) { Check(d, lang); });
        App::instance()._AidePreferences_Action();
        script.expectDialog([&](QDialog* d) { Check(d, lang); });
        App::instance()._AideApropos_Action();

        // The file-dates window, the date dialog over it and the year and month prompts over
        // that; a date chosen shows in the window's new-date label.
        script.expectDialog([&](QDialog* w) {
            Check(w, lang);
            // Registered inside the window's callback, before PBModification opens the date
            // dialog; the year and month prompts are nested the same way, one level deeper.
            script.expectDialog([&](QDialog* d) {
                Check(d, lang);
                script.expectDialog([&](QDialog* ask) { Check(ask, lang + " year"); });
                DlgDate::instance().STYear_MouseDown();
                script.expectDialog([&](QDialog* ask) { Check(ask, lang + " month"); });
                DlgDate::instance().STMonth_MouseDown();
                DlgDate::instance().PBOk->click();
            });
            static_cast<WChangeDate*>(w)->PBModification->click();
            Check(w, lang + " date chosen");
            static_cast<WChangeDate*>(w)->PBCancel->click();
        });
        mw.ChangesDates();

        script.expectDialog([&](QDialog* d) { Check(d, lang); });
        mw.SelectByNames();
        script.expectDialog([&](QDialog* d) { Check(d, lang); });
        mw.RenameThisRow();
        script.expectDialog([&](QDialog* d) { Check(d, lang); });
        mw.DeleteThisRow();
        // On failure, the message lists the requests the script did not expect.
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));

        DlgAskOverWrite& overwrite = DlgAskOverWrite::instance();
        // This dialog is shown directly rather than through the script; its question is filled in
        // as it would be for one of the test folder's pictures saved as a JPEG.
        overwrite.STQuesion->setText(ZuvadResize::StrTheFile + "Une photo au nom assez long 1.jpg" +
                                     ZuvadResize::StrAlreadyExist);
        overwrite.show();
        Check(&overwrite, lang);
        overwrite.hide();
    }
};

LUMIVANE_TEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
