// What the program carries in its Resources folder (pictures, click sound, help documents) and
// the machine's network identity.
#include "app/App.h"
#include "app/BundlePictures.h"
#include "app/ZuvadBasic.h"
#include "platform/ModalScript.h"
#include "platform/Sound.h"
#include "platform/System.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>

using namespace platform;

// init points the resources folder back at the shipped one and clears m_opened before every slot,
// so a slot that switches to the empty folder affects only itself.
class TestResources : public QObject {
    Q_OBJECT
    QString m_shipped;
    // An empty folder used in place of the resources folder; slots that copy or create files in it
    // remove or rely on them deliberately.
    QTemporaryDir m_empty;
    QList<QUrl> m_opened;
    // Never reset, so it counts clicks across the whole run; it is checked only in the first slot.
    int m_clicks = 0;

    // The lambda keeps its own copy of the folder path, so the hook stays valid after the argument
    // goes away.
    void useResources(const QString& folder) {
        hooks().resourcesFolder = [folder] { return folder; };
    }

private slots:
    void initTestCase() {
        // Read before any slot replaces the hook, so it stays the real shipped folder for the
        // whole run.
        m_shipped = ResourcesFolderPath();
        hooks().openUrl = [this](const QUrl& url) {
            m_opened << url;
            return true;
        };
        hooks().click = [this](const QString&) { ++m_clicks; };
    }
    void init() {
        useResources(m_shipped);
        m_opened.clear();
    }

    // Looked for once per run: missing at the first use, missing for good.
    void missingClickStaysSilentForTheRun() {
        // As the first slot, this Click is the run's first lookup: it finds nothing, and the file
        // copied in afterwards is never looked for.
        useResources(m_empty.path());
        ZuvadBasic::Click();
        QVERIFY(QFile::copy(m_shipped + "click.wav", m_empty.filePath("click.wav")));
        ZuvadBasic::Click();
        QCOMPARE(m_clicks, 0);
        QVERIFY(Bundle::click().isEmpty());
        // Removing the copy leaves the folder empty for the slots that depend on files being
        // absent.
        QVERIFY(QFile::remove(m_empty.filePath("click.wav")));
    }

    void everyPictureIsShipped() {
        const char* names[] = {"FlyingTree",
                               "Icon128",
                               "IconCopy28x28",
                               "IconPasteEnabled28x28",
                               "IconPasteDisabled28x28",
                               "IconeOriginal28x28",
                               "IconeSepia28x28",
                               "IconeGray28x28",
                               "IconeRotateLeft28x28",
                               "IconeRotateRight28x28",
                               "IconeInverser28x28",
                               "IconeDarker28x28",
                               "IconeLighter28x28",
                               "IconeSharper28x28",
                               "IconeBlur28x28",
                               "IconeRotateContinuous28x28",
                               "IconeFlipHor28x28",
                               "IconeFlipVer28x28",
                               "IconeUpArrow48x48",
                               "IconeDownArrow48x48",
                               "IconeContrastFort28x28",
                               "IconeContrastFaible28x28",
                               "IconeDelete32x32",
                               "IconeCatch48x48",
                               "CropTool32x32",
                               "IconeClock48x48",
                               "IconeTakeAShot48x48",
                               "IconeCopy28x28",
                               "IconeCopyDisabled28x28",
                               "IconePasteEnabled28x28",
                               "IconePasteDisabled28x28",
                               "IconeTouch20x20",
                               "IconeUntouch20x20",
                               "Yoda128",
                               "Yoda128Mask"};
        // Fixing the count makes any added or dropped name in the table fail here rather than go
        // unnoticed.
        QCOMPARE(std::size(names), std::size_t(35));
        for (const char* name : names)
            QVERIFY2(!Bundle::Picture(name).isNull(), name);
        QCOMPARE(Bundle::Picture("Yoda128").size(), QSize(128, 128));
        QCOMPARE(Bundle::Picture("Yoda128Mask").size(), QSize(128, 128));
    }

    void pictureLoadedOnceAndLookedForAgainWhenMissing() {
        const QImage first = Bundle::Picture("IconeRotateContinuous28x28");
        // Equal cache keys mean the second call returns the same image data instead of loading it
        // again.
        QCOMPARE(Bundle::Picture("IconeRotateContinuous28x28").cacheKey(), first.cacheKey());
        // Kept even when the folder goes away later.
        useResources(m_empty.path());
        QCOMPARE(Bundle::Picture("IconeRotateContinuous28x28").cacheKey(), first.cacheKey());
        // Unlike the click sound, a missing picture is not remembered as missing: once the PNG
        // exists, the next call finds it.
        QVERIFY(Bundle::Picture("ShellTestPicture").isNull());
        QImage(4, 4, QImage::Format_RGB32).save(m_empty.filePath("ShellTestPicture.png"));
        QVERIFY(!Bundle::Picture("ShellTestPicture").isNull());
    }

    // The real player on a machine without sound: returns at once and reports nothing.
    void playingWithoutASoundDevice() {
        // The two plays of the shipped sound and the one of a file that does not exist must all
        // return without blocking or failing; processing events lets any queued work run.
        PlayWave(m_shipped + "click.wav");
        PlayWave(m_shipped + "click.wav");
        PlayWave(m_empty.filePath("none.wav"));
        QCoreApplication::processEvents();
    }

    // Language 0 is English and 1 French; the message column is compared only when the help file
    // is missing.
    void help_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("message");
        QTest::newRow("English, present") << 0 << true << QString();
        QTest::newRow("French, present") << 1 << true << QString();
        QTest::newRow("English, missing") << 0 << false
                                          << "Unable to find file MacHelpLumivaneEnglish.pdf.\nTry "
                                             "to locate the file on the web.";
        QTest::newRow("French, missing") << 1 << false
                                         << "Impossible de trouver le fichier "
                                            "MacHelpLumivaneFrench.pdf.\nEssai pour localiser le "
                                            "fichier sur le web.";
    }
    void help() {
        QFETCH(int, language);
        QFETCH(bool, present);
        QFETCH(QString, message);
        // HelpFileName, read below, depends on the language set here, since the English and French
        // rows name different files.
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        if (!present) useResources(m_empty.path());
        ModalScript script;
        // A missing help file must raise exactly one message, answered Ok.
        if (!present) script.expectMessage(AnswerOk);
        App::instance().DoHelp();
        QVERIFY(script.done());
        // One URL is opened either way: the local document when present, the web location
        // otherwise.
        QCOMPARE(m_opened.size(), 1);
        const QString name = ZuvadBasic::HelpFileName;
        if (present) {
            QCOMPARE(m_opened.first(),
                     QUrl::fromLocalFile(m_shipped + "Documentation Mac/" + name));
            QVERIFY(QFile::exists(m_opened.first().toLocalFile()));
        } else {
            QCOMPARE(script.requests().first().text, message);
            // The message must come as the caution kind with a single Ok button.
            QCOMPARE(script.requests().first().code, int(MsgCautionOk));
            QCOMPARE(m_opened.first(), QUrl(ZuvadBasic::URLHelpFileName));
            QVERIFY(m_opened.first().toString().endsWith("/Contents/Lumivane/" + name));
        }
        // Putting the language back to English leaves the later slots with the default names.
        ZuvadBasic::Langage = 0;
        ZuvadBasic::SetLangage();
    }

    void networkIdentity_data() {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("address");
        QTest::newRow("first with an address")
            << QStringList{"0.0.0.0", "192.168.1.20", "10.0.0.5"} << true << "192.168.1.20";
        QTest::newRow("no interface") << QStringList{} << true << "???.???.???.???";
        QTest::newRow("only empty addresses")
            << QStringList{"0.0.0.0", "0.0.0.0"} << true << "???.???.???.???";
        QTest::newRow("not connected") << QStringList{"192.168.1.20"} << false << "???.???.???.???";
    }
    void networkIdentity() {
        QFETCH(QStringList, addresses);
        QFETCH(bool, connected);
        QFETCH(QString, address);
        // Both hooks are replaced per row, so each row sees only its own addresses and connection
        // state.
        hooks().networkAddresses = [addresses] { return addresses; };
        hooks().networkConnected = [connected] { return connected; };
        App::instance().GetNetworkInterface();
        QCOMPARE(App::instance().IPAdress, address);
    }
};

LUMIVANE_TEST_MAIN(TestResources)
#include "tst_resources.moc"
