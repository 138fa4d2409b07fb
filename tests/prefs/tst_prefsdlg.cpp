// The preferences dialog and the Preferences command: the fields loaded from the application,
// units, arrows and Ok, the live language switch and Cancel, and what Ok applies and writes.
#include "app/App.h"
#include "app/EditNum.h"
#include "app/MainMenuBar.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "platform/UpDownArrows.h"
#include "prefs/PrefsDlg.h"
#include "prefs/SparkleModule.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace platform;

namespace {

// Runs the Preferences command; act is what the user does in the dialog.
void RunPreferences(const std::function<void(PrefsDlg&)>& act) {
    // The dialog check runs inside the script's callback, so a failing QCOMPARE in act returns
    // only from that lambda. Likewise QVERIFY here returns only from this helper, and the calling
    // test goes on to its own checks.
    ModalScript script;
    script.expectDialog([&](QDialog* d) { act(*static_cast<PrefsDlg*>(d)); });
    App::instance()._AidePreferences_Action();
    QVERIFY(script.done());
}

// Reads the preferences file as a list of lines after waiting on the application. A file that
// cannot be opened gives an empty list, so a before/after comparison still holds when nothing was
// written. Tests index the list with value(n), which gives an empty string past the end rather
// than failing.
QStringList PreferencesLines() {
    App::instance().WaitForPreferences();
    QFile f(App::instance().PrefFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n');
}

// Writes the three fields straight into App, bypassing the dialog and Ok, so setting up a row
// never touches the preferences file.
void SetApp(double longueur, int unit, int orientation) {
    App& app = App::instance();
    app.Longueur = longueur;
    app.Unit = unit;
    app.Orientation = orientation;
}

// One user action in the dialog: "up", "down", "inch", "mm", or "type:<text>".
void Act(PrefsDlg& d, const QString& action) {
    // Unknown actions do nothing. "type:" goes through setText, so the field's own checks run as
    // they would on entry: "type:120" sets "120", and mid(5) drops the five-character prefix. The
    // arrows are driven by emitting their signals.
    if (action == "up")
        emit d.UpDownArrows2->Up();
    else if (action == "down")
        emit d.UpDownArrows2->Down();
    else if (action == "inch")
        d.RBInch->click();
    else if (action == "mm")
        d.RBmm->click();
    else if (action.startsWith("type:"))
        d.EFLongueur->setText(action.mid(5));
}

// Qt emits activated only on user interaction, not on setCurrentIndex. The signal is therefore
// emitted by hand so the dialog's language handler runs as if the user had picked the entry.
void ChooseLanguage(PrefsDlg& d, int index) {
    d.PPLangage->setCurrentIndex(index);
    emit d.PPLangage->activated(index);
}

} // namespace

// m_printer is what the printerExists hook answers, so each test decides whether a printer is seen
// by the next DefaultPrinter call.
class TestPrefsDlg : public QObject {
    Q_OBJECT
    bool m_printer = false;

private slots:
    // The hooks are installed before StartProgram so that the start itself already sees no printer
    // and no network.
    void initTestCase() {
        hooks().printerExists = [this] { return m_printer; };
        hooks().networkConnected = [] { return false; };
        QVERIFY(testsupport::StartProgram());
        MW::instance().TimerYoda->stop();
        MW::instance().Event_Activate(); // fills the unit popup with the texts the start-up set
    }

    // Qt runs init before every test function and every data row. Resetting the language to
    // English (0), the update box and the printer here keeps a French or printer row from leaking
    // into the next one.
    void init() {
        ZuvadBasic::Langage = 0;
        ZuvadBasic::SetLangage();
        SparkleModule::CheckAtStart = false;
        m_printer = false;
        App::instance().PrinterExist = false;
    }

    // Unit 0 is millimetres and 1 inches. Orientation 1 is portrait, and every other value shows
    // landscape.
    void fieldsFromApp_data() {
        QTest::addColumn<double>("longueur");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unitLabel");
        QTest::addColumn<bool>("portrait");
        QTest::newRow("mm, portrait") << 109.0 << 0 << 1 << "109.00"
                                      << "(in mm)" << true;
        // 109 mm / 25.4 = 4.2913 inches, shown with three decimals as 4.291; millimetres are shown
        // with two, as 109.00.
        QTest::newRow("inches, landscape") << 109.0 << 1 << 2 << "4.291"
                                           << "(in inches)" << false;
        // Any orientation but portrait shows landscape.
        QTest::newRow("orientation 0") << 109.0 << 0 << 0 << "109.00"
                                       << "(in mm)" << false;
        QTest::newRow("orientation 3") << 109.0 << 0 << 3 << "109.00"
                                       << "(in mm)" << false;
        // A length typed in inches far above the millimetre maximum loads without a warning.
        QTest::newRow("beyond the maximum") << 25400.0 << 0 << 1 << "25400.00"
                                            << "(in mm)" << true;
    }
    // CheckAtStart is set true before opening, so the update box loads ticked; after Cancel it
    // must still be true.
    void fieldsFromApp() {
        QFETCH(double, longueur);
        QFETCH(int, unit);
        QFETCH(int, orientation);
        QFETCH(QString, text);
        QFETCH(QString, unitLabel);
        QFETCH(bool, portrait);
        SetApp(longueur, unit, orientation);
        SparkleModule::CheckAtStart = true;
        // The file is read before the dialog opens, so the Cancel check compares against the file
        // as it stood.
        const QStringList before = PreferencesLines();
        RunPreferences([&](PrefsDlg& d) {
            QCOMPARE(d.windowTitle(), QString("Preferences"));
            QCOMPARE(d.EFLongueur->text(), text);
            // The field's last accepted text starts equal to the loaded text. That is what a
            // rejected entry falls back to, as the "a letter puts the shown text back" row shows.
            QCOMPARE(d.EFLongueur->LastOkStr, text);
            QCOMPARE(d.STUnits->text(), unitLabel);
            QCOMPARE(d.RBmm->isChecked(), unit == 0);
            QCOMPARE(d.RBInch->isChecked(), unit == 1);
            QCOMPARE(d.CBPortrait->isChecked(), portrait);
            QCOMPARE(d.CBLandscape->isChecked(), !portrait);
            QCOMPARE(d.PPLangage->currentText(), QString("English"));
            QVERIFY(d.CBUpdAtStart->isChecked());
            QCOMPARE(d.CBUpdAtStart->pos(), QPoint(35, 122));
            QCOMPARE(d.CBUpdAtStart->text(), QString("Check for updates at start"));
            QCOMPARE(d.Line1->size(), QSize(500, 1));
            d.PBCancel->click();
        });
        // Cancel applies nothing and writes nothing.
        QCOMPARE(App::instance().Longueur, longueur);
        QCOMPARE(App::instance().Orientation, orientation);
        QVERIFY(SparkleModule::CheckAtStart);
        QCOMPARE(PreferencesLines(), before);
    }

    // result is App::Longueur in millimetres after Ok. Rows in inches expect the shown value times
    // 25.4, because Ok converts what is displayed, not the length that was loaded.
    void editAndOk_data() {
        QTest::addColumn<double>("longueur");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("result"); // App::Longueur after Ok
        QTest::addColumn<int>("resultUnit");
        QTest::newRow("mm untouched") << 109.0 << 0 << ""
                                      << "109.00" << 109.0 << 0;
        // Ok takes the inches shown, not the length passed in.
        QTest::newRow("inches untouched") << 109.0 << 1 << ""
                                          << "4.291" << 4.291 * 25.4 << 1;
        QTest::newRow("up in mm") << 109.0 << 0 << "up"
                                  << "109.50" << 109.5 << 0;
        // Ok stores 4.311 × 25.4 = 109.4994 mm, not 109.5, so the stored length keeps the rounding
        // of the display.
        QTest::newRow("up in inches") << 109.0 << 1 << "up"
                                      << "4.311" << 4.311 * 25.4 << 1;
        // The arrows keep the length within 1 to 1000 mm: 999.8 + 0.5 = 1000.3 comes back to 1000,
        // and 1.3 − 0.5 = 0.8 becomes 1 in the next row.
        QTest::newRow("up stops at 1000") << 999.8 << 0 << "up"
                                          << "1000.00" << 1000.0 << 0;
        QTest::newRow("down stops at 1") << 1.3 << 0 << "down"
                                         << "1.00" << 1.0 << 0;
        QTest::newRow("down at 1 stays") << 1.0 << 0 << "down"
                                         << "1.00" << 1.0 << 0;
        // A loaded 25400 mm, shown unchecked, is brought down to the 1000 mm maximum by the first
        // arrow press.
        QTest::newRow("up brings a huge length back") << 25400.0 << 0 << "up"
                                                      << "1000.00" << 1000.0 << 0;
        // The arrows and the unit buttons start from the length, dropping what was typed.
        QTest::newRow("typed, then up") << 109.0 << 0 << "type:120,up"
                                        << "109.50" << 109.5 << 0;
        // The typed 120 is dropped: the inch value is 109 / 25.4 shown as 4.291, and Ok stores
        // 4.291 × 25.4.
        QTest::newRow("typed, then inches") << 109.0 << 0 << "type:120,inch"
                                            << "4.291" << 4.291 * 25.4 << 1;
        QTest::newRow("inches to mm") << 109.0 << 1 << "mm"
                                      << "109.00" << 109.0 << 0;
        QTest::newRow("typed in mm") << 109.0 << 0 << "type:120"
                                     << "120" << 120.0 << 0;
        // Typed inches are converted on Ok: 5 × 25.4 = 127 mm.
        QTest::newRow("typed in inches") << 109.0 << 1 << "type:5"
                                         << "5" << 127.0 << 1;
        // A typed 0 is kept as 0, although the arrows never go below 1.
        QTest::newRow("typed 0") << 109.0 << 0 << "type:0"
                                 << "0" << 0.0 << 0;
        QTest::newRow("a letter puts the shown text back") << 109.0 << 0 << "type:x"
                                                           << "109.00" << 109.0 << 0;
    }
    // Orientation is fixed at portrait. SkipEmptyParts makes the empty actions string run no
    // action.
    void editAndOk() {
        QFETCH(double, longueur);
        QFETCH(int, unit);
        QFETCH(QString, actions);
        QFETCH(QString, shown);
        QFETCH(double, result);
        QFETCH(int, resultUnit);
        SetApp(longueur, unit, 1);
        RunPreferences([&](PrefsDlg& d) {
            for (const QString& a : actions.split(',', Qt::SkipEmptyParts))
                Act(d, a);
            QCOMPARE(d.EFLongueur->text(), shown);
            QCOMPARE(d.STUnits->text(), resultUnit == 0 ? QString("(in mm)") : "(in inches)");
            d.PBOk->click();
        });
        App& app = App::instance();
        // The app's own inch conversion may differ from 4.291 * 25.4 in its last bits, hence the
        // explicit tolerance instead of QCOMPARE.
        QVERIFY(qAbs(app.Longueur - result) < 1e-9);
        QCOMPARE(app.Unit, resultUnit);
        // Ok derives the scale from the length: 109 mm gives 109 / 500 = 0.218. QCOMPARE on
        // doubles compares fuzzily.
        QCOMPARE(app.Scale, app.Longueur / 500.0);
    }

    // Typing 2000 in mm is rewritten at once to the maximum with three decimals, unlike the two
    // decimals the arrows show. The warning is answered with Ok, and the clamped 1000 is what gets
    // stored.
    void aboveMaximumWarnsAndKeepsIt() {
        SetApp(109.0, 0, 1);
        ModalScript script;
        script.expectDialog([](QDialog* d) {
            auto& dlg = *static_cast<PrefsDlg*>(d);
            dlg.EFLongueur->setText("2000");
            QCOMPARE(dlg.EFLongueur->text(), QString("1000.000"));
            dlg.PBOk->click();
        });
        script.expectMessage(AnswerOk);
        App::instance()._AidePreferences_Action();
        QVERIFY(script.done());
        // Requests are kept in the order made: index 0 is the preferences dialog, index 1 the
        // warning box.
        const ModalRequest& box = script.requests().at(1);
        QCOMPARE(box.text, QString("This value should be less than 1000.000"));
        QCOMPARE(box.title, QString("Warning!"));
        QCOMPARE(box.code, 48);
        QCOMPARE(App::instance().Longueur, 1000.0);
    }

    // Trace from portrait (1): clicking the ticked portrait box moves to landscape (2), clicking
    // landscape returns to portrait (1), and the last click on portrait leaves landscape, which Ok
    // stores as 2.
    void orientationBoxesStayExclusive() {
        SetApp(109.0, 0, 1);
        RunPreferences([](PrefsDlg& d) {
            d.CBPortrait->click(); // the ticked box: the other one takes over
            QCOMPARE(d.Orientation, 2);
            QVERIFY(d.CBLandscape->isChecked() && !d.CBPortrait->isChecked());
            d.CBLandscape->click();
            QCOMPARE(d.Orientation, 1);
            QVERIFY(d.CBPortrait->isChecked() && !d.CBLandscape->isChecked());
            d.CBPortrait->click();
            d.PBOk->click();
        });
        QCOMPARE(App::instance().Orientation, 2);
    }

    void languageSwitchesLive_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Cancel brings English back") << false;
        QTest::newRow("Ok keeps French and writes it") << true;
    }
    // Choosing French retranslates the dialog and the menu items at once, before Ok or Cancel.
    // Cancel must undo it everywhere, including the update module's error text; Ok must keep it
    // and write it.
    void languageSwitchesLive() {
        QFETCH(bool, ok);
        SetApp(109.0, 0, 1);
        const QStringList before = PreferencesLines();
        RunPreferences([&](PrefsDlg& d) {
            ChooseLanguage(d, 1);
            QCOMPARE(ZuvadBasic::Langage, 1);
            QCOMPARE(d.windowTitle(), QString("Préférences"));
            QCOMPARE(d.GBScaling->title(), QString("Étalonnage de l'écran"));
            QCOMPARE(d.STUnits->text(), QString("(en mm)"));
            QCOMPARE(d.RBInch->text(), QString("pouces"));
            QCOMPARE(d.CBLandscape->text(), QString("Paysage"));
            QCOMPARE(d.PPLangage->itemText(0), QString("Anglais"));
            QCOMPARE(d.PPLangage->currentIndex(), 1);
            QCOMPARE(d.PBCancel->text(), QString("Annuler"));
            QCOMPARE(d.CBUpdAtStart->text(), QString("Vérifier les mises à jour au démarrage"));
            QCOMPARE(MenuCheckUpdate()->text(), QString("Vérifier les mises à jour"));
            QCOMPARE(AidePreferences()->text(), QString("Préférences..."));
            // Nothing else in the dialog moves.
            QCOMPARE(d.EFLongueur->text(), QString("109.00"));
            QVERIFY(d.CBPortrait->isChecked());
            // Unticked because init set CheckAtStart false; the language switch leaves the other
            // fields as loaded.
            QVERIFY(!d.CBUpdAtStart->isChecked());
            (ok ? d.PBOk : d.PBCancel)->click();
        });
        QCOMPARE(ZuvadBasic::Langage, ok ? 1 : 0);
        QCOMPARE(AidePreferences()->text(), ok ? QString("Préférences...") : "Preferences...");
        QCOMPARE(SparkleModule::StrSparkleInitError,
                 ok ? QString("Echec à l'initialisation de Sparkle")
                    : "Failed to initialize Sparkle");
        const QStringList after = PreferencesLines();
        // The language is the eighth line of the file (index 7). On Cancel the file must not
        // change at all.
        if (ok)
            QCOMPARE(after.value(7), QString("1"));
        else
            QCOMPARE(after, before);

        // The next showing speaks the language in force and switches nothing by itself.
        RunPreferences([&](PrefsDlg& d) {
            QCOMPARE(d.windowTitle(), ok ? QString("Préférences") : "Preferences");
            // Opening and cancelling again must not change Langage, so the popup's index only
            // reflects the language in force.
            QCOMPARE(d.PPLangage->currentIndex(), ok ? 1 : 0);
            d.PBCancel->click();
        });
        QCOMPARE(ZuvadBasic::Langage, ok ? 1 : 0);
    }

    // Every combination of printer and orientation is run, because the printable size comes from
    // the printer's page layout when there is one and from fixed sizes otherwise.
    void okAppliesAndWrites_data() {
        QTest::addColumn<bool>("printer");
        QTest::addColumn<int>("orientation");
        QTest::newRow("no printer, landscape") << false << 2;
        QTest::newRow("no printer, portrait") << false << 1;
        QTest::newRow("printer, landscape") << true << 2;
        QTest::newRow("printer, portrait") << true << 1;
    }
    void okAppliesAndWrites() {
        QFETCH(bool, printer);
        QFETCH(int, orientation);
        App& app = App::instance();
        MW& mw = MW::instance();
        // The starting orientation is the opposite of the target, so the click below really
        // changes it: target 2 starts from 1 and clicks the landscape box. Unit 1 loads 109 mm as
        // 4.291 inches.
        SetApp(109.0, 1, orientation == 2 ? 1 : 2);
        m_printer = printer;
        // DefaultPrinter asks the hook again, so PrinterExist follows m_printer before the dialog
        // opens.
        app.DefaultPrinter();
        QCOMPARE(app.PrinterExist, printer);
        // Set to 500 so that the 5000 checked after Ok shows that Ok resets it.
        mw.EFMaxSize->MaxValue = 500.0;
        const int unitBefore = mw.CurrentUnit;

        ModalScript script;
        script.expectDialog([&](QDialog* d) {
            auto& dlg = *static_cast<PrefsDlg*>(d);
            (orientation == 2 ? dlg.CBLandscape : dlg.CBPortrait)->click();
            // init left the box unticked, so this click ticks it.
            dlg.CBUpdAtStart->click();
            dlg.PBOk->click();
        });
        app._AidePreferences_Action();
        // The update box takes effect at the next start: no box, no check now.
        QVERIFY(script.done());

        QCOMPARE(app.Orientation, orientation);
        QVERIFY(SparkleModule::CheckAtStart);
        const bool landscape = orientation == 2;
        if (printer) {
            QCOMPARE(app.PtrSp->pageLayout().orientation() == QPageLayout::Landscape, landscape);
            const QRect printable = app.PtrSp->pageLayout().paintRectPoints();
            // With a printer, the printable size in pixels is the size of the layout's paint
            // rectangle in points.
            QCOMPARE(QSize(app.PrintableWidthInPixels, app.PrintableHeightInPixels),
                     printable.size());
            QCOMPARE(app.PrintableWidthInPixels > app.PrintableHeightInPixels, landscape);
            QCOMPARE(mw.CurrentUnit, 1);
            QCOMPARE(mw.PPUnits->currentIndex(), 1);
        } else {
            QCOMPARE(QSize(app.PrintableWidthInPixels, app.PrintableHeightInPixels),
                     landscape ? QSize(783, 559) : QSize(559, 783));
            // Without a printer, 554 is the shorter fixed side 559 minus 5, the same rule checked
            // below for both cases.
            QCOMPARE(app.MaxSizeInPixels, 554);
            QCOMPARE(mw.CurrentUnit, unitBefore); // the unit popup follows a printer only
        }
        QCOMPARE(app.MaxSizeInPixels,
                 std::min(app.PrintableWidthInPixels, app.PrintableHeightInPixels) - 5);
        QCOMPARE(mw.EFMaxSize->MaxValue, 5000.0);

        const QStringList lines = PreferencesLines();
        // 109 / 25.4 is shown as 4.291, and Ok stores 4.291 × 25.4 = 108.9914 mm, written with
        // five decimals.
        QCOMPARE(lines.value(3), QString("108.99140")); // 4.291 inches
        QCOMPARE(lines.value(5), QString("1"));
        QCOMPARE(lines.value(9), QString::number(orientation));
        QCOMPARE(lines.value(14), QString("CheckAtStart"));
        QCOMPARE(lines.value(15), QString("true"));
        // The hook is set back to no printer and DefaultPrinter is called again, so the page
        // layout chosen here does not reach later rows. init resets only the flag, not the layout.
        m_printer = false;
        app.PrinterExist = false;
        app.Orientation = 1;
        app.DefaultPrinter();
    }
};

LUMIVANE_TEST_MAIN(TestPrefsDlg)
#include "tst_prefsdlg.moc"
