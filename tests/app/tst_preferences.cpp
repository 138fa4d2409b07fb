// The preferences file: its 24-line layout, reading by position with version gates, and the
// reports of a failed read or write.
#include "app/App.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/FileOps.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "prefs/SparkleModule.h"
#include "support/TestMain.h"
#include "support/Watchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>

#include <cerrno>

using namespace platform;

Q_DECLARE_METATYPE(platform::FileOp)

namespace {

// A write held where the window's thread waits for it would hang the test until ctest gives up:
// after a while this lets every held write go, from a thread of its own, and the test fails in
// seconds. The tests' own waits take milliseconds.
class HeldWriteWatchdog : public testsupport::Watchdog {
public:
    explicit HeldWriteWatchdog(std::source_location where = std::source_location::current())
        : Watchdog(10000, "let the held write go: the window's thread waited for it",
                   [] { releaseHeld(); }, On::OwnThread, where) {}
};

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path() const { return m_dir.filePath("MacPrefsLumivane.txt"); }
    // The file once every write asked for is done.
    QStringList fileLines() const {
        App::instance().WaitForPreferences();
        return diskLines();
    }
    // The file as it is now, whatever write is on its way.
    QStringList diskLines() const {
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
        App::instance().WaitForPreferences();
        QFile::remove(path());
        setDefaults();
        App::instance().PrefsErrorTold = 0;
    }
    void cleanup() {
        // A write a failed test left held goes first: waiting for it would hang.
        clearFileFailures();
        releaseHeld();
        App::instance().WaitForPreferences();
        QCOMPARE(testsupport::Watchdog::Live(), 0);
    }

    void firstRunWritesTheDefaultFile() {
        ModalScript script;
        App::instance().ReadPreferences();
        QCOMPARE(fileLines(), defaultLines());
        QVERIFY(script.done());
    }

    static QStringList defaultLines() {
        return {"PrefsVersion",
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
        // A component beyond 255 is no colour the program wrote: the default one.
        QCOMPARE(MW::instance().WindowColor, QColor(0x32, 0x19, 0x00));
        QCOMPARE(MW::instance().TextColor, QColor(9, 9, 9));
    }

    void failedWriteIsReported_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        const QString in = "\nPreferences folder: " + FolderItem(m_dir.path()).AbsolutePath();
        QTest::newRow("missing folder") << "gone/MacPrefsLumivane.txt"
                                        << "MacPrefsLumivane.txt: Destination does not exist" + in;
        QTest::newRow("a folder in the way") << "blocked"
                                             << "blocked: A folder has this name." + in;
    }
    void failedWriteIsReported() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QDir(m_dir.path()).mkdir("blocked");
        App::instance().PrefFile = m_dir.filePath(file);
        ModalScript script;
        script.expectMessage(AnswerOk);
        App::instance().WritePreferences();
        App::instance().WaitForPreferences();
        App::instance().PrefFile = path();
        QVERIFY(script.done());
        QCOMPARE(script.requests().first().text, message);
        QCOMPARE(script.requests().first().title, QString("Warning !"));
        QCOMPARE(script.requests().first().code, 48);
    }

    void errorCodesChooseTheMessage_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString in = "\nPreferences folder: " + FolderItem(m_dir.path()).AbsolutePath();
        QTest::newRow("invalid name") << 105 << "f.txt: Invalid name" + in;
        QTest::newRow("unknown") << -43 << "f.txt: Unknown error I/O (-43)." + in;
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

    // A folder in the file's place: one box naming it; the rewrite that cannot replace it adds
    // no second one.
    void unreadableFileIsReportedThenWrittenAnew() {
        QDir(m_dir.path()).mkdir("MacPrefsLumivane.txt");
        ModalScript script;
        script.expectMessage(AnswerOk);
        App::instance().ReadPreferences();
        QVERIFY(script.done());
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().at(0).text, path() + ". Read error. A folder has this name.");
        App::instance().WaitForPreferences();
        QCOMPARE(script.requests().size(), 1);
        QDir(path()).removeRecursively();
    }

    // A file where the preferences folder should be: the box says the preferences cannot be
    // stored and names it, once, and nothing is written beside it.
    void preferencesFolderIsAFile() {
        QTemporaryDir config;
        const QString corvelle = config.filePath("Corvelle");
        QFile blocker(corvelle);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
        blocker.close();
        App& app = App::instance();
        app.PrefsFolder = FolderItem(corvelle);
        app.PrefFile = App::PreferencesFilePath(app.PrefsFolder, "MacPrefsLumivane.txt");
        ModalScript script;
        script.expectMessage(AnswerOk);
        app.ReadPreferences();
        app.WritePreferences();
        app.WaitForPreferences();
        app.PrefsFolder = FolderItem(m_dir.path());
        app.PrefFile = path();
        QVERIFY(script.done());
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().at(0).text,
                 "The preferences cannot be stored: this is not a folder: " + corvelle);
        QCOMPARE(
            QDir(config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"Corvelle"});
    }

    // A write that fails at any step, a full disk above all, leaves the old file whole and is
    // reported with the system's reason.
    // The message is in the program's language alone: a known cause by its text, another one by
    // the system's number; it names the preferences folder.
    void failedWriteKeepsTheOldFile_data() {
        QTest::addColumn<FileOp>("op");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("message");
        const QString folder = FolderItem(m_dir.path()).AbsolutePath();
        const QString in = "\nPreferences folder: " + folder;
        const QString inFrench = QString::fromUtf8("\nDossier des préférences : ") + folder;
        const QString name = "MacPrefsLumivane.txt: ";
        QTest::newRow("disk full while writing")
            << FileOp::Write << ENOSPC << 0 << name + "Disk full" + in;
        QTest::newRow("disk full when put in place")
            << FileOp::Commit << ENOSPC << 0 << name + "Disk full" + in;
        QTest::newRow("disk full, French")
            << FileOp::Write << ENOSPC << 1 << name + "Disque plein" + inFrench;
        QTest::newRow("quota") << FileOp::Write << EDQUOT << 0 << name + "Disk quota exceeded" + in;
        QTest::newRow("input/output error")
            << FileOp::Write << EIO << 0
            << name + QString("Unknown error I/O (%1).").arg(EIO) + in;
        QTest::newRow("input/output error, French")
            << FileOp::Write << EIO << 1
            << name + QString::fromUtf8("Erreur inconnue E/S (%1).").arg(EIO) + inFrench;
        QTest::newRow("access refused")
            << FileOp::Write << EACCES << 0
            << name + "Access denied. Adjust your access right in folder " + folder;
        QTest::newRow("read-only file system")
            << FileOp::Commit << EROFS << 0 << name + "Read-only file system" + in;
        QTest::newRow("read-only file system, French")
            << FileOp::Create << EROFS << 1
            << name + QString::fromUtf8("Système de fichiers en lecture seule") + inFrench;
        QTest::newRow("a loop of links")
            << FileOp::Create << ELOOP << 0 << name + "A loop of symbolic links" + in;
        QTest::newRow("a loop of links, French")
            << FileOp::Create << ELOOP << 1
            << name + QString::fromUtf8("Une boucle de liens symboliques") + inFrench;
    }
    void failedWriteKeepsTheOldFile() {
        QFETCH(FileOp, op);
        QFETCH(int, error);
        QFETCH(int, language);
        QFETCH(QString, message);
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        App& app = App::instance();
        app.Longueur = 0.5;
        QVERIFY(app.WritePreferences());
        const QStringList before = fileLines();

        app.Longueur = 200;
        failNext(op, error);
        ModalScript script;
        script.expectMessage(AnswerOk);
        QVERIFY(app.WritePreferences()); // handed over; the failure comes after
        QCOMPARE(fileLines(), before);
        ZuvadBasic::Langage = 0;
        ZuvadBasic::SetLangage();
        QVERIFY(script.done());
        QCOMPARE(script.requests().first().text, message);
        QCOMPARE(script.requests().first().title,
                 language == 0 ? QString("Warning !") : QString("Attention !"));
        QCOMPARE(fileLines(), before);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"MacPrefsLumivane.txt"});
        QCOMPARE(app.Longueur, 200.0); // the settings in memory stay
    }

    // A file the user may not read gives one box naming the file; it is then written anew, and
    // when that is refused too, the old file stays without a second box.
    void refusedReadSaysAccessDenied_data() {
        QTest::addColumn<bool>("writeRefused");
        QTest::newRow("read refused") << false;
        QTest::newRow("read and write refused") << true;
    }
    // Later writes refused for the same reason (a folder chosen, Ok in the preferences) add no
    // box of their own, nor one that blames the folder.
    void refusedReadSaysAccessDenied() {
        QFETCH(bool, writeRefused);
        writeFile({"PrefsVersion", "4", "Ref Length", "12.00000"});
        failNext(FileOp::Read, EACCES);
        if (writeRefused) failNext(FileOp::Access, EACCES, path());
        ModalScript script;
        script.expectMessage(AnswerOk);
        App::instance().ReadPreferences();
        QCOMPARE(fileLines().size(), writeRefused ? 4 : 24);
        if (writeRefused) {
            for (int i = 0; i < 2; ++i) {
                failNext(FileOp::Access, EACCES, path());
                App::instance().WritePreferences();
                App::instance().WaitForPreferences();
            }
        }
        QVERIFY(script.done());
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().text,
                 path() + ". Read error. Access denied: adjust the access rights of this file.");
        QCOMPARE(script.requests().first().title, QString("Warning !"));
        QCOMPARE(script.requests().first().code, int(MsgCautionOk));
        QCOMPARE(App::instance().Longueur, 109.0); // nothing was read
        QCOMPARE(fileLines().size(), writeRefused ? 4 : 24);
    }

    // Once a write goes through again, a new refusal is told again.
    void aRefusalIsToldAgainAfterASuccess() {
        App& app = App::instance();
        ModalScript script;
        script.expectMessage(AnswerOk);
        script.expectMessage(AnswerOk);
        auto write = [&](bool fails) {
            if (fails) failNext(FileOp::Write, EIO);
            app.WritePreferences();
            app.WaitForPreferences();
        };
        write(true);  // told
        write(true);  // the same cause: not told again
        write(false); // mended
        write(true);  // told again
        QVERIFY(script.done());
        QCOMPARE(script.requests().size(), 2);
    }

    // Every value the file holds, edited by hand beyond what the program writes, is taken as
    // the default, and the next write puts the default back.
    void valuesOutOfRangeAreTheDefaults_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("value");
        QTest::newRow("length nan") << 3 << "nan";
        QTest::newRow("length infinite") << 3 << "inf";
        QTest::newRow("length negative") << 3 << "-5.00000";
        QTest::newRow("length zero") << 3 << ".00000";
        QTest::newRow("length too long") << 3 << "1000000.00000";
        QTest::newRow("units 9") << 5 << "9";
        QTest::newRow("units -1") << 5 << "-1";
        QTest::newRow("units with a fraction") << 5 << "0.5";
        QTest::newRow("language 7") << 7 << "7";
        QTest::newRow("language -1") << 7 << "-1";
        QTest::newRow("language huge") << 7 << "1e300";
        QTest::newRow("orientation 0") << 9 << "0";
        QTest::newRow("orientation 3") << 9 << "3";
        QTest::newRow("text red 256") << 17 << "256";
        QTest::newRow("text green -1") << 18 << "-1";
        QTest::newRow("window blue 300") << 23 << "300";
        QTest::newRow("window red with a fraction") << 21 << "1.5";
    }
    void valuesOutOfRangeAreTheDefaults() {
        QFETCH(int, line);
        QFETCH(QString, value);
        QStringList lines = defaultLines();
        lines[line] = value;
        writeFile(lines);
        App& app = App::instance();
        // Other values than the defaults in memory, so that the defaults must come from the reading.
        app.Longueur = 55;
        app.Unit = 1;
        app.Orientation = 2;
        ZuvadBasic::Langage = 1;
        MW::instance().TextColor = QColor(1, 2, 3);
        MW::instance().WindowColor = QColor(4, 5, 6);
        ModalScript script;
        app.ReadPreferences();
        QVERIFY(script.done());
        app.WritePreferences();
        QCOMPARE(fileLines(), defaultLines());
        ZuvadBasic::Langage = 0;
    }

    // A preferences folder that cannot be made: one box naming it and why; nothing is read or
    // written, the settings in force stay, and later writes add no box.
    void folderThatCannotBeMade_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("cause");
        QTest::newRow("refused") << EACCES << "Access denied. Adjust your access right in folder ";
        QTest::newRow("read-only") << EROFS << "Read-only file system";
        QTest::newRow("disk full") << ENOSPC << "Disk full";
        // A real one: a link to itself where the folder should be.
        QTest::newRow("a loop of links") << ELOOP << "A loop of symbolic links";
    }
    void folderThatCannotBeMade() {
        QFETCH(int, error);
        QFETCH(QString, cause);
        QTemporaryDir config;
        const QString corvelle = config.filePath("Corvelle");
        App& app = App::instance();
        app.PrefsFolder = FolderItem(corvelle);
        app.PrefFile = App::PreferencesFilePath(app.PrefsFolder, "MacPrefsLumivane.txt");
        if (error == ELOOP) {
            QVERIFY(QFile::link("Corvelle", corvelle));
        } else {
            failNext(FileOp::Folder, error, corvelle);
            failNext(FileOp::Folder, error, corvelle);
        }
        ModalScript script;
        script.expectMessage(AnswerOk);
        app.Longueur = 77;
        app.ReadPreferences();
        app.WritePreferences();
        app.WaitForPreferences();
        app.PrefsFolder = FolderItem(m_dir.path());
        app.PrefFile = path();
        QVERIFY(script.done());
        QCOMPARE(script.requests().size(), 1);
        QString expected = "The preferences folder cannot be made: " + corvelle + "\n" + cause;
        if (cause.startsWith("Access")) expected += FolderItem(config.path()).AbsolutePath();
        QCOMPARE(script.requests().first().text, expected);
        QCOMPARE(script.requests().first().title, QString("Warning !"));
        QCOMPARE(script.requests().first().code, int(MsgCautionOk));
        QCOMPARE(app.Longueur, 77.0);
        QVERIFY(!QFileInfo::exists(corvelle));
    }

    // The folder missing at start is made, and the file written in it.
    void missingFolderIsMade() {
        QTemporaryDir config;
        const QString corvelle = config.filePath("one/Corvelle");
        App& app = App::instance();
        app.PrefsFolder = FolderItem(corvelle);
        app.PrefFile = App::PreferencesFilePath(app.PrefsFolder, "MacPrefsLumivane.txt");
        ModalScript script;
        app.ReadPreferences();
        app.WaitForPreferences();
        app.PrefsFolder = FolderItem(m_dir.path());
        app.PrefFile = path();
        QVERIFY(script.done());
        QVERIFY(QFileInfo::exists(corvelle + "/MacPrefsLumivane.txt"));
    }

    // With HOME unset or empty the preferences lie in the account's home folder, never at the
    // root of the file system; with no home known at all, one box and nothing written.
    void noHomeFolder_data() {
        QTest::addColumn<bool>("unset");
        QTest::addColumn<bool>("accountHasHome");
        QTest::newRow("HOME unset") << true << true;
        QTest::newRow("HOME empty") << false << true;
        QTest::newRow("no home at all") << true << false;
    }
    void noHomeFolder() {
        QFETCH(bool, unset);
        QFETCH(bool, accountHasHome);
        const QByteArray home = qgetenv("HOME");
        QTemporaryDir account;
        if (unset)
            qunsetenv("HOME");
        else
            qputenv("HOME", "");
        hooks().accountHome = [&] { return accountHasHome ? account.path() : QString("/"); };
        SettleHome();
        App& app = App::instance();
        app.SetPreferencesLocation();
        const QString folder = app.PrefsFolder.NativePath();
        const QString file = app.PrefFile;
        ModalScript script;
        if (!accountHasHome) script.expectMessage(AnswerOk);
        app.ReadPreferences();
        app.WritePreferences();
        app.WaitForPreferences();
        qputenv("HOME", home);
        hooks().accountHome = nullptr;
        app.PrefsFolder = FolderItem(m_dir.path());
        app.PrefFile = path();
        QVERIFY(script.done());
        if (accountHasHome) {
            QVERIFY2(folder.startsWith(account.path() + "/"), qPrintable(folder));
            QVERIFY(QFileInfo::exists(file));
        } else {
            QVERIFY(folder.isEmpty());
            QVERIFY(file.isEmpty());
            QCOMPARE(script.requests().first().text,
                     QString("The preferences cannot be stored: no home folder is known for this "
                             "user."));
            QCOMPARE(script.requests().first().code, int(MsgCautionOk));
        }
    }

    // The box names what is really in the way: no home folder at all, a home the system names
    // but that does not exist (never made by us), a file where a folder of the path should be
    // (the home itself or deeper), the folder where making one was refused. In both languages.
    void boxNamesTheCause_data() {
        QTest::addColumn<QString>("home"); // "" unset; else under the test's folder
        QTest::addColumn<QString>("file"); // made a file, under the test's folder; "+1" the
                                           // path's first component below home
        QTest::addColumn<int>("refused"); // errno chosen for the making of the folder, or 0
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("expected"); // {home} {file}: the test's paths
        QTest::newRow("HOME unset, no account home")
            << "" << "" << 0 << 0
            << "The preferences cannot be stored: no home folder is known for this user.";
        QTest::newRow("account home missing")
            << "gone" << "" << 0 << 0
            << "The preferences cannot be stored: the home folder does not exist: {home}";
        QTest::newRow("account home missing, French")
            << "gone" << "" << 0 << 1
            << "Les préférences ne peuvent pas être enregistrées : le dossier personnel n'existe "
               "pas : {home}";
        QTest::newRow("HOME a file")
            << "afile" << "afile" << 0 << 0
            << "The preferences cannot be stored: this is not a folder: {file}";
        QTest::newRow("HOME a file, French")
            << "afile" << "afile" << 0 << 1
            << "Les préférences ne peuvent pas être enregistrées : ceci n'est pas un dossier : "
               "{file}";
        QTest::newRow("a file deeper")
            << "home" << "+1" << 0 << 0
            << "The preferences cannot be stored: this is not a folder: {file}";
        QTest::newRow("making refused")
            << "home" << "" << EACCES << 0
            << "The preferences folder cannot be made: {folder}\nAccess denied. Adjust your "
               "access right in folder {home}/";
    }
    void boxNamesTheCause() {
        QFETCH(QString, home);
        QFETCH(QString, file);
        QFETCH(int, refused);
        QFETCH(int, language);
        QFETCH(QString, expected);
        QTemporaryDir top;
        const QByteArray savedHome = qgetenv("HOME");
        const QString homePath = home.isEmpty() ? QString() : top.filePath(home);
        if (home == "home") QVERIFY(QDir().mkpath(homePath));
        // With HOME unset the account's home is taken, here the row's.
        qunsetenv("HOME");
        hooks().accountHome = [&] { return homePath; };
        SettleHome();
        App& app = App::instance();
        app.SetPreferencesLocation();
        const QString folder = app.PrefsFolder.NativePath();
        QString filePath;
        if (file == "+1") {
            QVERIFY2(folder.startsWith(homePath + "/"), qPrintable(folder));
            filePath = homePath + "/" + folder.mid(homePath.size() + 1).section('/', 0, 0);
        } else if (!file.isEmpty()) {
            filePath = top.filePath(file);
        }
        if (!filePath.isEmpty()) {
            QFile blocker(filePath);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        if (refused) failNext(FileOp::Folder, refused, folder);
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        ModalScript script;
        script.expectMessage(AnswerOk);
        app.ReadPreferences();
        app.WritePreferences();
        app.WaitForPreferences();
        ZuvadBasic::Langage = 0;
        ZuvadBasic::SetLangage();
        qputenv("HOME", savedHome);
        hooks().accountHome = nullptr;
        app.PrefsFolder = FolderItem(m_dir.path());
        app.PrefFile = path();
        QVERIFY(script.done());
        QCOMPARE(script.requests().size(), 1);
        expected.replace("{home}", homePath).replace("{file}", filePath).replace("{folder}", folder);
        QCOMPARE(script.requests().first().text, expected);
        QCOMPARE(script.requests().first().code, int(MsgCautionOk));
        // A home the system names and that does not exist is not made, even where we could.
        if (home == "gone") QVERIFY(!QFileInfo::exists(homePath));
    }

    // The window never waits for the disk: with the file's flush held, the write returns at
    // once; later writes wait their turn and the file ends with the last content.
    void writeDoesNotWaitForTheDisk() {
        App& app = App::instance();
        QVERIFY(app.WritePreferences());
        const QStringList before = fileLines();
        // Should the write wait on this thread, it is let go after a while and the test fails.
        HeldWriteWatchdog watchdog;
        holdNext(FileOp::Write, path());
        app.Longueur = 1;
        app.WritePreferences();
        QVERIFY(!watchdog.Fired());
        const bool held = waitUntilHeld(20000);
        app.Longueur = 2;
        app.WritePreferences();
        app.Longueur = 3;
        app.WritePreferences();
        const QStringList whileHeld = diskLines();
        watchdog.Stop();
        QVERIFY(!watchdog.Fired());
        QVERIFY(held);
        QCOMPARE(whileHeld, before);
        releaseHeld();
        QCOMPARE(fileLines().at(3), QString("3.00000"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"MacPrefsLumivane.txt"});
    }

    // The end of the program waits for the write on its way, however long the disk takes.
    void theLastWriteIsWaitedFor() {
        App& app = App::instance();
        // A write that waits on this thread is let go after a while, and the test fails.
        HeldWriteWatchdog watchdog;
        holdNext(FileOp::Write, path());
        app.Longueur = 5;
        app.WritePreferences();
        QVERIFY(!watchdog.Fired());
        QVERIFY(waitUntilHeld(20000));
        app.Longueur = 6;
        app.WritePreferences();
        QVERIFY(!watchdog.Fired());
        std::thread disk([] { releaseHeld(); });
        app.WaitForPreferences();
        disk.join();
        watchdog.Stop();
        QVERIFY(!watchdog.Fired());
        QCOMPARE(diskLines().at(3), QString("6.00000"));
    }

    // A failed background write is told on the window's thread, through its event loop.
    void aFailureIsToldByTheEventLoop() {
        ModalScript script;
        script.expectMessage(AnswerOk);
        failNext(FileOp::Write, ENOSPC);
        App::instance().WritePreferences();
        QTRY_COMPARE(script.requests().size(), 1);
        QVERIFY(script.done());
        QCOMPARE(script.requests().first().text,
                 "MacPrefsLumivane.txt: Disk full\nPreferences folder: " +
                     FolderItem(m_dir.path()).AbsolutePath());
    }

    // A line break in a folder's path cannot shift the later lines.
    void folderWithALineBreakKeepsTheLayout() {
        App& app = App::instance();
        MW& mw = MW::instance();
        mw.InitialFolder = FolderItem("/photos/one\nPrefsVersion");
        mw.DestinationFolder = FolderItem("/target/two\n1");
        mw.TextColor = QColor(1, 2, 3);
        QVERIFY(app.WritePreferences());
        app.WaitForPreferences();
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        QCOMPARE(lines.size(), 25); // 24 lines, each ended
        QCOMPARE(lines.at(11), QString());
        QCOMPARE(lines.at(13), QString("nil"));

        setDefaults();
        app.ReadPreferences();
        QCOMPARE(mw.InitialFolder.AbsolutePath(), PicturesFolderPath());
        QVERIFY(mw.DestinationFolder.isNull());
        QCOMPARE(mw.TextColor, QColor(1, 2, 3));
    }

    // Only an absolute path names a folder; anything else gives the default folder.
    void relativeOrEmptyFolderGivesTheDefault_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << "";
        QTest::newRow("relative") << "Photos/2024";
        QTest::newRow("dot") << ".";
        QTest::newRow("home sign") << "~/Pictures";
    }
    void relativeOrEmptyFolderGivesTheDefault() {
        QFETCH(QString, line);
        writeFile({"", "2", "", "109", "", "0", "", "0", "", "1", "", line, "", line});
        App::instance().ReadPreferences();
        QCOMPARE(MW::instance().InitialFolder.AbsolutePath(), PicturesFolderPath());
        QCOMPARE(MW::instance().DestinationFolder.AbsolutePath(), DesktopFolderPath());
    }

    // Only the start of an oversized file is read; its lines still apply.
    void oversizedFileIsReadByItsStart() {
        writeFile({"PrefsVersion", "1", "Ref Length", "33.00000", "Units", "1", "Langage", "0",
                   "Orientation", "2", QString(8 * 1024 * 1024, u'x')});
        App::instance().ReadPreferences();
        QCOMPARE(App::instance().Longueur, 33.0);
        QCOMPARE(App::instance().Orientation, 2);
    }
};

LUMIVANE_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
