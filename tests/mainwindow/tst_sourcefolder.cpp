// Choosing and reading a source folder: which files are tried, the first picture by name shown
// and current, a cancelled chooser, an empty folder, the launch timer and the button's question.
#include "app/App.h"
#include "app/DamageReasons.h"
#include "app/MainMenuBar.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "heldinput/QueuedInput.h"
#include "listedit/DlgSearch.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/FileOps.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/PictureFile.h"
#include "platform/ReadAside.h"
#include "platform/System.h"
#include "platform/WorkerThreads.h"
#include "render/Tools.h"
#include "support/DamagedFiles.h"
#include "support/FlatPictures.h"
#include "support/HeaderFixtures.h"
#include "support/LeasedFile.h"
#include "support/ProgramFixtures.h"
#include "support/ReadTaskStandIns.h"
#include "support/ReadTasks.h"
#include "support/ReplaceableReadTask.h"
#include "support/SaveRunFixtures.h"
#include "support/SlowOpen.h"
#include "support/SlowShare.h"
#include "support/TestMain.h"
#include "support/UntrustedFiles.h"
#include "support/Watchdog.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;
using testsupport::SlowOpen;

namespace {

bool writePicture(const QString& path, const char* format, const QColor& colour = Qt::gray,
                  const QSize& size = QSize(40, 30)) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path, format);
}

bool writeText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("not a picture\n") > 0;
}

// The loaded counter is emptied when the read ends; this keeps the last text it showed. The read
// yields after every item, which lets the zero timer run.
class CounterWatch {
public:
    explicit CounterWatch(const MW& mw) {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &mw] {
            if (!mw.STNbrSaved->text().isEmpty()) last = mw.STNbrSaved->text();
        });
        m_timer.start();
    }
    QString last;

private:
    QTimer m_timer;
};

// Answers as the script does, after a look at the window as the request finds it.
class Looking : public ModalHandler {
public:
    Looking(ModalScript& script, std::function<void(const ModalRequest&)> look)
        : m_script(script), m_look(std::move(look)) {
        SetModalHandler(this);
    }
    ~Looking() override { SetModalHandler(&m_script); }
    ModalAnswer answer(const ModalRequest& request) override {
        m_look(request);
        return m_script.answer(request);
    }

private:
    ModalScript& m_script;
    std::function<void(const ModalRequest&)> m_look;
};

// A folder read held by a read task that never answers fails the test in seconds, not the suite:
// no task starts any more, those started end, and the read is left.
testsupport::Watchdog
ReadTaskWatchdog(std::source_location where = std::source_location::current()) {
    return testsupport::Watchdog(
        20000, "ended the read tasks and left the read",
        [] {
            testsupport::EndReadTasks();
            MW::LeaveFolderRead();
        },
        testsupport::Watchdog::On::EventLoop, where);
}

QStringList rowNames(const MW& mw) {
    QStringList names;
    for (int r = 0; r < mw.ListPict->ListCount(); ++r)
        names << mw.ListPict->Cell(r, 1);
    return names;
}

} // namespace

class TestSourceFolder : public QObject {
    Q_OBJECT
    int m_beeps = 0;

    // Reads folder through the chooser; the read must ask nothing else.
    bool readFolder(const QString& folder) {
        ModalScript script;
        script.expectFolder(folder);
        MW::instance().DoSelectSourceFolder();
        return script.done();
    }

    // Reads folder through the chooser, to the box that ends the read: its text, or an empty text
    // when the read asked anything else. A read that never ends is left.
    QString readFolderToItsBox(const QString& folder) {
        ModalScript script;
        script.expectFolder(folder).expectMessage(AnswerOk);
        const testsupport::Watchdog watchdog(30000, "left the read: it never ended",
                                             [] { MW::LeaveFolderRead(); });
        MW::instance().DoSelectSourceFolder();
        if (!script.done() || script.requests().size() < 2) return {};
        return script.requests().last().text;
    }

    // Reads folder, whose files that answer are others: once they are all listed, while held()
    // still holds, the bound is let pass and the read ends without the rest. The read's box, or
    // an empty text when none came.
    QString readFolderOnceListed(const QString& folder, const QStringList& others,
                                 const std::function<bool()>& held) {
        MW& mw = MW::instance();
        const auto restore =
            qScopeGuard([bound = hooks().silentFileMs] { hooks().silentFileMs = bound; });
        bool listedWhileHeld = false;
        QTimer look;
        look.setInterval(5);
        connect(&look, &QTimer::timeout, this, [&] {
            if (!held() || rowNames(mw) != others) return;
            listedWhileHeld = true;
            look.stop();
            hooks().silentFileMs = 0;
        });
        look.start();
        const QString box = readFolderToItsBox(folder);
        return listedWhileHeld ? box : QString();
    }

    // Reads folder, whose file slow is held at its open: once the others are listed, the bound
    // is let pass and the read ends without it.
    QString readFolderWithoutASlowFile(const QString& folder, const SlowOpen& slow,
                                       const QStringList& others) {
        return readFolderOnceListed(folder, others, [&slow] { return slow.Waiting() == 1; });
    }

private slots:
    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        hooks().beep = [this] { ++m_beeps; };
        QVERIFY(testsupport::StartProgram());
    }

    // What a test held, chose to fail or watched over ends with it, whatever its outcome: none
    // of it may act inside a later test.
    void cleanup() {
        // Files a read ended without join no later test's list.
        MW::LeaveFolderRead();
        clearFileFailures();
        QCOMPARE(testsupport::Watchdog::Live(), 0);
    }

    void extensionTable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content"); // a format QImage writes, or "text"
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("JPG") << "photo.JPG"
                             << "JPEG" << true << true;
        QTest::newRow("jpg") << "photo.jpg"
                             << "JPEG" << true << true;
        QTest::newRow("Bmp") << "photo.Bmp"
                             << "BMP" << true << true;
        QTest::newRow("png") << "photo.png"
                             << "PNG" << true << true;
        QTest::newRow("TIFF") << "photo.TIFF"
                              << "TIFF" << true << true;
        // The kind comes from the content: a PNG stands in for formats Qt cannot write.
        QTest::newRow("gif") << "photo.gif"
                             << "PNG" << true << true;
        QTest::newRow("Pct") << "photo.Pct"
                             << "PNG" << true << true;
        QTest::newRow("whole name .jpg") << ".jpg"
                                         << "JPEG" << true << true;
        QTest::newRow("JPEG refused") << "photo.JPEG"
                                      << "JPEG" << false << false;
        QTest::newRow("tif refused") << "photo.tif"
                                     << "TIFF" << false << false;
        QTest::newRow("no extension") << "photo"
                                      << "PNG" << false << false;
        QTest::newRow("text named .jpg") << "note.jpg"
                                         << "text" << false << true;
    }
    void extensionTable() {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(bool, picture);
        QFETCH(bool, loaded);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(content == "text" ? writeText(path) : writePicture(path, qPrintable(content)));

        MW& mw = MW::instance();
        CounterWatch counter(mw);
        ModalScript script;
        script.expectFolder(dir.path());
        // One box: the file left out, named; or, where the folder holds no picture file, that.
        if (!picture) script.expectMessage(AnswerOk);
        mw.DoSelectSourceFolder();
        QVERIFY(script.done());
        if (!picture)
            QCOMPARE(script.requests().last().text,
                     loaded ? QString("1 picture file(s) not read:\n" + name +
                                      ": damaged, or not a picture the program reads")
                            : QString("No picture in this folder."));

        QCOMPARE(mw.NbrImages, picture ? 1 : 0);
        QCOMPARE(Dizere::Pictures.size(), picture ? 1 : 0);
        QCOMPARE(mw.ListPict->ListCount(), picture ? 1 : 0);
        QCOMPARE(counter.last, loaded ? QString("1 pictures(s) loaded") : QString());
        QCOMPARE(mw.STNbrPict->text(), picture ? QString("1 pictures(s)/1 selected")
                                               : QString("0 pictures(s)/0 selected"));
        if (picture) {
            const Photographie& record = Dizere::Pictures.at(0).ImageData;
            QCOMPARE(record.NewName, name);
            QCOMPARE(QSize(record.Width, record.Height), QSize(40, 30));
            QCOMPARE(Dizere::Pictures.at(0).SrcImageFolder, QDir::toNativeSeparators(path));
        }
    }

    void readShowsTheFirstPictureByName() {
        // Made out of name order, each in its own colour.
        QTemporaryDir dir;
        const QList<std::pair<QString, QColor>> files{
            {"b.png", Qt::green}, {"c.png", Qt::blue}, {"a.png", Qt::red}};
        for (const auto& [name, colour] : files)
            QVERIFY(writePicture(dir.filePath(name), "PNG", colour, QSize(300, 200)));
        QStringList listed;
        for (const FolderItem& item : FolderItem(dir.path()).Children())
            listed << item.Name();
        QVERIFY2(listed != QStringList({"a.png", "b.png", "c.png"}),
                 "the folder must list its items out of name order");

        MW& mw = MW::instance();
        QVERIFY(readFolder(dir.path()));

        QCOMPARE(rowNames(mw), QStringList({"a.png", "b.png", "c.png"}));
        QCOMPARE(mw.LastRow, 0);
        QCOMPARE(mw.ListPict->ListIndex(), 0);
        const int current = mw.GetCellTag(0, 0);
        QCOMPARE(Dizere::Pictures.at(current).ImageData.NewName, QString("a.png"));
        QCOMPARE(Dizere::Pictures.at(current).ImageData.Tag, 0);
        // The canvas shows that picture, and the palette that edits it is out.
        QVERIFY(testsupport::WaitShown());
        const QImage shown = mw.MyCanvas->Backdrop();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.pixelColor(shown.rect().center()), QColor(Qt::red));
        QVERIFY(Tools::instance().isVisible());
        QCOMPARE(Tools::instance().PBChanged->text(), QString("Unchanged serie"));
        QCOMPARE(Tools::instance().BBCatch->toolTip(), QString("Start capture mode"));

        QCOMPARE(mw.InitialFolder, FolderItem(dir.path()));
        QCOMPARE(mw.LBSourceDir->text(), "Source folder: " + QDir(dir.path()).dirName());
        QCOMPARE(mw.STNbrPict->text(), QString("3 pictures(s)/3 selected"));
        QCOMPARE(mw.NbrSelectedPictures, 3);
        QVERIFY(!mw.ProgressBar1->isVisible());
        QCOMPARE(mw.ProgressBar1->maximum(), 100);
        QVERIFY(!mw.STNbrSaved->isVisible());
        QVERIFY(mw.TimerColor->isActive());
        QVERIFY(!mw.TimerYoda->isActive());
    }

    // Whatever the names hold, the list and the folder line show each on one line, as the
    // information line does: a tab or a line break as its mark, a right-to-left name in its own
    // order before its extension. So does the box that names the files left out. The list still
    // holds, sorts and hands on the names themselves.
    void namesShowOnOneLineInTheirOrder() {
        QTemporaryDir top;
        const QString folderName = "Trip\t2023\nחופשה";
        QVERIFY(QDir(top.path()).mkdir(folderName));
        const QDir folder(top.filePath(folderName));
        const QStringList names{"a\tb.png", "c\rd.png", "e\nf.png", "g\u202Eh.png",
                                "plain.png", "שלום 1.png", "صورة.png"};
        for (const QString& name : names)
            QVERIFY(writePicture(folder.filePath(name), "PNG"));
        QVERIFY(writeText(folder.filePath("not\na picture.jpg")));

        MW& mw = MW::instance();
        ModalScript script;
        script.expectFolder(folder.path()).expectMessage(AnswerOk);
        mw.DoSelectSourceFolder();
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text,
                 QString("1 picture file(s) not read:\nnot\u240Aa picture.jpg: "
                         "damaged, or not a picture the program reads"));

        QCOMPARE(rowNames(mw), names);
        QStringList records;
        for (const Image& picture : Dizere::Pictures)
            records << picture.ImageData.NewName;
        QCOMPARE(records, names);
        const QStringList shown{"a\u2409b.png",     "c\u240Dd.png",
                                "e\u240Af.png",     "g\uFFFDh.png",
                                "plain.png",        "\u2068שלום 1\u2069.png",
                                "\u2068صورة\u2069.png"};
        QStringList listed;
        const QAbstractItemModel* rows = mw.ListPict->model();
        for (int r = 0; r < rows->rowCount(); ++r)
            listed << rows->data(rows->index(r, 1), Qt::DisplayRole).toString();
        QCOMPARE(listed, shown);
        QCOMPARE(mw.LBSourceDir->text(),
                 QString("Source folder: \u2068Trip\u24092023\u240Aחופשה\u2069"));
        // Said again, at a language switch or the window's activation, it stays so.
        mw.FillTexts();
        QCOMPARE(mw.LBSourceDir->text(),
                 QString("Source folder: \u2068Trip\u24092023\u240Aחופשה\u2069"));
    }

    void cancelledChooserChangesNothing() {
        QTemporaryDir dir;
        QVERIFY(writePicture(dir.filePath("one.png"), "PNG", Qt::red));
        QVERIFY(writePicture(dir.filePath("two.png"), "PNG", Qt::blue));
        MW& mw = MW::instance();
        QVERIFY(readFolder(dir.path()));
        mw.ListPict->SetSelected(1, true);
        mw.LastRow = 1;
        mw.ShowPicture(mw.GetCellTag(1, 0));
        QVERIFY(testsupport::WaitShown());

        const QStringList rows = rowNames(mw);
        const QImage canvas = mw.MyCanvas->Backdrop();
        const QString line = mw.LBSourceDir->text();
        ModalScript script;
        script.expectFolder(QString());
        mw.DoSelectSourceFolder();
        QVERIFY(script.done());
        QCOMPARE(script.requests().first().text,
                 QString("to extract all pictures from this folder"));
        QCOMPARE(script.requests().first().title, QString("Select a folder"));
        QCOMPARE(script.requests().first().initialPath, QDir::toNativeSeparators(dir.path()));

        QVERIFY(mw.AbortedByUser);
        QVERIFY(mw.SelectFolderDone);
        QCOMPARE(mw.InitialFolder, FolderItem(dir.path()));
        QCOMPARE(mw.NbrImages, 2);
        QCOMPARE(rowNames(mw), rows);
        QCOMPARE(mw.LastRow, 1);
        QCOMPARE(mw.ListPict->ListIndex(), 1);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.MyCanvas->Backdrop(), canvas);
        QCOMPARE(mw.LBSourceDir->text(), line);
        QVERIFY(Tools::instance().isVisible());
    }

    void emptyFolderSaysSo_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("English") << 0 << "No picture in this folder.";
        QTest::newRow("French") << 1 << "Pas d'images dans ce dossier.";
    }
    void emptyFolderSaysSo() {
        QFETCH(int, language);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(writeText(dir.filePath("readme.txt")));
        QVERIFY(QDir(dir.path()).mkdir("sub.png"));
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        auto english = qScopeGuard([] {
            ZuvadBasic::Langage = 0;
            ZuvadBasic::SetLangage();
        });

        MW& mw = MW::instance();
        ModalScript script;
        script.expectFolder(dir.path()).expectMessage(AnswerOk);
        mw.DoSelectSourceFolder();
        QVERIFY(script.done());
        const ModalRequest& box = script.requests().last();
        QCOMPARE(box.text, message);
        QCOMPARE(box.code, int(MsgNote));
        QCOMPARE(box.title, QString("Information"));
        QCOMPARE(mw.NbrImages, 0);
        QCOMPARE(mw.ListPict->ListCount(), 0);
        QVERIFY(!Tools::instance().isVisible());
        QVERIFY(testsupport::WaitShown());
        QVERIFY(!mw.MyCanvas->Backdrop().isNull()); // the placeholder
    }

    void launchTimerOpensTheChooserOnce() {
        MW& mw = MW::instance();
        mw.SelectFolderDone = false; // as start-up leaves it
        mw.SerieChanged = true;      // the timer asks no save-changes question
        ModalScript script;
        script.expectFolder(QString());
        // The timer itself, shortened, for its wiring; then its handler again.
        mw.TimerLaunch->start(1);
        QTRY_COMPARE(script.requests().size(), 1);
        mw.TimerLaunch_Action();
        mw.TimerLaunch->stop();
        mw.TimerLaunch->setInterval(10000);
        mw.SerieChanged = false;
        QVERIFY(script.done());
        QCOMPARE(script.requests().first().kind, ModalKind::FolderChooser);
        QVERIFY(mw.SelectFolderDone);
    }

    // The launch time that comes while a dialog is up brings the chooser once the dialog is
    // closed, never over it.
    void launchTimerWaitsForAnOpenDialog() {
        MW& mw = MW::instance();
        const bool chosen = mw.SelectFolderDone;
        const bool changed = mw.SerieChanged;
        const auto back = qScopeGuard([&] {
            mw.SelectFolderDone = chosen;
            mw.SerieChanged = changed;
        });
        mw.SelectFolderDone = false; // as start-up leaves it
        mw.SerieChanged = true;      // the chooser asks no save-changes question
        ModalScript script;
        script.expectFolder(QString());
        QDialog dialog(&mw);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
        mw.TimerLaunch_Action();
        // Turns of the event loop while the dialog stays up: the chooser is not asked for.
        for (int turn = 0; turn < 5; ++turn) {
            QEventLoop loop;
            QTimer::singleShot(60, &loop, &QEventLoop::quit);
            loop.exec();
        }
        QVERIFY(script.requests().isEmpty());
        dialog.close();
        QTRY_COMPARE(script.requests().size(), 1);
        QVERIFY(script.done());
        QCOMPARE(script.requests().first().kind, ModalKind::FolderChooser);
    }

    void buttonAsksTheSaveQuestionFirst_data() {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("chooser");
        QTest::newRow("nothing changed") << false << 0 << true;
        QTest::newRow("Cancel") << true << int(AnswerCancel) << false;
        QTest::newRow("No") << true << int(AnswerNo) << true;
    }
    void buttonAsksTheSaveQuestionFirst() {
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(bool, chooser);
        MW& mw = MW::instance();
        mw.SerieChanged = changed;
        ModalScript script;
        if (changed) script.expectMessage(answer);
        if (chooser) script.expectFolder(QString());
        mw.PBSelectSourceFolder->click();
        QVERIFY(script.done());
        mw.SerieChanged = false;
    }

    // Claims over the pixel limit are left out though counted as tried; claims under it are
    // listed from their headers (their decode is bounded when they are shown), and the one shown
    // first is decoded at the canvas's size.
    void claimsOverThePixelLimitAreLeftOutAndNamed() {
        QTemporaryDir dir;
        const QList<std::pair<QString, QByteArray>> files = {
            {"a-claims-20000.jpg", testsupport::JpegClaiming({20000, 20000})},
            {"b-claims-60000.jpg", testsupport::JpegClaiming({60000, 60000})},
            {"c-zeros.png", testsupport::PngOfZerosClaiming({20000, 20000})},
            {"d-lying.jpg", testsupport::JpegClaiming({2400, 1600})},
            {"e-tiny.gif", testsupport::GifClaiming({15800, 15800})},
            {"f-rle.bmp", testsupport::RleBmpClaiming({15800, 15800}, 1024)},
            {"g-zeros.png", testsupport::PngOfZerosClaiming({15800, 15800})},
            {"h-liar.jpg", testsupport::JpegClaiming({16000, 15000})},
            {"i-scans.jpg", testsupport::ProgressiveJpeg({32, 32}, 3, 3)},
        };
        for (const auto& [name, bytes] : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        MW& mw = MW::instance();
        CounterWatch counter(mw);
        ModalScript script;
        script.expectFolder(dir.path()).expectMessage(AnswerOk);
        mw.DoSelectSourceFolder();
        QVERIFY(script.done());
        const QString over = "more than 250 megapixels, more than the program opens";
        QCOMPARE(script.requests().last().text,
                 QString("3 picture file(s) not read:\na-claims-20000.jpg: " + over +
                               "\nb-claims-60000.jpg: " + over + "\nc-zeros.png: " + over));
        QCOMPARE(counter.last, QString("9 pictures(s) loaded"));
        QCOMPARE(rowNames(mw), (QStringList{"d-lying.jpg", "e-tiny.gif", "f-rle.bmp",
                                            "g-zeros.png", "h-liar.jpg", "i-scans.jpg"}));
        const Photographie& record = Dizere::Pictures.at(mw.GetCellTag(0, 0)).ImageData;
        QCOMPARE(QSize(record.Width, record.Height), QSize(2400, 1600));
        QVERIFY(testsupport::WaitShown());
        QVERIFY(!mw.BackDropPict.isNull());
        QVERIFY(testsupport::WaitShown());
        QVERIFY(std::max(mw.BackDropPict.width(), mw.BackDropPict.height()) <= mw.MaxCanvasSize);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, mw.GetCellTag(0, 0));
    }

    // Directory offsets near the integer limits, in a BigTIFF and in a photo's EXIF block: the
    // BigTIFF is named as not read, the photo is listed as it stands (its EXIF says nothing it
    // can be trusted with) and shown, and nothing reads outside either file.
    void offsetsNearTheLimitsAreReadSafely() {
        QTemporaryDir dir;
        const auto bigTiffAt = [](quint64 directory) {
            QByteArray tiff = testsupport::TiffStructure(true, true, {{256, 3, 40}, {257, 3, 30}});
            tiff.replace(8, 8, testsupport::Bytes(directory, 8, true));
            return tiff;
        };
        QByteArray exif = testsupport::TiffStructure(false, true, {{274, 3, 6}});
        exif.replace(8, 8, testsupport::Bytes(0x7FFFFFFFFFFFFFF8ull, 8, false));
        QImage photo(40, 30, QImage::Format_RGB32);
        photo.fill(Qt::gray);
        const QList<std::pair<QString, QByteArray>> files = {
            {"a-exif.jpg", testsupport::JpegWith(photo, testsupport::ExifSegment(exif))},
            {"b-bigtiff.tiff", bigTiffAt(0x7FFFFFFFFFFFFFFFull)},
            {"c-bigtiff.tiff", bigTiffAt(0xFFFFFFFFFFFFFFF8ull)},
        };
        for (const auto& [name, bytes] : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        MW& mw = MW::instance();
        ModalScript script;
        script.expectFolder(dir.path()).expectMessage(AnswerOk);
        mw.DoSelectSourceFolder();
        QVERIFY(script.done());
        const QString damaged = "damaged, or not a picture the program reads";
        QCOMPARE(script.requests().last().text,
                 QString("2 picture file(s) not read:\nb-bigtiff.tiff: " + damaged +
                         "\nc-bigtiff.tiff: " + damaged));
        QCOMPARE(rowNames(mw), QStringList{"a-exif.jpg"});
        const Photographie& record = Dizere::Pictures.at(mw.GetCellTag(0, 0)).ImageData;
        QCOMPARE(QSize(record.Width, record.Height), QSize(40, 30));
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, mw.GetCellTag(0, 0));
        QVERIFY(!mw.BackDropPict.isNull());
    }

    // Every picture file left out, whatever the cause, is counted in one box after the read,
    // with the program's warning title and icon, naming the first ten with the reason of each.
    void everyFileLeftOutIsNamedInOneBox_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("English")
            << 0
            << QStringList{"14 picture file(s) not read:",
                           "a-unreadable.png: cannot be read: " + SystemErrorText(EIO),
                           "b-claims.png: more than 250 megapixels, more than the program opens",
                           "c-no-scan.jpg: a JPEG whose header libjpeg refuses: Invalid JPEG "
                           "file structure: missing SOS marker",
                           "d-text.jpg: damaged, or not a picture the program reads",
                           "e-cut.png: damaged, or not a picture the program reads",
                           "f-00.gif: damaged, or not a picture the program reads",
                           "f-01.gif: damaged, or not a picture the program reads",
                           "f-02.gif: damaged, or not a picture the program reads",
                           "f-03.gif: damaged, or not a picture the program reads",
                           "f-04.gif: damaged, or not a picture the program reads",
                           "and 4 more"};
        QTest::newRow("French")
            << 1
            << QStringList{"14 fichier(s) image non lu(s) :",
                           "a-unreadable.png : illisible : " + SystemErrorText(EIO),
                           "b-claims.png : plus de 250 mégapixels, plus que le programme n'en ouvre",
                           "c-no-scan.jpg : un JPEG dont libjpeg refuse l'en-tête : Invalid JPEG "
                           "file structure: missing SOS marker",
                           "d-text.jpg : endommagé, ou pas une image que le programme lit",
                           "e-cut.png : endommagé, ou pas une image que le programme lit",
                           "f-00.gif : endommagé, ou pas une image que le programme lit",
                           "f-01.gif : endommagé, ou pas une image que le programme lit",
                           "f-02.gif : endommagé, ou pas une image que le programme lit",
                           "f-03.gif : endommagé, ou pas une image que le programme lit",
                           "f-04.gif : endommagé, ou pas une image que le programme lit",
                           "et 4 autre(s)"};
    }
    void everyFileLeftOutIsNamedInOneBox() {
        QFETCH(int, language);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const auto write = [&dir](const QString& name, const QByteArray& bytes) {
            QFile file(dir.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        QImage small(40, 30, QImage::Format_RGB32);
        small.fill(Qt::gray);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(small.save(&buffer, "JPEG"));
        QByteArray png;
        QBuffer pngBuffer(&png);
        pngBuffer.open(QIODevice::WriteOnly);
        QVERIFY(small.save(&pngBuffer, "PNG"));
        QVERIFY(writePicture(dir.filePath("a-unreadable.png"), "PNG"));
        // A header of 45 bytes claiming 100000 x 100000; a JPEG whose markers end before its
        // scan; a text; a PNG cut inside its header; GIFs with no image.
        QVERIFY(write("b-claims.png", testsupport::PngOfZerosClaiming({100000, 100000})));
        QVERIFY(write("c-no-scan.jpg", jpeg.left(jpeg.indexOf("\xFF\xDA"))));
        QVERIFY(write("d-text.jpg", "not a picture\n"));
        QVERIFY(write("e-cut.png", png.left(20)));
        for (int i = 0; i < 9; ++i)
            QVERIFY(write(QString("f-%1.gif").arg(i, 2, 10, QChar('0')), "GIF89a\x01\x00\x01\x00"));
        QVERIFY(writePicture(dir.filePath("g-good.png"), "PNG"));
        failNext(FileOp::Read, EIO, dir.filePath("a-unreadable.png"));
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        auto english = qScopeGuard([] {
            ZuvadBasic::Langage = 0;
            ZuvadBasic::SetLangage();
        });
        MW& mw = MW::instance();
        ModalScript script;
        script.expectFolder(dir.path()).expectMessage(AnswerOk);
        mw.DoSelectSourceFolder();
        QVERIFY(script.done());
        const ModalRequest& box = script.requests().last();
        QCOMPARE(box.text, QString(lines.join('\n')));
        QCOMPARE(box.code, int(MsgCautionOk));
        QCOMPARE(box.title, ZuvadBasic::Warning + " !");
        QCOMPARE(rowNames(mw), QStringList{"g-good.png"});
    }

    // A JPEG whose header libjpeg reads but whose decode it refuses at its start, before any of
    // its data, is left out of the list as one whose header it refuses, with its words; so is one
    // whose bytes end before its first scan.
    void jpegsRefusedAtTheStartAreNamedWithLibjpegsWords_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("words");
        for (const testsupport::RefusedJpegFile& file : testsupport::JpegsRefusedAtStart())
            QTest::newRow(qPrintable(file.name)) << file.bytes << file.words;
    }
    void jpegsRefusedAtTheStartAreNamedWithLibjpegsWords() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, words);
        QTemporaryDir dir;
        QFile file(dir.filePath("refused.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        QVERIFY(writePicture(dir.filePath("good.png"), "PNG"));
        MW& mw = MW::instance();
        ModalScript script;
        script.expectFolder(dir.path()).expectMessage(AnswerOk);
        mw.DoSelectSourceFolder();
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text,
                 "1 picture file(s) not read:\nrefused.jpg: " + ZuvadResize::StrRefusedJpeg + words);
        QCOMPARE(rowNames(mw), QStringList{"good.png"});
    }

    // The flat pictures of real use hold far more pixels than bytes: every one is listed, and no
    // box comes up.
    void flatPicturesAreListed() {
        QTemporaryDir dir;
        QMap<QString, QSize> sizes;
        for (const testsupport::FlatPicture& picture : testsupport::FlatPictures()) {
            QVERIFY2(!picture.bytes.isEmpty(), qPrintable(picture.name));
            QFile file(dir.filePath(picture.name));
            QVERIFY(file.open(QIODevice::WriteOnly) &&
                    file.write(picture.bytes) == picture.bytes.size());
            sizes.insert(picture.name, picture.size);
        }
        QVERIFY(readFolder(dir.path())); // no box
        MW& mw = MW::instance();
        QCOMPARE(rowNames(mw), QStringList(sizes.keys()));
        for (int r = 0; r < mw.ListPict->ListCount(); ++r) {
            const Photographie& record = Dizere::Pictures.at(mw.GetCellTag(r, 0)).ImageData;
            QCOMPARE(QSize(record.Width, record.Height), sizes.value(mw.ListPict->Cell(r, 1)));
        }
    }

    // A folder of progressive JPEGs is listed from their headers: no scan is decoded until the
    // first picture is shown, from a reduced decode.
    void progressiveJpegsAreListedWithoutDecoding() {
        QTemporaryDir dir;
        const QByteArray progressive = testsupport::ProgressiveJpeg({640, 480}, 3, 2);
        QVERIFY(!progressive.isEmpty());
        for (int i = 0; i < 6; ++i) {
            QFile file(dir.filePath(QString("p%1.jpg").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(progressive) == progressive.size());
        }
        MW& mw = MW::instance();
        const quint64 before = platform::PictureDecodes();
        QVERIFY(readFolder(dir.path()));
        QCOMPARE(rowNames(mw).size(), 6);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, mw.GetCellTag(0, 0));
        // Counted once its render has landed: the decode runs on a worker.
        QCOMPARE(platform::PictureDecodes(), before + 1); // the picture shown
        QVERIFY(std::max(mw.BackDropPict.width(), mw.BackDropPict.height()) <= mw.MaxCanvasSize);
    }

    // A read that takes its time (a slow disk, a busy network folder) is waited for, however
    // long: the file is listed, not given up on.
    void slowReadIsWaitedFor() {
        QTemporaryDir dir;
        for (const char* name : {"a.png", "b.png", "c.png"})
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        const QString slow = QFileInfo(dir.filePath("b.png")).absoluteFilePath();
        const auto release = std::make_shared<QSemaphore>();
        const auto held = std::make_shared<std::atomic<bool>>(false);
        platform::setReadHook([release, held, slow](const QString& path) {
            if (QFileInfo(path).absoluteFilePath() != slow) return;
            *held = true;
            release->tryAcquire(1, 20000);
        });
        const auto cleanup = qScopeGuard([release] {
            platform::setReadHook(nullptr);
            release->release();
        });
        // Let go once it has waited longer than a read was ever given before; the window's
        // timers run meanwhile.
        QElapsedTimer waiting;
        QTimer letGo;
        letGo.setInterval(50);
        connect(&letGo, &QTimer::timeout, this, [&] {
            if (!*held) return;
            if (!waiting.isValid()) waiting.start();
            if (waiting.elapsed() < 3000) return;
            letGo.stop();
            release->release();
        });
        letGo.start();
        MW& mw = MW::instance();
        QVERIFY(readFolder(dir.path()));
        QVERIFY(*held);
        QCOMPARE(rowNames(mw), (QStringList{"a.png", "b.png", "c.png"}));
    }

    // The screen decodes a picture on a worker: the window's timers run while the file is read.
    // Were the read on the window's thread, the timer that lets it go on could not run.
    void screenDecodeLeavesTheWindowRunning() {
        QTemporaryDir dir;
        QVERIFY(writePicture(dir.filePath("a.png"), "PNG", Qt::gray, QSize(300, 200)));
        QVERIFY(readFolder(dir.path()));
        const QString shown = QFileInfo(dir.filePath("a.png")).absoluteFilePath();
        const auto release = std::make_shared<QSemaphore>();
        const auto timerRan = std::make_shared<std::atomic<bool>>(false);
        platform::setReadHook([release, shown](const QString& path) {
            if (QFileInfo(path).absoluteFilePath() == shown) release->tryAcquire(1, 10000);
        });
        const auto cleanup = qScopeGuard([release] {
            platform::setReadHook(nullptr);
            release->release();
        });
        QTimer tick;
        tick.setSingleShot(true);
        connect(&tick, &QTimer::timeout, this, [release, timerRan] {
            *timerRan = true;
            release->release();
        });
        tick.start(0);
        MW& mw = MW::instance();
        mw.EraseCanvas();
        mw.ShowPicture(mw.GetCellTag(0, 0));
        QVERIFY(testsupport::WaitShown());
        QVERIFY(*timerRan);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, mw.GetCellTag(0, 0));
        QVERIFY(testsupport::WaitShown());
        QVERIFY(!mw.BackDropPict.isNull());
    }

    // The headers are read ahead of the list, several at once: each listed picture still gets its
    // own file's size, whatever unreadable or other files stand between them.
    void eachPictureGetsItsOwnSize() {
        QTemporaryDir dir;
        QStringList pictures;
        int pictureFiles = 0;
        for (int i = 0; i < 90; ++i) {
            const QString stem = QString("f%1").arg(i, 2, 10, QChar('0'));
            switch (i % 3) {
            case 0: // a picture whose width tells its number
                QVERIFY(writePicture(dir.filePath(stem + ".png"), "PNG", Qt::gray,
                                     QSize(10 + i, 7)));
                pictures << stem + ".png";
                ++pictureFiles;
                break;
            case 1: // named as a picture, but none
                QVERIFY(writeText(dir.filePath(stem + ".jpg")));
                ++pictureFiles;
                break;
            default: // not tried at all
                QVERIFY(writeText(dir.filePath(stem + ".txt")));
            }
        }
        MW& mw = MW::instance();
        CounterWatch counter(mw);
        ModalScript script;
        script.expectFolder(dir.path()).expectMessage(AnswerOk); // the texts, named
        mw.DoSelectSourceFolder();
        QVERIFY(script.done());
        QVERIFY(script.requests().last().text.startsWith("30 picture file(s) not read:\nf01.jpg"));
        QCOMPARE(counter.last, QString("%1 pictures(s) loaded").arg(pictureFiles));
        QCOMPARE(rowNames(mw), pictures);
        for (const Image& entry : Dizere::Pictures) {
            const Photographie& record = entry.ImageData;
            QCOMPARE(QSize(record.Width, record.Height),
                     QSize(10 + record.NewName.mid(1, 2).toInt(), 7));
        }
    }

    // The header reads start in the order the list shows after the read (by name, letter case
    // aside), whatever order the folder gives its files in, so a record mostly takes its place
    // at the end and the file the read waits on is the first the list lacks. Readers take the
    // files in that order, several at once: when a file's read begins, the files before it
    // whose reads have not begun yet are each in the hands of another reader, so there are
    // fewer of them than readers.
    void headerReadsStartInTheListsOrder() {
        // The most readers a read runs at once: those of the pool and those it adds, and a few
        // still replacing reads an earlier test left.
        const int readers = 2 * QThread::idealThreadCount() + 8;
        const int count = 4 * readers;
        QStringList names; // in the list's order
        for (int i = 0; i < count; ++i)
            names << QString("%1%2.png").arg(QChar(i % 2 ? 'P' : 'p')).arg(i, 4, 10, QChar('0'));
        QTemporaryDir dir;
        // Made in neither that order nor its reverse: the odd ones up, then the even ones down.
        QStringList made;
        for (int i = 1; i < count; i += 2)
            made << names.at(i);
        for (int i = count - 2; i >= 0; i -= 2)
            made << names.at(i);
        for (const QString& name : made)
            QVERIFY(writePicture(dir.filePath(name), "PNG", Qt::gray, QSize(4, 3)));

        struct Begun {
            QMap<QString, int> places; // a file's path, its place in the list
            std::unique_ptr<std::atomic<bool>[]> seen;
            std::unique_ptr<std::atomic<int>[]> order; // places, in the order the reads began
            std::atomic<int> count{0};
        };
        const auto begun = std::make_shared<Begun>();
        begun->seen = std::make_unique<std::atomic<bool>[]>(size_t(count));
        begun->order = std::make_unique<std::atomic<int>[]>(size_t(count));
        for (int i = 0; i < count; ++i)
            begun->places.insert(dir.filePath(names.at(i)), i);
        // A header read's file is open here; the canvas's later read of the first picture is
        // not counted again.
        platform::setReadHook([begun](const QString& path) {
            const auto place = begun->places.constFind(path);
            if (place == begun->places.cend() || begun->seen[size_t(*place)].exchange(true)) return;
            begun->order[size_t(begun->count++)] = *place;
        });
        const auto cleanup = qScopeGuard([] { platform::setReadHook(nullptr); });
        QVERIFY(readFolder(dir.path()));
        platform::setReadHook(nullptr);
        QCOMPARE(rowNames(MW::instance()), names);
        QCOMPARE(begun->count.load(), count);

        const auto began = std::make_unique<bool[]>(size_t(count));
        for (int n = 0; n < count; ++n) {
            const int place = begun->order[size_t(n)];
            const auto notBegun = std::count(began.get(), began.get() + place, false);
            QVERIFY2(notBegun < readers, qPrintable(QString("%1 began before %2 files ahead of it")
                                                        .arg(names.at(place))
                                                        .arg(notBegun)));
            began[size_t(place)] = true;
        }
    }

    // Another folder asked for while a read runs: the chooser comes; cancelled, the read goes on
    // to its end, and no second read ever empties the list under it.
    void chooserCancelledDuringAReadLetsItEnd() {
        QTemporaryDir dir;
        for (const char* name : {"x.png", "y.png", "z.png"})
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        MW& mw = MW::instance();
        bool tried = false;
        QTimer click;
        click.setInterval(0);
        connect(&click, &QTimer::timeout, this, [&] {
            if (mw.ProgressBar1->isVisible() && !tried) {
                tried = true;
                mw.DoSelectSourceFolder();
            }
        });
        click.start();
        const int beeps = m_beeps;
        ModalScript script;
        script.expectFolder(dir.path()).expectFolder(QString());
        mw.DoSelectSourceFolder();
        QVERIFY(script.done());
        QVERIFY(tried);
        QCOMPARE(m_beeps, beeps);
        QCOMPARE(rowNames(mw), QStringList({"x.png", "y.png", "z.png"}));
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, mw.GetCellTag(0, 0));
    }

    // A file whose read never returns (a share that went away) does not hold the user: Quit, the
    // close box and another folder, by its key or its button, act during the read.
    void aReadWaitingOnAFileIsLeft_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+Q") << "Ctrl+Q";
        QTest::newRow("close box") << "close box";
        QTest::newRow("Ctrl+O, another folder") << "Ctrl+O";
        QTest::newRow("source-folder button, another folder") << "button";
    }
    void aReadWaitingOnAFileIsLeft() {
        QFETCH(QString, how);
        QTemporaryDir dir;
        QTemporaryDir other;
        for (const char* name : {"a.png", "b.png", "c.png"})
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        QVERIFY(writePicture(other.filePath("x.png"), "PNG"));
        MW& mw = MW::instance();
        mw.SerieChanged = false;
        int quitsDuringTheRead = 0;
        int quitsAfterIt = 0;
        const auto restore = qScopeGuard([&mw, quit = hooks().quit] {
            releaseHeld();
            hooks().quit = quit;
            mw.show();
        });
        hooks().quit = [&] { ++(MW::ReadingFolder() ? quitsDuringTheRead : quitsAfterIt); };
        holdNext(FileOp::Read, QFileInfo(dir.filePath("b.png")).absoluteFilePath());
        const bool another = how == "Ctrl+O" || how == "button";
        ModalScript script;
        script.expectFolder(dir.path());
        if (another) script.expectFolder(other.path());
        bool made = false;
        QTimer user;
        user.setInterval(5);
        connect(&user, &QTimer::timeout, this, [&] {
            if (made || heldCount() == 0 || !MW::ReadingFolder()) return;
            made = true;
            if (how == "Ctrl+Q")
                heldinput::QueueKey(&mw, Qt::Key_Q, QString(QChar(17)), Qt::ControlModifier);
            else if (how == "Ctrl+O")
                heldinput::QueueKey(&mw, Qt::Key_O, QString(QChar(15)), Qt::ControlModifier);
            else if (how == "close box")
                heldinput::QueueCloseBox(&mw);
            else
                heldinput::QueueClick(mw.PBSelectSourceFolder);
        });
        user.start();
        // A read nothing left ends when its file answers, and the test fails.
        const testsupport::Watchdog watchdog(
            10000, "let the held file answer: the read was not left", [] { releaseHeld(); });
        mw.DoSelectSourceFolder();
        user.stop();
        QVERIFY(made);
        QCOMPARE(heldCount(), 1); // the file has still not answered
        QVERIFY(script.done());   // no box after the quit
        if (another) {
            QCOMPARE(rowNames(mw), QStringList{"x.png"});
            QCOMPARE(mw.InitialFolder, FolderItem(other.path()));
            QCOMPARE(quitsDuringTheRead + quitsAfterIt, 0);
        } else {
            QCOMPARE(quitsDuringTheRead, 1);
            QCOMPARE(quitsAfterIt, 0);
        }
    }

    // A file that does not answer hides none of the others: they are listed while its read
    // waits, and the count line names it. Once it answers, it is listed or named in the "not
    // read" box, and the list is sorted as after any read.
    void filesAfterAHungOneAreListed_data() {
        QTest::addColumn<bool>("answersAPicture");
        QTest::newRow("it answers a picture") << true;
        QTest::newRow("it answers no picture") << false;
    }
    void filesAfterAHungOneAreListed() {
        QFETCH(bool, answersAPicture);
        QTemporaryDir dir;
        QVERIFY(writePicture(dir.filePath("z_good.png"), "PNG"));
        QVERIFY(writePicture(dir.filePath("a_good.png"), "PNG"));
        const QString hung = dir.filePath("hang.png");
        QVERIFY(answersAPicture ? writePicture(hung, "PNG") : writeText(hung));
        MW& mw = MW::instance();
        const auto restore = qScopeGuard([] { releaseHeld(); });
        holdNext(FileOp::Read, QFileInfo(hung).absoluteFilePath());
        ModalScript script;
        script.expectFolder(dir.path());
        if (!answersAPicture) script.expectMessage(AnswerOk);
        QStringList rowsWhileHeld;
        QString countLineWhileHeld;
        QTimer look;
        look.setInterval(5);
        connect(&look, &QTimer::timeout, this, [&] {
            if (heldCount() != 1 || !MW::ReadingFolder()) return;
            if (mw.ListPict->ListCount() < 2 || !mw.STNbrPict->text().contains("hang.png"))
                return;
            rowsWhileHeld = rowNames(mw);
            countLineWhileHeld = mw.STNbrPict->text();
            look.stop();
            releaseHeld();
        });
        look.start();
        // The others never listed while it waits fail the test here.
        const testsupport::Watchdog watchdog(
            10000, "let the hung file answer: the others were not listed while it waited",
            [] { releaseHeld(); });
        mw.DoSelectSourceFolder();
        look.stop();
        QVERIFY(script.done());
        QCOMPARE(rowsWhileHeld, (QStringList{"a_good.png", "z_good.png"}));
        QCOMPARE(countLineWhileHeld, ZuvadResize::StrWaitingFor + "hang.png");
        const QStringList after = answersAPicture
                                      ? QStringList{"a_good.png", "hang.png", "z_good.png"}
                                      : QStringList{"a_good.png", "z_good.png"};
        QCOMPARE(rowNames(mw), after);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, mw.GetCellTag(0, 0));
        if (!answersAPicture)
            QVERIFY(script.requests().last().text.contains("hang.png"));
    }

    // A slow share serves the header reads one request at a time: while it brings bytes, at its
    // own pace, the count line counts and never names a file as waited for. A file is named only
    // once the share has brought nothing for a second (a loaded machine may keep the share's
    // own thread from it that long).
    void aShareBringingBytesIsNotWaitedFor_data() {
        QTest::addColumn<qint64>("speed");
        QTest::newRow("200 KB/s") << qint64(200 * 1000);
        QTest::newRow("100 KB/s") << qint64(100 * 1000);
    }
    void aShareBringingBytesIsNotWaitedFor() {
        QFETCH(qint64, speed);
        QTemporaryDir dir;
        const QStringList names{"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"};
        for (const QString& name : names)
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        MW& mw = MW::instance();
        ModalScript script;
        script.expectFolder(dir.path());
        // Each naming seen, and the longest the share had brought nothing when it may have come.
        QStringList named;
        QList<qint64> quietMs;
        {
            const testsupport::BusyShare share(dir.path(), speed);
            auto lookedAt = std::chrono::steady_clock::now();
            bool naming = false;
            QTimer look;
            look.setInterval(5);
            connect(&look, &QTimer::timeout, this, [&] {
                const auto now = std::chrono::steady_clock::now();
                const QString line = mw.STNbrPict->text();
                const bool namesNow = line.startsWith(ZuvadResize::StrWaitingFor);
                if (namesNow && !naming) {
                    quietMs << share.LongestQuiet(lookedAt, now);
                    named << QString("%1, the share quiet for %2 ms").arg(line).arg(quietMs.last());
                }
                naming = namesNow;
                lookedAt = now;
            });
            look.start();
            mw.DoSelectSourceFolder();
        }
        QVERIFY(script.done());
        QCOMPARE(rowNames(mw), names);
        for (const qint64 quiet : quietMs)
            QVERIFY2(quiet >= 1000, qPrintable(named.join('\n')));
    }

    // A file that never answers (a share's file whose bytes never come) holds its folder's read
    // only for a while once every other file has answered: then the read ends, naming it in the
    // "not read" box as not answering yet, and the pictures read are listed, sorted and usable.
    // The test holds the bound long until the others are in, then lets it pass.
    void aFileThatNeverAnswersIsNamedOnceTheOthersAreIn_data() {
        QTest::addColumn<QStringList>("silent");
        QTest::addColumn<int>("language");
        QTest::newRow("one file") << QStringList{"hang.png"} << 0;
        QTest::newRow("two files, French") << QStringList{"hang.png", "mute.png"} << 1;
    }
    void aFileThatNeverAnswersIsNamedOnceTheOthersAreIn() {
        QFETCH(QStringList, silent);
        QFETCH(int, language);
        QTemporaryDir dir;
        const QStringList answering{"a.png", "b.png", "z.png"};
        for (const QString& name : answering + silent)
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        for (const QString& name : silent)
            holdNext(FileOp::Read, QFileInfo(dir.filePath(name)).absoluteFilePath());
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        const auto restore = qScopeGuard([bound = hooks().silentFileMs] {
            hooks().silentFileMs = bound;
            releaseHeld();
            ZuvadBasic::Langage = 0;
            ZuvadBasic::SetLangage();
        });
        hooks().silentFileMs = 600000;
        MW& mw = MW::instance();
        ModalScript script;
        script.expectFolder(dir.path()).expectMessage(AnswerOk);
        QString countLineWhileHeld;
        QTimer look;
        look.setInterval(5);
        connect(&look, &QTimer::timeout, this, [&] {
            if (heldCount() != silent.size() || rowNames(mw) != answering ||
                !mw.STNbrPict->text().startsWith(ZuvadResize::StrWaitingFor))
                return;
            countLineWhileHeld = mw.STNbrPict->text();
            look.stop();
            hooks().silentFileMs = 0;
        });
        look.start();
        const testsupport::Watchdog watchdog(
            10000, "let the held files answer: the read never gave them up",
            [] { releaseHeld(); });
        mw.DoSelectSourceFolder();
        look.stop();
        QVERIFY(script.done());
        QCOMPARE(countLineWhileHeld, ZuvadResize::StrWaitingFor + silent.first());
        QCOMPARE(heldCount(), silent.size()); // they never answered
        QStringList lines{QString::number(silent.size()) + ZuvadResize::StrPicturesNotRead};
        for (const QString& name : silent)
            lines << name + (language == 0 ? ": does not answer yet" : " : ne répond pas encore");
        QCOMPARE(script.requests().last().text, lines.join('\n'));
        QCOMPARE(rowNames(mw), answering);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, mw.GetCellTag(0, 0));
        QVERIFY(mw.PBSelectTargetFolder->isEnabled());
        QCOMPARE(mw.STNbrPict->text(), "3" + ZuvadResize::StrNbrImages + "/3" +
                                           ZuvadResize::StrSelected);
    }

    // A picture whose open takes longer than the bound (an on-demand share fetching it, a disk
    // waking up) ends the read without it, named as not answering yet; once it answers it joins
    // the list in its place, records and rows in the list's order, and the picture current
    // before stays current and shown. Into an empty list it comes as the first picture of a read.
    void aSlowPictureJoinsTheListInItsPlace_data() {
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QString>("slow");
        QTest::addColumn<QString>("current"); // made current before it answers; none if empty
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("box");
        QTest::newRow("before the current picture")
            << QStringList{"a.png", "c.png"} << "b.png"
            << "c.png" << 0 << "1 picture file(s) not read:\nb.png: does not answer yet";
        QTest::newRow("after it, French")
            << QStringList{"m.png", "n.png"} << "z.png"
            << "m.png" << 1 << "1 fichier(s) image non lu(s) :\nz.png : ne répond pas encore";
        QTest::newRow("the only picture")
            << QStringList{} << "a.png" << QString() << 0
            << "1 picture file(s) not read:\na.png: does not answer yet";
    }
    void aSlowPictureJoinsTheListInItsPlace() {
        QFETCH(QStringList, others);
        QFETCH(QString, slow);
        QFETCH(QString, current);
        QFETCH(int, language);
        QFETCH(QString, box);
        QTemporaryDir dir;
        for (const QString& name : others + QStringList{slow})
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        const auto restore = qScopeGuard([] {
            ZuvadBasic::Langage = 0;
            ZuvadBasic::SetLangage();
        });
        MW& mw = MW::instance();
        SlowOpen held(dir.filePath(slow));
        QCOMPARE(readFolderWithoutASlowFile(dir.path(), held, others), box);
        QCOMPARE(rowNames(mw), others);
        QCOMPARE(held.Waiting(), 1);
        if (!current.isEmpty()) {
            mw.ListPict->SetSelected(int(others.indexOf(current)), true);
            mw.ListPict_Change();
        }
        QVERIFY(testsupport::WaitShown());

        held.LetGo();
        QStringList all = others + QStringList{slow};
        all.sort();
        QTRY_COMPARE(rowNames(mw), all);
        QCOMPARE(MW::LatePicturesAwaited(), 0);
        for (int r = 0; r < all.size(); ++r) {
            const int index = mw.GetCellTag(r, 0);
            QCOMPARE(index, r); // the records in the list's order
            QCOMPARE(Dizere::Pictures.at(index).ImageData.NewName, all.at(r));
            QCOMPARE(Dizere::Pictures.at(index).ImageData.Tag, r);
        }
        const int currentRow = int(all.indexOf(current.isEmpty() ? slow : current));
        QCOMPARE(mw.LastRow, currentRow);
        QVERIFY(mw.ListPict->Selected(currentRow));
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, mw.GetCellTag(currentRow, 0));
        QCOMPARE(mw.STNbrPict->text(), QString::number(all.size()) + ZuvadResize::StrNbrImages +
                                           "/" + QString::number(all.size()) +
                                           ZuvadResize::StrSelected);
        QVERIFY(Tools::instance().isVisible());
    }

    // A picture that answers after its read ended joins the list checked, as the read's pictures
    // are, until the user chooses the checks (a mark clicked, checking by names, all or none):
    // then it joins unchecked, so that a save or a print takes only the pictures the user picked.
    // A choice made on another folder's list does not count.
    void aLatePictureJoinsUncheckedOnceTheUserChoseTheChecks_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("chosen"); // checked once the choice is made
        QTest::addColumn<bool>("joinsChecked");
        const QStringList all{"a.png", "c.png", "d.png"};
        QTest::newRow("no choice") << "" << all << true;
        QTest::newRow("a mark clicked") << "click" << QStringList{"a.png", "c.png"} << false;
        QTest::newRow("checked by names") << "names" << QStringList{"c.png"} << false;
        QTest::newRow("select all, from the popup") << "popup" << all << false;
        QTest::newRow("none, from the menu") << "menu" << QStringList{} << false;
        QTest::newRow("chosen on the folder before") << "before" << all << true;
    }
    void aLatePictureJoinsUncheckedOnceTheUserChoseTheChecks() {
        QFETCH(QString, choice);
        QFETCH(QStringList, chosen);
        QFETCH(bool, joinsChecked);
        MW& mw = MW::instance();
        platform::Listbox* list = mw.ListPict;
        const auto clickMark = [list](int row) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(row, 0)).center());
        };
        QTemporaryDir before;
        if (choice == "before") {
            QVERIFY(writePicture(before.filePath("x.png"), "PNG"));
            QVERIFY(readFolder(before.path()));
            clickMark(0);
            QCOMPARE(testsupport::CheckedNames(), QStringList{});
        }
        QTemporaryDir dir;
        const QStringList others{"a.png", "c.png", "d.png"};
        for (const QString& name : others + QStringList{"b.png"})
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        SlowOpen held(dir.filePath("b.png"));
        QCOMPARE(readFolderWithoutASlowFile(dir.path(), held, others),
                 "1 picture file(s) not read:\nb.png: does not answer yet");
        QVERIFY(testsupport::WaitShown());
        if (choice == "click") {
            clickMark(2);
        } else if (choice == "names") {
            ModalScript script;
            script.expectDialog([](QDialog*) {
                DlgSearch::instance().EFWordsToSearch->setText("c");
                DlgSearch::instance().EFWordsToExclude->setText(QString());
                DlgSearch::instance().PBOk->click();
            });
            mw.SelectByNames();
            QVERIFY(script.done());
        } else if (choice == "popup") {
            mw.PPMenuSelection->setCurrentIndex(0);
            mw.PPMenuSelection_MouseDown(1, 1);
        } else if (choice == "menu") {
            App::instance()._EditSelectAll_Action();
        }
        QCOMPARE(testsupport::CheckedNames(), chosen);
        QVERIFY(testsupport::WaitShown());

        held.LetGo();
        QTRY_COMPARE(rowNames(mw), (QStringList{"a.png", "b.png", "c.png", "d.png"}));
        QStringList checked = chosen;
        if (joinsChecked) checked.insert(1, "b.png");
        QCOMPARE(testsupport::CheckedNames(), checked);
        QCOMPARE(testsupport::record("b.png").Selected, joinsChecked);
        QCOMPARE(mw.STNbrPict->text(), "4" + ZuvadResize::StrNbrImages + "/" +
                                           QString::number(checked.size()) +
                                           ZuvadResize::StrSelected);
    }

    // A late file that turns out to be no picture (text in a .jpg, a JPEG whose header libjpeg
    // refuses) never joins the list, and once it answers it is told with its reason, in a box as
    // the read's, which had named it as not answering yet.
    void aLateFileThatIsNoPictureIsTold_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal"); // libjpeg's words; none: no picture at all
        QTest::addColumn<int>("language");
        QTest::newRow("text") << QByteArray("only words, no picture\n") << QString() << 0;
        QTest::newRow("text, French") << QByteArray("que des mots\n") << QString() << 1;
        const testsupport::RefusedJpegFile refused = testsupport::JpegsRefusedAtStart().first();
        QTest::newRow("a header libjpeg refuses") << refused.bytes << refused.words << 0;
    }
    void aLateFileThatIsNoPictureIsTold() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        QFETCH(int, language);
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        const auto restore = qScopeGuard([] {
            ZuvadBasic::Langage = 0;
            ZuvadBasic::SetLangage();
        });
        QTemporaryDir dir;
        const QStringList others{"a.png", "c.png"};
        for (const QString& name : others)
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        QVERIFY(testsupport::writeText(dir.filePath("late.jpg"), bytes));
        MW& mw = MW::instance();
        const QString box = "1" + ZuvadResize::StrPicturesNotRead + "\nlate.jpg" +
                            ZuvadResize::StrNameAndReason + "%1";
        SlowOpen held(dir.filePath("late.jpg"));
        QCOMPARE(readFolderWithoutASlowFile(dir.path(), held, others),
                 box.arg(ZuvadResize::StrReasonNoAnswerYet));
        QVERIFY(testsupport::WaitShown());

        ModalScript script;
        script.expectMessage(AnswerOk);
        held.LetGo();
        QTRY_VERIFY(script.done());
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().text,
                 box.arg(refusal.isEmpty() ? ZuvadResize::StrNotAPicture
                                           : ZuvadResize::StrRefusedJpeg + refusal));
        QCOMPARE(script.requests().first().title, ZuvadBasic::Warning + " !");
        QTRY_COMPARE(MW::LatePicturesAwaited(), 0);
        QCOMPARE(rowNames(mw), others);
        QCOMPARE(mw.STNbrPict->text(),
                 "2" + ZuvadResize::StrNbrImages + "/2" + ZuvadResize::StrSelected);
    }

    // A picture that joins before the current one while the current one's render is under way
    // (its file slow to come) moves that render with it: the render lands on its own picture,
    // whose file is not read again for it.
    void aRenderUnderWayFollowsItsPictureWhenOneJoinsBeforeIt() {
        QTemporaryDir dir;
        const QStringList others{"a.png", "c.png"};
        for (const QString& name : others + QStringList{"b.png"})
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        MW& mw = MW::instance();
        SlowOpen slow(dir.filePath("b.png"));
        QVERIFY(!readFolderWithoutASlowFile(dir.path(), slow, others).isEmpty());
        QCOMPARE(rowNames(mw), others);
        QVERIFY(testsupport::WaitShown());
        const QString current = QFileInfo(dir.filePath("c.png")).absoluteFilePath();
        // The bytes taken from the current picture's file from here on, by every read of it.
        const auto taken = std::make_shared<std::atomic<qint64>>(0);
        setBytesReadHook([taken, current](const QString& path, qint64 bytes) {
            if (QFileInfo(path).absoluteFilePath() == current) *taken += bytes;
        });
        const auto letGo = qScopeGuard([] {
            setBytesReadHook(nullptr);
            releaseHeld();
        });
        holdNext(FileOp::Read, current);
        const testsupport::Watchdog watchdog(20000, "let the render's read go",
                                             [] { releaseHeld(); });
        mw.ListPict->SetSelected(1, true);
        mw.ListPict_Change();
        QTRY_COMPARE(heldCount(), 1);
        slow.LetGo();
        QTRY_COMPARE(rowNames(mw), (QStringList{"a.png", "b.png", "c.png"}));
        QVERIFY(mw.ScreenRenderPending());
        releaseHeld();
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.LastRow, 2);
        QCOMPARE(Dizere::Pictures.at(mw.ShownPicture).ImageData.NewName, QString("c.png"));
        QCOMPARE(taken->load(), QFileInfo(current).size());
    }

    // A picture that answers after its read ended while a save run walks the list is held back
    // until the run's end, then joins; once another folder is listed, it joins no list.
    void aLatePictureWaitsForTheRunAndNeverJoinsAnotherFolder_data() {
        QTest::addColumn<bool>("anotherFolder");
        QTest::newRow("a save run walks the list") << false;
        QTest::newRow("another folder was chosen") << true;
    }
    void aLatePictureWaitsForTheRunAndNeverJoinsAnotherFolder() {
        QFETCH(bool, anotherFolder);
        QTemporaryDir dir, target, other;
        const QStringList others{"a.png", "b.png"};
        for (const QString& name : others + QStringList{"c.png"})
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        QVERIFY(writePicture(other.filePath("x.png"), "PNG"));
        MW& mw = MW::instance();
        mw.SerieChanged = false;
        SlowOpen held(dir.filePath("c.png"));
        QCOMPARE(readFolderWithoutASlowFile(dir.path(), held, others),
                 "1 picture file(s) not read:\nc.png: does not answer yet");
        QCOMPARE(MW::LatePicturesAwaited(), 1);

        if (anotherFolder) {
            const int answered = MW::AnswersToReadsLeft();
            QVERIFY(readFolder(other.path()));
            QCOMPARE(MW::LatePicturesAwaited(), 0);
            held.LetGo();
            QTRY_COMPARE(MW::AnswersToReadsLeft(), answered + 1);
            QCoreApplication::processEvents();
            QCOMPARE(rowNames(mw), QStringList{"x.png"});
            QCOMPARE(mw.NbrImages, 1);
            return;
        }
        ModalScript script;
        script.expectFolder(target.path()).expectMessage(AnswerOk); // the run's report
        holdNext(FileOp::Write, target.filePath("a.jpg"));
        const auto release = qScopeGuard([] { releaseHeld(); });
        mw.PBSelectTargetFolder_Action();
        QTRY_COMPARE(heldCount(), 1);
        held.LetGo();
        QTRY_COMPARE(MW::LatePicturesHeldBack(), 1);
        QCOMPARE(rowNames(mw), others);
        QVERIFY(mw.EnregistreImages->IsRunning());
        releaseHeld();
        QVERIFY(testsupport::waitForRunEnd());
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text, testsupport::report(2, target.path()));
        QTRY_COMPARE(rowNames(mw), (QStringList{"a.png", "b.png", "c.png"}));
        QCOMPARE(MW::LatePicturesHeldBack(), 0);
    }

    // On a share that answers one request at a time, a file whose first byte never comes holds
    // the share's one thread: the files behind it never answer either. The read still ends past
    // the bound, the pictures that answered listed, every picture file still awaited named as not
    // answering yet, and the count line no longer waits.
    void aSilentShareEndsTheReadNamingWhatItAwaits() {
        QTemporaryDir dir;
        const QStringList names{"0_silent.png", "a.png", "b.png", "c.png"};
        for (const QString& name : names)
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        const auto restore =
            qScopeGuard([bound = hooks().silentFileMs] { hooks().silentFileMs = bound; });
        hooks().silentFileMs = 0;
        const testsupport::BusyShare share(dir.path(), 1000 * 1000, dir.filePath("0_silent.png"));
        MW& mw = MW::instance();
        const QString box = readFolderToItsBox(dir.path());
        QVERIFY(!box.isEmpty());
        const QStringList listed = rowNames(mw);
        QStringList lines;
        for (const QString& name : names)
            if (!listed.contains(name)) lines << name + ": does not answer yet";
        lines.prepend(QString::number(lines.size()) + ZuvadResize::StrPicturesNotRead);
        QCOMPARE(box, lines.join('\n'));
        QVERIFY(lines.contains("0_silent.png: does not answer yet"));
        QVERIFY(!mw.STNbrPict->text().startsWith(ZuvadResize::StrWaitingFor));
        QVERIFY(MW::LatePicturesAwaited() >= 1); // the silent file, at least, still awaited
    }

    // What stands in a picture file's place and is no file (a named pipe, whose open would wait
    // for a writer; a device; a socket) holds nothing of the read, on the local disk as on a
    // share: each is named in the "not read" box for what it is.
    void whatIsNoFileIsNamedForWhatItIs_data() {
        QTest::addColumn<bool>("aside");
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("lines");
        const QStringList english{"3 picture file(s) not read:",
                                  "null.png: a device, not a file",
                                  "pipe.png: a named pipe, not a file",
                                  "sock.png: a socket, not a file"};
        QTest::newRow("in place, English") << false << 0 << english;
        QTest::newRow("in place, French")
            << false << 1
            << QStringList{"3 fichier(s) image non lu(s) :",
                           "null.png : un périphérique, pas un fichier",
                           "pipe.png : un tube nommé, pas un fichier",
                           "sock.png : un socket, pas un fichier"};
        QTest::newRow("on a share, English") << true << 0 << english;
    }
    void whatIsNoFileIsNamedForWhatItIs() {
        QFETCH(bool, aside);
        QFETCH(int, language);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QStringList pictures{"a.png", "b.png", "c.png"};
        for (const QString& name : pictures)
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        const QByteArray pipe = QFile::encodeName(dir.filePath("pipe.png"));
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        QVERIFY(QFile::link("/dev/null", dir.filePath("null.png")));
        const QByteArray socketPath = QFile::encodeName(dir.filePath("sock.png"));
        const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(listening >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(socketPath.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        const int bound = ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::close(listening);
        QCOMPARE(bound, 0);
        // A writer lets an open that waits for one go: such a read fails the test, and nothing
        // of it is left waiting.
        const auto letGo = [pipe] {
            const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) ::close(writer);
        };
        aside::MakeEveryReadAside(aside);
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        const auto restore = qScopeGuard([letGo] {
            letGo();
            aside::MakeEveryReadAside(false);
            ZuvadBasic::Langage = 0;
            ZuvadBasic::SetLangage();
        });
        const testsupport::Watchdog watchdog(
            10000, "let the named pipe's open go: the read waited for a writer", [letGo] {
                testsupport::EndReadTasks();
                letGo();
            });
        MW& mw = MW::instance();
        ModalScript script;
        script.expectFolder(dir.path()).expectMessage(AnswerOk);
        mw.DoSelectSourceFolder();
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text, lines.join('\n'));
        QCOMPARE(rowNames(mw), pictures);
    }

    // A folder whose listing never answers (a share gone silent) is left for another folder
    // chosen meanwhile, at once: the other is read while the listing still has not answered.
    // From its start, the read names its folder on the source line.
    void aFolderWhoseListingNeverAnswersIsLeftForAnother_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+O") << "Ctrl+O";
        QTest::newRow("source-folder button") << "button";
    }
    void aFolderWhoseListingNeverAnswersIsLeftForAnother() {
        QFETCH(QString, how);
        QTemporaryDir first, hung, other;
        QVERIFY(writePicture(first.filePath("a.png"), "PNG"));
        QVERIFY(writePicture(hung.filePath("h.png"), "PNG"));
        for (const char* name : {"x.png", "y.png"})
            QVERIFY(writePicture(other.filePath(name), "PNG"));
        MW& mw = MW::instance();
        mw.SerieChanged = false;
        QVERIFY(readFolder(first.path()));
        const auto restore = qScopeGuard([] { releaseHeld(); });
        holdNext(FileOp::Status, hung.path());
        ModalScript script;
        script.expectFolder(hung.path()).expectFolder(other.path());
        QString sourceLineWhileListed;
        bool made = false;
        QTimer user;
        user.setInterval(5);
        connect(&user, &QTimer::timeout, this, [&] {
            if (made || heldCount() == 0 || !MW::ReadingFolder()) return;
            made = true;
            sourceLineWhileListed = mw.LBSourceDir->text();
            if (how == "Ctrl+O")
                heldinput::QueueKey(&mw, Qt::Key_O, QString(QChar(15)), Qt::ControlModifier);
            else
                heldinput::QueueClick(mw.PBSelectSourceFolder);
        });
        user.start();
        const testsupport::Watchdog watchdog(
            10000, "let the held listing answer: the read was not left", [] { releaseHeld(); });
        mw.DoSelectSourceFolder();
        user.stop();
        QVERIFY(made);
        QVERIFY(script.done());
        QCOMPARE(heldCount(), 1); // the listing has still not answered
        QCOMPARE(sourceLineWhileListed,
                 ZuvadResize::StrSourceDir + FolderItem(hung.path()).Name());
        QCOMPARE(rowNames(mw), (QStringList{"x.png", "y.png"}));
        QCOMPARE(mw.InitialFolder, FolderItem(other.path()));
        QCOMPARE(mw.LBSourceDir->text(), ZuvadResize::StrSourceDir + FolderItem(other.path()).Name());
    }

    // As many files that never answer as the read has readers, and one more: the files behind
    // them in the folder's order are still read and listed while every one of those waits.
    void filesBehindAsManyHungOnesAreListed() {
        QTemporaryDir dir;
        const int hung = QThread::idealThreadCount() + 1;
        const int total = hung + 3;
        for (int i = 0; i < total; ++i)
            QVERIFY(writePicture(dir.filePath(QString("p%1.png").arg(i, 3, 10, QChar('0'))), "PNG"));
        // The read takes the files in the list's order: the first ones hang.
        QList<FolderItem> order = FolderItem(dir.path()).Children();
        std::sort(order.begin(), order.end(),
                  [](const FolderItem& a, const FolderItem& b) { return a.Name() < b.Name(); });
        QCOMPARE(order.size(), total);
        QStringList answering;
        for (int i = 0; i < total; ++i) {
            if (i < hung)
                holdNext(FileOp::Read, order.at(i).AbsolutePath());
            else
                answering << order.at(i).Name();
        }
        answering.sort();
        // Holds not yet taken are dropped too: a file read after a release would wait for good.
        const auto restore = qScopeGuard([] { clearFileFailures(); });
        MW& mw = MW::instance();
        ModalScript script;
        script.expectFolder(dir.path());
        QStringList rowsWhileHeld;
        QTimer look;
        look.setInterval(5);
        connect(&look, &QTimer::timeout, this, [&] {
            if (heldCount() != hung || mw.ListPict->ListCount() < total - hung) return;
            rowsWhileHeld = rowNames(mw);
            look.stop();
            releaseHeld();
        });
        look.start();
        const testsupport::Watchdog watchdog(
            10000, "let the hung files answer: the files behind them were not listed",
            [] { clearFileFailures(); });
        mw.DoSelectSourceFolder();
        look.stop();
        QVERIFY(script.done());
        QCOMPARE(rowsWhileHeld, answering);
        QCOMPARE(mw.ListPict->ListCount(), total);
    }

    // Files whose reads never answer, or whose opens never do (an on-demand share's files not
    // fetched yet), more than twice as many as the read has readers, ahead of the others in the
    // folder's order: each such read gives its reader's place to the next file and goes on aside,
    // so the others are listed while every one of those waits (the share still answers the
    // status of its folder); the read then ends naming them. Chosen again, the folder's reads
    // still in the system are not begun again but awaited: the others are listed once more, and
    // the silent files hold no more reads than before.
    void filesBehindMoreSilentOnesThanReadersAreListed_data() {
        QTest::addColumn<int>("choices");
        QTest::addColumn<int>("silence"); // testsupport::SilentFiles::What
        using testsupport::SilentFiles;
        QTest::newRow("reads, chosen once") << 1 << int(SilentFiles::Reads);
        QTest::newRow("reads, chosen again") << 2 << int(SilentFiles::Reads);
        QTest::newRow("opens, chosen once") << 1 << int(SilentFiles::OpensAndReads);
        QTest::newRow("opens, chosen again") << 2 << int(SilentFiles::OpensAndReads);
    }
    void filesBehindMoreSilentOnesThanReadersAreListed() {
        QFETCH(int, choices);
        QFETCH(int, silence);
        const int readers = std::max(1, QThread::idealThreadCount());
        const int silentCount = std::min(2 * readers + 4, 40);
        QTemporaryDir dir;
        QStringList silent;
        for (int i = 0; i < silentCount; ++i) {
            silent << dir.filePath(QString("a%1.png").arg(i, 3, 10, QChar('0')));
            QVERIFY(writePicture(silent.last(), "PNG"));
        }
        const QStringList answering{"b1.png", "b2.png", "b3.png"};
        for (const QString& name : answering)
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        const testsupport::SilentFiles share(silent,
                                             static_cast<testsupport::SilentFiles::What>(silence));
        int held = 0;
        QStringList lines{QString::number(silentCount) + ZuvadResize::StrPicturesNotRead};
        for (int i = 0; i < std::min(10, silentCount); ++i)
            lines << QFileInfo(silent.at(i)).fileName() + ": does not answer yet";
        if (silentCount > 10) lines << QString("and %1 more").arg(silentCount - 10);
        for (int choice = 0; choice < choices; ++choice) {
            QCOMPARE(readFolderOnceListed(dir.path(), answering,
                                          [&] { return share.Waiting() == silentCount; }),
                     lines.join('\n'));
            QCOMPARE(rowNames(MW::instance()), answering);
            QCOMPARE(share.Opens(), silentCount);
            QCOMPARE(MW::LatePicturesAwaited(), silentCount);
            if (choice == 0) held = MW::HeaderReadsInTheSystem();
            QVERIFY(MW::HeaderReadsInTheSystem() <= held);
        }
    }

    // A share that answers nothing (no open of its files answers, nor their status): chosen again
    // and again, its folder holds no more reads than when it was chosen once, twice as many as the
    // read has readers, whatever number of files it holds, and one ask of a file's status; another
    // folder of that share then holds none more, and its read still ends, naming its files as not
    // reached yet.
    void aShareThatAnswersNothingHoldsNoMoreReadsWhenChosenAgain() {
        const int bound = 2 * std::max(1, QThread::idealThreadCount());
        QTemporaryDir dir, other;
        QStringList files;
        for (int i = 0; i < bound + 4; ++i) {
            files << dir.filePath(QString("p%1.png").arg(i, 3, 10, QChar('0')));
            QVERIFY(writePicture(files.last(), "PNG"));
        }
        for (const char* name : {"x.png", "y.png"}) {
            files << other.filePath(name);
            QVERIFY(writePicture(files.last(), "PNG"));
        }
        const auto restoreBound =
            qScopeGuard([former = hooks().silentFileMs] { hooks().silentFileMs = former; });
        hooks().silentFileMs = 600000;
        const int before = MW::HeaderReadsInTheSystem();
        const testsupport::SilentFiles share(files, testsupport::SilentFiles::OpensAndReads);
        const testsupport::SilentStatuses statuses(files);
        for (int choice = 0; choice < 3; ++choice) {
            // Each read ends once it held its bound a while, long enough to ask whether the
            // share answers at all.
            int waitsAtBound = -1;
            const auto heldAWhile = [&] {
                if (waitsAtBound < 0 && share.Waiting() >= bound)
                    waitsAtBound = MW::TimesAllReadersWaited();
                return waitsAtBound >= 0 && statuses.Waiting() > 0 &&
                       MW::TimesAllReadersWaited() >= waitsAtBound + 5;
            };
            QVERIFY(!readFolderOnceListed(dir.path(), {}, heldAWhile).isEmpty());
            QVERIFY2(share.Waiting() <= bound, qPrintable(QString::number(share.Waiting())));
            QVERIFY(MW::HeaderReadsInTheSystem() - before <= bound);
            QCOMPARE(MW::LatePicturesAwaited(), bound + 4);
            // It is asked once, however often the share is chosen.
            QCOMPARE(statuses.Waiting(), 1);
        }
        const int held = share.Waiting();
        hooks().silentFileMs = 0;
        QCOMPARE(readFolderToItsBox(other.path()),
                 "2" + ZuvadResize::StrPicturesNotRead +
                     "\nx.png: not reached yet\ny.png: not reached yet");
        QCOMPARE(share.Waiting(), held);
        QCOMPARE(statuses.Waiting(), 1);
    }

    // A folder where no file answers (a share gone silent): however long the read waits, the
    // reads set aside past the hung ones stop at the core count, so it holds twice as many reads
    // as there are cores, not one per file. Past the bound the read ends, naming every file: those
    // begun as not answering yet, the others as not reached yet; each may still join the list.
    void aFolderWhereNoFileAnswersHoldsBoundedReads_data() {
        QTest::addColumn<qint64>("silentFileMs");
        QTest::newRow("held") << qint64(600000);
        QTest::newRow("silent past the bound") << qint64(0);
    }
    void aFolderWhereNoFileAnswersHoldsBoundedReads() {
        QFETCH(qint64, silentFileMs);
        const auto restoreBound = qScopeGuard([former = hooks().silentFileMs] {
            hooks().silentFileMs = former;
        });
        hooks().silentFileMs = silentFileMs;
        const int cores = std::max(1, QThread::idealThreadCount());
        const int bound = 2 * cores;
        QTemporaryDir dir;
        QStringList files;
        for (int i = 0; i < bound + 4; ++i) {
            files << dir.filePath(QString("p%1.png").arg(i, 3, 10, QChar('0')));
            QVERIFY(writePicture(files.last(), "PNG"));
            holdNext(FileOp::Read);
        }
        const auto restore = qScopeGuard([] { clearFileFailures(); });
        // Nor do their statuses answer: the share is gone.
        const testsupport::SilentStatuses statuses(files);
        // Long enough that a reader added at every wait would have begun every file.
        const int waits = bound + 8;
        int mostHeld = 0;
        QTimer look;
        look.setInterval(5);
        connect(&look, &QTimer::timeout, this, [&] {
            mostHeld = std::max(mostHeld, heldCount());
            if (silentFileMs > 0 &&
                (mostHeld > bound || (mostHeld == bound && MW::TimesAllReadersWaited() >= waits)))
                MW::LeaveFolderRead();
        });
        look.start();
        const testsupport::Watchdog watchdog(
            60000, "left the folder read: its readers never reached the bound",
            [] { MW::LeaveFolderRead(); });
        const bool ends = silentFileMs == 0;
        ModalScript script;
        script.expectFolder(dir.path());
        if (ends) script.expectMessage(AnswerOk);
        MW::instance().DoSelectSourceFolder();
        look.stop();
        QVERIFY(script.done());
        if (!ends) {
            QCOMPARE(mostHeld, bound);
            QVERIFY(MW::TimesAllReadersWaited() >= waits);
            return;
        }
        // Its last reader may not have reached its file yet when the read ends.
        QVERIFY(mostHeld <= bound);
        // Which of them a reader had begun when the read ended is the readers' own race.
        const int total = bound + 4;
        const QStringList lines = script.requests().last().text.split('\n');
        QCOMPARE(lines.size(), 1 + std::min(10, total) + (total > 10 ? 1 : 0));
        QCOMPARE(lines.first(), QString::number(total) + ZuvadResize::StrPicturesNotRead);
        for (int i = 0; i < std::min(10, total); ++i) {
            const QString name = QString("p%1.png: ").arg(i, 3, 10, QChar('0'));
            QVERIFY2(lines.at(1 + i) == name + "does not answer yet" ||
                         lines.at(1 + i) == name + "not reached yet",
                     qPrintable(lines.at(1 + i)));
        }
        if (total > 10) QCOMPARE(lines.last(), QString("and %1 more").arg(total - 10));
        QCOMPARE(MW::LatePicturesAwaited(), total);
    }

    // A program in the read task's place that is no read task (one that ends at once, one that
    // says nothing, another build's task) leaves the folder to be read in place, as where no task
    // can start: every picture is listed, and no box comes up.
    void aProgramThatIsNoReadTaskLeavesTheFolderReadInPlace_data() {
        QTest::addColumn<QByteArray>("program");
        QTest::newRow("ends at once") << QByteArray("exits");
        QTest::newRow("says nothing") << QByteArray("silent");
        QTest::newRow("another build's task") << QByteArray("stranger");
    }
    void aProgramThatIsNoReadTaskLeavesTheFolderReadInPlace() {
        QFETCH(QByteArray, program);
        QTemporaryDir dir;
        QStringList names;
        for (int i = 0; i < 6; ++i) {
            names << QString("p%1.png").arg(i);
            QVERIFY(writePicture(dir.filePath(names.last()), "PNG"));
        }
        aside::SetTaskProgram(testsupport::ReadTaskStandIn(program.constData()));
        const auto own = qScopeGuard([] { aside::SetTaskProgram({}); });
        const testsupport::Watchdog watchdog = ReadTaskWatchdog();
        QVERIFY(readFolder(dir.path())); // no box
        QCOMPARE(rowNames(MW::instance()), names);
    }

    // The read task's program replaced while the program runs, as an upgrade does, by one that
    // is no read task, or removed: once the tasks that greeted have gone, a local folder is still
    // read whole, in place, with no box, and one that says nothing is waited for once.
    void aHelperReplacedWhileTheProgramRunsLeavesTheFolderReadWhole_data() {
        QTest::addColumn<QByteArray>("program"); // a stand-in; empty: removed
        QTest::newRow("ends at once") << QByteArray("exits");
        QTest::newRow("says nothing") << QByteArray("silent");
        QTest::newRow("another build's task") << QByteArray("stranger");
        QTest::newRow("removed") << QByteArray();
    }
    void aHelperReplacedWhileTheProgramRunsLeavesTheFolderReadWhole() {
        QFETCH(QByteArray, program);
        const QStringList names{"01_Aqua.jpg", "02_Blue.jpg", "03_Coral.jpg", "04_Dune.jpg",
                                "05_Ember.jpg"};
        QTemporaryDir first, second, third;
        for (const QTemporaryDir* dir : {&first, &second, &third})
            for (const QString& name : names)
                QVERIFY(writePicture(dir->filePath(name), "JPEG"));
        testsupport::ReplaceableReadTask helper;
        QVERIFY(helper.ok());
        testsupport::TaskCalls calls;
        const testsupport::Watchdog watchdog = ReadTaskWatchdog();
        MW& mw = MW::instance();
        // Its task greets, and tells what file system the first folder is on.
        QVERIFY(readFolder(first.path()));
        QCOMPARE(rowNames(mw), names);
        QVERIFY(!calls.Take().isEmpty());

        QVERIFY(helper.PutStandIn(program));
        QVERIFY(helper.CountStarts());
        QVERIFY(testsupport::EndIdleReadTasks());
        QVERIFY(readFolder(second.path()));
        QCOMPARE(rowNames(mw), names);
        QVERIFY(readFolder(third.path()));
        QCOMPARE(rowNames(mw), names);
        QVERIFY(calls.Take().isEmpty());
        QCOMPARE(helper.Starts(), program.isEmpty() ? 0 : 1);
    }

    // A folder whose every picture file is left out (here no read gives its bytes: the read task
    // lies in its replies) names each in the "not read" box, with its reason; "No picture in this
    // folder." is said only of a folder that holds no picture file.
    void aFolderWhosePicturesAreAllLeftOutNamesThem() {
        QTemporaryDir dir;
        for (const char* name : {"a.png", "b.jpg", "c.png"})
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        aside::SetTaskProgram(testsupport::ReadTaskStandIn("short"));
        aside::MakeEveryReadAside(true);
        const auto own = qScopeGuard([] {
            aside::MakeEveryReadAside(false);
            aside::SetTaskProgram({});
        });
        const testsupport::Watchdog watchdog = ReadTaskWatchdog();
        MW& mw = MW::instance();
        ModalScript script;
        script.expectFolder(dir.path()).expectMessage(AnswerOk);
        mw.DoSelectSourceFolder();
        QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.unexpected().join('\n')));
        QVERIFY(script.done());
        const ModalRequest& box = script.requests().last();
        const QString reason = ": cannot be read: " + SystemErrorText(EIO);
        QCOMPARE(box.text, QString("3 picture file(s) not read:\na.png" + reason + "\nb.jpg" +
                                   reason + "\nc.png" + reason));
        QCOMPARE(box.code, int(MsgCautionOk));
        QCOMPARE(mw.NbrImages, 0);
        QCOMPARE(mw.ListPict->ListCount(), 0);
        QVERIFY(!Tools::instance().isVisible());
    }

    // A task that greets, then fails the folder's question (it ends without a reply), fails as a
    // task, not as the folder: the folder is asked in place, and a local one is read whole, in
    // place, with no box.
    void aTaskThatFailsTheFolderQuestionLeavesTheFolderRead() {
        QTemporaryDir dir;
        QStringList names;
        for (int i = 0; i < 5; ++i) {
            names << QString("p%1.jpg").arg(i);
            QVERIFY(writePicture(dir.filePath(names.last()), "JPEG"));
        }
        aside::SetTaskProgram(testsupport::ReadTaskStandIn("quits"));
        const auto own = qScopeGuard([] { aside::SetTaskProgram({}); });
        const testsupport::Watchdog watchdog = ReadTaskWatchdog();
        QVERIFY(readFolder(dir.path())); // no box
        QCOMPARE(rowNames(MW::instance()), names);
    }

    // A task that has not greeted in its time (a machine swapping, a program on a slow network
    // home), or that was killed before it greeted, leaves that folder read in place, not the
    // next ones: on a share read after it, a file that never answers (a named pipe) holds a read
    // task, where it cannot hold the program, not the program itself.
    void aTaskSlowToGreetServesTheNextRead_data() {
        QTest::addColumn<bool>("killed");
        QTest::newRow("greets late") << false;
        QTest::newRow("killed before it greets") << true;
    }
    void aTaskSlowToGreetServesTheNextRead() {
        QFETCH(bool, killed);
        const QStringList names{"a.png", "b.png", "c.png"};
        QTemporaryDir first, share;
        for (const QTemporaryDir* dir : {&first, &share})
            for (const QString& name : names)
                QVERIFY(writePicture(dir->filePath(name), "PNG"));
        const QByteArray held = QFile::encodeName(share.filePath("hang.png"));
        QVERIFY(writeText(share.filePath("hang.png")));
        // The lease given back lets the read of the file go, wherever it waits: it finds no
        // picture. Given back whatever the test's outcome.
        testsupport::LeasedFile lease(share.filePath("hang.png"));
        QVERIFY(lease.ok());
        const auto letGo = [&lease] { lease.LetGo(); };
        testsupport::ReplaceableReadTask helper;
        QVERIFY(helper.ok());
        QVERIFY(helper.PutStandIn("late"));
        aside::MakeEveryReadAside(true);
        // It does not greet until the test lets it: any wait ends in silence.
        aside::SetGreetingWait(1);
        const auto restore = qScopeGuard([&helper] {
            helper.OpenGate();
            aside::SetGreetingWait(-1);
            aside::MakeEveryReadAside(false);
        });
        testsupport::TaskCalls calls;
        const testsupport::Watchdog watchdog = ReadTaskWatchdog();
        MW& mw = MW::instance();
        QVERIFY(readFolder(first.path()));
        QCOMPARE(rowNames(mw), names);
        QVERIFY(calls.Take().isEmpty()); // read in place
        const QList<pid_t> waiting = helper.Running();
        QCOMPARE(waiting.size(), 1);
        if (killed) {
            QCOMPARE(::kill(waiting.first(), SIGKILL), 0);
            QTRY_VERIFY_WITH_TIMEOUT(testsupport::Ended(waiting.first()), 10000);
        }
        // A start now greets at once, whatever the machine's load.
        aside::SetGreetingWait(15000);
        QVERIFY(helper.OpenGate());
        if (!killed) QTRY_COMPARE_WITH_TIMEOUT(helper.Greetings(), 1, 10000);

        // Once seen in a task, the file is let go: the read ends whole, with nothing of it left
        // to act in a later test, and names the file, which holds no picture.
        bool heldAside = false;
        QTimer look;
        look.setInterval(5);
        connect(&look, &QTimer::timeout, this, [&] {
            const QList<pid_t> running = helper.Running();
            if (std::any_of(running.cbegin(), running.cend(),
                            [&held](pid_t task) { return testsupport::WaitsInOpen(task, held); })) {
                heldAside = true;
                look.stop();
                letGo();
            }
        });
        look.start();
        ModalScript script;
        script.expectFolder(share.path()).expectMessage(AnswerOk);
        mw.DoSelectSourceFolder();
        look.stop();
        QVERIFY(script.done());
        QVERIFY(heldAside);
        QVERIFY(script.requests().last().text.contains("hang.png"));
        QCOMPARE(rowNames(mw), names);
        QVERIFY(!calls.Take().isEmpty());
    }

    // Once a read is over, the source folder line says what the list holds, whatever box ended
    // the read and whenever the window is activated again: the folder's name beside pictures of
    // it, "none" where none was listed, for damaged picture files as for files that failed to be
    // read.
    void theSourceLineAfterAReadFollowsTheList_data() {
        QTest::addColumn<bool>("damaged"); // else its read fails
        QTest::addColumn<bool>("withAPicture");
        QTest::newRow("damaged") << true << false;
        QTest::newRow("failed to be read") << false << false;
        QTest::newRow("damaged, beside a picture") << true << true;
        QTest::newRow("failed, beside a picture") << false << true;
    }
    void theSourceLineAfterAReadFollowsTheList() {
        QFETCH(bool, damaged);
        QFETCH(bool, withAPicture);
        QTemporaryDir dir;
        const QString file = dir.filePath("a.png");
        QVERIFY(writePicture(file, "PNG"));
        if (damaged)
            QVERIFY(QFile::resize(file, 20)); // cut inside its header
        else
            failNext(FileOp::Read, EIO, file);
        if (withAPicture) QVERIFY(writePicture(dir.filePath("b.png"), "PNG"));
        MW& mw = MW::instance();
        ModalScript script;
        script.expectFolder(dir.path()).expectMessage(AnswerOk);
        mw.DoSelectSourceFolder();
        QVERIFY(script.done());
        QVERIFY2(script.requests().last().text.startsWith("1 picture file(s) not read:\na.png: "),
                 qPrintable(script.requests().last().text));
        const QString line =
            ZuvadResize::StrSourceDir +
            (withAPicture ? FolderItem(dir.path()).Name() : ZuvadResize::StrNone);
        QCOMPARE(mw.LBSourceDir->text(), line);
        mw.Event_Activate();
        QCOMPARE(mw.LBSourceDir->text(), line);
    }

    // The system refuses the read its readers (the user's process limit reached): every picture
    // file no reader was had for is named in the "not read" box with why; the read ends, and
    // the next one reads the folder.
    void aReadRefusedItsReadersSaysWhy() {
        QTemporaryDir dir;
        for (const char* name : {"a.png", "b.png", "c.png"})
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        const auto forget = qScopeGuard([] { ForgetThreadRefusals(); });
        MW& mw = MW::instance();
        {
            ModalScript script;
            script.expectFolder(dir.path()).expectMessage(AnswerOk);
            // The read lists the folder aside, then writes the preferences on a thread of their
            // own, first.
            App::instance().WaitForPreferences();
            RefuseThreadStarts(1, 2);
            mw.DoSelectSourceFolder();
            QVERIFY(script.done());
            const QString reason = ": cannot be read: " + ZuvadResize::NoThreadReason();
            QCOMPARE(script.requests().last().text,
                     QString("3 picture file(s) not read:\na.png" + reason + "\nb.png" + reason +
                             "\nc.png" + reason));
            QCOMPARE(mw.NbrImages, 0);
        }
        QVERIFY(readFolder(dir.path()));
        QCOMPARE(rowNames(mw), (QStringList{"a.png", "b.png", "c.png"}));
    }

    // The first read of a folder asks once what file system it is on: the folder's other readers
    // wait for that answer, as for a read of that folder, and the read can be left while it has
    // not come.
    void aFolderIsAskedItsFileSystemOnce() {
        const int cores = std::max(1, QThread::idealThreadCount());
        QTemporaryDir dir;
        QStringList names;
        for (int i = 0; i < 2 * cores + 4; ++i) {
            names << QString("p%1.png").arg(i, 3, 10, QChar('0'));
            QVERIFY(writePicture(dir.filePath(names.last()), "PNG"));
        }
        // Every question a read task is handed waits until the test lets it answer.
        struct Questions {
            std::mutex lock;
            std::condition_variable changed;
            int asked = 0;
            bool answer = false;
        };
        const auto questions = std::make_shared<Questions>();
        aside::SetTaskCallHook([questions](pid_t) {
            std::unique_lock guard(questions->lock);
            ++questions->asked;
            questions->changed.wait(guard, [&] { return questions->answer; });
        });
        const auto answer = [questions] {
            {
                const std::lock_guard guard(questions->lock);
                questions->answer = true;
            }
            questions->changed.notify_all();
        };
        const auto unhook = qScopeGuard([answer] {
            aside::SetTaskCallHook({});
            answer();
        });
        // Left once the question is on its way and every other reader has waited for it: every
        // reader waiting once says nothing of the first one, which may still wait for its task.
        const auto asked = [questions] {
            const std::lock_guard guard(questions->lock);
            return questions->asked;
        };
        QTimer look;
        look.setInterval(5);
        connect(&look, &QTimer::timeout, this, [asked] {
            if (asked() > 0 && MW::TimesAllReadersWaited() > 0) MW::LeaveFolderRead();
        });
        look.start();
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, this, [] { MW::LeaveFolderRead(); });
        watchdog.start(30000);
        ModalScript script;
        script.expectFolder(dir.path());
        MW::instance().DoSelectSourceFolder();
        look.stop();
        watchdog.stop();
        QVERIFY(script.done());
        QVERIFY(MW::TimesAllReadersWaited() > 0); // every reader waited, none asked again
        {
            const std::lock_guard guard(questions->lock);
            QCOMPARE(questions->asked, 1);
        }
        answer();
        // Once told, the folder is read whole, and asked no more.
        QVERIFY(readFolder(dir.path()));
        QCOMPARE(rowNames(MW::instance()), names);
        const std::lock_guard guard(questions->lock);
        QCOMPARE(questions->asked, 1);
    }

    // Ctrl+Q pressed while a file holds the read: the read ends when the file answers, and the
    // "not read" box that would follow never drops the quit made before it.
    void quitDuringAReadIsNotDroppedByTheBoxAfterIt() {
        QTemporaryDir dir;
        QVERIFY(writePicture(dir.filePath("a.png"), "PNG"));
        QVERIFY(writePicture(dir.filePath("b.png"), "PNG"));
        QVERIFY(writeText(dir.filePath("c.jpg")));
        MW& mw = MW::instance();
        mw.SerieChanged = false;
        int quits = 0;
        const auto restore = qScopeGuard([&mw, quit = hooks().quit] {
            releaseHeld();
            hooks().quit = quit;
            mw.show();
        });
        hooks().quit = [&quits] { ++quits; };
        holdNext(FileOp::Read, QFileInfo(dir.filePath("b.png")).absoluteFilePath());
        ModalScript script;
        script.expectFolder(dir.path());
        bool made = false;
        QTimer user;
        user.setInterval(5);
        connect(&user, &QTimer::timeout, this, [&] {
            if (made || heldCount() == 0) return;
            made = true;
            heldinput::QueueKey(&mw, Qt::Key_Q, QString(QChar(17)), Qt::ControlModifier);
            QTimer::singleShot(200, &user, [] { releaseHeld(); });
        });
        user.start();
        const testsupport::Watchdog watchdog(10000, "let the held file answer: the quit never came",
                                             [] { releaseHeld(); });
        mw.DoSelectSourceFolder();
        user.stop();
        QVERIFY(made);
        QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 2000);
        QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.unexpected().join('\n')));
    }

    // The "not read" box comes over the list as the read leaves it: sorted by name, its first
    // picture on the canvas.
    void notReadBoxComesOverTheSortedListAndItsFirstPicture() {
        QTemporaryDir dir;
        for (const char* name : {"c.png", "a.png", "b.png"})
            QVERIFY(writePicture(dir.filePath(name), "PNG", Qt::red, QSize(300, 200)));
        QVERIFY(writeText(dir.filePath("d.jpg")));
        MW& mw = MW::instance();
        mw.EraseCanvas();
        QStringList rowsAtTheBox;
        bool firstShown = false;
        ModalScript script;
        script.expectFolder(dir.path()).expectMessage(AnswerOk);
        {
            const Looking looking(script, [&](const ModalRequest& request) {
                if (request.kind != ModalKind::Message) return;
                rowsAtTheBox = rowNames(mw);
                firstShown = mw.NbrImages == 3 && mw.LastRow == 0 &&
                             mw.ShownPicture == mw.GetCellTag(0, 0) &&
                             !mw.ScreenRenderPending() && !mw.MyCanvas->Backdrop().isNull();
            });
            mw.DoSelectSourceFolder();
        }
        QVERIFY(script.done());
        QCOMPARE(rowsAtTheBox, QStringList({"a.png", "b.png", "c.png"}));
        QVERIFY(firstShown);
    }

    // After a read through Ctrl+O, the keys go to the list: Down browses it, also after the "not
    // read" box.
    void afterAReadDownBrowsesTheList_data() {
        QTest::addColumn<bool>("box");
        QTest::newRow("no box") << false;
        QTest::newRow("after the not-read box") << true;
    }
    void afterAReadDownBrowsesTheList() {
        QFETCH(bool, box);
        QTemporaryDir dir;
        for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        if (box) QVERIFY(writeText(dir.filePath("e.jpg")));
        MW& mw = MW::instance();
        mw.SerieChanged = false;
        mw.show();
        // The offscreen platform activates the palette when it is shown, where a window manager
        // leaves the activation with the window; the window counts as active while its palette is.
        QCoreApplication::processEvents();
        mw.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&mw));
        QTRY_COMPARE(QApplication::activeWindow(), &mw);
        // As after a click on it.
        mw.PBSelectSourceFolder->setFocus(Qt::MouseFocusReason);
        const int unit = mw.PPUnits->currentIndex();
        ModalScript script;
        script.expectFolder(dir.path());
        if (box) script.expectMessage(AnswerOk);
        {
            QVERIFY(!MenuOpen()->shortcut().isEmpty());
            QTest::keyClick(QApplication::focusWidget(), MenuOpen()->shortcut()[0].key(),
                            MenuOpen()->shortcut()[0].keyboardModifiers());
        }
        QVERIFY(script.done());
        QCOMPARE(rowNames(mw).size(), 4);
        QVERIFY(testsupport::WaitShown());
        // The palette comes up without taking the keys from the window; the offscreen platform
        // activates it all the same, where a window manager leaves the main window active.
        mw.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &mw);
        // Each key goes where the window sends the keys.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTRY_COMPARE(mw.LastRow, 2);
        QCOMPARE(mw.PPUnits->currentIndex(), unit);
    }

    // The window activated during a read (the chooser closing, or a window manager's first
    // activation) keeps the name of the folder being read in the source line: no picture is listed
    // yet, but the folder is not "none". A read lets a click on the source-folder button through
    // at once; made just before the activation, it acts after it, since the activation fills the
    // popups without a yield, and the size popup stays whole.
    void activationDuringARead_data() {
        QTest::addColumn<bool>("click");
        QTest::newRow("alone") << false;
        QTest::newRow("after a click on the source-folder button") << true;
    }
    void activationDuringARead() {
        QFETCH(bool, click);
        QTemporaryDir dir;
        for (const char* name : {"a.png", "b.png"})
            QVERIFY(writePicture(dir.filePath(name), "PNG"));
        MW& mw = MW::instance();
        mw.SerieChanged = false;
        ModalScript script;
        script.expectFolder(dir.path());
        if (click) script.expectFolder(QString()); // the click's chooser, cancelled
        holdNext(FileOp::Read, dir.filePath("b.png"));
        const auto release = qScopeGuard([] { releaseHeld(); });
        QTimer activation, letGo;
        qsizetype choosersLeftAfterIt = -1;
        // The read ends once a click has had its turn in it: its chooser asked, on a loaded
        // machine too.
        connect(&letGo, &QTimer::timeout, this, [&] {
            if (script.pending() > 0) return;
            letGo.stop();
            releaseHeld();
        });
        connect(&activation, &QTimer::timeout, this, [&] {
            if (heldCount() == 0) return;
            activation.stop();
            if (click) heldinput::QueueClick(mw.PBSelectSourceFolder);
            mw.Event_Activate();
            choosersLeftAfterIt = script.pending();
            letGo.start(0);
        });
        activation.start(5);
        const testsupport::Watchdog watchdog(
            30000, "let the held file answer: the activation never reached the read",
            [] { releaseHeld(); });
        mw.DoSelectSourceFolder();
        QTRY_VERIFY(script.done());
        QCOMPARE(choosersLeftAfterIt, click ? 1 : 0);
        QCOMPARE(rowNames(mw).size(), 2);
        QCOMPARE(mw.LBSourceDir->text(),
                 ZuvadResize::StrSourceDir + platform::FolderItem(dir.path()).Name());
        QCOMPARE(mw.PPMenuSizeChoice->count(), 2);
        QCOMPARE(mw.PPMenuSizeChoice->itemText(1), ZuvadResize::StrPPMenuSizeChoice.split(',')[1]);
    }
};

LUMIVANE_TEST_MAIN(TestSourceFolder)
#include "tst_sourcefolder.moc"
