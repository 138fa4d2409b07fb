// Printing on a started program: the print-size panel's handlers, the page preview's shape and
// drawing, the printer geometry with and without a printer, and contact sheets printed to a PDF
// file through the print dialog's seam.
#include "app/App.h"
#include "app/Boxes.h"
#include "app/EditNum.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "app/DamageReasons.h"
#include "app/ZuvadResize.h"
#include "heldinput/QueuedInput.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/ContactGrid.h"
#include "output/PrinterSurface.h"
#include "output/Traitement.h"
#include "platform/AskAside.h"
#include "platform/Canvas.h"
#include "platform/FileOps.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "platform/WorkerThreads.h"
#include "platform/UpDownArrows.h"
#include "render/Tools.h"
#include "support/PrintFixtures.h"
#include "support/PrivateCups.h"
#include "support/ProgramFixtures.h"
#include "support/SlowShare.h"
#include "support/TestMain.h"
#include "support/Watchdog.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

using namespace platform;
using testsupport::ChosenPrintableArea;
using testsupport::ExpectPdfPrint;
using testsupport::InLanguage;
using testsupport::KeptPrinter;
using testsupport::PdfImageSizes;

namespace {

// Pixels of the preview close to a colour: grey cells, blue or red page count.
int CountNear(const QImage& page, QRgb colour, int tolerance = 40) {
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) < tolerance &&
                std::abs(qGreen(p) - qGreen(colour)) < tolerance &&
                std::abs(qBlue(p) - qBlue(colour)) < tolerance)
                ++n;
        }
    return n;
}

int PdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QString text = QString::fromLatin1(f.readAll());
    return int(text.count(QRegularExpression("/Type\\s*/Page(?!s)")));
}

void SetSize(double pixels) {
    MW::instance().EFMaxSize->setText(QString::number(pixels));
}

// Fine grain over smooth light: a photo's weight in a JPEG.
QImage Grainy(QSize size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    quint32 state = 2654435761u * quint32(seed + 1);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 25) - 64;
            const int base = (x / 7 + y / 5 + seed * 40) % 200;
            row[x] = qRgb(qBound(0, base + grain, 255), qBound(0, 200 - base + grain, 255),
                          qBound(0, 128 + grain, 255));
        }
    }
    return image;
}

// The pictures of folder become the list, as the folder chooser makes them.
void ReadFolder(const QString& folder) {
    ModalScript script;
    script.expectFolder(folder);
    MW::instance().DoSelectSourceFolder();
    QVERIFY(script.done());
}

// Every page of the checked pictures printed to a PDF file through the print dialog.
void PrintTo(const QString& pdf) {
    ModalScript script;
    ExpectPdfPrint(script, pdf);
    MW::instance().PBPrint_Action();
    QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
}

// A preferences write that is held on its way and will fail once let go (a read-only file
// system), as a slow share's late failure; true once it waits.
bool HoldAFailingPreferencesWrite() {
    App& app = App::instance();
    app.WaitForPreferences();
    app.PrefsErrorTold = 0;
    holdNext(FileOp::Write, app.PrefFile);
    failNext(FileOp::Commit, EROFS, app.PrefFile);
    return app.WritePreferences() && waitUntilHeld(5000);
}

// A print queue as Qt's engines are one: it takes the sheets of a job, each begun by the job's
// start or a new page, and sends them when the job ends, unless abort() called the job back,
// which it does or not as the test chose.
class QueueEngine : public QPaintEngine, public QPrintEngine {
public:
    bool abortWorks = false;
    int failsAtSheet = 0; // the sheet the device cannot begin (1: the job's start); 0: none
    int abortsAsked = 0;
    int sheetsSent = 0;
    QStringList texts; // drawn, in order
    QList<QPointF> textsAt; // where each was drawn

    QueueEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override {
        if (failsAtSheet == 1) return false;
        m_state = QPrinter::Active;
        m_sheets = 1;
        return true;
    }
    bool end() override {
        if (m_state == QPrinter::Active) sheetsSent += m_sheets;
        m_state = QPrinter::Idle;
        return true;
    }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        texts << item.text();
        textsAt << at;
    }
    Type type() const override { return QPaintEngine::User; }

    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override {
        m_properties[key] = value;
    }
    QVariant property(PrintEnginePropertyKey key) const override {
        return m_properties.value(key);
    }
    bool newPage() override {
        if (m_sheets + 1 == failsAtSheet) return false;
        ++m_sheets;
        return true;
    }
    bool abort() override {
        ++abortsAsked;
        if (!abortWorks) return false;
        m_state = QPrinter::Aborted;
        return true;
    }
    int metric(QPaintDevice::PaintDeviceMetric metric) const override {
        constexpr int Dpi = 300;
        switch (metric) {
        case QPaintDevice::PdmWidth: return 148 * Dpi * 10 / 254;
        case QPaintDevice::PdmHeight: return 210 * Dpi * 10 / 254;
        case QPaintDevice::PdmWidthMM: return 148;
        case QPaintDevice::PdmHeightMM: return 210;
        case QPaintDevice::PdmNumColors: return INT_MAX;
        case QPaintDevice::PdmDepth: return 32;
        case QPaintDevice::PdmDevicePixelRatio: return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return Dpi; // the resolutions
        }
    }
    QPrinter::PrinterState printerState() const override { return m_state; }

private:
    QPrinter::PrinterState m_state = QPrinter::Idle;
    int m_sheets = 0;
    QMap<PrintEnginePropertyKey, QVariant> m_properties;
};

// How a test stops a print job.
enum StopBy { ByStop, ByCloseBox, ByQuitShortcut, ByQuitKey };

// What a print queue of the test's own server does with jobs, and how the job reaches it.
enum QueueState {
    Accepts,
    Rejects,
    RejectsOnceLaidOut,
    Paused,
    InAClass,           // the job goes to a class of the queue
    AnInstance,         // to a saved set of options of the queue, "queue/instance"
    RemovedAfterDialog, // lpadmin -x as the dialog closes
    RemovedOnceLaidOut,
};

// What becomes of the print server once the print dialog chose one of its queues.
enum ServerFate { Stopped, Silent };
enum FateWhen { AfterDialog, OnceLaidOut };

class QueuePrinter : public QPrinter {
public:
    explicit QueuePrinter(QueueEngine& engine) { setEngines(&engine, &engine); }
};

// The window's thread as a timer on it sees it: the longest time between two of its ticks. A
// thread held by the print server shows a gap of the question's whole bound (5 s) or more.
class Ticking {
public:
    Ticking() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_since.start();
        m_timer.start();
    }
    qint64 LongestGapMs() {
        Tick();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
    void Tick() { m_longest = std::max(m_longest, m_since.restart()); }
};
// Far below the bound of a question to the print server, far above a busy machine's turn.
constexpr qint64 kAnsweringGapMs = 2500;

// A print queue of the test's own server, gone with the test's end.
struct TestQueue {
    TestQueue(const testsupport::PrivateCups& server, int number)
        : cups(server), name(QString("Queue%1").arg(number)), made(cups.AddQueue(name)) {}
    ~TestQueue() {
        if (made && cups.Running()) cups.RemoveQueue(name);
    }
    TestQueue(const TestQueue&) = delete;
    TestQueue& operator=(const TestQueue&) = delete;

    const testsupport::PrivateCups& cups;
    const QString name;
    const bool made;
};

// A queue of the test's server reached through a proxy that gives its jobs fate: the program
// asks the proxy until this goes.
struct ProxiedQueue {
    ProxiedQueue(const testsupport::PrivateCups& server, int number,
                 testsupport::JobProxy::Fate fate, int status = 0)
        : queue(server, number), proxy(server.Socket(), fate, status) {
        testsupport::PrivateCups::Use(proxy.Socket());
    }
    ~ProxiedQueue() { testsupport::PrivateCups::Use(queue.cups.Socket()); }
    ProxiedQueue(const ProxiedQueue&) = delete;
    ProxiedQueue& operator=(const ProxiedQueue&) = delete;
    bool Ready() const { return queue.made && proxy.Listening(); }

    const TestQueue queue;
    const testsupport::JobProxy proxy;
};

// The print dialog answered as a user printing every page on queue.
void ExpectQueuePrint(ModalScript& script, const QString& queue) {
    script.expectPrintDialog(true, [queue](QPrinter& p) {
        p.setPrinterName(queue);
        p.setPrintRange(QPrinter::AllPages);
    });
}

// Six photos, read as the list, printed without names.
void ReadSixPhotos(const QTemporaryDir& folder) {
    for (int i = 0; i < 6; ++i)
        QVERIFY(Grainy({300, 200}, i).save(folder.filePath(QString("p%1.jpg").arg(i))));
    ReadFolder(folder.path());
    MW::instance().CBNamesOption->setChecked(false);
}

// Six photos read as the list, printed without names two a sheet, on three sheets of a printable
// area of 559 by 300; the names and the print size come back with the test's end.
struct SixPhotosOnThreeSheets {
    QTemporaryDir folder;
    ChosenPrintableArea area{559, 300};
    SixPhotosOnThreeSheets() {
        ReadSixPhotos(folder);
        SetSize(250);
    }
    ~SixPhotosOnThreeSheets() {
        MW::instance().CBNamesOption->setChecked(true);
        SetSize(142);
    }
    SixPhotosOnThreeSheets(const SixPhotosOnThreeSheets&) = delete;
    SixPhotosOnThreeSheets& operator=(const SixPhotosOnThreeSheets&) = delete;
};

// Acts once, when a job waits on the held read of a picture, the pictures before it taken.
class WhenJobWaitsOn : public QTimer {
public:
    WhenJobWaitsOn(int picture, std::function<void()> act) {
        setInterval(0);
        connect(this, &QTimer::timeout, [this, picture, act = std::move(act)] {
            const MW& mw = MW::instance();
            if (!mw.Printing || heldCount() != 1 || mw.ProgressBar1->value() < picture) return;
            stop();
            act();
        });
    }
};

// A job the test's input never stops is stopped once the time is up: the test fails instead of
// hanging.
class JobWatchdog : public testsupport::Watchdog {
public:
    explicit JobWatchdog(std::source_location where = std::source_location::current())
        : Watchdog(10000, "stopped the job: the test's input never stopped it",
                   [] { MW::instance().PrintStopRequested = true; }, On::EventLoop, where) {}
};

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT
    QTemporaryDir m_files;
    QTemporaryDir m_resources;
    bool m_printer = false;
    int m_quits = 0;
    QTemporaryDir m_photos;
    testsupport::PrivateCups m_cups;
    int m_queues = 0; // made on m_cups, for a name of each queue's own

    // Three small photos, read as the list.
    void ReadPhotos() {
        for (int i = 0; i < 3; ++i) {
            const QString path = m_photos.filePath(QString("photo%1.jpg").arg(i));
            if (!QFile::exists(path)) QVERIFY(Grainy({300, 200}, i).save(path));
        }
        ReadFolder(m_photos.path());
        QCOMPARE(MW::instance().NumberOfSelected(), 3);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_files.isValid() && m_resources.isValid());
        const QString tree = QFINDTESTDATA("../../resources/Resources/FlyingTree.png");
        QVERIFY(QFile::copy(tree, m_resources.filePath("FlyingTree.png")));
        const QString resources = m_resources.path();
        hooks().resourcesFolder = [resources] { return resources; };
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 778); };
        hooks().printerExists = [this] { return m_printer; };
        hooks().quit = [this] { ++m_quits; };
        // The program's printing asks a CUPS server of the test's own, never the machine's, from
        // its first question on.
        QVERIFY2(m_cups.Error().isEmpty(), qPrintable(m_cups.Error()));
        qputenv("CUPS_SERVER", QFile::encodeName(m_cups.Socket()));
        ModalScript script; // start-up asks nothing, with no printer either
        Startup::Start();
        QVERIFY(script.done());
        MW& mw = MW::instance();
        mw.TimerLaunch->stop();
        mw.TimerYoda->stop();
        mw.TimerColor->stop();
        mw.Event_Activate(); // fills the popups with the texts the start-up set
    }

    // What a test held, chose to fail or watched over ends with it, whatever its outcome: none
    // of it may act inside a later test.
    void cleanup() {
        clearFileFailures();
        QCOMPARE(testsupport::Watchdog::Live(), 0);
    }

    // No printer at start: the portrait fallback, printing off, a preview drawn all the same.
    void startWithoutPrinter() {
        App& app = App::instance();
        QVERIFY(!app.PrinterExist);
        QCOMPARE(app.PrintableWidthInPixels, 559);
        QCOMPARE(app.PrintableHeightInPixels, 783);
        QCOMPARE(app.HorizontalResolution, 72);
        QCOMPARE(app.VPixelsPerMM, 72 / 25.4);
        QCOMPARE(app.MaxSizeInPixels, 554);
        const platform::Canvas* preview = MW::instance().CnvPrt;
        QCOMPARE(preview->size(), QSize(ToInt32(134.0 * 559 / 783), 134));
        QVERIFY(!preview->Backdrop().isNull());
    }

    void unitTexts_data() {
        QTest::addColumn<double>("pixels");
        QTest::addColumn<QStringList>("texts"); // mm, inch, pixels
        QTest::newRow("142") << 142.0 << QStringList{"50.1", "1.97", "142"};
        QTest::newRow("500") << 500.0 << QStringList{"176.4", "6.94", "500"};
        QTest::newRow("5000") << 5000.0 << QStringList{"1763.9", "69.44", "5000"};
        QTest::newRow("0") << 0.0 << QStringList{"0.0", "0.00", "0"};
        QTest::newRow("1") << 1.0 << QStringList{"0.4", "0.01", "1"};
    }
    void unitTexts() {
        QFETCH(double, pixels);
        QFETCH(QStringList, texts);
        MW& mw = MW::instance();
        SetSize(pixels);
        const double length = mw.LengthMM;
        QCOMPARE(length, pixels * 25.4 / 72);
        for (int unit = 0; unit < 3; ++unit) {
            mw.PPUnits->setCurrentIndex(unit);
            QCOMPARE(mw.CurrentUnit, unit);
            QCOMPARE(mw.STInUnits->text(), texts[unit]);
            // Only the label follows the unit.
            QCOMPARE(mw.EFMaxSize->Value, pixels);
            QCOMPARE(mw.LengthMM, length);
        }
        mw.PPUnits->setCurrentIndex(0);
    }

    void arrows_data() {
        QTest::addColumn<double>("from");
        QTest::addColumn<bool>("up");
        QTest::addColumn<double>("to");
        QTest::newRow("up") << 142.0 << true << 143.0;
        QTest::newRow("down") << 142.0 << false << 141.0;
        QTest::newRow("up at the maximum") << 5000.0 << true << 5000.0;
        QTest::newRow("down at 0") << 0.0 << false << 0.0;
    }
    void arrows() {
        QFETCH(double, from);
        QFETCH(bool, up);
        QFETCH(double, to);
        MW& mw = MW::instance();
        SetSize(from);
        ModalScript script; // the bounds hold without a warning
        if (up)
            emit mw.UDMaxSize->Up();
        else
            emit mw.UDMaxSize->Down();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join("; ")));
        QCOMPARE(mw.EFMaxSize->Value, to);
        QCOMPARE(mw.EFMaxSize->text(), QString::number(to));
        QCOMPARE(mw.LengthMM, to * 25.4 / 72);
        QCOMPARE(mw.EFMaxSize->LastOkStr, mw.EFMaxSize->text());
        SetSize(142);
    }

    void sizeChoice() {
        MW& mw = MW::instance();
        mw.PPMenuSizeChoice->setEnabled(true);
        mw.PPMenuSizeChoice->setCurrentIndex(1);
        QCOMPARE(mw.ContactSizeChoice, 1);
        // A press takes the entry shown, whatever the guard says.
        {
            const QSignalBlocker quiet(mw.PPMenuSizeChoice);
            mw.PPMenuSizeChoice->setCurrentIndex(0);
        }
        mw.PPMenuSizeChoiceCanchange = false;
        QTest::mousePress(mw.PPMenuSizeChoice, Qt::LeftButton);
        mw.PPMenuSizeChoice->hidePopup();
        QCOMPARE(mw.ContactSizeChoice, 0);
        mw.PPMenuSizeChoiceCanchange = true;
    }

    void previewShape_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("printable");
        QTest::newRow("portrait") << 1 << QSize(559, 783);
        QTest::newRow("landscape") << 2 << QSize(783, 559);
    }
    void previewShape() {
        QFETCH(int, orientation);
        QFETCH(QSize, printable);
        App& app = App::instance();
        MW& mw = MW::instance();
        app.Orientation = orientation;
        app.PrintableWidthInPixels = printable.width();
        app.PrintableHeightInPixels = printable.height();
        mw.DrawCnvPrt();
        const QPoint at = mw.ClientPos(mw.CnvPrt);
        const int bandTop = mw.ClientPos(mw.GBSize).y() + 27;
        const int left = mw.ClientPos(mw.PPUnits).x() + mw.PPUnits->width() + 20;
        const int band = mw.ClientPos(mw.ListPict).x() + mw.ListPict->width() - 20 - left;
        if (orientation == 1) {
            QCOMPARE(mw.CnvPrt->height(), 134);
            QCOMPARE(at.y(), bandTop);
            QVERIFY(mw.CnvPrt->width() < 134);
        } else {
            QCOMPARE(mw.CnvPrt->width(), band);
            QCOMPARE(at.x(), left);
            QCOMPARE(mw.CnvPrt->height(), ToInt32(double(band) * 559 / 783));
        }
        QCOMPARE(mw.CnvPrt->Backdrop().size(), mw.CnvPrt->size());
        app.Orientation = 1;
        app.PrintableWidthInPixels = 559;
        app.PrintableHeightInPixels = 783;
        mw.DrawCnvPrt();
    }

    // Cells and a blue count once pictures are loaded; red past the paper's size; nothing but
    // the white page while none is loaded.
    void previewDrawing() {
        MW& mw = MW::instance();
        mw.CBNamesOption->setChecked(false);
        SetSize(180);
        const QImage empty = mw.CnvPrt->Backdrop();
        QCOMPARE(CountNear(empty, 0xDDDDDD, 8), 0);
        QCOMPARE(empty.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(empty.pixel(empty.width() / 2, empty.height() / 2), qRgb(255, 255, 255));

        mw.NbrImages = 3; // the preview reads only the counts
        mw.NbrSelectedPictures = 3;
        mw.DrawCnvPrt();
        const QImage cells = mw.CnvPrt->Backdrop();
        QVERIFY(CountNear(cells, 0xDDDDDD, 8) > 0);
        QVERIFY(CountNear(cells, 0x0000FF) > 0);
        QCOMPARE(CountNear(cells, 0xFF0000), 0);

        SetSize(600);
        const QImage limited = mw.CnvPrt->Backdrop();
        QVERIFY(CountNear(limited, 0xFF0000) > 0);
        QCOMPARE(CountNear(limited, 0x0000FF), 0);

        // A change of the check marks redraws the sheet on the same canvas.
        const QSize before = mw.CnvPrt->size();
        mw.NbrSelectedPictures = 0;
        mw.ShowPagesSetup();
        QCOMPARE(mw.CnvPrt->size(), before);

        mw.NbrImages = 0;
        mw.NbrSelectedPictures = 0;
        SetSize(142);
        mw.CBNamesOption->setChecked(true);
    }

    void defaultPrinter_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("portrait") << 1 << false;
        QTest::newRow("landscape") << 2 << true;
    }
    void defaultPrinter() {
        QFETCH(int, orientation);
        QFETCH(bool, landscape);
        App& app = App::instance();
        m_printer = true;
        app.Orientation = orientation;
        app.DefaultPrinter();
        QVERIFY(app.PrinterExist);
        QVERIFY(app.PtrSp);
        QCOMPARE(app.PtrSp->pageLayout().orientation() == QPageLayout::Landscape, landscape);
        QCOMPARE(app.PrintableWidthInPixels > app.PrintableHeightInPixels, landscape);
        const QRect printable = app.PtrSp->pageLayout().paintRectPoints();
        QCOMPARE(app.PrintableWidthInPixels, printable.width());
        QVERIFY(app.PageWidth >= app.PrintableWidthInPixels);
        QVERIFY(app.PageLeft <= 0);
        m_printer = false;
    }

    void pageSetupCancelled() {
        App& app = App::instance();
        MW& mw = MW::instance();
        app.Orientation = 1;
        mw.EFMaxSize->MaxValue = 500;
        ModalScript script;
        script.expectPageSetup(false);
        app.PrinterSetUp();
        QVERIFY(script.done());
        QVERIFY(!app.PrinterExist);
        QCOMPARE(app.Orientation, 2);
        QCOMPARE(app.PrintableWidthInPixels, 783);
        QCOMPARE(app.PrintableHeightInPixels, 559);
        QCOMPARE(app.HorizontalResolution, 72);
        QCOMPARE(app.MaxSizeInPixels, 554);
        QCOMPARE(mw.EFMaxSize->MaxValue, 5000.0);
        // The print button does nothing while printing is off.
        mw.PBPrint_Action();
        QVERIFY(script.done());
    }

    void pageSetupConfirmed() {
        App& app = App::instance();
        QVERIFY(testsupport::ConfirmA5PageSetup());
        QVERIFY(app.PrinterExist);
        QCOMPARE(app.Orientation, 1);
        const QRect printable = app.PtrSp->pageLayout().paintRectPoints();
        QCOMPARE(QSize(app.PrintableWidthInPixels, app.PrintableHeightInPixels), printable.size());
        QCOMPARE(app.MaxSizeInPixels, std::min(printable.width(), printable.height()) - 5);
    }

    // Three pictures at 250 pixels, no names, printed to a PDF file: as many pages as the grid
    // says, and only the chosen range.
    void printToPdf_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("pages"); // 0: every page of the job; -1: nothing printed
        QTest::newRow("every page") << 0 << 0 << 0;
        QTest::newRow("page 2 only") << 2 << 2 << 1;
        // The range is held to the job: no blank sheet after its last page, none for a range
        // wholly past it, which is told.
        QTest::newRow("from page 2 past the end") << 2 << 9 << 1;
        QTest::newRow("wholly past the end") << 3 << 5 << -1;
    }
    void printToPdf() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, pages);
        App& app = App::instance();
        MW& mw = MW::instance();
        QVERIFY(app.PrinterExist);
        if (Dizere::Pictures.isEmpty()) {
            for (int i = 0; i < 3; ++i) {
                const QString path = m_files.filePath(QString("p%1.png").arg(i));
                QImage picture(60 + 20 * i, 40, QImage::Format_RGB32);
                picture.fill(QColor(40 * i, 100, 200));
                QVERIFY(picture.save(path));
                int index = -1;
                mw.AddPictureToList(FolderItem(path), picture.size(), index);
            }
        }
        QCOMPARE(mw.NumberOfSelected(), 3);
        mw.CBNamesOption->setChecked(false);
        mw.ContactSizeChoice = 0;
        SetSize(250);
        const output::ContactGrid grid = output::ContactGrid::Compute(
            app.PrintableWidthInPixels, app.PrintableHeightInPixels, 250, 250);
        const int jobPages = grid.PageCount(3);
        QCOMPARE(jobPages, 2); // A5 holds two cells of 250
        if (pages == 0) pages = jobPages;

        const QString pdf = m_files.filePath(QString("sheets%1.pdf").arg(from));
        ModalScript script;
        script.expectPrintDialog(true, [pdf, from, to](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            p.setPrintRange(from ? QPrinter::PageRange : QPrinter::AllPages);
            p.setFromTo(from, to);
        });
        if (pages < 0) script.expectMessage(AnswerOk);
        mw.PBPrint_Action();
        QVERIFY(script.done());
        if (pages < 0) {
            QCOMPARE(script.requests().last().text,
                     QString("No page of this job is in the chosen range: nothing was printed."));
            QCOMPARE(script.requests().last().title, QString("Warning !"));
            QCOMPARE(script.requests().last().code, int(MsgCautionOk));
            QVERIFY(!QFile::exists(pdf));
        } else {
            QVERIFY(QFileInfo(pdf).size() > 0);
            QCOMPARE(PdfPages(pdf), pages);
        }
        mw.CBNamesOption->setChecked(true);
        SetSize(142);
    }

    void printDialogCancelled() {
        const QString pdf = m_files.filePath("cancelled.pdf");
        ModalScript script;
        script.expectPrintDialog(false, [pdf](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
        });
        MW::instance().PBPrint_Action();
        QVERIFY(script.done());
        QVERIFY(!QFile::exists(pdf));
    }

    // A page of large detailed photos: each is drawn from no more pixels than its box holds at
    // a photo printer's resolution, not as its original.
    void largePicturesPrintAtTheBoxSize() {
        MW& mw = MW::instance();
        QTemporaryDir folder;
        constexpr int Photos = 4;
        for (int i = 0; i < Photos; ++i)
            QVERIFY(Grainy({3000, 2000}, i)
                        .save(folder.filePath(QString("big%1.jpg").arg(i)), "JPEG", 92));
        ReadFolder(folder.path());
        QCOMPARE(mw.NumberOfSelected(), Photos);
        mw.CBNamesOption->setChecked(false);
        mw.ContactSizeChoice = 0;
        SetSize(142);
        const QString pdf = m_files.filePath("large.pdf");
        PrintTo(pdf);
        QCOMPARE(PdfPages(pdf), 1);
        // 142 printer pixels of 72 per inch at 300 per inch, three bytes a pixel, unpacked; the
        // originals as the job drew them before took several megabytes each.
        const qint64 boxPixels = qint64(142 * 300 / 72) * (142 * 300 / 72);
        QVERIFY2(QFileInfo(pdf).size() < Photos * boxPixels * 3,
                 qPrintable(QString::number(QFileInfo(pdf).size())));
        // Nor from fewer: each picture fills its box at that resolution (its longer side 591
        // pixels, give or take the rounding), not at the 72 of the printer's pixels.
        const QList<QSize> drawn = PdfImageSizes(pdf);
        QCOMPARE(drawn.size(), Photos);
        for (const QSize& size : drawn)
            QVERIFY2(qAbs(std::max(size.width(), size.height()) - 142 * 300 / 72) <= 2,
                     qPrintable(QString("%1x%2").arg(size.width()).arg(size.height())));
        mw.CBNamesOption->setChecked(true);
    }

    // Stop on the palette, or the main window's close box, as a picture of the second sheet is
    // being made: the job ends at once, without waiting for that picture, and nothing reaches
    // the file, not even the first sheet: neither a new file nor a change to the one the user
    // chose; its box says so before it names the picture. Meanwhile the window shows the job's
    // progress and drops other clicks (a second print job would ask for its dialog). Right
    // after, the program prints as before; after the close box, the close goes on.
    void stopEndsTheJob_data() {
        QTest::addColumn<int>("by"); // StopBy
        QTest::addColumn<bool>("fileBefore");
        QTest::newRow("Stop, new file") << int(ByStop) << false;
        QTest::newRow("Stop, file replaced") << int(ByStop) << true;
        QTest::newRow("close box") << int(ByCloseBox) << false;
        // Quit does what the close box does, whether its shortcut takes the key or not.
        QTest::newRow("Ctrl+Q") << int(ByQuitShortcut) << false;
        QTest::newRow("Ctrl+Q as a key") << int(ByQuitKey) << false;
    }
    void stopEndsTheJob() {
        QFETCH(int, by);
        QFETCH(bool, fileBefore);
        const bool closeBox = by != ByStop;
        MW& mw = MW::instance();
        Tools& palette = Tools::instance();
        palette.show();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        const QString caption = palette.PBChanged->text();
        QTemporaryDir folder;
        for (int i = 0; i < 6; ++i)
            QVERIFY(Grainy({300, 200}, i).save(folder.filePath(QString("p%1.jpg").arg(i))));
        ReadFolder(folder.path());
        mw.CBNamesOption->setChecked(false);
        SetSize(250);
        const output::ContactGrid grid =
            output::ContactGrid::Compute(App::instance().PrintableWidthInPixels,
                                         App::instance().PrintableHeightInPixels, 250, 250);
        QCOMPARE(grid.PageCount(6), 3);
        const QString pdf = m_files.filePath("stopped.pdf");
        QFile::remove(pdf);
        const QByteArray before = "the user's own file";
        if (fileBefore) QVERIFY(WriteFileWhole(pdf, before));

        // The first sheet is made; the fourth picture stays in the making until the test lets it
        // go.
        const QFileInfo held(Dizere::Pictures.at(3).SrcImageFolder);
        holdNext(FileOp::Read, held.filePath());
        bool running = false;
        int barEnd = 0;
        QString stopText;
        QTimer clicks;
        clicks.setInterval(0);
        QObject::connect(&clicks, &QTimer::timeout, [&] {
            // Once the first sheet is whole and the second begun, and the count line names the
            // file the job waits on.
            if (!mw.Printing || heldCount() != 1 || mw.ProgressBar1->value() < 3) return;
            if (mw.STNbrSaved->text() != ZuvadResize::StrWaitingFor + held.fileName()) return;
            clicks.stop();
            running = mw.ProgressBar1->isVisible();
            barEnd = mw.ProgressBar1->maximum();
            stopText = palette.PBChanged->text();
            heldinput::QueueClick(mw.PBPrint);
            switch (by) {
            case ByStop: heldinput::QueueClick(palette.PBChanged); break;
            case ByCloseBox: heldinput::QueueCloseBox(&mw); break;
            case ByQuitShortcut:
                // Through the shortcut map, as the window system's keys go; after the click.
                QTimer::singleShot(0, &clicks, [&mw] {
                    QTest::keyClick(&mw, Qt::Key_Q, Qt::ControlModifier);
                });
                break;
            case ByQuitKey:
                heldinput::QueueKey(&palette, Qt::Key_Q, QString(QChar(17)), Qt::ControlModifier);
                break;
            }
        });
        clicks.start();
        JobWatchdog watchdog;
        const int quits = m_quits;
        {
            // The job's end says no file was written and names the picture whose read never
            // answered.
            ModalScript script;
            ExpectPdfPrint(script, pdf);
            script.expectMessage(AnswerOk);
            mw.PBPrint_Action();
            QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
            QCOMPARE(script.requests().last().text,
                     "Printing stopped. No file was written: stopped.pdf\n1 checked picture(s) "
                     "not printed: " + held.fileName() + " (" + ZuvadResize::StrReasonNoAnswer +
                         ")");
        }
        clicks.stop();
        watchdog.Stop();
        // Ended with the fourth picture still in the making.
        const int stillHeld = heldCount();
        releaseHeld();
        QVERIFY(!watchdog.Fired());
        QCOMPARE(stillHeld, 1);
        QVERIFY(running);
        QCOMPARE(barEnd, 6);
        QCOMPARE(stopText, QString("Stop"));
        if (fileBefore) {
            QByteArray now;
            QVERIFY(ReadFileWhole(pdf, now, 1 << 20));
            QCOMPARE(now, before);
        } else {
            QVERIFY(!QFile::exists(pdf));
        }
        QCOMPARE(QDir(m_files.path()).entryList({"*stopped*"}, QDir::Files | QDir::Hidden),
                 fileBefore ? QStringList{"stopped.pdf"} : QStringList{});
        QVERIFY(!mw.Printing);
        QVERIFY(!mw.PrintStopRequested);
        QVERIFY(!mw.ProgressBar1->isVisible());
        QVERIFY(!mw.STNbrSaved->isVisible());
        QCOMPARE(palette.PBChanged->text(), caption);
        if (closeBox) {
            QTRY_COMPARE(m_quits, quits + 1);
        } else {
            QCoreApplication::processEvents();
            QCOMPARE(m_quits, quits);
        }
        // Right after, a whole job prints.
        PrintTo(pdf);
        QCOMPARE(PdfPages(pdf), 3);
        mw.CBNamesOption->setChecked(true);
        SetSize(142);
    }

    // A picture whose read still brings its bytes after a second (a large file on a slow share),
    // whatever the share's speed and road and however it brings them (in requests read ahead,
    // with pauses between), is being read, not waited on: the count line does not name it, and
    // a Stop meanwhile does not name it as not answering. A read that brought bytes and then
    // none for longer than its pace explains is named, and does not answer.
    void aReadStillBringingBytesIsNotTakenForOneThatDoesNotAnswer_data() {
        testsupport::AddSlowShareRows();
    }
    void aReadStillBringingBytesIsNotTakenForOneThatDoesNotAnswer() {
        using testsupport::SlowShare;
        QFETCH(int, road);
        QFETCH(qint64, speed);
        QFETCH(bool, goesSilent);
        QFETCH(int, model);
        MW& mw = MW::instance();
        Tools& palette = Tools::instance();
        m_printer = true;
        App::instance().DefaultPrinter();
        palette.show();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        QTemporaryDir folder;
        // Eighteen megabytes: a read of over three seconds at the fastest.
        QImage large(3000, 2000, QImage::Format_RGB32);
        large.fill(Qt::darkCyan);
        QVERIFY(large.save(folder.filePath("a.bmp")));
        QVERIFY(Grainy({300, 200}, 1).save(folder.filePath("b.jpg")));
        ReadFolder(folder.path());
        QVERIFY(testsupport::WaitShown()); // the screen's read of a.bmp is over
        const QString slow = folder.filePath("a.bmp");
        const SlowShare share(slow, SlowShare::Road(road), speed,
                              goesSilent ? testsupport::SilentAfter : -1, SlowShare::Model(model));
        const QString pdf = m_files.filePath("slow.pdf");
        QFile::remove(pdf);

        bool named = false;
        QTimer clicks;
        clicks.setInterval(5);
        QObject::connect(&clicks, &QTimer::timeout, [&] {
            if (!mw.Printing) return;
            named = named || mw.STNbrSaved->text() == ZuvadResize::StrWaitingFor + "a.bmp";
            // Once named; or well past the second after which a read that brings nothing is.
            if (goesSilent ? !named : share.MsSinceFirstBytes() < testsupport::PastNamingMs) return;
            clicks.stop();
            heldinput::QueueClick(palette.PBChanged);
        });
        JobWatchdog watchdog;
        clicks.start();
        {
            ModalScript script;
            ExpectPdfPrint(script, pdf);
            script.expectMessage(AnswerOk);
            mw.PBPrint_Action();
            // Which step never came, should one not: the dialog, or the report.
            QStringList asked;
            for (const ModalRequest& request : script.requests()) asked << request.text;
            QVERIFY2(script.done(),
                     qPrintable(QString("unexpected: %1; %2 not asked; asked: %3; printer %4")
                                    .arg(script.unexpected().join(", "))
                                    .arg(script.pending())
                                    .arg(asked.join(" | "))
                                    .arg(App::instance().PrinterExist)));
            QCOMPARE(script.requests().last().text,
                     QString("Printing stopped. No file was written: slow.pdf") +
                         (goesSilent ? "\n1 checked picture(s) not printed: a.bmp (" +
                                           ZuvadResize::StrReasonNoAnswer + ")"
                                     : QString()));
        }
        clicks.stop();
        watchdog.Stop();
        QVERIFY(!watchdog.Fired());
        QCOMPARE(named, goesSilent);
        QVERIFY(!QFile::exists(pdf));
        // The job ended with the read still on its way: nothing waited for it.
        QVERIFY(share.Bytes() < QFileInfo(slow).size());
    }

    // A job's read beside the other reads of its share, which answers one request at a time and
    // drops a file's cache at each open: the screen's read of the same picture, and the reads
    // ahead of the next pictures. The job's first bytes wait seconds behind the others' requests
    // while the share brings them bytes all along: the count line never names it, and Stop
    // brings the report at once, with no picture named as not answering.
    void aReadBesideOthersOnItsShareIsNotTakenForOneThatDoesNotAnswer_data() {
        QTest::addColumn<qint64>("speed");
        QTest::addColumn<bool>("largeNext"); // the next pictures' reads ahead take turns too
        QTest::newRow("40 KB/s, the screen beside") << qint64(40000) << false;
        QTest::newRow("40 KB/s, the screen and the reads ahead beside") << qint64(40000) << true;
        QTest::newRow("20 KB/s, the screen beside") << qint64(20000) << false;
    }
    void aReadBesideOthersOnItsShareIsNotTakenForOneThatDoesNotAnswer() {
        QFETCH(qint64, speed);
        QFETCH(bool, largeNext);
        MW& mw = MW::instance();
        Tools& palette = Tools::instance();
        m_printer = true;
        App::instance().DefaultPrinter();
        palette.show();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        QTemporaryDir folder;
        QImage large(3000, 2000, QImage::Format_RGB32);
        large.fill(Qt::darkCyan);
        QVERIFY(large.save(folder.filePath("a.bmp")));
        for (const char* name : {"b.bmp", "c.bmp"})
            QVERIFY(largeNext ? large.scaled(1500, 1000).save(folder.filePath(name))
                              : Grainy({300, 200}, 1).save(folder.filePath(name)));
        ReadFolder(folder.path());
        QVERIFY(testsupport::WaitShown()); // read from the local disk
        const QString slow = folder.filePath("a.bmp");
        int shown = -1;
        for (int i = 0; i < Dizere::Pictures.size(); ++i)
            if (Dizere::Pictures[i].SrcImageFolder == slow) shown = i;
        QVERIFY(shown >= 0);
        const QString pdf = m_files.filePath("busy.pdf");
        QFile::remove(pdf);

        // The screen's read, let go with the share, is over before the next test.
        const auto settled = qScopeGuard([] { testsupport::WaitShown(); });
        testsupport::BusyShare share(folder.path(), speed);
        // The screen reads the picture again, from the share now, as after a click on its row;
        // its requests have grown to the largest when the job begins: the job's first one waits
        // behind the one just begun.
        mw.ShowPicture(shown);
        QTRY_VERIFY_WITH_TIMEOUT(share.RequestsBegun() >= 4, 20000);

        bool named = false;
        QElapsedTimer reading;   // since the job opened the picture
        QElapsedTimer sinceStop; // since Stop was clicked
        QTimer clicks;
        clicks.setInterval(5);
        QObject::connect(&clicks, &QTimer::timeout, [&] {
            if (!mw.Printing) return;
            named = named || mw.STNbrSaved->text() == ZuvadResize::StrWaitingFor + "a.bmp";
            if (share.Opens(slow) < 2) return; // the screen's and the job's
            if (!reading.isValid()) reading.start();
            // Well past the second after which a read that brings nothing is named.
            if (reading.elapsed() < testsupport::PastNamingMs) return;
            clicks.stop();
            sinceStop.start();
            heldinput::QueueClick(palette.PBChanged);
        });
        JobWatchdog watchdog;
        clicks.start();
        {
            ModalScript script;
            ExpectPdfPrint(script, pdf);
            script.expectMessage(AnswerOk);
            mw.PBPrint_Action();
            QVERIFY(sinceStop.isValid());
            QVERIFY2(sinceStop.elapsed() < 3000,
                     qPrintable(QString("the report came %1 ms after Stop").arg(sinceStop.elapsed())));
            QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
            QCOMPARE(script.requests().last().text,
                     QString("Printing stopped. No file was written: busy.pdf"));
        }
        clicks.stop();
        watchdog.Stop();
        QVERIFY(!watchdog.Fired());
        QVERIFY(!named);
        QVERIFY(!QFile::exists(pdf));
    }

    // Ctrl+Q acts at every moment of a job: the job stops before its end and the quit goes on,
    // whether the key comes through the window system (offered to the shortcuts first) or queued
    // as a key, to the main window or to the palette when the palette is the active window.
    void quitActsAtEveryMomentOfAJob_data() {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<bool>("queued");
        // A preferences write that fails late brings no box into the job, where the key would
        // go to the box and be lost.
        for (const char* moment : {"dialog just closed", "before the first picture",
                                   "between pages", "render in flight", "palette active",
                                   "a preferences write failed"}) {
            QTest::newRow(qPrintable(QString(moment) + ", window system")) << moment << false;
            QTest::newRow(qPrintable(QString(moment) + ", queued")) << moment << true;
        }
    }
    void quitActsAtEveryMomentOfAJob() {
        QFETCH(QString, moment);
        QFETCH(bool, queued);
        MW& mw = MW::instance();
        Tools& palette = Tools::instance();
        m_printer = true;
        App::instance().DefaultPrinter();
        QTemporaryDir folder;
        for (int i = 0; i < 6; ++i)
            QVERIFY(Grainy({300, 200}, i).save(folder.filePath(QString("p%1.jpg").arg(i))));
        ReadFolder(folder.path());
        mw.CBNamesOption->setChecked(false);
        SetSize(250); // two pictures a sheet, three sheets
        const QString pdf = m_files.filePath("quit.pdf");
        QFile::remove(pdf);

        // The picture the job waits for when the key comes, and how far it has gone then.
        const QMap<QString, std::pair<int, int>> waitsAt = {
            {"before the first picture", {0, 0}},
            {"between pages", {2, 2}},
            {"render in flight", {3, 3}},
            {"palette active", {3, 3}},
            {"a preferences write failed", {3, 3}},
        };
        const bool holds = waitsAt.contains(moment);
        const bool prefs = moment == "a preferences write failed";
        App& app = App::instance();
        if (prefs) {
            QVERIFY(HoldAFailingPreferencesWrite());
        }
        if (holds) holdNext(FileOp::Read, Dizere::Pictures.at(waitsAt[moment].first).SrcImageFolder);
        const auto press = [queued](QWidget* top) {
            if (queued)
                heldinput::QueueKey(top, Qt::Key_Q, QString(QChar(17)), Qt::ControlModifier);
            else
                QTest::keyClick(top->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        };
        bool pressed = false;
        QTimer keys;
        keys.setInterval(0);
        QObject::connect(&keys, &QTimer::timeout, [&] {
            if (!mw.Printing || heldCount() != (prefs ? 2 : 1) ||
                mw.ProgressBar1->value() < waitsAt[moment].second)
                return;
            if (moment == "palette active" && QApplication::activeWindow() != &palette) {
                palette.activateWindow();
                return;
            }
            keys.stop();
            if (prefs) {
                // The write fails now and is told: real boxes, as the user meets them.
                SetModalHandler(nullptr);
                releaseHeld();
                app.WaitForPreferences();
            }
            if (!std::exchange(pressed, true))
                press(moment == "palette active" ? static_cast<QWidget*>(&palette) : &mw);
        });
        // A real box gets the key while the job runs, then is answered.
        QTimer boxes;
        boxes.setInterval(0);
        QObject::connect(&boxes, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            if (mw.Printing && !std::exchange(pressed, true)) {
                press(box);
                return;
            }
            box->hide();
        });
        if (prefs) boxes.start();
        std::function<void()> atFirstTurn;
        ModalScript script;
        script.expectPrintDialog(true, [&](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            p.setPrintRange(QPrinter::AllPages);
            // The key comes as the dialog goes: the job takes it at its first turn.
            if (holds) return;
            pressed = true;
            if (queued) {
                press(&mw);
                return;
            }
            // Through the window system once the job turns: what comes before is not the
            // window system's input, which waits in its queue meanwhile.
            atFirstTurn = [&] {
                if (mw.Printing)
                    press(&mw);
                else
                    QMetaObject::invokeMethod(&mw, atFirstTurn, Qt::QueuedConnection);
            };
            QMetaObject::invokeMethod(&mw, atFirstTurn, Qt::QueuedConnection);
        });
        // The job's end says its file was not written; where the boxes are real, they are closed.
        if (!prefs) script.expectMessage(AnswerOk);
        if (holds) keys.start();
        JobWatchdog watchdog;
        const int quits = m_quits;
        mw.PBPrint_Action();
        keys.stop();
        watchdog.Stop();
        releaseHeld();
        QTRY_COMPARE(m_quits, quits + 1);
        boxes.stop();
        SetModalHandler(&script);
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QVERIFY(pressed);
        QVERIFY(!watchdog.Fired());
        QVERIFY(!mw.Printing);
        QVERIFY(!QFile::exists(pdf)); // stopped, never whole
        if (!prefs)
            QVERIFY(script.requests().last().text.startsWith(
                "Printing stopped. No file was written: quit.pdf"));
        if (prefs) {
            QVERIFY(app.WritePreferences());
            app.WaitForPreferences();
        }
        mw.CBNamesOption->setChecked(true);
        SetSize(142);
    }

    // A job started with the palette hidden shows it: Stop is on it.
    void jobShowsClosedPalette() {
        MW& mw = MW::instance();
        Tools& palette = Tools::instance();
        ReadPhotos();
        palette.close();
        QVERIFY(!palette.isVisible());
        bool shown = false;
        QString stopText;
        QTimer look;
        look.setInterval(0);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (!mw.Printing) return;
            look.stop();
            shown = palette.isVisible();
            stopText = palette.PBChanged->text();
        });
        look.start();
        const QString pdf = m_files.filePath("palette.pdf");
        PrintTo(pdf);
        look.stop();
        QVERIFY(shown);
        QCOMPARE(stopText, QString("Stop"));
        QVERIFY(PdfPages(pdf) > 0);
    }

    // A print size below one pixel prints no blank sheet: the user is told, and the preview
    // shows no cell but a count.
    void printSizeZero() {
        MW& mw = MW::instance();
        ReadPhotos();
        mw.ContactSizeChoice = 0;
        SetSize(0);
        const QImage preview = mw.CnvPrt->Backdrop();
        QCOMPARE(CountNear(preview, 0xDDDDDD, 8), 0);
        QVERIFY(CountNear(preview, 0x0000FF) > 0);

        const QString pdf = m_files.filePath("zero.pdf");
        ModalScript script;
        ExpectPdfPrint(script, pdf);
        script.expectMessage(AnswerOk);
        mw.PBPrint_Action();
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text,
                 QString("The print size is below 1 pixel: nothing was printed."));
        QCOMPARE(script.requests().last().title, QString("Warning !"));
        QVERIFY(!QFile::exists(pdf));

        // One pixel prints.
        SetSize(1);
        PrintTo(pdf);
        QCOMPARE(PdfPages(pdf), 1);
        SetSize(142);
    }

    // Sheets for a print queue go out whole: stopped halfway through the second, only the first
    // was given to the device, never the half sheet. The print system is asked to call the job
    // back: where it does, the sheet it still held open goes with the job and the count is of
    // those that had gone before; where it cannot, the count is of the whole sheets it will still
    // print. Stopped before anything was drawn, the job never began and nothing is asked. For a
    // file, each picture goes out as drawn, and a whole job ends with no blank sheet.
    void sheetsGoOutWhole_data() {
        QTest::addColumn<bool>("wholeSheets");
        QTest::addColumn<int>("pictures"); // drawn on sheet 1, then 1 on sheet 2 when 3
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("abortWorks");
        QTest::addColumn<int>("sheetsTold");
        QTest::addColumn<int>("pages"); // in the output; 0: nothing written
        QTest::newRow("queue cancels, stopped on sheet 2") << true << 3 << true << true << 0 << 1;
        QTest::newRow("queue cannot cancel, stopped on sheet 2")
            << true << 3 << true << false << 1 << 1;
        QTest::newRow("queue, stopped on sheet 1") << true << 1 << true << false << 0 << 0;
        QTest::newRow("queue, whole job") << true << 3 << false << false << 0 << 2;
        QTest::newRow("file, stopped on sheet 2") << false << 3 << true << false << 2 << 2;
        QTest::newRow("file, whole job") << false << 3 << false << false << 0 << 2;
    }
    void sheetsGoOutWhole() {
        QFETCH(bool, wholeSheets);
        QFETCH(int, pictures);
        QFETCH(bool, stopped);
        QFETCH(bool, abortWorks);
        QFETCH(int, sheetsTold);
        QFETCH(int, pages);
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        output::PrinterSurface::Stopped told;
        bool abortAsked = false;
        {
            QPdfWriter device(&out);
            device.setResolution(72);
            output::PrinterSurface surface(device, "Sans", 8, wholeSheets);
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            for (int i = 0; i < pictures; ++i) {
                if (i == 2) surface.NextPage();
                surface.DrawPicture(picture, QRect(10 + 50 * i, 10, 40, 30));
                surface.DrawCaption("Summer:photo.jpg", 10, 60, 40);
            }
            if (stopped && wholeSheets) {
                told = surface.Cancel([&] {
                    abortAsked = true;
                    return abortWorks;
                });
            } else if (stopped) {
                told = surface.Cancel({});
            } else {
                surface.Finish();
            }
            QVERIFY(!surface.Failed());
        }
        if (stopped) {
            QCOMPARE(told.sheets, sheetsTold);
            QCOMPARE(told.aborted, wholeSheets && abortWorks);
            // Asked only of a job that began.
            QCOMPARE(abortAsked, wholeSheets && pages > 0);
        }
        const QString text = QString::fromLatin1(out.data());
        QCOMPARE(int(text.count(QRegularExpression("/Type\\s*/Page(?!s)"))), pages);
    }

    // Stopped, a job for a print queue leaves the queue whole sheets only, and its box says what
    // becomes of them, whatever stopped it: on its second sheet, nothing more where the queue
    // calls the job back, else how many sheets it will still print; before its first sheet is
    // whole, that nothing was printed, the job never having begun (a quit then goes on once the
    // box is answered). A print device that fails on this computer, at the job's start or at a
    // new page, stops the job the same way, and the box says so, never that the printer refused.
    void stoppedQueueJobTellsTheTruth_data() {
        QTest::addColumn<int>("heldPicture"); // the picture the job waits on; -1: none
        QTest::addColumn<int>("by");          // StopBy; -1: nothing stops the job
        QTest::addColumn<bool>("abortWorks");
        QTest::addColumn<int>("failsAtSheet");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("aborts");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("size"); // 250: two pictures a sheet; 100: all on one
        QTest::addColumn<int>("language");
        const QString nothing = "Printing stopped. Nothing was printed.";
        const QString willPrint = "Printing stopped. The print system cannot call the job back: "
                                  "page(s) that will still be printed: ";
        QTest::newRow("on sheet 2, the queue calls the job back")
            << 3 << int(ByStop) << true << 0 << 0 << 1 << nothing << 250 << 0;
        QTest::newRow("on sheet 2, the queue cannot")
            << 3 << int(ByStop) << false << 0 << 1 << 1 << willPrint + "1" << 250 << 0;
        QTest::newRow("before sheet 1 is whole, Stop")
            << 1 << int(ByStop) << false << 0 << 0 << 0 << nothing << 250 << 0;
        QTest::newRow("before sheet 1 is whole, Ctrl+Q")
            << 1 << int(ByQuitKey) << false << 0 << 0 << 0 << nothing << 250 << 0;
        QTest::newRow("before sheet 1 is whole, the close box")
            << 1 << int(ByCloseBox) << false << 0 << 0 << 0 << nothing << 250 << 0;
        const QString notStarted =
            "The print job could not be started on this computer: nothing was printed.";
        const QString notContinued = "The print job could not be continued on this computer.\n";
        QTest::newRow("the device fails at the job's start")
            << -1 << -1 << false << 1 << 0 << 0 << notStarted << 250 << 0;
        QTest::newRow("the device fails at the start of a job of one sheet")
            << -1 << -1 << false << 1 << 0 << 0 << notStarted << 100 << 0;
        QTest::newRow("the device fails at sheet 2, the queue calls the job back")
            << -1 << -1 << true << 2 << 0 << 1 << notContinued + nothing << 250 << 0;
        QTest::newRow("the device fails at sheet 2, the queue cannot")
            << -1 << -1 << false << 2 << 1 << 1 << notContinued + willPrint + "1" << 250 << 0;
        QTest::newRow("the device fails at the last sheet")
            << -1 << -1 << false << 3 << 2 << 1 << notContinued + willPrint + "2" << 250 << 0;
        QTest::newRow("the device fails at the job's start, French")
            << -1 << -1 << false << 1 << 0 << 0
            << QString("Le travail d'impression n'a pas pu commencer sur cet ordinateur : rien n'a "
                       "été imprimé.")
            << 250 << 1;
        QTest::newRow("the device fails at sheet 2, French")
            << -1 << -1 << true << 2 << 0 << 1
            << QString("Le travail d'impression n'a pas pu se poursuivre sur cet ordinateur.\n"
                       "Impression arrêtée. Rien n'a été imprimé.")
            << 250 << 1;
    }
    void stoppedQueueJobTellsTheTruth() {
        QFETCH(int, heldPicture);
        QFETCH(int, by);
        QFETCH(bool, abortWorks);
        QFETCH(int, failsAtSheet);
        QFETCH(int, sent);
        QFETCH(int, aborts);
        QFETCH(QString, told);
        QFETCH(int, size);
        QFETCH(int, language);
        App& app = App::instance();
        MW& mw = MW::instance();
        QTemporaryDir folder;
        ReadSixPhotos(folder);
        const ChosenPrintableArea area(559, 300);
        SetSize(size);
        const InLanguage speaking(language);
        QCOMPARE(output::ContactGrid::Compute(559, 300, size, size).PageCount(6),
                 size == 250 ? 3 : 1);
        QueueEngine engine;
        engine.abortWorks = abortWorks;
        engine.failsAtSheet = failsAtSheet;
        const KeptPrinter kept;
        app.PtrSp = std::make_shared<QueuePrinter>(engine);

        if (heldPicture >= 0)
            holdNext(FileOp::Read, Dizere::Pictures.at(heldPicture).SrcImageFolder);
        WhenJobWaitsOn stop(heldPicture, [&] {
            switch (by) {
            case ByStop:
                heldinput::QueueClick(Tools::instance().PBChanged);
                break;
            case ByQuitKey:
                heldinput::QueueKey(&mw, Qt::Key_Q, QString(QChar(17)), Qt::ControlModifier);
                break;
            case ByCloseBox:
                heldinput::QueueCloseBox(&mw);
                break;
            }
        });
        if (by >= 0) stop.start();
        JobWatchdog watchdog;
        const int quits = m_quits;
        {
            ModalScript script;
            script.expectPrintDialog(true, [](QPrinter& p) { p.setPrintRange(QPrinter::AllPages); });
            script.expectMessage(AnswerOk);
            mw.PBPrint_Action();
            stop.stop();
            watchdog.Stop();
            releaseHeld();
            QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
            QCOMPARE(script.requests().last().text, told);
            QCOMPARE(script.requests().last().title,
                     QString(language == 0 ? "Warning !" : "Attention !"));
        }
        QVERIFY(!watchdog.Fired());
        QCOMPARE(engine.abortsAsked, aborts);
        QCOMPARE(engine.sheetsSent, sent);
        QVERIFY(!mw.Printing);
        if (by == ByQuitKey || by == ByCloseBox) {
            QTRY_COMPARE(m_quits, quits + 1);
        } else {
            QCoreApplication::processEvents();
            QCOMPARE(m_quits, quits);
        }
        mw.CBNamesOption->setChecked(true);
        SetSize(142);
    }

    // A print queue that refuses the job, as the user picks it in the print dialog and prints to
    // it through the system's printing: refusing from the start, the job is told so before any
    // sheet is laid out; refusing only once the job was laid out, it is told so after the job.
    // Either way nothing is left on the queue. A paused queue holds the job, and nothing is told;
    // so does a queue that takes it.
    void aQueueThatRefusesTheJobIsTold_data() {
        QTest::addColumn<int>("state"); // QueueState
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("told"); // empty: no box
        QTest::addColumn<int>("jobs");     // on the queue afterwards
        QTest::addColumn<bool>("laidOut"); // the pictures were read for their cells
        const QString refused = "The printer refused the job: nothing was printed.";
        QTest::newRow("rejects jobs") << int(Rejects) << 0 << refused << 0 << false;
        QTest::newRow("rejects jobs, French")
            << int(Rejects) << 1
            << QString("L'imprimante a refusé le travail : rien n'a été imprimé.")
            << 0 << false;
        QTest::newRow("rejects jobs from the moment the job is laid out")
            << int(RejectsOnceLaidOut) << 0 << refused << 0 << true;
        QTest::newRow("paused") << int(Paused) << 0 << QString() << 1 << true;
        QTest::newRow("accepts jobs") << int(Accepts) << 0 << QString() << 1 << true;
        QTest::newRow("a class") << int(InAClass) << 0 << QString() << 1 << true;
        QTest::newRow("an instance") << int(AnInstance) << 0 << QString() << 1 << true;
        // Gone, the queue takes nothing: no job anywhere on the server.
        const QString gone = "The print queue was not found: nothing was printed.";
        QTest::newRow("removed after the dialog") << int(RemovedAfterDialog) << 0 << gone << 0
                                                  << false;
        QTest::newRow("removed after the dialog, French")
            << int(RemovedAfterDialog) << 1
            << QString("La file d'impression est introuvable : rien n'a été imprimé.") << 0
            << false;
        QTest::newRow("removed once the job is laid out")
            << int(RemovedOnceLaidOut) << 0 << gone << 0 << true;
    }
    void aQueueThatRefusesTheJobIsTold() {
        QFETCH(int, state);
        QFETCH(int, language);
        QFETCH(QString, told);
        QFETCH(int, jobs);
        QFETCH(bool, laidOut);
        App& app = App::instance();
        MW& mw = MW::instance();
        ReadPhotos();
        const ChosenPrintableArea area(559, 300);
        SetSize(142);
        const TestQueue made(m_cups, ++m_queues);
        QVERIFY(made.made);
        const QString& queue = made.name;
        if (state == Rejects) QVERIFY(m_cups.SetAccepting(queue, false));
        if (state == Paused) QVERIFY(m_cups.SetEnabled(queue, false));
        const QString className = queue + "Class";
        if (state == InAClass) QVERIFY(m_cups.AddClass(className, queue));
        const auto noClass = qScopeGuard([&] {
            if (state == InAClass) m_cups.RemoveQueue(className);
        });
        const QString chosen = state == InAClass     ? className
                               : state == AnInstance ? queue + "/copies"
                                                     : queue;
        const int jobsBefore = m_cups.Jobs({});
        // Each picture's read for its cell; the first makes the queue refuse jobs, or removes
        // it, where the row says so.
        std::atomic<int> reads{0};
        std::atomic<bool> rejecting{false};
        setReadHook([&](const QString&) {
            if (++reads == 1 && state == RejectsOnceLaidOut)
                rejecting = m_cups.SetAccepting(queue, false);
            if (reads == 1 && state == RemovedOnceLaidOut) rejecting = m_cups.RemoveQueue(queue);
        });
        const auto unhooked = qScopeGuard([] { setReadHook({}); });
        const InLanguage speaking(language);
        const KeptPrinter kept;
        app.PtrSp = std::make_shared<QPrinter>(QPrinter::HighResolution);
        JobWatchdog watchdog;
        ModalScript script;
        bool removed = false;
        script.expectPrintDialog(true, [&](QPrinter& p) {
            p.setPrinterName(chosen);
            p.setPrintRange(QPrinter::AllPages);
            if (state == RemovedAfterDialog) removed = m_cups.RemoveQueue(queue);
        });
        if (!told.isEmpty()) script.expectMessage(AnswerOk);
        mw.PBPrint_Action();
        watchdog.Stop();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QVERIFY(!watchdog.Fired());
        QCOMPARE(app.PtrSp->printerName(), chosen);
        QCOMPARE(app.PtrSp->outputFormat(), QPrinter::NativeFormat);
        if (!told.isEmpty()) QCOMPARE(script.requests().last().text, told);
        QCOMPARE(reads > 0, laidOut);
        QCOMPARE(rejecting.load(), state == RejectsOnceLaidOut || state == RemovedOnceLaidOut);
        QCOMPARE(removed, state == RemovedAfterDialog);
        if (state == RemovedAfterDialog || state == RemovedOnceLaidOut)
            QCOMPARE(m_cups.Jobs({}), jobsBefore);
        else
            QCOMPARE(m_cups.Jobs(state == InAClass ? className : queue), jobs);
    }

    // The print server stopped, or no longer answering, once the print dialog chose one of its
    // queues: nothing was printed, and the box says why, before any sheet is laid out or after
    // the job. A server that does not answer holds the window a few seconds, not the minute
    // libcups would wait, and is handed no job.
    void aJobNoPrintServerTookIsTold_data() {
        QTest::addColumn<int>("fate"); // ServerFate
        QTest::addColumn<int>("when"); // FateWhen
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("told");
        const QString stopped = "The print server cannot be reached: nothing was printed.";
        const QString silent = "The print server does not answer: nothing was printed.";
        QTest::newRow("stopped after the dialog") << int(Stopped) << int(AfterDialog) << 0
                                                  << stopped;
        QTest::newRow("stopped after the dialog, French")
            << int(Stopped) << int(AfterDialog) << 1
            << QString("Le serveur d'impression est injoignable : rien n'a été imprimé.");
        QTest::newRow("stopped once the job is laid out")
            << int(Stopped) << int(OnceLaidOut) << 0 << stopped;
        QTest::newRow("silent after the dialog") << int(Silent) << int(AfterDialog) << 0 << silent;
        QTest::newRow("silent after the dialog, French")
            << int(Silent) << int(AfterDialog) << 1
            << QString("Le serveur d'impression ne répond pas : rien n'a été imprimé.");
        QTest::newRow("silent once the job is laid out")
            << int(Silent) << int(OnceLaidOut) << 0 << silent;
    }
    void aJobNoPrintServerTookIsTold() {
        QFETCH(int, fate);
        QFETCH(int, when);
        QFETCH(int, language);
        QFETCH(QString, told);
        App& app = App::instance();
        MW& mw = MW::instance();
        const SixPhotosOnThreeSheets sheets;
        // A server of the row's own, which it stops; or the test's, which a silent one replaces.
        std::optional<testsupport::PrivateCups> own;
        if (fate == Stopped) {
            own.emplace();
            QVERIFY2(own->Error().isEmpty(), qPrintable(own->Error()));
        }
        testsupport::PrivateCups& server = own ? *own : m_cups;
        const testsupport::SilentServer silent;
        QVERIFY(silent.Listening());
        testsupport::PrivateCups::Use(server.Socket());
        const auto back = qScopeGuard([this] { testsupport::PrivateCups::Use(m_cups.Socket()); });
        const TestQueue queue(server, ++m_queues);
        QVERIFY(queue.made);
        const InLanguage speaking(language);
        const KeptPrinter kept;
        app.PtrSp = std::make_shared<QPrinter>(QPrinter::HighResolution);
        const auto befall = [&] {
            if (fate == Stopped)
                own->Stop();
            else
                testsupport::PrivateCups::Use(silent.Socket());
        };
        // Once laid out: as the job waits on its fourth picture, its first sheet whole.
        constexpr int held = 3;
        if (when == OnceLaidOut) holdNext(FileOp::Read, Dizere::Pictures.at(held).SrcImageFolder);
        WhenJobWaitsOn later(held, [&] {
            befall();
            releaseHeld();
        });
        if (when == OnceLaidOut) later.start();
        std::atomic<int> reads{0};
        setReadHook([&](const QString&) { ++reads; });
        const auto unhooked = qScopeGuard([] { setReadHook({}); });
        // Three times the few seconds a question may take, far short of libcups's minute.
        constexpr int boundMs = 15000;
        testsupport::Watchdog watchdog(
            boundMs, "stopped the job", [] { MW::instance().PrintStopRequested = true; });
        Ticking ticking;
        ModalScript script;
        script.expectPrintDialog(true, [&](QPrinter& p) {
            p.setPrinterName(queue.name);
            p.setPrintRange(QPrinter::AllPages);
            if (when == AfterDialog) befall();
        });
        script.expectMessage(AnswerOk);
        QElapsedTimer took;
        took.start();
        mw.PBPrint_Action();
        const qint64 ms = took.elapsed();
        const qint64 gap = ticking.LongestGapMs();
        later.stop();
        watchdog.Stop();
        releaseHeld();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QVERIFY(!watchdog.Fired());
        QCOMPARE(app.PtrSp->printerName(), queue.name);
        QCOMPARE(script.requests().last().text, told);
        QCOMPARE(script.requests().last().title, QString(language ? "Attention !" : "Warning !"));
        QCOMPARE(reads > 0, when == OnceLaidOut);
        QVERIFY2(ms < boundMs, qPrintable(QString("the box came after %1 ms").arg(ms)));
        // The window answered while the print server was asked, and Stop could be pressed.
        QVERIFY2(gap < kAnsweringGapMs,
                 qPrintable(QString("the window's thread was held %1 ms").arg(gap)));
    }

    // A job handed to a print server that had just answered the program's question is told as
    // the server answered the job, and only so: refused where it said so; where no answer came to
    // the job's making (the connection dropped under it; an HTTP error with no IPP answer), no
    // document followed and nothing prints; where the answer to its document never came, the
    // queue is asked what it holds, and the job it took is not told as lost.
    void aJobIsToldAsTheServerAnsweredIt_data() {
        using Fate = testsupport::JobProxy::Fate;
        QTest::addColumn<int>("fate");   // Fate
        QTest::addColumn<int>("status"); // the IPP or HTTP status the job is answered with
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("told");
        const QString refused = "The printer refused the job: nothing was printed.";
        QTest::newRow("refused: not possible") << int(Fate::Refused) << 0x0404 << 0 << refused;
        QTest::newRow("refused: not accepting jobs")
            << int(Fate::Refused) << 0x0506 << 0 << refused;
        QTest::newRow("refused, French")
            << int(Fate::Refused) << 0x0506 << 1
            << QString("L'imprimante a refusé le travail : rien n'a été imprimé.");
        const QString silent = "The print server does not answer: nothing was printed.";
        QTest::newRow("no answer to the job's making") << int(Fate::AnswerLost) << 0 << 0 << silent;
        QTest::newRow("an HTTP error, no IPP answer to the job")
            << int(Fate::HttpError) << 503 << 0 << silent;
        QTest::newRow("no answer to the job's making, French")
            << int(Fate::AnswerLost) << 0 << 1
            << QString("Le serveur d'impression ne répond pas : rien n'a été imprimé.");
        // Taken: nothing to tell.
        QTest::newRow("no answer to the document")
            << int(Fate::DocumentAnswerLost) << 0 << 0 << QString();
    }
    void aJobIsToldAsTheServerAnsweredIt() {
        QFETCH(int, fate);
        QFETCH(int, status);
        QFETCH(int, language);
        QFETCH(QString, told);
        App& app = App::instance();
        MW& mw = MW::instance();
        ReadPhotos();
        const ChosenPrintableArea area(559, 300);
        SetSize(142);
        const ProxiedQueue proxied(m_cups, ++m_queues,
                                   static_cast<testsupport::JobProxy::Fate>(fate), status);
        QVERIFY(proxied.Ready());
        const TestQueue& queue = proxied.queue;
        const testsupport::JobProxy& proxy = proxied.proxy;
        const InLanguage speaking(language);
        const KeptPrinter kept;
        app.PtrSp = std::make_shared<QPrinter>(QPrinter::HighResolution);
        JobWatchdog watchdog;
        ModalScript script;
        ExpectQueuePrint(script, queue.name);
        if (!told.isEmpty()) script.expectMessage(AnswerOk);
        mw.PBPrint_Action();
        watchdog.Stop();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QVERIFY(!watchdog.Fired());
        // The job was handed over, past the question.
        QVERIFY(proxy.Jobs() > 0);
        if (!told.isEmpty()) QCOMPARE(script.requests().last().text, told);
        if (fate == int(testsupport::JobProxy::Fate::DocumentAnswerLost))
            QCOMPARE(m_cups.Jobs(queue.name), 1);
    }

    // A PDF file needs no print server: printing to one works with none there at all.
    void aPdfFileNeedsNoPrintServer() {
        ReadPhotos();
        const ChosenPrintableArea area(559, 300);
        SetSize(142);
        testsupport::PrivateCups::Use("/dev/null/no-server");
        const auto back = qScopeGuard([this] { testsupport::PrivateCups::Use(m_cups.Socket()); });
        const KeptPrinter kept;
        App::instance().PtrSp = std::make_shared<QPrinter>(QPrinter::HighResolution);
        const QString pdf = m_files.filePath("no-server.pdf");
        PrintTo(pdf);
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(PdfPages(pdf), 1);
    }

    // Stopped on its second sheet, a job for a print queue, laid out in the program's own
    // spool, hands the queue nothing, whether the queue takes jobs or meanwhile refuses them.
    void aStoppedJobTheQueueRefusesIsTold_data() {
        QTest::addColumn<bool>("rejects");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("jobs");
        QTest::newRow("the queue takes the job")
            << false << QString("Printing stopped. Nothing was printed.") << 0;
        QTest::newRow("the queue refuses it")
            << true << QString("Printing stopped. Nothing was printed.") << 0;
    }
    void aStoppedJobTheQueueRefusesIsTold() {
        QFETCH(bool, rejects);
        QFETCH(QString, told);
        QFETCH(int, jobs);
        App& app = App::instance();
        MW& mw = MW::instance();
        const SixPhotosOnThreeSheets sheets;
        const TestQueue queue(m_cups, ++m_queues);
        QVERIFY(queue.made);
        const KeptPrinter kept;
        app.PtrSp = std::make_shared<QPrinter>(QPrinter::HighResolution);

        // The job waits on its fourth picture: its first sheet is whole.
        constexpr int held = 3;
        holdNext(FileOp::Read, Dizere::Pictures.at(held).SrcImageFolder);
        bool rejecting = false;
        WhenJobWaitsOn stop(held, [&] {
            if (rejects) rejecting = m_cups.SetAccepting(queue.name, false);
            heldinput::QueueClick(Tools::instance().PBChanged);
        });
        stop.start();
        JobWatchdog watchdog;
        ModalScript script;
        ExpectQueuePrint(script, queue.name);
        script.expectMessage(AnswerOk);
        mw.PBPrint_Action();
        stop.stop();
        watchdog.Stop();
        releaseHeld();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QVERIFY(!watchdog.Fired());
        QCOMPARE(rejecting, rejects);
        QCOMPARE(script.requests().last().text, told);
        QCOMPARE(m_cups.Jobs(queue.name), jobs);
    }

    // A PDF printed into a folder whose disk fills up, or whose last flush fails: the file of
    // that name stays as it was (or there is none), nothing is left beside it, and the box names
    // the file with the system's reason, once the job is over.
    void aPdfOnAFullDiskLeavesTheUsersFile_data() {
        QTest::addColumn<bool>("fileBefore");
        QTest::addColumn<int>("room");       // bytes left on the disk; -1: enough
        QTest::addColumn<int>("flushFails"); // errno
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("told");
        const QString full =
            "The printed file could not be written: keep.pdf (" + SystemErrorText(ENOSPC) + ")";
        for (const bool before : {true, false}) {
            const char* road = before ? "over the user's file, " : "a new file, ";
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow((road + QByteArray(name)).constData()) << before;
            };
            row("the disk fills up") << 60000 << 0 << 0 << full;
            row("the disk is full from the start") << 0 << 0 << 0 << full;
            row("the last flush fails") << -1 << ENOSPC << 0 << full;
        }
        QTest::newRow("the disk fills up, French")
            << true << 60000 << 0 << 1
            << "Le fichier imprimé n'a pas pu être écrit : keep.pdf (" + SystemErrorText(ENOSPC) +
                   ")";
    }
    void aPdfOnAFullDiskLeavesTheUsersFile() {
        QFETCH(bool, fileBefore);
        QFETCH(int, room);
        QFETCH(int, flushFails);
        QFETCH(int, language);
        QFETCH(QString, told);
        MW& mw = MW::instance();
        const SixPhotosOnThreeSheets sheets;
        const InLanguage speaking(language);
        const KeptPrinter kept;
        App::instance().PtrSp = std::make_shared<QPrinter>(QPrinter::HighResolution);
        QTemporaryDir target;
        const QString pdf = target.filePath("keep.pdf");
        // The user's own document, readable.
        QByteArray before;
        if (fileBefore) {
            QBuffer made(&before);
            QVERIFY(made.open(QIODevice::WriteOnly));
            {
                QPdfWriter writer(&made);
                QPainter painter(&writer);
                painter.drawText(100, 100, "keep");
            }
            QVERIFY(WriteFileWhole(pdf, before));
        }
        if (room >= 0) fillDiskAfter(room, pdf);
        if (flushFails) failNext(FileOp::Write, flushFails, pdf);
        JobWatchdog watchdog;
        ModalScript script;
        ExpectPdfPrint(script, pdf);
        script.expectMessage(AnswerOk);
        mw.PBPrint_Action();
        watchdog.Stop();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QVERIFY(!watchdog.Fired());
        QCOMPARE(script.requests().last().text, told);
        QCOMPARE(script.requests().last().title, QString(language ? "Attention !" : "Warning !"));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 fileBefore ? QStringList{"keep.pdf"} : QStringList{});
        if (fileBefore) {
            QByteArray now;
            QVERIFY(ReadFileWhole(pdf, now, 1 << 24));
            QCOMPARE(now, before);
        }
        // Right after, with room, the same job is written whole.
        PrintTo(pdf);
        QCOMPARE(PdfPages(pdf), 3);
    }

    // A job for a print queue is laid out in the program's own spool, checked whole, and only
    // then handed to the queue: one whose spool the disk cut short, whose last flush failed or
    // which could not be made is never sent, and the box says so with the system's reason.
    void aJobWhoseSpoolIsNotWholeIsNeverSent_data() {
        QTest::addColumn<int>("room");       // bytes left on the temporary folder's disk
        QTest::addColumn<int>("flushFails"); // errno
        QTest::addColumn<int>("createFails");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("told");
        const QString reason = " (" + SystemErrorText(ENOSPC) + ")";
        const QString continued = "The print job could not be continued on this computer." +
                                  reason + "\nPrinting stopped. Nothing was printed.";
        QTest::newRow("the disk fills up") << 60000 << 0 << 0 << 0 << continued;
        QTest::newRow("the disk is full from the start") << 0 << 0 << 0 << 0 << continued;
        QTest::newRow("the last flush fails") << -1 << ENOSPC << 0 << 0 << continued;
        QTest::newRow("no spool can be made")
            << -1 << 0 << ENOSPC << 0
            << "The print job could not be started on this computer: nothing was printed." + reason;
        QTest::newRow("the disk fills up, French")
            << 60000 << 0 << 0 << 1
            << "Le travail d'impression n'a pas pu se poursuivre sur cet ordinateur." + reason +
                   "\nImpression arrêtée. Rien n'a été imprimé.";
    }
    void aJobWhoseSpoolIsNotWholeIsNeverSent() {
        QFETCH(int, room);
        QFETCH(int, flushFails);
        QFETCH(int, createFails);
        QFETCH(int, language);
        QFETCH(QString, told);
        App& app = App::instance();
        MW& mw = MW::instance();
        const SixPhotosOnThreeSheets sheets;
        const TestQueue queue(m_cups, ++m_queues);
        QVERIFY(queue.made);
        const InLanguage speaking(language);
        const KeptPrinter kept;
        app.PtrSp = std::make_shared<QPrinter>(QPrinter::HighResolution);
        // A temporary folder of the test's own: nothing else writes there.
        const QTemporaryDir temporary;
        const QByteArray tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        const auto tmpBack = qScopeGuard([tmpdir] {
            if (tmpdir.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", tmpdir);
        });
        const QString spools = QDir::tempPath();
        QCOMPARE(spools, temporary.path());
        if (room >= 0) fillDiskAfter(room, spools);
        if (flushFails) failNext(FileOp::Write, flushFails, spools);
        if (createFails) failNext(FileOp::Create, createFails, spools);
        JobWatchdog watchdog;
        ModalScript script;
        ExpectQueuePrint(script, queue.name);
        script.expectMessage(AnswerOk);
        mw.PBPrint_Action();
        watchdog.Stop();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QVERIFY(!watchdog.Fired());
        QCOMPARE(script.requests().last().text, told);
        QCOMPARE(m_cups.Jobs(queue.name), 0);
        // Nor is anything of it left in the temporary folder.
        QCOMPARE(QDir(spools).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{});
        // Right after, with room, the job goes whole.
        ModalScript again;
        ExpectQueuePrint(again, queue.name);
        mw.PBPrint_Action();
        QVERIFY2(again.done(), qPrintable(again.unexpected().join(", ")));
        QCOMPARE(m_cups.Jobs(queue.name), 1);
    }

    // A print server that answered the program's question and then froze once it read the job's
    // making or its document never holds the window: Stop answers while the job waits for it,
    // the job is handed nothing more and, where the queue made it, called back; the box says
    // nothing was printed, and nothing on the queue will print.
    void aServerThatFreezesUnderTheJobHoldsNothing_data() {
        using Fate = testsupport::JobProxy::Fate;
        QTest::addColumn<int>("fate");
        QTest::addColumn<int>("jobs"); // on the queue afterwards, called back
        QTest::newRow("at the job's making") << int(Fate::Frozen) << 0;
        QTest::newRow("at its document") << int(Fate::DocumentFrozen) << 1;
    }
    void aServerThatFreezesUnderTheJobHoldsNothing() {
        QFETCH(int, fate);
        QFETCH(int, jobs);
        App& app = App::instance();
        MW& mw = MW::instance();
        ReadPhotos();
        const ChosenPrintableArea area(559, 300);
        SetSize(142);
        const ProxiedQueue proxied(m_cups, ++m_queues,
                                   static_cast<testsupport::JobProxy::Fate>(fate));
        QVERIFY(proxied.Ready());
        const TestQueue& queue = proxied.queue;
        const testsupport::JobProxy& proxy = proxied.proxy;
        const KeptPrinter kept;
        app.PtrSp = std::make_shared<QPrinter>(QPrinter::HighResolution);
        // Stop once the frozen server holds the job's request.
        QTimer stop;
        stop.setInterval(10);
        QObject::connect(&stop, &QTimer::timeout, [&] {
            if (!mw.Printing || proxy.Jobs() == 0) return;
            stop.stop();
            heldinput::QueueClick(Tools::instance().PBChanged);
        });
        stop.start();
        JobWatchdog watchdog;
        Ticking ticking;
        ModalScript script;
        ExpectQueuePrint(script, queue.name);
        script.expectMessage(AnswerOk);
        QElapsedTimer took;
        took.start();
        mw.PBPrint_Action();
        const qint64 ms = took.elapsed();
        const qint64 gap = ticking.LongestGapMs();
        stop.stop();
        watchdog.Stop();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QVERIFY(!watchdog.Fired());
        QCOMPARE(proxy.Jobs(), 1);
        QCOMPARE(script.requests().last().text, QString("Printing stopped. Nothing was printed."));
        QCOMPARE(m_cups.Jobs(queue.name), jobs);
        QCOMPARE(m_cups.JobsToPrint(queue.name), 0);
        // Far below the server's silence the job would otherwise wait out.
        QVERIFY2(ms < 10000, qPrintable(QString("the box came after %1 ms").arg(ms)));
        QVERIFY2(gap < kAnsweringGapMs,
                 qPrintable(QString("the window's thread was held %1 ms").arg(gap)));
    }

    // A folder whose files answer out of their order: the first by name answers last, the second
    // only after the two behind it. While the first is awaited the rows listed are in the list's
    // order; once read, the records are in it too, and the sheets print their cells in it.
    void aFolderReadOutOfOrderPrintsInTheListsOrder() {
        App& app = App::instance();
        MW& mw = MW::instance();
        QVERIFY(app.PrinterExist);
        QTemporaryDir folder;
        const QStringList names{"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
        for (int i = 0; i < names.size(); ++i)
            QVERIFY(Grainy({300, 200}, i).save(folder.filePath(names.at(i))));
        std::mutex lock;
        std::condition_variable opened;
        bool secondWaits = false;
        bool secondGoes = false;
        const auto letSecondGo = [&] {
            const std::lock_guard guard(lock);
            secondGoes = true;
            opened.notify_all();
        };
        setReadHook([&](const QString& path) {
            if (QFileInfo(path).fileName() != names.at(1)) return;
            std::unique_lock held(lock);
            secondWaits = true;
            opened.wait_for(held, std::chrono::seconds(10), [&] { return secondGoes; });
        });
        holdNext(FileOp::Read, QFileInfo(folder.filePath(names.at(0))).absoluteFilePath());
        const auto restore = qScopeGuard([&] {
            letSecondGo();
            setReadHook({});
            clearFileFailures();
        });
        QStringList rowsWhileAwaited;
        QTimer look;
        look.setInterval(5);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (heldCount() != 1) return;
            const QStringList rows = testsupport::RowNames();
            const bool waits = [&] {
                const std::lock_guard guard(lock);
                return secondWaits && !secondGoes;
            }();
            if (waits && rows.size() == 2) letSecondGo();
            if (!waits && rows.size() == 3) {
                rowsWhileAwaited = rows;
                look.stop();
                releaseHeld();
            }
        });
        look.start();
        const testsupport::Watchdog watchdog(
            10000, "let the reads go: the list never stood as awaited", [&] {
                letSecondGo();
                releaseHeld();
            });
        ReadFolder(folder.path());
        look.stop();
        QCOMPARE(rowsWhileAwaited, names.mid(1));
        QStringList records;
        for (const Image& picture : Dizere::Pictures)
            records << picture.ImageData.NewName;
        QCOMPARE(records, names);
        QCOMPARE(testsupport::RowNames(), names);

        QueueEngine engine;
        const KeptPrinter kept;
        app.PtrSp = std::make_shared<QueuePrinter>(engine);
        mw.CBNamesOption->setChecked(true);
        ModalScript script;
        script.expectPrintDialog(true, [](QPrinter& p) { p.setPrintRange(QPrinter::AllPages); });
        mw.PBPrint_Action();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QStringList captions;
        for (const QString& name : names)
            captions << QDir(folder.path()).dirName() + ":" + name;
        QCOMPARE(engine.texts, captions);
    }

    // A print server that takes connections and never answers holds neither the start nor the
    // printer options: each asks it a few seconds at most while the window's thread turns, then
    // tells it and goes on as with no print server (the no-printer sizes at start, a PDF file's
    // page setup in the options).
    void aSilentPrintServerHoldsNothing_data() {
        QTest::addColumn<bool>("atStart"); // else the printer options
        QTest::addColumn<bool>("keptSetup"); // a page setup was made before
        QTest::newRow("start") << true << false;
        QTest::newRow("printer options, first") << false << false;
        QTest::newRow("printer options, a page setup kept") << false << true;
    }
    void aSilentPrintServerHoldsNothing() {
        QFETCH(bool, atStart);
        QFETCH(bool, keptSetup);
        App& app = App::instance();
        const KeptPrinter kept;
        app.PtrSp = keptSetup ? std::make_shared<QPrinter>(QPrinter::HighResolution) : nullptr;
        const testsupport::SilentServer silent;
        QVERIFY(silent.Listening());
        testsupport::PrivateCups::Use(silent.Socket());
        const auto back = qScopeGuard([this] { testsupport::PrivateCups::Use(m_cups.Socket()); });
        // The system's own question, put to the silent server.
        hooks().printerExists = [] { return !QPrinterInfo::defaultPrinter().isNull(); };
        const auto hook = qScopeGuard([this] { hooks().printerExists = [this] { return m_printer; }; });
        const int orientation = app.Orientation;
        const auto turned = qScopeGuard([&] { app.Orientation = orientation; });
        app.Orientation = 1;
        app.PrintSystemNote.clear();
        testsupport::Watchdog watchdog(15000, "the print server held the window", [] {});
        Ticking ticking;
        ModalScript script;
        QPrinter::OutputFormat offered = QPrinter::NativeFormat;
        if (!atStart) {
            script.expectMessage(AnswerOk);
            script.expectPageSetup(true, [&](QPrinter& p) { offered = p.outputFormat(); });
        }
        if (atStart)
            app.DefaultPrinter();
        else
            app.PrinterSetUp();
        const qint64 gap = ticking.LongestGapMs();
        watchdog.Stop();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QVERIFY2(gap < kAnsweringGapMs,
                 qPrintable(QString("the window's thread was held %1 ms").arg(gap)));
        if (atStart) {
            QCOMPARE(app.PrintSystemNote, QString("The print server does not answer."));
            QVERIFY(!app.PrinterExist);
            QCOMPARE(app.PrintableWidthInPixels, 559);
            QCOMPARE(app.PrintableHeightInPixels, 783);
            QCOMPARE(app.HorizontalResolution, 72);
        } else {
            QCOMPARE(script.requests().first().text, QString("The print server does not answer."));
            QCOMPARE(offered, QPrinter::PdfFormat);
            QVERIFY(app.PrinterExist);
            QCOMPARE(app.PtrSp->outputFormat(), QPrinter::PdfFormat);
        }
        app.PrintSystemNote.clear();
    }

    // With a print server that does not answer, Qt's own print dialog opens all the same,
    // offering a PDF file, as with no print server at all, once the box has told it.
    void aSilentPrintServerLeavesThePrintDialogAFile() {
        App& app = App::instance();
        MW& mw = MW::instance();
        ReadPhotos();
        const KeptPrinter kept;
        const ChosenPrintableArea area(559, 300);
        app.PtrSp = std::make_shared<QPrinter>(QPrinter::HighResolution);
        const testsupport::SilentServer silent;
        QVERIFY(silent.Listening());
        testsupport::PrivateCups::Use(silent.Socket());
        const auto back = qScopeGuard([this] { testsupport::PrivateCups::Use(m_cups.Socket()); });
        // The real box and dialog, each closed as it comes.
        SetModalHandler(nullptr);
        QStringList seen;
        QTimer answer;
        answer.setInterval(50);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
                QStringList choices;
                for (const QComboBox* combo : dialog->findChildren<QComboBox*>())
                    if (combo->isVisible()) choices << combo->currentText();
                seen << "QPrintDialog: " + choices.join("|");
                dialog->reject();
            } else if (auto* box = qobject_cast<QDialog*>(modal)) {
                // The program's box: its words are its longest label's.
                QString words;
                for (const QLabel* label : box->findChildren<QLabel*>())
                    if (label->text().size() > words.size()) words = label->text();
                seen << words;
                box->accept();
            }
        });
        answer.start();
        testsupport::Watchdog watchdog(20000, "closed what was open", [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        mw.PBPrint_Action();
        answer.stop();
        watchdog.Stop();
        QVERIFY(!watchdog.Fired());
        QVERIFY2(seen.size() == 2, qPrintable(seen.join(" / ")));
        QCOMPARE(seen.first(), QString("The print server does not answer."));
        QVERIFY2(seen.last().startsWith("QPrintDialog: ") && seen.last().contains("PDF"),
                 qPrintable(seen.last()));
        QCOMPARE(app.PtrSp->outputFormat(), QPrinter::PdfFormat);
    }

    // The start's chooser, due while Printer options waits for a silent print server, comes
    // once the options are answered: opened inside the wait, it would hold them until it
    // closed, with the server's name still waited for under it.
    void theLaunchChooserWaitsForAPrintQuestion() {
        App& app = App::instance();
        MW& mw = MW::instance();
        const KeptPrinter kept;
        app.PtrSp = nullptr;
        const testsupport::SilentServer silent;
        QVERIFY(silent.Listening());
        testsupport::PrivateCups::Use(silent.Socket());
        const auto back = qScopeGuard([this] { testsupport::PrivateCups::Use(m_cups.Socket()); });
        const bool chosen = mw.SelectFolderDone;
        const bool changed = mw.SerieChanged;
        const auto launch = qScopeGuard([&] {
            mw.SelectFolderDone = chosen;
            mw.SerieChanged = changed;
        });
        const int orientation = app.Orientation;
        const auto turned = qScopeGuard([&] { app.Orientation = orientation; });
        mw.SelectFolderDone = false; // as start-up leaves it
        mw.SerieChanged = true;      // the chooser asks no save-changes question
        app.PrintSystemNote.clear();
        ModalScript script;
        script.expectMessage(AnswerOk);
        script.expectPageSetup(true);
        script.expectFolder(QString());
        // The launch timer's time comes while the question waits.
        bool launched = false;
        QTimer due;
        due.setInterval(10);
        QObject::connect(&due, &QTimer::timeout, [&] {
            if (launched || !platform::AskingAside()) return;
            launched = true;
            mw.TimerLaunch_Action();
        });
        due.start();
        testsupport::Watchdog watchdog(15000, "the print server held the window", [] {});
        app.PrinterSetUp();
        due.stop();
        QVERIFY(launched);
        QTRY_COMPARE_WITH_TIMEOUT(script.requests().size(), 3, 5000);
        watchdog.Stop();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QList<ModalKind> kinds;
        for (const ModalRequest& request : script.requests())
            kinds << request.kind;
        QCOMPARE(kinds, (QList<ModalKind>{ModalKind::Message, ModalKind::PageSetup,
                                          ModalKind::FolderChooser}));
        QCOMPARE(script.requests().first().text, QString("The print server does not answer."));
        app.PrintSystemNote.clear();
    }

    // A name too long for its cell gives up its middle to "…" in its caption, as the
    // information line's does once its folder gave way, and keeps its start and its end: never
    // squeezed into an unreadable strip.
    void aLongNameGivesUpItsMiddleInItsCaption() {
        App& app = App::instance();
        MW& mw = MW::instance();
        QTemporaryDir top;
        QVERIFY(QDir(top.path()).mkdir("Trip"));
        const QDir folder(top.filePath("Trip"));
        const QString name = "Start_" + QString(186, 'x') + "_End.jpg";
        QCOMPARE(name.size(), 200);
        QVERIFY(Grainy({300, 200}, 0).save(folder.filePath(name), "JPEG"));
        ReadFolder(folder.path());
        QCOMPARE(testsupport::RowNames(), QStringList{name});
        QueueEngine engine;
        const KeptPrinter kept;
        const ChosenPrintableArea area(559, 300);
        app.PtrSp = std::make_shared<QueuePrinter>(engine);
        mw.CBNamesOption->setChecked(true);
        ModalScript script;
        script.expectPrintDialog(true, [](QPrinter& p) { p.setPrintRange(QPrinter::AllPages); });
        mw.PBPrint_Action();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        const QString caption = engine.texts.join(QString());
        QVERIFY2(caption.startsWith(QChar(0x2026) + QString(":Start_")) &&
                     caption.endsWith("_End.jpg") && caption.count(QChar(0x2026)) == 2 &&
                     caption.size() < name.size(),
                 qPrintable(caption));
    }

    // A caption names the file that is there, on one line, as the window shows its name: a tab,
    // a carriage return or a line feed in a name or its folder's is printed as its mark in its
    // place, never as a gap that parts the caption nor as nothing.
    void captionsPrintNamesAsTheyAre() {
        App& app = App::instance();
        MW& mw = MW::instance();
        QVERIFY(app.PrinterExist);
        QTemporaryDir top;
        QVERIFY(QDir(top.path()).mkdir("Trip\t1"));
        const QDir folder(top.filePath("Trip\t1"));
        const QStringList names{"a\tb.jpg", "c\rd.jpg", "e\nf.jpg", "g\u202Eh.jpg", "plain.jpg"};
        for (int i = 0; i < names.size(); ++i)
            QVERIFY(Grainy({300, 200}, i).save(folder.filePath(names.at(i)), "JPEG"));
        ReadFolder(folder.path());
        QCOMPARE(testsupport::RowNames(), names);

        QueueEngine engine;
        const KeptPrinter kept;
        app.PtrSp = std::make_shared<QueuePrinter>(engine);
        mw.CBNamesOption->setChecked(true);
        ModalScript script;
        script.expectPrintDialog(true, [](QPrinter& p) { p.setPrintRange(QPrinter::AllPages); });
        mw.PBPrint_Action();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));

        const QStringList captions{"Trip\u24091:a\u2409b.jpg", "Trip\u24091:c\u240Dd.jpg",
                                   "Trip\u24091:e\u240Af.jpg", "Trip\u24091:g\uFFFDh.jpg",
                                   "Trip\u24091:plain.jpg"};
        QCOMPARE(engine.texts.join(QString()), captions.join(QString()));
        // Each caption in one run along its baseline: pieces only where a mark's glyph comes
        // from another font, each right of the one before.
        qsizetype item = 0;
        for (const QString& caption : captions) {
            QString drawn;
            const QPointF start = engine.textsAt.value(item);
            for (qreal x = start.x() - 1; drawn.size() < caption.size(); ++item) {
                QVERIFY2(item < engine.texts.size(), qPrintable(caption));
                QCOMPARE(engine.textsAt.at(item).y(), start.y());
                QVERIFY2(engine.textsAt.at(item).x() > x, qPrintable(engine.texts.at(item)));
                x = engine.textsAt.at(item).x();
                drawn += engine.texts.at(item);
            }
            QCOMPARE(drawn, caption);
        }
    }

    // A caption names its picture from the record: a job asks no listed file its status on the
    // window's thread, where a busy share would hold every sheet.
    void captionsAskTheDiskNothing() {
        App& app = App::instance();
        MW& mw = MW::instance();
        QVERIFY(app.PrinterExist);
        QTemporaryDir folder;
        const QStringList names{"a.jpg", "b.jpg"};
        for (int i = 0; i < names.size(); ++i)
            QVERIFY(Grainy({300, 200}, i).save(folder.filePath(names.at(i)), "JPEG"));
        ReadFolder(folder.path());
        QCOMPARE(testsupport::RowNames(), names);
        // The canvas asks its picture's status on its worker, for the information line: landed
        // first, so that only the captions can meet the holds.
        QVERIFY(testsupport::WaitShown());
        for (const QString& name : names) holdNext(FileOp::Status, folder.filePath(name));
        testsupport::Watchdog watchdog(30000, "let go a status held on the window's thread",
                                       [] { clearFileFailures(); },
                                       testsupport::Watchdog::On::OwnThread);
        QueueEngine engine;
        const KeptPrinter kept;
        app.PtrSp = std::make_shared<QueuePrinter>(engine);
        mw.CBNamesOption->setChecked(true);
        ModalScript script;
        script.expectPrintDialog(true, [](QPrinter& p) { p.setPrintRange(QPrinter::AllPages); });
        mw.PBPrint_Action();
        watchdog.Stop();
        mw.CBNamesOption->setChecked(false);
        QVERIFY(!watchdog.Fired());
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        const QString folderName = QFileInfo(folder.path()).fileName();
        QCOMPARE(engine.texts.join(QString()),
                 folderName + ":a.jpg" + folderName + ":b.jpg");
        QCOMPARE(heldCount(), 0);
    }

    // A job whose renders the system refused threads (the user's process limit reached) names
    // each picture not printed with why, and leaves no file; the next job prints.
    void renderRefusedAThreadIsTold() {
        MW& mw = MW::instance();
        QTemporaryDir folder;
        for (int i = 0; i < 2; ++i)
            QVERIFY(Grainy({300, 200}, i).save(folder.filePath(QString("refused%1.jpg").arg(i))));
        ReadFolder(folder.path());
        QCOMPARE(mw.NumberOfSelected(), 2);
        const QString pdf = m_files.filePath("refused.pdf");
        QFile::remove(pdf);
        const auto forget = qScopeGuard([] { ForgetThreadRefusals(); });
        {
            ModalScript script;
            // Refused once the dialog is answered: the questions before it ask threads too.
            script.expectPrintDialog(true, [pdf](QPrinter& p) {
                p.setOutputFormat(QPrinter::PdfFormat);
                p.setOutputFileName(pdf);
                p.setPrintRange(QPrinter::AllPages);
                RefuseThreadStarts(2);
            });
            script.expectMessage(AnswerOk);
            mw.PBPrint_Action();
            QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
            QStringList named;
            for (const Image& entry : Dizere::Pictures)
                named << entry.ImageData.NewName + " (" + ZuvadResize::NoThreadReason() + ")";
            QCOMPARE(script.requests().last().text,
                     "None of the checked pictures could be opened: nothing was printed.\n"
                     "2 checked picture(s) not printed: " + named.join(", "));
            QVERIFY(!QFile::exists(pdf));
            QVERIFY(!mw.Printing);
        }
        ModalScript again;
        ExpectPdfPrint(again, pdf);
        mw.PBPrint_Action();
        QVERIFY2(again.done(), qPrintable(again.unexpected().join(", ")));
        QVERIFY(QFile::exists(pdf));
    }

    // A job where no picture could be drawn (every file gone since it was listed) says so, names
    // each with the system's reason, and leaves no file.
    void nothingDrawnIsTold() {
        MW& mw = MW::instance();
        QTemporaryDir folder;
        for (int i = 0; i < 2; ++i)
            QVERIFY(Grainy({300, 200}, i).save(folder.filePath(QString("gone%1.jpg").arg(i))));
        ReadFolder(folder.path());
        QCOMPARE(mw.NumberOfSelected(), 2);
        for (int i = 0; i < 2; ++i)
            QVERIFY(QFile::remove(folder.filePath(QString("gone%1.jpg").arg(i))));
        const QString pdf = m_files.filePath("nothing.pdf");
        QFile::remove(pdf);
        ModalScript script;
        ExpectPdfPrint(script, pdf);
        script.expectMessage(AnswerOk);
        mw.PBPrint_Action();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        // In the order of the records, which the job follows.
        QStringList named;
        for (const Image& entry : Dizere::Pictures)
            named << entry.ImageData.NewName + " (" + SystemErrorText(ENOENT) + ")";
        QCOMPARE(script.requests().last().text,
                 "None of the checked pictures could be opened: nothing was printed.\n"
                 "2 checked picture(s) not printed: " + named.join(", "));
        QCOMPARE(script.requests().last().title, QString("Warning !"));
        QCOMPARE(script.requests().last().code, int(MsgCautionOk));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!mw.Printing);
    }

    // A box that comes up by itself during a job (a real dialog, not the test's script) takes its
    // answer, by Return, a click or its close box; Stop stays clickable under it, and stops the
    // job once the box is answered. The palette is the main window's tool window again after.
    void aBoxAboveTheJobTakesItsAnswer_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Return") << "Return";
        QTest::newRow("a click on Ok") << "click";
        QTest::newRow("its close box") << "close";
        QTest::newRow("Stop under the box, then Return") << "stop";
    }
    void aBoxAboveTheJobTakesItsAnswer() {
        QFETCH(QString, answer);
        MW& mw = MW::instance();
        Tools& palette = Tools::instance();
        QTemporaryDir folder;
        for (int i = 0; i < 6; ++i)
            QVERIFY(Grainy({300, 200}, i).save(folder.filePath(QString("p%1.jpg").arg(i))));
        ReadFolder(folder.path());
        mw.CBNamesOption->setChecked(false);
        SetSize(250);
        palette.show();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        const QString pdf = m_files.filePath("boxed.pdf");
        QFile::remove(pdf);
        holdNext(FileOp::Read, Dizere::Pictures.at(3).SrcImageFolder);

        int boxAnswer = -1;
        bool printingAfterBox = false;
        bool stopHeardUnderBox = false;
        bool stopQueued = false;
        QTimer answerer;
        answerer.setInterval(0);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible()) return;
            if (answer == "stop") {
                if (!std::exchange(stopQueued, true)) heldinput::QueueClick(palette.PBChanged);
                if (!mw.PrintStopRequested) return; // until the click has landed
                stopHeardUnderBox = true;
            }
            answerer.stop();
            if (answer == "click")
                heldinput::QueueClick(
                    box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
            else if (answer == "close")
                heldinput::QueueCloseBox(box);
            else
                heldinput::QueueKey(box, Qt::Key_Return, "\r");
        });
        QTimer raise;
        raise.setInterval(0);
        QObject::connect(&raise, &QTimer::timeout, [&] {
            if (!mw.Printing || heldCount() != 1 || mw.ProgressBar1->value() < 3) return;
            raise.stop();
            ModalHandler* script = CurrentModalHandler();
            SetModalHandler(nullptr); // the real box, as the user meets it
            answerer.start();
            boxAnswer = ZuvadBasic::NoteBox("A note that came up by itself.");
            SetModalHandler(script);
            printingAfterBox = mw.Printing;
            if (!mw.PrintStopRequested) heldinput::QueueClick(palette.PBChanged);
        });
        raise.start();
        // A box whose input never comes is closed here: the test fails instead of hanging.
        testsupport::Watchdog watchdog(10000, "hid a box whose input never came", [] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                box->hide(); // not reject(): a close the job refuses would keep it up
        });
        ModalScript script;
        ExpectPdfPrint(script, pdf);
        script.expectMessage(AnswerOk); // stopped: no file was written
        MW::instance().PBPrint_Action();
        raise.stop();
        answerer.stop();
        watchdog.Stop();
        releaseHeld();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QVERIFY(!watchdog.Fired());
        QCOMPARE(boxAnswer, int(AnswerOk));
        QVERIFY(printingAfterBox);
        QCOMPARE(stopHeardUnderBox, answer == "stop");
        QVERIFY(!mw.Printing);
        QVERIFY(!QFile::exists(pdf)); // stopped
        QCOMPARE(palette.windowHandle()->transientParent(), mw.windowHandle());
        mw.CBNamesOption->setChecked(true);
        SetSize(142);
    }

    // A preferences write that fails late, on a slow disk, while a print job runs: its box waits
    // for the job's end, as the job's own boxes do, and the job goes on to its end meanwhile.
    void aPreferencesBoxWaitsForTheJobsEnd() {
        MW& mw = MW::instance();
        App& app = App::instance();
        m_printer = true;
        app.DefaultPrinter();
        ReadPhotos();
        QVERIFY(HoldAFailingPreferencesWrite());
        const QString pdf = m_files.filePath("prefs.pdf");
        QFile::remove(pdf);

        // Each box, with whether the job still ran and its file was whole when it came.
        struct Box {
            QString text;
            bool printing;
            bool printed;
        };
        class Recorder : public ModalHandler {
        public:
            ModalHandler* answers = nullptr;
            QString pdf;
            QList<Box> boxes;
            ModalAnswer answer(const ModalRequest& r) override {
                if (r.kind == ModalKind::Message)
                    boxes.append({r.text, MW::instance().Printing, QFile::exists(pdf)});
                return answers->answer(r);
            }
        };
        ModalScript script;
        ExpectPdfPrint(script, pdf);
        script.expectMessage(AnswerOk);
        Recorder recorder;
        recorder.answers = &script;
        recorder.pdf = pdf;
        SetModalHandler(&recorder);
        // In the middle of the job the write fails, and its report comes.
        bool released = false;
        QTimer disk;
        disk.setInterval(0);
        QObject::connect(&disk, &QTimer::timeout, [&] {
            if (!mw.Printing) return;
            disk.stop();
            released = true;
            releaseHeld();
            app.WaitForPreferences();
        });
        disk.start();
        mw.PBPrint_Action();
        disk.stop();
        SetModalHandler(&script);
        QVERIFY(released);
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QCOMPARE(recorder.boxes.size(), 1);
        QVERIFY(!recorder.boxes.first().printing);
        QVERIFY(recorder.boxes.first().printed);
        QCOMPARE(recorder.boxes.first().text,
                 "MacPrefsLumivane.txt: Read-only file system\nPreferences folder: " +
                     app.PrefsFolder.AbsolutePath());
        QVERIFY(PdfPages(pdf) > 0);
        // Written again, it is whole.
        QVERIFY(app.WritePreferences());
        app.WaitForPreferences();
        QCOMPARE(app.PrefsErrorTold, 0);
    }

    // Print is off while a save run goes on, not only refused, and back once it has ended.
    void printIsOffDuringASaveRun() {
        MW& mw = MW::instance();
        App& app = App::instance();
        QVERIFY(app.PrinterExist);
        ReadPhotos();
        QVERIFY(mw.PBPrint->isEnabled());
        QTemporaryDir target;
        ModalScript script;
        script.expectFolder(target.path());
        script.expectMessage(AnswerOk); // the run's report
        mw.PBSelectTargetFolder_Action();
        QVERIFY(mw.EnregistreImages->IsRunning());
        QVERIFY(!mw.PBPrint->isEnabled());
        QVERIFY(!mw.CBNamesOption->isEnabled());
        QSignalSpy ended(mw.EnregistreImages, &Traitement::Ended);
        QVERIFY(ended.wait(10000));
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QVERIFY(mw.PBPrint->isEnabled());
        QVERIFY(mw.CBNamesOption->isEnabled());
    }

    // The print button follows every page setup at once, confirmed or cancelled, whether a
    // printer was known before or not; a click then does what the button shows.
    void printButtonFollowsPageSetup_data() {
        QTest::addColumn<bool>("printer");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("no printer, confirmed") << false << true;
        QTest::newRow("no printer, cancelled") << false << false;
        QTest::newRow("a printer, confirmed") << true << true;
        QTest::newRow("a printer, cancelled") << true << false;
    }
    void printButtonFollowsPageSetup() {
        QFETCH(bool, printer);
        QFETCH(bool, confirmed);
        App& app = App::instance();
        MW& mw = MW::instance();
        QVERIFY(mw.NumberOfSelected() > 0);
        m_printer = printer;
        app.DefaultPrinter();
        m_printer = false;
        app.UpdateMenus();
        QCOMPARE(mw.PBPrint->isEnabled(), printer);

        ModalScript script;
        script.expectPageSetup(confirmed);
        app._FilePrtOptions_Action();
        QVERIFY(script.done());
        QCOMPARE(app.PrinterExist, confirmed);
        QCOMPARE(mw.PBPrint->isEnabled(), confirmed);
        QCOMPARE(mw.CBNamesOption->isEnabled(), confirmed);
        ModalScript click;
        if (confirmed) click.expectPrintDialog(false);
        mw.PBPrint_Action();
        QVERIFY(click.done());
        QVERIFY(testsupport::ConfirmA5PageSetup());
    }
};

LUMIVANE_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
