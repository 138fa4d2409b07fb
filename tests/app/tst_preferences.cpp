// The preferences file: its 24-line layout, reading by position with version gates, and the
// reports of a failed read or write.
#include "app/App.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/ModalScript.h"
#include "prefs/SparkleModule.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace platform;

class TestPreferences : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path() const { return m_dir.filePath("MacPrefsLumivane.txt"); }
    QStringList fileLines() const {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    void writeFile(const QStringList& lines) {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.join('\n').toUtf8());
    }
    void setDefaults() {
        App& app = App::instance();
        MW& mw = MW::instance();
        app.PrefVersion = 4;
        app.Longueur = 109.0;
        app.Unit = 0;
        app.Orientation = 1;
        ZuvadBasic::Langage = 0;
        SparkleModule::CheckAtStart = false;
        mw.InitialFolder = FolderItem("/pictures/here");
        mw.DestinationFolder = FolderItem("/desk/top");
        mw.TextColor = QColor(255, 255, 255);
        mw.WindowColor = QColor(0x32, 0x19, 0x00);
        mw.WinHasBackColor = true;
    }

private slots:
    void initTestCase() {
        ZuvadBasic::SetLangage();
        App::NewAppInstance();
        MW::instance();
        App::instance().PrefFile = path();
        App::instance().PrefsFolder = FolderItem(m_dir.path());
    }
    void init() {
        QFile::remove(path());
        setDefaults();
    }

    void firstRunWritesTheDefaultFile() {
        ModalScript script;
        App::instance().ReadPreferences();
        QVERIFY(script.done());
        const QStringList expected{"PrefsVersion",
                                   "4",
                                   "Ref Length",
                                   "109.00000",
                                   "Units",
                                   "0",
                                   "Langage",
                                   "0",
                                   "Orientation",
                                   "1",
                                   "Dossier source",
                                   "/pictures/here",
                                   "Dossier cible",
                                   "/desk/top",
                                   "CheckAtStart",
                                   "false",
                                   "Window colors",
                                   "255",
                                   "255",
                                   "255",
                                   "true",
                                   "50",
                                   "25",
                                   "0"};
        QCOMPARE(fileLines(), expected);
    }

    void valuesSurviveARoundTrip() {
        App& app = App::instance();
        MW& mw = MW::instance();
        app.Longueur = 0.5;
        app.Unit = 1;
        app.Orientation = 2;
        ZuvadBasic::Langage = 1;
        SparkleModule::CheckAtStart = true;
        mw.InitialFolder = FolderItem(QString::fromUtf8("/photos/été 2024"));
        mw.DestinationFolder = FolderItem();
        mw.TextColor = QColor(1, 2, 3);
        mw.WindowColor = QColor(0x32, 0x19, 0x00);
        mw.WinHasBackColor = false;
        QVERIFY(app.WritePreferences());
        QCOMPARE(fileLines().at(3), QString(".50000"));
        QCOMPARE(fileLines().at(13), QString("nil"));

        setDefaults();
        ModalScript script;
        app.ReadPreferences();
        QVERIFY(script.done());
        QCOMPARE(app.Longueur, 0.5);
        QCOMPARE(app.Unit, 1);
        QCOMPARE(app.Orientation, 2);
        QCOMPARE(ZuvadBasic::Langage, 1);
        QVERIFY(SparkleModule::CheckAtStart);
        QCOMPARE(mw.InitialFolder.NativePath(), QString::fromUtf8("/photos/été 2024"));
        QVERIFY(mw.DestinationFolder.isNull());
        QCOMPARE(mw.TextColor, QColor(1, 2, 3));
        // The stored colour becomes the background, but the window shows none.
        QCOMPARE(mw.BackColor(), QColor(0x32, 0x19, 0x00));
        QVERIFY(!mw.HasBackColor());
        ZuvadBasic::Langage = 0;
    }

    void versionGatesWhatIsApplied() {
        // Key lines are never read: other words in their places change nothing.
        writeFile({"x", "1", "x", "200.5", "x", "1", "x", "1", "x", "2", "x", "/elsewhere", "x",
                   "nil", "x", "true"});
        App::instance().ReadPreferences();
        QCOMPARE(App::instance().Longueur, 200.5);
        QCOMPARE(App::instance().Orientation, 2);
        QCOMPARE(MW::instance().InitialFolder.NativePath(), QString("/pictures/here"));
        QVERIFY(!MW::instance().DestinationFolder.isNull());
        QVERIFY(!SparkleModule::CheckAtStart);
        ZuvadBasic::Langage = 0;
    }

    void unknownVersionAppliesOnlyTheColoursAndIsNotRewritten_data() {
        QTest::addColumn<QString>("version");
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-3";
        QTest::newRow("not a number") << "four";
    }
    void unknownVersionAppliesOnlyTheColoursAndIsNotRewritten() {
        QFETCH(QString, version);
        writeFile({"PrefsVersion", version, "Ref Length", "12.00000"});
        MW::instance().SetHasBackColor(false);
        App::instance().ReadPreferences();
        QCOMPARE(App::instance().Longueur, 109.0);
        QVERIFY(MW::instance().HasBackColor());
        QCOMPARE(fileLines().size(), 4);
    }

    void booleansAreTrueOnlyForTrue() {
        writeFile({"", "4",  "", "109", "", "0", "",  "0", "",     "1",   "",  "/a",
                   "", "/b", "", "1",   "", "9", "9", "9", "TRUE", "300", "0", "0"});
        App::instance().ReadPreferences();
        QVERIFY(!SparkleModule::CheckAtStart);
        QVERIFY(!MW::instance().WinHasBackColor);
        QCOMPARE(MW::instance().WindowColor, QColor(255, 0, 0));
    }

    void failedWriteIsReported_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing folder") << "gone/MacPrefsLumivane.txt"
                                        << "MacPrefsLumivane.txt: Destination does not exist";
        QTest::newRow("a folder in the way") << "blocked"
                                             << "blocked: File in use";
    }
    void failedWriteIsReported() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QDir(m_dir.path()).mkdir("blocked");
        App::instance().PrefFile = m_dir.filePath(file);
        ModalScript script;
        script.expectMessage(AnswerOk);
        QVERIFY(!App::instance().WritePreferences());
        App::instance().PrefFile = path();
        QVERIFY(script.done());
        QCOMPARE(script.requests().first().text, message);
        QCOMPARE(script.requests().first().title, QString("Warning !"));
        QCOMPARE(script.requests().first().code, 48);
    }

    void errorCodesChooseTheMessage_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("invalid name") << 105 << "f.txt: Invalid name";
        QTest::newRow("unknown") << -43 << "f.txt: Unknown error I/O  (-43).";
        QTest::newRow("access denied")
            << -5000
            << "f.txt: Access denied. Adjust your access right in folder " +
                   FolderItem(m_dir.path()).AbsolutePath();
    }
    void errorCodesChooseTheMessage() {
        QFETCH(int, code);
        QFETCH(QString, message);
        QCOMPARE(App::instance().FileErrorMessage("f.txt", code), message);
    }

    void unreadableFileIsReportedThenWrittenAnew() {
        QDir(m_dir.path()).mkdir("MacPrefsLumivane.txt");
        ModalScript script;
        script.expectMessage(AnswerOk).expectMessage(AnswerOk);
        App::instance().ReadPreferences();
        QVERIFY(script.done());
        QCOMPARE(script.requests().at(0).text, QString("MacPrefsLumivane.txt. Read error."));
        QDir(path()).removeRecursively();
    }
};

LUMIVANE_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
