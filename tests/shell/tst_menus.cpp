// The menu bar: its items with their shortcuts and kinds, what the menu state shows, hides,
// enables and disables, and commands reaching their targets.
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

using namespace platform;

// Slots run in declaration order and share one main window: initTestCase builds it,
// openCommandReadsTheFolder loads the three pictures that selectAllFollowsTheFirstRow then relies
// on, so reordering or skipping slots changes what later ones see.
class TestMenus : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Each URL handed to the openUrl hook, in order; helpAndQuitCommands clears it before
    // triggering help, so its count of one belongs to that command alone.
    QList<QUrl> m_opened;
    // Counts calls to the quit hook, which replaces exiting, so the process keeps running; it is
    // compared as a difference because earlier slots may already have raised it.
    int m_quits = 0;
    // File paths handed to the click hook, one entry per click.
    QStringList m_clicks;

    // Separators are actions too, so they appear in the list under their object names, in menu
    // order.
    static QStringList names(QMenu* menu) {
        QStringList n;
        for (QAction* item : menu->actions())
            n << item->objectName();
        return n;
    }

private slots:
    // Three 40x30 gray PNGs, p0 to p2, give the open command a folder of exactly three pictures,
    // which is the NbrImages of 3 checked later.
    void initTestCase() {
        for (int i = 0; i < 3; ++i) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            QVERIFY(picture.save(m_dir.filePath(QString("p%1.png").arg(i))));
        }
        // Returning true reports success to the caller while only recording the URL.
        hooks().openUrl = [this](const QUrl& url) {
            m_opened << url;
            return true;
        };
        hooks().quit = [this] { ++m_quits; };
        hooks().click = [this](const QString& file) { m_clicks << file; };
        // The script lives through the whole start-up, so any dialog raised inside Start goes
        // through it.
        ModalScript script;
        Startup::Start();
        // Stopping the launch timer keeps its folder chooser from opening in the middle of later
        // slots.
        MW::instance().TimerLaunch->stop();
        QVERIFY(script.done());
    }

    void barLivesInTheMainWindow() {
        // The bar under test is the main window's own bar, the same singleton the other slots
        // search.
        QCOMPARE(MW::instance().menuBar(), &MainMenuBar::instance());
        // Order matters: the separators sit between the open/save group, the picture commands, and
        // the printer options and quit.
        QCOMPARE(names(FichierMenu()),
                 QStringList({"MenuOpen", "MenuSave", "UntitledSeparator0", "MenuCrop",
                              "MenuChangesDates", "MenuDelete", "MenuRename", "MenuRenameAll",
                              "MenuSelectByName", "MenuSelectByModif", "MenuPrevious", "MenuNext",
                              "UntitledSeparator", "FilePrtOptions", "FileQuit"}));
        QCOMPARE(names(EditMenu()),
                 QStringList({"EditUndo", "UntitledMenu1", "EditCut", "EditCopy", "EditPaste",
                              "EditEffacer", "UntitledMenu0", "EditSelectAll"}));
        QCOMPARE(names(AideMenu()),
                 QStringList({"AideHelp", "AidePreferences", "AideApropos", "MenuCheckUpdate"}));
    }

    // The role is kept as an int so rows can hold plain NoRole items and platform roles alike; an
    // empty QKeySequence means no shortcut, and two items share AboutRole.
    void shortcutsAndKinds_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<int>("role");
        const int plain = QAction::NoRole;
        QTest::newRow("open") << "MenuOpen" << QKeySequence("Ctrl+O") << plain;
        QTest::newRow("rename all") << "MenuRenameAll" << QKeySequence("Ctrl+Shift+R") << plain;
        QTest::newRow("lower-case f") << "MenuSelectByName" << QKeySequence("Ctrl+F") << plain;
        QTest::newRow("minus") << "MenuPrevious" << QKeySequence(Qt::CTRL | Qt::Key_Minus) << plain;
        QTest::newRow("equals") << "MenuNext" << QKeySequence(Qt::CTRL | Qt::Key_Equal) << plain;
        QTest::newRow("printer options") << "FilePrtOptions" << QKeySequence() << plain;
        QTest::newRow("quit") << "FileQuit" << QKeySequence("Ctrl+Q") << int(QAction::QuitRole);
        QTest::newRow("help") << "AideHelp" << QKeySequence(Qt::Key_F1) << plain;
        QTest::newRow("preferences")
            << "AidePreferences" << QKeySequence() << int(QAction::PreferencesRole);
        QTest::newRow("about") << "AideApropos" << QKeySequence() << int(QAction::AboutRole);
        QTest::newRow("update") << "MenuCheckUpdate" << QKeySequence() << int(QAction::AboutRole);
        QTest::newRow("copy") << "EditCopy" << QKeySequence("Ctrl+C") << plain;
    }
    // findChild searches the whole bar by object name; the QVERIFY stops a renamed item with a
    // plain failure before the null pointer is used.
    void shortcutsAndKinds() {
        QFETCH(QString, item);
        QFETCH(QKeySequence, shortcut);
        QFETCH(int, role);
        QAction* action = MainMenuBar::instance().findChild<QAction*>(item);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), shortcut);
        QCOMPARE(int(action->menuRole()), role);
    }

    // Each row sets NbrImages, the current row (-1 for none), the checked count, the unsaved flag
    // and whether a printer exists, then lists the governed items expected visible and the
    // controls expected enabled, both in the order they are checked in.
    void menuState_data() {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<int>("checked");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("printer");
        // Shown items, then the enabled controls.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("enabled");
        // With no pictures nothing governed shows and every control is off, even with changes
        // pending and a printer present.
        QTest::newRow("empty list")
            << 0 << 0 << 0 << true << true << QStringList{} << QStringList{};
        QTest::newRow("one picture, checked and current")
            << 1 << 0 << 1 << false << false
            << QStringList{"MenuChangesDates", "MenuCrop", "MenuDelete", "MenuSelectByName",
                           "EditSelectAll"}
            << QStringList{"PBSelectTargetFolder", "PPMenuSelection", "PPMenuSizeChoice"};
        // Against the one-picture row, three pictures add MenuNext, MenuPrevious and both rename
        // items, and the printer plus two checked pictures add PBPrint and CBNamesOption.
        QTest::newRow("two checked with a printer")
            << 3 << 1 << 2 << false << true
            << QStringList{"MenuChangesDates", "MenuCrop",         "MenuDelete",
                           "MenuNext",         "MenuPrevious",     "MenuRename",
                           "MenuRenameAll",    "MenuSelectByName", "EditSelectAll"}
            << QStringList{"PBSelectTargetFolder", "PBPrint", "CBNamesOption", "PPMenuSelection",
                           "PPMenuSizeChoice"};
        QTest::newRow("two pictures, none checked, changed")
            << 2 << 0 << 0 << true << true
            << QStringList{"MenuChangesDates",  "MenuCrop",         "MenuDelete", "MenuRenameAll",
                           "MenuSelectByModif", "MenuSelectByName", "MenuSave",   "EditSelectAll"}
            << QStringList{"PPMenuSelection"};
        // With LastRow at -1 the per-picture items (dates, crop, delete, rename, select by name)
        // stay hidden while navigation, save and select-all remain.
        QTest::newRow("no current row")
            << 2 << -1 << 2 << true << false
            << QStringList{"MenuNext", "MenuPrevious", "MenuSave", "EditSelectAll"}
            << QStringList{"PBSelectTargetFolder", "PPMenuSelection", "PPMenuSizeChoice"};
    }
    void menuState() {
        QFETCH(int, pictures);
        QFETCH(int, lastRow);
        QFETCH(int, checked);
        QFETCH(bool, changed);
        QFETCH(bool, printer);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, enabled);
        MW& mw = MW::instance();
        App& app = App::instance();
        // The guard copies the printer flag before it changes and resets the counters and the
        // changed flag on every exit, a failed QCOMPARE included, so later slots start from an
        // empty, unchanged list.
        const auto restore = qScopeGuard([&, was = app.PrinterExist] {
            app.PrinterExist = was;
            mw.NbrImages = mw.NbrSelectedPictures = mw.LastRow = 0;
            mw.SerieChanged = false;
        });
        mw.NbrImages = pictures;
        mw.LastRow = lastRow;
        mw.NbrSelectedPictures = checked;
        mw.SerieChanged = changed;
        app.PrinterExist = printer;
        // The menus and controls are recomputed only here, from the fields just set.
        app.UpdateMenus();

        // Only these items are compared; walking them in this fixed order lets the collected list
        // be compared directly against the expected one.
        const QStringList governed{"MenuChangesDates", "MenuCrop",          "MenuDelete",
                                   "MenuNext",         "MenuPrevious",      "MenuRename",
                                   "MenuRenameAll",    "MenuSelectByModif", "MenuSelectByName",
                                   "MenuSave",         "EditSelectAll"};
        QStringList actuallyShown;
        for (const QString& name : governed)
            if (MainMenuBar::instance().findChild<QAction*>(name)->isVisible())
                actuallyShown << name;
        QCOMPARE(actuallyShown, shown);

        const std::pair<QWidget*, QString> controls[] = {
            {mw.PBSelectTargetFolder, "PBSelectTargetFolder"},
            {mw.PBPrint, "PBPrint"},
            {mw.CBNamesOption, "CBNamesOption"},
            {mw.PPMenuSelection, "PPMenuSelection"},
            {mw.PPMenuSizeChoice, "PPMenuSizeChoice"}};
        QStringList actuallyEnabled;
        for (const auto& [control, name] : controls)
            if (control->isEnabled()) actuallyEnabled << name;
        QCOMPARE(actuallyEnabled, enabled);
        // The target-folder button stays on screen even when disabled.
        QVERIFY(!mw.PBSelectTargetFolder->isHidden());
        // Never touched; never disabled beyond what hiding does to an item.
        QVERIFY(MenuOpen()->isVisible() && FilePrtOptions()->isVisible());
        // Every action under the bar counts here, separators and items outside the governed list
        // included.
        for (QAction* item : MainMenuBar::instance().findChildren<QAction*>())
            QCOMPARE(item->isEnabled(), item->isVisible());
    }

    void openCommandReadsTheFolder() {
        ModalScript script;
        // The chooser raised by the open command is answered with the folder of three pictures.
        script.expectFolder(m_dir.path());
        MenuOpen()->trigger();
        QVERIFY(script.done());
        MW& mw = MW::instance();
        QCOMPARE(mw.NbrImages, 3);
        QVERIFY(MenuRenameAll()->isVisible()); // the menus followed the reading
    }

    // The first row decides the direction; the count and the menus follow the new marks.
    void selectAllFollowsTheFirstRow() {
        MW& mw = MW::instance();
        QCOMPARE(mw.NbrImages, 3);
        // All three rows start checked, then row 0 is cleared; since row 0 is unchecked,
        // select-all checks every row, giving 3.
        mw.SetSelected(true);
        mw.ListPict->SetCellCheck(0, 0, false);
        EditSelectAll()->trigger();
        QCOMPARE(mw.NumberOfSelected(), 3);
        QVERIFY(mw.ListPict->CellCheck(2, 0));
        // Now row 0 is checked, so the second trigger clears every row, the count drops to 0 and
        // the target-folder button turns off, as in the empty-list row.
        EditSelectAll()->trigger();
        QVERIFY(!mw.ListPict->CellCheck(0, 0) && !mw.ListPict->CellCheck(2, 0));
        QCOMPARE(mw.NbrSelectedPictures, 0);
        QVERIFY(!mw.PBSelectTargetFolder->isEnabled());
    }

    void helpAndQuitCommands() {
        m_opened.clear();
        ModalScript script;
        AideHelp()->trigger();
        QVERIFY(script.done());
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_opened.first().toLocalFile().endsWith("MacHelpLumivaneEnglish.pdf"));
        // Clearing the unsaved flag before quitting keeps the check down to one call of the quit
        // hook.
        MW::instance().SerieChanged = false;
        const int before = m_quits;
        MainMenuBar::instance().findChild<QAction*>("FileQuit")->trigger();
        QCOMPARE(m_quits, before + 1);
    }

    // Each Click reaches the hook, and ClickSound holds the same path that was played.
    void clickPlaysTheBundleSound() {
        m_clicks.clear();
        ZuvadBasic::Click();
        ZuvadBasic::Click();
        QCOMPARE(m_clicks.size(), 2);
        QVERIFY(m_clicks.first().endsWith("click.wav"));
        QCOMPARE(ZuvadBasic::ClickSound, m_clicks.first());
    }
};

LUMIVANE_TEST_MAIN(TestMenus)
#include "tst_menus.moc"
