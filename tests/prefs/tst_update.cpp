// The update module: its start with the updater present or missing, the menu check with and
// without a network, the updater's log entries, and the texts in both languages. No update feed is
// configured, so the menu check says plainly, in the user's language, that nothing is checked,
// never that an update was found or that the program is up to date; the start says nothing.
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/Label.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "platform/Updater.h"
#include "prefs/AboutDlg.h"
#include "prefs/SparkleModule.h"
#include "support/TestMain.h"

#include <QAction>
#include <QTimer>

using namespace platform;

namespace {

const QString kNothingChecked = "This version of Lumivane does not check for updates: no update "
                                "address is set, so nothing was checked.";
const QString kNothingCheckedFr =
    QString::fromUtf8("Cette version de Lumivane ne vérifie pas les mises à jour : aucune adresse "
                      "de mise à jour n'est définie, rien n'a été vérifié.");

QStringList logged;

void keepLog(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtInfoMsg) logged << message;
}

QStringList BoxTexts(const ModalScript& script) {
    QStringList texts;
    for (const ModalRequest& r : script.requests()) {
        // Every box of the module informs: the information icon and title.
        if (r.code != MsgNote || r.title != ZuvadBasic::Information)
            texts << "not a note: " + r.text;
        texts << r.text;
    }
    return texts;
}

} // namespace

class TestUpdate : public QObject {
    Q_OBJECT
    bool m_connected = false;
    bool m_loads = true;

    // Runs the start of the module with the given answers and the expected boxes.
    QStringList Start(bool checkAtStart, int boxes) {
        SparkleModule::CheckAtStart = checkAtStart;
        ModalScript script;
        for (int i = 0; i < boxes; ++i)
            script.expectMessage(AnswerOk);
        SparkleModule::InitSparkle();
        if (!script.done()) return {"boxes differ", BoxTexts(script).join('|')};
        return BoxTexts(script);
    }

private slots:
    void initTestCase() {
        hooks().networkConnected = [this] { return m_connected; };
        hooks().networkAddresses = [] { return QStringList{"10.1.2.3"}; };
        Updater::SetFrameworkLoader([this](const FolderItem&) { return m_loads; });
        ModalScript script; // no check at start unless asked for
        Startup::Start();
        QVERIFY(script.done());
        MW::instance().TimerLaunch->stop();
        MW::instance().TimerYoda->stop();
        QVERIFY(SparkleModule::gSparkleOn);
        QCOMPARE(MenuCheckUpdate()->text(), QString("Check for update"));
    }

    void cleanupTestCase() { Updater::SetFrameworkLoader({}); }

    void init() {
        ZuvadBasic::Langage = 0;
        ZuvadBasic::SetLangage();
    }

    void start_data() {
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("checkAtStart");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("ready");
        QTest::newRow("present, no check") << true << false << QStringList() << true;
        // Nothing to check, so nothing to say at start.
        QTest::newRow("present, check") << true << true << QStringList() << true;
        QTest::newRow("missing, no check")
            << false << false << QStringList{"Failed to initialize Sparkle"} << false;
        QTest::newRow("missing, check")
            << false << true << QStringList{"Failed to initialize Sparkle"} << false;
    }
    void start() {
        QFETCH(bool, loads);
        QFETCH(bool, checkAtStart);
        QFETCH(QStringList, boxes);
        QFETCH(bool, ready);
        m_loads = loads;
        MenuCheckUpdate()->setVisible(false);
        QCOMPARE(Start(checkAtStart, boxes.size()), boxes);
        QCOMPARE(SparkleModule::gSparkleOn, ready);
        QVERIFY(!ready || SparkleModule::Sparkle);
        // Only a start that reached its end shows the item; a failed one leaves it as it was.
        QCOMPARE(MenuCheckUpdate()->isVisible(), ready);
        MenuCheckUpdate()->setVisible(true);
    }

    void menuCheck_data() {
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("boxes");
        const QString notice = "If the web link you seem blocked, during the audit of updates, "
                               "click the menu Lumivane";
        const QString offline =
            "You are not connected to a network.\nYou cannot check for update...";
        QTest::newRow("offline, ready") << true << false << 0 << QStringList{kNothingChecked};
        QTest::newRow("offline, missing") << false << false << 0 << QStringList{offline};
        QTest::newRow("offline, French")
            << false << false << 1
            << QStringList{"Vous n'êtes pas connectés à un réseau.\nVous ne pouvez vérifier les "
                           "mises à jour..."};
        QTest::newRow("online, ready") << true << true << 0 << QStringList{kNothingChecked};
        QTest::newRow("online, ready, French")
            << true << true << 1 << QStringList{kNothingCheckedFr};
        QTest::newRow("online, missing")
            << false << true << 0 << QStringList{notice, "Failed to initialize Sparkle"};
        QTest::newRow("online, missing, French")
            << false << true << 1
            << QStringList{"Si la liaison web vous parait bloquée, durant la vérification des "
                           "mises à jour, cliquez sur le menu Lumivane",
                           "Echec à l'initialisation de Sparkle"};
    }
    void menuCheck() {
        QFETCH(bool, loads);
        QFETCH(bool, connected);
        QFETCH(int, language);
        QFETCH(QStringList, boxes);
        m_loads = loads;
        m_connected = false;
        Start(false, loads ? 0 : 1);
        // The address as the start found it offline; a failed check online reads it again.
        App::instance().GetNetworkInterface();
        QVERIFY(AboutDlg::instance().STURL->isHidden());
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        m_connected = connected;

        ModalScript script;
        for (int i = 0; i < boxes.size(); ++i)
            script.expectMessage(AnswerOk);
        QVERIFY(App::instance()._MenuCheckUpdate_Action());
        QVERIFY(script.done());
        QCOMPARE(BoxTexts(script), boxes);
        const bool reread = connected && !loads;
        QCOMPARE(App::instance().IPAdress, reread ? QString("10.1.2.3") : "???.???.???.???");
        QCOMPARE(!AboutDlg::instance().STURL->isHidden(), reread);
        // The menu check changes nothing in the module.
        QCOMPARE(SparkleModule::gSparkleOn, loads);
    }

    void updaterEventsGoToTheLog() {
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepLog);
        TSUUpdater updater;
        Updater& events = updater; // as the updater raises them
        events.didFindValidUpdate({"Lumivane 2.2", "2.2", "MC0CFQ=="});
        events.didFinishLoadingAppcast({});
        events.updaterDidNotFindUpdate();
        events.willInstallUpdate({"Lumivane 2.2", "2.2", "MC0CFQ=="});
        qInstallMessageHandler(previous);
        QCOMPARE(logged, (QStringList{"didFindValidUpdate", "Title: Lumivane 2.2", "Version: 2.2",
                                      "DSA Signature: MC0CFQ==", "didFinishLoadingAppcast",
                                      "updaterDidNotFindUpdate", "willInstallUpdate"}));
    }
};

LUMIVANE_TEST_MAIN(TestUpdate)
#include "tst_update.moc"
