// The about box: its lines in each language, the address or its placeholder, the site link shown
// only with a network, the stacking of the lower lines, and the two links.
#include "app/App.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/Label.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "prefs/AboutDlg.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QPushButton>
#include <QSysInfo>
#include <QTextEdit>
#include <QTimer>

using namespace platform;

// Each test reaches the program's version, network and link opening only through the hooks set in
// initTestCase, which read these fields.
class TestAbout : public QObject {
    Q_OBJECT
    QStringList m_addresses;
    // Value returned by the networkConnected hook; false until a test sets it, so the program
    // starts offline.
    bool m_connected = false;
    // Every URL handed to the openUrl hook, in call order; the hook always reports success.
    QList<QUrl> m_opened;

    // The About command as the user runs it; check looks at the box while it is shown.
    void ShowAbout(const std::function<void(AboutDlg&)>& check) {
        // The script waits for the next modal dialog, runs check on it while it is shown, then
        // presses Ok to close it.
        ModalScript script;
        script.expectDialog([&](QDialog* d) {
            check(*static_cast<AboutDlg*>(d));
            // Ok is clicked from inside the script, so the box is closed before the About action
            // returns.
            static_cast<AboutDlg*>(d)->PBOk->click();
        });
        // The About action is expected to return false; done() then confirms the expected dialog
        // really appeared.
        QVERIFY(!App::instance()._AideApropos_Action());
        QVERIFY(script.done());
        QVERIFY(!AboutDlg::instance().isVisible());
    }

private slots:
    void initTestCase() {
        // Version 2.1.3 build 7, which the texts test reads back as "Version 2.1.3 Build(7)".
        hooks().version = [] { return VersionInfo{2, 1, 3, 7}; };
        // The lambdas capture this, so a later change to m_addresses or m_connected is seen at the
        // next read.
        hooks().networkAddresses = [this] { return m_addresses; };
        hooks().networkConnected = [this] { return m_connected; };
        hooks().openUrl = [this](const QUrl& url) {
            m_opened << url;
            return true;
        };
        // The hooks are installed before start-up so the program reads the stubbed values; with
        // m_connected still false the site link starts hidden.
        QVERIFY(testsupport::StartProgram());
        MW::instance().TimerYoda->stop();
        // Created hidden at start, offline here: no site link.
        QVERIFY(AboutDlg::exists());
        QVERIFY(!AboutDlg::instance().isVisible());
        QVERIFY(AboutDlg::instance().STURL->isHidden());
    }

    void network_data() {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("ipLine");
        QTest::newRow("first real address") << QStringList{"0.0.0.0", "192.168.1.20", "10.0.0.5"}
                                            << true << "Local IP adress:192.168.1.20";
        QTest::newRow("no address but connected")
            << QStringList{"0.0.0.0"} << true << "Local IP adress:???.???.???.???";
        // Offline gives the placeholder even though a real address is listed.
        QTest::newRow("offline") << QStringList{"192.168.1.20"} << false
                                 << "Local IP adress:???.???.???.???";
    }
    void network() {
        QFETCH(QStringList, addresses);
        QFETCH(bool, connected);
        QFETCH(QString, ipLine);
        m_addresses = addresses;
        m_connected = connected;
        // Re-reads the hooks; the box shows what this call found, so it must follow the two
        // assignments above.
        App::instance().GetNetworkInterface();
        ShowAbout([&](AboutDlg& d) {
            QCOMPARE(d.STLocalIP->text(), ipLine);
            // The site link and the update line both follow the connection state.
            QCOMPARE(d.STURL->isVisible(), connected);
            QCOMPARE(d.STUpdate->isVisible(), connected);
            // The lower lines keep their places whether the link shows or not.
            QCOMPARE(d.STemailTo->y(), 377);
            QCOMPARE(d.STmailName->y(), 395);
            QCOMPARE(d.STSystem->y(), 420);
            QCOMPARE(d.STSystemName->y(), 445);
            // Ok button and box height are fixed too, e.g. the button at y 477 with height 20
            // inside a box 517 high.
            QCOMPARE(d.PBOk->geometry(), QRect(131, 477, 80, 20));
            QCOMPARE(d.height(), 517);
            QVERIFY(d.STmailName->isVisible());
        });
    }

    void texts_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("aboutStart");
        QTest::newRow("English") << 0 << "About Lumivane..."
                                 << "For updates, visit the site:"
                                 << "     Lumivane is an application";
        QTest::newRow("French") << 1 << "À propos de Lumivane..."
                                << "Pour les mises à jour visiter le site:"
                                << "     Lumivane est une application";
    }
    void texts() {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, update);
        QFETCH(QString, aboutStart);
        // 0 selects English and 1 French, as in the data rows; SetLangage applies the choice.
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        m_connected = false;
        App::instance().GetNetworkInterface();
        ShowAbout([&](AboutDlg& d) {
            QCOMPARE(d.windowTitle(), title);
            QCOMPARE(d.STVersion->text(), QString("Version 2.1.3 Build(7)"));
            // section(':', 1) keeps only the text after the first colon, so the label's wording in
            // either language does not matter.
            QCOMPARE(d.STLocalIP->text().section(':', 1), QString("???.???.???.???"));
            QCOMPARE(d.STUpdate->text(), update);
            QVERIFY(d.EFAbout->toPlainText().startsWith(aboutStart));
            // Three line breaks, i.e. four lines of about text.
            QCOMPARE(d.EFAbout->toPlainText().count('\n'), 3);
            QCOMPARE(d.STCopyright->text(), ZuvadBasic::STCopyrightText);
            // The same in every language.
            QCOMPARE(d.STemailTo->text(),
                     QString("Anregungen und Anmerkungen schreiben Sie bitte an:"));
            QCOMPARE(d.PBOk->text(), QString("Ok"));
            QCOMPARE(d.STmailName->text(), QString("The Lumivane authors"));
            QCOMPARE(d.STSystemName->text(), QSysInfo::prettyProductName());
            QVERIFY(d.STSystem->text().contains(QSysInfo::kernelVersion()));
            // Whatever was typed into the about text is replaced at the next showing.
            d.EFAbout->setPlainText("typed");
        });
        // A second showing proves the "typed" text was replaced.
        ShowAbout([&](AboutDlg& d) { QVERIFY(d.EFAbout->toPlainText().startsWith(aboutStart)); });
        // English is restored so later tests see the default language.
        ZuvadBasic::Langage = 0;
        ZuvadBasic::SetLangage();
    }

    void linksOpenAndKeepTheBoxOpen() {
        m_opened.clear();
        ShowAbout([&](AboutDlg& d) {
            // Clicking either label goes through the openUrl hook and is recorded in m_opened,
            // without closing the box.
            QTest::mouseClick(d.STURL, Qt::LeftButton);
            QTest::mouseClick(d.STmailName, Qt::LeftButton);
            QVERIFY(d.isVisible());
            // Hovering the link shows a pointing hand; leaving it restores the arrow.
            d.STURL_MouseEnter();
            QCOMPARE(d.STURL->cursor().shape(), Qt::PointingHandCursor);
            d.STURL_MouseExit();
            QCOMPARE(d.STURL->cursor().shape(), Qt::ArrowCursor);
        });
        // Site first, then mail, matching the click order.
        QCOMPARE(m_opened,
                 (QList<QUrl>{QUrl(ZuvadBasic::VantorSiteURL), QUrl(ZuvadBasic::VantorSiteMail)}));
        QVERIFY(ZuvadBasic::VantorSiteURL.endsWith("/index.html"));
        QVERIFY(ZuvadBasic::VantorSiteMail.startsWith("mailto:"));
    }
};

LUMIVANE_TEST_MAIN(TestAbout)
#include "tst_about.moc"
