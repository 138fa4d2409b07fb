// The main window's form as designed, its opening and activation, its keys and its colour menu.
#include "app/App.h"
#include "app/EditNum.h"
#include "app/ZuvadBasic.h"
#include "crop/Selection.h"
#include "mainwindow/MW.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>

using namespace platform;

// The slots run in the order they are declared and all share the one MW::instance(), so each test
// starts from the state the earlier ones left. The opening test runs before App's Event_Open,
// which the first activation test calls. Tests that change CurrentUnit or ContactSizeChoice set
// them back to 0 at their end.
class TestForm : public QObject {
    Q_OBJECT

    static QStringList items(QComboBox* popup) {
        // Texts are collected in index order, so comparing with a QStringList checks both the
        // entries and their order. An empty popup gives an empty list.
        QStringList list;
        for (int i = 0; i < popup->count(); ++i)
            list << popup->itemText(i);
        return list;
    }

private slots:
    void initTestCase() {
        // The window alone, as the start routine makes it before the application's opening.
        MW::instance();
    }

    // One row per control, tagged with its object name so that a failure names the control. The
    // rectangles are in client-area coordinates.
    void controlsStandWhereDesigned_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        const struct {
            const char* name;
            QRect rect;
        } design[] = {
            {"GBSize", {20, 587, 369, 170}},
            {"CnvPrt", {264, 614, 107, 134}},
            {"STMaxSize", {30, 626, 225, 32}},
            {"STInUnits", {38, 710, 80, 20}},
            {"PPUnits", {121, 709, 122, 20}},
            {"STPixels", {145, 677, 41, 20}},
            {"UDMaxSize", {121, 676, 13, 23}},
            {"EFMaxSize", {38, 676, 80, 22}},
            {"ListPict", {20, 132, 369, 411}},
            {"PBSelectSourceFolder", {20, 15, 180, 20}},
            {"MyCanvas", {494, 156, 500, 333}},
            {"STNbrPict", {30, 555, 359, 20}},
            {"PBSelectTargetFolder", {207, 15, 188, 20}},
            {"PBPrint", {494, 14, 408, 20}},
            {"PPMenuSelection", {20, 53, 188, 20}},
            {"PPMenuSizeChoice", {212, 52, 188, 20}},
            {"CBNamesOption", {914, 13, 20, 20}},
            {"LBSourceDir", {20, 80, 367, 20}},
            {"ProgressBar1", {494, 53, 408, 20}},
            {"LBTargetDir", {20, 107, 367, 20}},
            {"LabelGB", {27, 582, 204, 20}},
            {"LabelCB", {935, 13, 163, 20}},
            {"STNbrSaved", {601, 80, 180, 20}},
            {"LabelPictInfos", {412, 733, 589, 20}},
        };
        for (const auto& d : design)
            QTest::newRow(d.name) << QString(d.name) << d.rect;
    }
    void controlsStandWhereDesigned() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QWidget* client = MW::instance().centralWidget();
        // findChild searches recursively, so controls inside GBSize are found as well. It returns
        // null when no child has that name, and then QVERIFY fails the row.
        auto* control = client->findChild<QWidget*>(name);
        QVERIFY(control);
        // Client-area coordinates, also for the group box's children.
        QCOMPARE(QRect(control->mapTo(client, QPoint(0, 0)), control->size()), geometry);
    }

    // Checks the state as designed, before any event has run.
    void designStateAndTimers() {
        MW& mw = MW::instance();
        QCOMPARE(mw.STPixels->text(), QString("Pixels"));
        // The count text ends with a newline, and the comparison needs it.
        QCOMPARE(mw.STNbrPict->text(), QString("0 images\n"));
        QVERIFY(mw.ProgressBar1->isHidden());
        QVERIFY(!mw.PPMenuSelection->isEnabled());
        QVERIFY(!mw.PPMenuSizeChoice->isEnabled());
        QVERIFY(!mw.CBNamesOption->isEnabled());
        // These two colours are the starting point that the colour-menu tests later replace with
        // the inverse of the chosen window colour.
        QCOMPARE(mw.LBSourceDir->TextColor(), QColor(0xFF, 0xFF, 0x00));
        QCOMPARE(mw.STNbrSaved->TextColor(), QColor(0, 0, 0));
        // TimerColor repeats every 100 ms. TimerLaunch fires once, after 10000 ms.
        QCOMPARE(mw.TimerColor->interval(), 100);
        QVERIFY(!mw.TimerColor->isSingleShot());
        QCOMPARE(mw.TimerYoda->interval(), 100);
        QCOMPARE(mw.TimerLaunch->interval(), 10000);
        QVERIFY(mw.TimerLaunch->isSingleShot());
    }

    // EFMaxSize already holds 142, accepts only integers and is capped at 500. The list has four
    // columns, and the third has width 0.
    void openingSetsUpFieldColumnsAndCorners() {
        MW& mw = MW::instance();
        // Before the application's opening the texts are still empty and ScalePrint is 0.
        QCOMPARE(mw.LengthMM, 0.0);
        QCOMPARE(mw.EFMaxSize->text(), QString("142"));
        QCOMPARE(mw.EFMaxSize->MaxValue, 500.0);
        QVERIFY(mw.EFMaxSize->OnlyInteger);
        QCOMPARE(mw.ListPict->ColumnCount(), 4);
        QCOMPARE(mw.ListPict->ColumnWidths(), QString("23,307,0,23"));
        // Before activation the two middle headings between S and O are still empty.
        QCOMPARE(mw.ListPict->InitialValue(), QString("S\t\t\tO"));
        QVERIFY(mw.DestinationFolder.isNull());
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.LabelPictInfos->text(), QString());
    }

    void firstActivationFillsTheLanguageParts() {
        App::instance().Event_Open();
        MW& mw = MW::instance();
        // The spies are made before Event_Activate, so any currentIndexChanged emitted while the
        // three popups are refilled is counted.
        QSignalSpy units(mw.PPUnits, &QComboBox::currentIndexChanged);
        QSignalSpy selection(mw.PPMenuSelection, &QComboBox::currentIndexChanged);
        QSignalSpy size(mw.PPMenuSizeChoice, &QComboBox::currentIndexChanged);
        mw.Event_Activate();
        QCOMPARE(items(mw.PPUnits), QStringList({"mm", "inch", "pixels"}));
        QCOMPARE(mw.PPUnits->currentIndex(), 0);
        QCOMPARE(items(mw.PPMenuSelection), QStringList({"Select all", "Select none"}));
        QCOMPARE(mw.PPMenuSelection->currentIndex(), 0);
        QCOMPARE(mw.PPMenuSizeChoice->currentIndex(), 0);
        QCOMPARE(mw.LabelGB->text(), QString("Contact Print Size"));
        QCOMPARE(mw.GBSize->title(), QString());
        // Activation fills the second heading. The third heading stays empty.
        QCOMPARE(mw.ListPict->InitialValue(), QString("S\tPicture name\t\tO"));
        QCOMPARE(mw.LBSourceDir->text(), QString("Source folder: none"));
        // No picture loaded: the known target folder is not shown.
        QCOMPARE(mw.LBTargetDir->text(), QString("Target folder: none"));
        // Refilling the popups is no choice of the user's.
        QCOMPARE(units.count() + selection.count() + size.count(), 0);
    }

    void laterActivationKeepsTheChoices() {
        MW& mw = MW::instance();
        // Choices stored as 1 are set before the second activation, which must show them in the
        // popups rather than reset them to the first entries.
        mw.CurrentUnit = 1;
        mw.ContactSizeChoice = 1;
        mw.EFMaxSize->setText("300");
        QSignalSpy selection(mw.PPMenuSelection, &QComboBox::currentIndexChanged);
        mw.Event_Activate();
        QCOMPARE(mw.PPUnits->currentIndex(), 1);
        QCOMPARE(mw.PPMenuSizeChoice->currentIndex(), 1);
        QCOMPARE(mw.EFMaxSize->text(), QString("300"));
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.APt[0]->X, 10);
        QCOMPARE(selection.count(), 0);
        // Setting both back to 0 leaves later tests with the first entries.
        mw.CurrentUnit = 0;
        mw.ContactSizeChoice = 0;
    }

    void cropKeysAreDealtWithOutsideCropMode_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("handled");
        // QChar(13) and QChar(27) are the carriage-return and escape characters. Only these two
        // report handled, and a plain letter returns false.
        QTest::newRow("Return") << QString(QChar(13)) << true;
        QTest::newRow("Escape") << QString(QChar(27)) << true;
        QTest::newRow("letter") << "a" << false;
    }
    void cropKeysAreDealtWithOutsideCropMode() {
        QFETCH(QString, key);
        QFETCH(bool, handled);
        // Crop mode is switched off explicitly because the window's state carries over between
        // rows.
        MW::instance().ShowCatch = false;
        QCOMPARE(MW::instance().Event_KeyDown(key), handled);
    }

    // The file is removed only after pending preference writes finish, so an earlier write cannot
    // recreate it. Its presence afterwards then shows that this choice wrote it.
    void windowColourGivesLabelsItsInverseAndIsWritten() {
        MW& mw = MW::instance();
        App::instance().WaitForPreferences();
        QFile::remove(App::instance().PrefFile);
        ModalScript script;
        // Worked example: the inverse of 0x32,0x19,0x00 is 0xFF-0x32=0xCD, 0xFF-0x19=0xE6 and
        // 0xFF-0x00=0xFF. The window text colour and both labels must take this inverse.
        script.expectColor(QColor(0x32, 0x19, 0x00));
        mw.Event_ContextualMenuAction("windowcolor");
        QVERIFY(script.done());
        QCOMPARE(mw.TextColor, QColor(0xCD, 0xE6, 0xFF));
        QCOMPARE(mw.LBSourceDir->TextColor(), QColor(0xCD, 0xE6, 0xFF));
        QCOMPARE(mw.STNbrSaved->TextColor(), QColor(0xCD, 0xE6, 0xFF));
        QVERIFY(mw.HasBackColor());
        // Waiting again means the file is checked only after the write caused by the choice has
        // finished.
        App::instance().WaitForPreferences();
        QVERIFY(QFile::exists(App::instance().PrefFile));
    }

    void cancelledWindowColourTurnsTheBackgroundOff() {
        MW& mw = MW::instance();
        ModalScript script;
        // std::nullopt answers the picker as cancelled. For the window colour this turns the
        // background off rather than keeping the previous one.
        script.expectColor(std::nullopt);
        mw.Event_ContextualMenuAction("windowcolor");
        QVERIFY(!mw.HasBackColor());
        QVERIFY(!mw.WinHasBackColor);
        QVERIFY(testsupport::WaitShown());
        // With no background, the info label's text goes back to black.
        QCOMPARE(mw.LabelPictInfos->TextColor(), QColor(0, 0, 0));
    }

    void cancelledTextColourWritesNothing() {
        MW& mw = MW::instance();
        App::instance().WaitForPreferences();
        // The file is removed here as well, so any file found at the end could only come from the
        // cancelled text colour.
        QFile::remove(App::instance().PrefFile);
        const QColor before = mw.TextColor;
        ModalScript script;
        script.expectColor(std::nullopt);
        mw.Event_ContextualMenuAction("statcolor");
        QVERIFY(script.done());
        QCOMPARE(mw.TextColor, before);
        App::instance().WaitForPreferences();
        QVERIFY(!QFile::exists(App::instance().PrefFile));
    }

    // The first entry of the built menu is a submenu. Its first action carries the same
    // "windowcolor" data that the window-colour tests pass to Event_ContextualMenuAction.
    void contextualMenuOffersBothColours() {
        QMenu base;
        MW::instance().Event_ConstructContextualMenu(&base);
        QMenu* entry = base.actions().first()->menu();
        QCOMPARE(base.actions().first()->text(), QString("Color choice"));
        QCOMPARE(entry->actions().at(0)->data().toString(), QString("windowcolor"));
        QCOMPARE(entry->actions().at(1)->text(), QString("Text color"));
    }
};

LUMIVANE_TEST_MAIN(TestForm)
#include "tst_form.moc"
