// The screen render on a started program: fitting to the canvas budget, the white frame of each
// blur and sharpen pass, the order of the colour effects, a file gone since it was listed, the
// canvas sizes of the list rows, the placeholder and the information line in both languages.
#include "app/BundlePictures.h"
#include "app/DamageReasons.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "crop/Selection.h"
#include "dates/ZuvadDate.h"
#include "imaging/Effects.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/FileOps.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "platform/WorkerThreads.h"
#include "render/Tools.h"
#include "support/ChildTest.h"
#include "support/OrdinaryUser.h"
#include "support/ProgramFixtures.h"
#include "support/SlowShare.h"
#include "support/TestMain.h"

#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Set in the child that plays an ordinary user at the process limit.
constexpr const char* LimitChild = "RENDER_NPROC_CHILD";

// The canvas area of a window whose budget is 600: wider than high, so the budget is its height.
constexpr int AreaLeft = 409, AreaTop = 55, AreaWidth = 700, AreaHeight = 600, Budget = 600;

const QRgb TouchColour = qRgb(255, 0, 0);
const QRgb UntouchColour = qRgb(0, 255, 0);

// Detail everywhere, so that blur, sharpen and the colour effects all change something.
QImage Detailed(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    return image;
}

// Pixels no encoder packs much: a picture file of several pieces of a read.
QImage Noise(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y,
                           qRgb(int(seed >> 24), int(seed >> 16) & 255, int(seed >> 8) & 255));
        }
    return image;
}

QImage Framed(QImage picture) {
    QPainter g(&picture);
    g.setPen(Qt::NoPen);
    const int w = picture.width(), h = picture.height();
    for (const QRect& edge :
         {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)})
        g.fillRect(edge, Qt::white);
    return picture;
}

void ClearTransforms(Photographie& r) {
    r.FlipHor = r.FlipVer = r.Sepia = r.BlackAndWhite = r.Invert = false;
    r.Rotation = r.BrigthNess = r.BlurrHits = r.Contrast = r.SharperHits = 0;
}

// The bundle picture the modified indicator shows, by name.
QString Indicator() {
    const QAbstractButton* button = Tools::instance().BBModified;
    return button->icon().isNull() ? QString() : Bundle::ButtonPicture(button);
}

// The read of the child's last picture: held until the very end of the process, after the
// application object and Qt's own objects have gone, then let go for the render to go on.
enum { ReadOpen, ReadHeld, ReadLetGo, ReadGoneOn };
std::atomic<int> g_lateRead{ReadOpen};
std::atomic<pid_t> g_lateReader{0}; // the thread that reads it

// The thread's state letter in /proc ('R' running, 'S' waiting...), or 0 once it has ended.
char ThreadState(pid_t thread) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", int(thread));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char line[512];
    const ssize_t n = ::read(fd, line, sizeof line - 1);
    ::close(fd);
    if (n <= 0) return 0;
    line[n] = 0;
    // "tid (name) state ...": the name may hold spaces and parentheses.
    const char* close = std::strrchr(line, ')');
    return close && close[1] == ' ' ? close[2] : 0;
}

// Made before main, so it ends after everything main and Qt made. It lets the read go, then
// waits until the render that made it has gone on and its thread waits for work again (or has
// ended): by then the render has done all it would do past the end of Qt's objects.
struct LetTheLateReadGoLast {
    ~LetTheLateReadGoLast() {
        int held = ReadHeld;
        if (!g_lateRead.compare_exchange_strong(held, ReadLetGo)) return;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (g_lateRead.load() != ReadGoneOn && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
        for (int waiting = 0; waiting < 5 && std::chrono::steady_clock::now() < deadline;) {
            const char state = ThreadState(g_lateReader.load());
            if (state == 0) break;
            waiting = state == 'S' ? waiting + 1 : 0;
            std::this_thread::sleep_for(20ms);
        }
    }
} g_letTheLateReadGoLast;

} // namespace

class TestRender : public QObject {
    Q_OBJECT
    QTemporaryDir m_files;
    QTemporaryDir m_resources;

    // A picture file made from image, listed as the program lists a folder's picture.
    int AddPicture(const QString& name, const QImage& image) {
        return testsupport::AddPictureFile(m_files.path(), name, image);
    }

    static Photographie& Record(int index) { return Dizere::Pictures[index].ImageData; }

    // The canvas picture of a record without transforms: the start of every effect below.
    QImage Plain(int index) {
        Photographie& r = Record(index);
        ClearTransforms(r);
        MW::instance().ShowPicture(index);
        if (!testsupport::WaitShown()) return {};
        return MW::instance().BackDropPict;
    }

    static void SetArea() {
        MW& mw = MW::instance();
        mw.MinCanvasLeft = AreaLeft;
        mw.MinCanvasTop = AreaTop;
        mw.MaxCanvasWidth = AreaWidth;
        mw.MaxCanvasHeight = AreaHeight;
        mw.MaxCanvasSize = Budget;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_files.isValid() && m_resources.isValid());
        // The shipped placeholder, and two plain icons for the modified indicator.
        const QString tree = QFINDTESTDATA("../../resources/Resources/FlyingTree.png");
        QVERIFY(!tree.isEmpty());
        QVERIFY(QFile::copy(tree, m_resources.filePath("FlyingTree.png")));
        QImage icon(20, 20, QImage::Format_RGB32);
        icon.fill(TouchColour);
        QVERIFY(icon.save(m_resources.filePath("IconeTouch20x20.png")));
        icon.fill(UntouchColour);
        QVERIFY(icon.save(m_resources.filePath("IconeUntouch20x20.png")));
        const QString resources = m_resources.path();
        hooks().resourcesFolder = [resources] { return resources; };
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 778); };

        // The child at the process limit: Qt's shared workers are let go as soon as they are
        // idle, as they are once the program has waited a while.
        if (qEnvironmentVariableIsSet(LimitChild)) QThreadPool::globalInstance()->setExpiryTimeout(0);
        ModalScript script; // start-up asks nothing
        Startup::Start();
        QVERIFY(script.done());
        MW& mw = MW::instance();
        mw.TimerLaunch->stop(); // no folder chooser in the middle of the tests
        mw.TimerYoda->stop();
        SetArea();
    }

    void init() { SetArea(); }

    void fitsTheDiagonalBudget_data() {
        QTest::addColumn<QSize>("file");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QString>("mark");
        QTest::newRow("landscape 4000x3000") << QSize(4000, 3000) << 0 << QSize(480, 360) << "L";
        QTest::newRow("portrait 3000x4000") << QSize(3000, 4000) << 0 << QSize(360, 480) << "P";
        // A square is fitted by its height: 600 x 600, diagonal 848, shown 424 x 424.
        QTest::newRow("square") << QSize(1000, 1000) << 0 << QSize(424, 424) << "P";
        // The canvas takes the size the rotation gives, and the handles follow it.
        QTest::newRow("landscape turned 90") << QSize(4000, 3000) << 90 << QSize(360, 480) << "L";
    }
    void fitsTheDiagonalBudget() {
        QFETCH(QSize, file);
        QFETCH(int, rotation);
        QFETCH(QSize, shown);
        QFETCH(QString, mark);
        QImage image(file, QImage::Format_RGB32);
        image.fill(qRgb(90, 140, 200));
        const int idx = AddPicture(
            QString("fit%1x%2r%3.jpg").arg(file.width()).arg(file.height()).arg(rotation), image);
        QVERIFY(idx >= 0);
        Record(idx).Rotation = rotation;

        ModalScript script;
        MW& mw = MW::instance();
        mw.ShowPicture(idx);
        QVERIFY(testsupport::WaitShown());
        QVERIFY(script.done());

        QCOMPARE(mw.ListPict->Cell(Record(idx).Tag, 3), mark);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.BackDropPict.size(), shown);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.MyCanvas->size(), shown);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.MyCanvas->Backdrop().cacheKey(), mw.BackDropPict.cacheKey());
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(QSize(Record(idx).CurCanvasWidth, Record(idx).CurCanvasHeight), shown);
        QCOMPARE(QSize(mw.w, mw.h), shown);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.MyCanvas->pos(), QPoint(AreaLeft + (AreaWidth - shown.width()) / 2,
                                            AreaTop + (AreaHeight - shown.height()) / 2));
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(QPoint(mw.APt[0]->X, mw.APt[0]->Y), QPoint(8, 8));
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(QPoint(mw.APt[1]->X, mw.APt[1]->Y), QPoint(shown.width() - 8, shown.height() - 8));
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw.ARect->TopLeft == mw.APt[0] && mw.ARect->BottomRight == mw.APt[1]);
        // The reduced decode fills the canvas picture: the file's colour, up to the JPEG's loss,
        // and no white under it.
        for (const QPoint p : {QPoint(1, 1), QPoint(shown.width() - 2, shown.height() - 2)})
            QVERIFY(qAbs(qRed(mw.BackDropPict.pixel(p)) - 90) < 4 &&
                    qAbs(qBlue(mw.BackDropPict.pixel(p)) - 200) < 4);
    }

    void storedCropRectangleStaysOnTheCanvas() {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::gray);
        const int idx = AddPicture("stored-crop.png", image);
        Photographie& r = Record(idx);
        r.ClippingDefined = true;
        r.ClipLeft = 100;
        r.ClipTop = 50;
        r.ClipWidth = 1000; // reaches past the 480 x 360 canvas
        r.ClipHeight = 20;
        MW& mw = MW::instance();
        mw.ShowPicture(idx);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(QPoint(mw.APt[0]->X, mw.APt[0]->Y), QPoint(100, 50));
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(QPoint(mw.APt[1]->X, mw.APt[1]->Y), QPoint(480, 70));
    }

    // Each pass leaves a white frame that the next pass reads: with a frame only at the end,
    // the second sharpen pass would see black edges and give other pixels inside.
    void whiteFrameAfterEveryPass_data() {
        QTest::addColumn<int>("blurs");
        QTest::addColumn<int>("sharpens");
        QTest::newRow("one blur") << 1 << 0;
        QTest::newRow("two sharpens") << 0 << 2;
        QTest::newRow("blur then sharpen") << 1 << 1;
        QTest::newRow("no pass, no frame") << 0 << 0;
        QTest::newRow("negative counts, no pass") << -1 << -3;
    }
    void whiteFrameAfterEveryPass() {
        QFETCH(int, blurs);
        QFETCH(int, sharpens);
        const int idx =
            AddPicture(QString("passes%1%2.png").arg(blurs).arg(sharpens), Detailed(300, 200));
        const QImage plain = Plain(idx);
        QImage expected = plain;
        for (int i = 0; i < blurs; ++i)
            expected = Framed(imaging::Blur(expected));
        for (int i = 0; i < sharpens; ++i)
            expected = Framed(imaging::Sharpen(expected));

        Record(idx).BlurrHits = blurs;
        Record(idx).SharperHits = sharpens;
        MW::instance().ShowPicture(idx);
        QVERIFY(testsupport::WaitShown());
        const QImage shown = MW::instance().BackDropPict;
        QCOMPARE(shown, expected);
        const bool framed = blurs > 0 || sharpens > 0;
        QCOMPARE(shown.pixel(0, shown.height() / 2) == qRgb(255, 255, 255), framed);
    }

    void colourEffectsInTheirOrder_data() {
        QTest::addColumn<bool>("gray");
        QTest::addColumn<bool>("negative");
        QTest::addColumn<bool>("sepia");
        QTest::newRow("gray, negative, sepia") << true << true << true;
        QTest::newRow("negative, sepia") << false << true << true;
        QTest::newRow("gray, sepia") << true << false << true;
    }
    void colourEffectsInTheirOrder() {
        QFETCH(bool, gray);
        QFETCH(bool, negative);
        QFETCH(bool, sepia);
        const int idx = AddPicture("effects.png", Detailed(240, 180));
        QImage expected = Plain(idx);
        if (gray) expected = imaging::Gray(expected);
        if (negative) expected = imaging::Negative(expected);
        if (sepia) expected = imaging::Sepia(expected);
        // The fixture tells the orders apart: sepia before negative gives other pixels.
        if (negative && sepia) QVERIFY(expected != imaging::Negative(imaging::Sepia(Plain(idx))));

        Photographie& r = Record(idx);
        r.BlackAndWhite = gray;
        r.Invert = negative;
        r.Sepia = sepia;
        MW::instance().ShowPicture(idx);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(MW::instance().BackDropPict, expected);
    }

    // The system refuses the render a thread (the user's process limit reached): the
    // placeholder shows and the information line says why; asked again, the picture shows.
    void aRenderRefusedAThreadSaysWhy() {
        MW& mw = MW::instance();
        const int idx = AddPicture("refused.png", Detailed(200, 150));
        ClearTransforms(Record(idx));
        mw.EraseCanvas();
        const auto forget = qScopeGuard([] { platform::ForgetThreadRefusals(); });
        platform::RefuseThreadStarts(1);
        mw.ShowPicture(idx);
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw.OriginalPict.isNull());
        const QString told = ZuvadResize::StrPictureUnreadable + "   " + ZuvadResize::NoThreadReason();
        QVERIFY2(mw.LabelPictInfos->text().endsWith("]   " + told),
                 qPrintable(mw.LabelPictInfos->text()));
        mw.ShowPicture(idx);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, idx);
        QVERIFY(!mw.OriginalPict.isNull());
    }

    // The same with the system's own refusal: an ordinary user at the process limit shows a
    // picture. The render gets no thread, and the placeholder is drawn on the window's thread,
    // where Qt scales it in pieces on its shared pool: nothing waits there for a thread that never
    // comes, and the line says why. Run in a child of its own: its limit stays with it.
    void aPictureShownAtTheProcessLimitHoldsNothing() {
        if (qEnvironmentVariableIsSet(LimitChild)) {
            MW& mw = MW::instance();
            const int idx = AddPicture("limit.png", Detailed(200, 150));
            ClearTransforms(Record(idx));
            const testsupport::AsOrdinaryUser nobody;
            QVERIFY(nobody.ok());
            // Below what the user runs already: no new thread for this process.
            const rlimit none{1, 1};
            QCOMPARE(::setrlimit(RLIMIT_NPROC, &none), 0);
            mw.ShowPicture(idx);
            QVERIFY(testsupport::WaitShown());
            const QString told =
                ZuvadResize::StrPictureUnreadable + "   " + ZuvadResize::NoThreadReason();
            QVERIFY2(mw.LabelPictInfos->text().endsWith("]   " + told),
                     qPrintable(mw.LabelPictInfos->text()));
            std::_Exit(Startup::EndProgram(7));
        }
        const testsupport::ChildEnd end = testsupport::RunTestInAChild(
            "aPictureShownAtTheProcessLimitHoldsNothing", LimitChild);
        QVERIFY2(end.ended, "the window's thread waited for a thread the system refused");
        QCOMPARE(end.status, QProcess::NormalExit);
        QCOMPARE(end.code, 7);
    }

    // A file gone since it was listed: the canvas never keeps the previous picture; the
    // placeholder shows and the information line says the file cannot be read.
    void fileGoneSinceListedShowsThePlaceholder() {
        MW& mw = MW::instance();
        const int shown = AddPicture("shown.png", Detailed(200, 150));
        ClearTransforms(Record(shown));
        mw.ShowPicture(shown);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, shown);
        QCOMPARE(Indicator(), QString("IconeUntouch20x20"));

        const int gone = AddPicture("gone.png", Detailed(150, 200));
        Record(gone).Sepia = true;
        const QString path = Dizere::Pictures[gone].SrcImageFolder;
        QVERIFY(QFile::remove(path));

        ModalScript script; // no message
        mw.ShowPicture(gone);
        QVERIFY(testsupport::WaitShown());
        QVERIFY(script.done());
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw.OriginalPict.isNull());
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, -1);
        const QImage placeholder = mw.MyCanvas->Backdrop();
        mw.EraseCanvas();
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.MyCanvas->Backdrop(), placeholder);
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw.LabelPictInfos->text().endsWith("]   " + ZuvadResize::StrPictureUnreadable));
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.LabelPictInfos->toolTip(),
                 "[" + path + "]\n" + ZuvadResize::StrPictureUnreadable);
        QVERIFY(testsupport::WaitShown());
        QVERIFY(!mw.LabelPictInfos->text().contains("shown.png"));
        // The indicator tells of the record asked for.
        QCOMPARE(Indicator(), QString("IconeTouch20x20"));
    }

    // The program ends while a render waits on its read, and the read answers only once the
    // application object is gone: the render stops there, whatever its passes would use, and
    // the process ends as it should. Run in a child of its own, which this test watches.
    void theProgramEndsWhileARenderWaitsOnItsRead() {
        if (qEnvironmentVariableIsSet("RENDER_END_CHILD")) {
            const int late = AddPicture("late.png", Detailed(1600, 1200));
            Record(late).BlurrHits = 4;
            Record(late).SharperHits = 4;
            const QString path = Dizere::Pictures[late].SrcImageFolder;
            setReadHook([path](const QString& read) {
                if (read != path) return;
                g_lateReader = pid_t(::gettid());
                int open = ReadOpen;
                if (!g_lateRead.compare_exchange_strong(open, ReadHeld)) return;
                while (g_lateRead.load() == ReadHeld)
                    std::this_thread::sleep_for(2ms);
                g_lateRead = ReadGoneOn;
            });
            MW::instance().ShowPicture(late);
            QTRY_COMPARE_WITH_TIMEOUT(g_lateRead.load(), int(ReadHeld), 10000);
            return; // the read answers once every object of the program is gone
        }
        const testsupport::ChildEnd end = testsupport::RunTestInAChild(
            "theProgramEndsWhileARenderWaitsOnItsRead", "RENDER_END_CHILD");
        QVERIFY(end.ended);
        QCOMPARE(end.status, QProcess::NormalExit);
        QCOMPARE(end.code, 0);
    }

    void rowCanvasSizes_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("budget");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QString>("mark");
        QTest::newRow("4:3 at 500") << 4.0 / 3.0 << 500 << QSize(400, 300) << "L";
        QTest::newRow("3:4 at 500") << 0.75 << 500 << QSize(300, 400) << "P";
        QTest::newRow("square at 600") << 1.0 << 600 << QSize(424, 424) << "P";
        // The diagonal, about 1.005 times the budget, keeps the width just under it.
        QTest::newRow("ratio 10 at 600") << 10.0 << 600 << QSize(597, 59) << "L";
        // Unlike the render, the diagonal is not made an integer first: 582, where it shows 583.
        QTest::newRow("3:2 at 700") << 1.5 << 700 << QSize(582, 387) << "L";
    }
    void rowCanvasSizes() {
        QFETCH(double, ratio);
        QFETCH(int, budget);
        QFETCH(QSize, canvas);
        QFETCH(QString, mark);
        const int idx = AddPicture("row.png", Detailed(30, 20));
        Photographie& r = Record(idx);
        r.OriginalRwSh = ratio;
        r.ClipLeft = 7;
        r.ClipTop = 9;
        MW& mw = MW::instance();
        mw.MaxCanvasSize = budget;
        mw.ResetWithMaxCanvasSize(r.Tag);
        QCOMPARE(mw.ListPict->Cell(r.Tag, 3), mark);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(QSize(r.CurCanvasWidth, r.CurCanvasHeight), canvas);
        // The crop rectangle becomes the whole canvas picture, its corner kept.
        QCOMPARE(QSize(r.ClipWidth, r.ClipHeight), canvas);
        QCOMPARE(QPoint(r.ClipLeft, r.ClipTop), QPoint(7, 9));
    }

    void placeholderFillsTheBudgetCentred() {
        MW& mw = MW::instance();
        const int listed = int(Dizere::Pictures.size());
        mw.EraseCanvas();
        // The placeholder is landscape (4:3): its width is the budget, its height follows.
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.MyCanvas->size(), QSize(Budget, Budget * 3 / 4));
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.MyCanvas->pos(),
                 QPoint(AreaLeft + (AreaWidth - Budget) / 2, AreaTop + (AreaHeight - 450) / 2));
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.BackDropPict.size(), mw.MyCanvas->size());
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.MyCanvas->Backdrop().cacheKey(), mw.BackDropPict.cacheKey());
        QCOMPARE(int(Dizere::Pictures.size()), listed);
    }

    void longDate_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("en Sunday") << 0 << QDate(2014, 3, 2) << "Sunday, March 2, 2014";
        QTest::newRow("fr Sunday") << 1 << QDate(2014, 3, 2) << "Dimanche 2 Mars 2014";
        QTest::newRow("en Saturday") << 0 << QDate(2026, 8, 15) << "Saturday, August 15, 2026";
        QTest::newRow("fr Saturday") << 1 << QDate(2026, 8, 15) << "Samedi 15 Août 2026";
        QTest::newRow("fr December") << 1 << QDate(2025, 12, 31) << "Mercredi 31 Décembre 2025";
        QTest::newRow("another language") << 2 << QDate(2014, 3, 2) << "";
    }
    void longDate() {
        QFETCH(int, language);
        QFETCH(QDate, date);
        QFETCH(QString, text);
        ZuvadBasic::Langage = language;
        const QString got = ZuvadDate::GetLongDate(date);
        ZuvadBasic::Langage = 0;
        QCOMPARE(got, text);
    }

    void informationLine_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("at");
        QTest::newRow("English") << 0 << "Real size WxH: 320x200 (pixels)"
                                 << "Creation date: "
                                 << " at ";
        QTest::newRow("French") << 1 << "Taille réelle LxH: 320x200 (pixels)"
                                << "Date de création: "
                                << " à ";
    }
    void informationLine() {
        QFETCH(int, language);
        QFETCH(QString, size);
        QFETCH(QString, created);
        QFETCH(QString, at);
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        const int idx = AddPicture(QString("info%1.png").arg(language), Detailed(320, 200));
        Record(idx).Rotation = 90; // the size stays the file's
        MW& mw = MW::instance();
        mw.ShowPicture(idx);
        QVERIFY(testsupport::WaitShown());
        const QString source = Dizere::Pictures[idx].SrcImageFolder;
        const FolderItem file(source);
        const QString line = mw.LabelPictInfos->text();
        const QString tag = mw.LabelPictInfos->toolTip();
        const QString date = created + ZuvadDate::GetLongDate(file.CreationDate().date()) + at;
        ZuvadBasic::Langage = 0;
        ZuvadBasic::SetLangage();

        // The help tag holds the three pieces whole; the line holds them on one line, the path's
        // folders shortened from their front when the whole line would not fit.
        const QString path = "[" + source + "]";
        const QStringList lines = tag.split('\n');
        QCOMPARE(lines.size(), 3);
        const QString whole = lines.join("   ");
        QVERIFY2(whole.startsWith(path + "   " + size + "   " + date), qPrintable(whole));
        QVERIFY2(QRegularExpression(R"(\d{1,2}:\d\d:\d\d)")
                     .match(whole.mid(whole.indexOf(date)))
                     .hasMatch(),
                 qPrintable(whole));
        const QString rest = whole.mid(path.size());
        QVERIFY2(line.startsWith("[") && line.endsWith("]" + rest), qPrintable(line));
        const QString shown = line.mid(1, line.size() - rest.size() - 2);
        if (shown != source) {
            QVERIFY2(shown.startsWith(QChar(0x2026)), qPrintable(line));
            QVERIFY(source.endsWith(shown.mid(1)));
        }
        QVERIFY(testsupport::WaitShown());
        QVERIFY(QFontMetrics(mw.LabelPictInfos->font()).horizontalAdvance(line) <=
                mw.LabelPictInfos->contentsRect().width());
    }

    // A file slow to come (a share): while its read is held, the line already tells the path and
    // size the list read, in place of the picture shown before; the render adds the date.
    void informationLineTellsTheListedFactsWhileTheFileIsRead() {
        MW& mw = MW::instance();
        const int before = AddPicture("before.png", Detailed(60, 40));
        mw.ShowPicture(before);
        QVERIFY(testsupport::WaitShown());
        const int slow = AddPicture("slow.png", Detailed(320, 200));
        const QString source = Dizere::Pictures[slow].SrcImageFolder;
        auto held = std::make_shared<std::atomic<bool>>(false);
        auto letGo = std::make_shared<std::atomic<bool>>(false);
        setReadHook([source, held, letGo](const QString& read) {
            if (read != source) return;
            *held = true;
            // Let go by the test, or after 20 s should the test have failed first.
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            while (!*letGo && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(2ms);
        });
        const auto release = qScopeGuard([letGo] {
            *letGo = true;
            clearFileFailures();
        });
        mw.ShowPicture(slow);
        QTRY_VERIFY_WITH_TIMEOUT(held->load(), 10000);
        const QString size = ZuvadResize::StrSize + "320x200 (pixels)";
        QCOMPARE(mw.LabelPictInfos->toolTip(), "[" + source + "]\n" + size);
        QVERIFY2(mw.LabelPictInfos->text().endsWith("slow.png]   " + size),
                 qPrintable(mw.LabelPictInfos->text()));
        QVERIFY(mw.ScreenRenderPending());

        *letGo = true;
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, slow);
        const QStringList lines = mw.LabelPictInfos->toolTip().split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.mid(0, 2), QStringList({"[" + source + "]", size}));
        QVERIFY(lines[2].startsWith(ZuvadResize::StrCreationDate));
        // Asked again, a picture the line already tells keeps its whole line meanwhile.
        mw.ShowPicture(slow);
        QCOMPARE(mw.LabelPictInfos->toolTip().split('\n'), lines);
        QVERIFY(testsupport::WaitShown());
    }

    void aPictureWaitedForShowsThePlaceholderAndNamesTheWait_data() {
        QTest::addColumn<bool>("behindAnother");
        QTest::newRow("its file stops after its first bytes") << false;
        QTest::newRow("behind a silent file on a share of one request at a time") << true;
    }

    // The current picture's file brings nothing more, or waits behind one that never answers on
    // a share that serves one request at a time: a moment after it was asked for, the canvas
    // shows the placeholder, never the picture before under its name, and the count line names
    // the file awaited; past the bound it says the file does not answer, in the language in
    // force. The render goes on: the file answers after all, its picture lands and the count
    // comes back.
    void aPictureWaitedForShowsThePlaceholderAndNamesTheWait() {
        QFETCH(bool, behindAnother);
        MW& mw = MW::instance();
        mw.EraseCanvas();
        const QImage placeholder = mw.MyCanvas->Backdrop();
        const int before = AddPicture("before.png", Detailed(200, 150));
        ClearTransforms(Record(before));
        mw.ShowPicture(before);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, before);

        QTemporaryDir shared;
        const int silent =
            testsupport::AddPictureFile(shared.path(), "silent.png", Noise(200, 150));
        const int next = testsupport::AddPictureFile(shared.path(), "next.png", Noise(150, 200));
        QVERIFY(silent >= 0 && next >= 0);
        const int awaited = behindAnother ? next : silent;
        const QString name = behindAnother ? "next.png" : "silent.png";
        const qint64 bound = hooks().silentFileMs;
        const int lastRow = mw.LastRow;
        const auto restore = qScopeGuard([bound, lastRow, &mw] {
            hooks().silentFileMs = bound;
            mw.LastRow = lastRow;
            ZuvadBasic::Langage = 0;
            ZuvadBasic::SetLangage();
        });
        hooks().silentFileMs = 10 * 60 * 1000; // judged silent only once the test says
        // The picture awaited is the current row's, which a new layout shows again.
        mw.LastRow = Record(awaited).Tag;
        {
            std::optional<testsupport::SlowShare> slow;
            std::optional<testsupport::BusyShare> busy;
            if (behindAnother) {
                busy.emplace(shared.path(), 1000 * 1000,
                             Dizere::Pictures.at(silent).SrcImageFolder);
                mw.ShowPicture(silent);
                // Its first request waits for good: every one after it waits behind.
                QTRY_VERIFY_WITH_TIMEOUT(busy->RequestsAsked() > 0, 10000);
            } else {
                // The first piece of the read comes, then nothing.
                slow.emplace(Dizere::Pictures.at(silent).SrcImageFolder,
                             testsupport::SlowShare::InPlace, 1000 * 1000, 16 * 1024 + 1);
            }
            mw.ShowPicture(awaited);
            QTRY_COMPARE_WITH_TIMEOUT(mw.STNbrPict->text(), ZuvadResize::StrWaitingFor + name,
                                      10000);
            QCOMPARE(mw.ShownPicture, -1);
            QCOMPARE(mw.MyCanvas->Backdrop(), placeholder);
            QVERIFY(mw.LabelPictInfos->toolTip().startsWith(
                "[" + Dizere::Pictures.at(awaited).SrcImageFolder + "]\n"));
            if (slow) QVERIFY(slow->Bytes() > 0);

            hooks().silentFileMs = 0;
            QTRY_COMPARE_WITH_TIMEOUT(
                mw.STNbrPict->text(),
                name + ZuvadResize::StrNameAndReason + ZuvadResize::StrReasonNoAnswer, 10000);
            QCOMPARE(mw.MyCanvas->Backdrop(), placeholder);
            ZuvadBasic::Langage = 1;
            ZuvadBasic::SetLangage();
            QCOMPARE(mw.STNbrPict->text(), name + " : ne répond pas");
            ZuvadBasic::Langage = 0;
            ZuvadBasic::SetLangage();
            QVERIFY(mw.ScreenRenderPending());
        }
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, awaited);
        QVERIFY(mw.MyCanvas->Backdrop() != placeholder);
        QVERIFY2(mw.STNbrPict->text().contains(ZuvadResize::StrNbrImages),
                 qPrintable(mw.STNbrPict->text()));
    }

    // A long path loses the front of its folders on the information line, the file's name kept,
    // and gets back what it can when the line widens; the help tag keeps it whole.
    void informationLineShortensALongPath() {
        MW& mw = MW::instance();
        const QString deep = m_files.filePath(QString("a%1/").arg(QString(60, 'x')).repeated(3));
        QVERIFY(QDir().mkpath(deep));
        const int idx = testsupport::AddPictureFile(deep, "long path.png", Detailed(40, 30));
        QVERIFY(idx >= 0);
        mw.ShowPicture(idx);
        QVERIFY(testsupport::WaitShown());
        const QString source = Dizere::Pictures[idx].SrcImageFolder;
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw.LabelPictInfos->toolTip().startsWith("[" + source + "]\n"));
        const QString narrow = mw.LabelPictInfos->text();
        QVERIFY2(narrow.startsWith("[" + QString(QChar(0x2026))), qPrintable(narrow));
        const qsizetype name = narrow.indexOf("/long path.png]   ");
        QVERIFY2(name > 0, qPrintable(narrow));
        QVERIFY(source.endsWith(narrow.mid(2, name - 2) + "/long path.png"));
        const QFontMetrics fm(mw.LabelPictInfos->font());
        QVERIFY(testsupport::WaitShown());
        QVERIFY(fm.horizontalAdvance(narrow) <= mw.LabelPictInfos->contentsRect().width());
        mw.LabelPictInfos->resize(fm.horizontalAdvance(mw.LabelPictInfos->toolTip()) + 40000,
                                  mw.LabelPictInfos->height());
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.LabelPictInfos->text(), mw.LabelPictInfos->toolTip().replace('\n', "   "));
        mw.Dizere();
    }
};

LUMIVANE_TEST_MAIN(TestRender)
#include "tst_render.moc"
