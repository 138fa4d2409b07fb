// The layout rule at the designed client area and around it, the canvas budget with and without
// pictures, and the smallest window.
#include "app/Startup.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "platform/TextFit.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QPushButton>
#include <QTimer>

using namespace platform;

namespace {

// Resizes the window so that its client area gets the size; the rule runs on the resize.
bool setClientSize(int width, int height) {
    MW& mw = MW::instance();
    mw.resize(QSize(width, height) + (mw.size() - mw.centralWidget()->size()));
    return QTest::qWaitFor([&] { return mw.Width() == width && mw.Height() == height; });
}

// "Name.property" of a control in client-area coordinates, or a field of the window.
int layoutValue(const QString& key) {
    MW& mw = MW::instance();
    if (key == "MaxCanvasHeight") return mw.MaxCanvasHeight;
    if (key == "MaxCanvasWidth") return mw.MaxCanvasWidth;
    if (key == "MinCanvasLeft") return mw.MinCanvasLeft;
    if (key == "MinCanvasTop") return mw.MinCanvasTop;
    if (key == "MaxCanvasSize") return mw.MaxCanvasSize;
    const QStringList parts = key.split('.');
    const QWidget* control = mw.findChild<QWidget*>(parts.at(0));
    if (!control) return -99999;
    const QString property = parts.at(1);
    if (property == "left") return mw.ClientPos(control).x();
    if (property == "top") return mw.ClientPos(control).y();
    if (property == "width") return control->width();
    if (property == "height") return control->height();
    return -99999;
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        QVERIFY(testsupport::StartProgram());
    }

    void designedNumbers_data() {
        QTest::addColumn<int>("taller");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");
        const QList<std::pair<const char*, int>> designed{
            {"PPMenuSizeChoice.top", 53}, {"LBSourceDir.top", 78},
            {"LBSourceDir.left", 20},     {"LBSourceDir.width", 369},
            {"LBTargetDir.top", 103},     {"LBTargetDir.width", 369},
            {"ListPict.top", 128},        {"GBSize.top", 587},
            {"CnvPrt.top", 614},          {"STMaxSize.top", 627},
            {"EFMaxSize.top", 664},       {"UDMaxSize.top", 664},
            {"STPixels.top", 664},        {"STInUnits.top", 692},
            {"PPUnits.top", 692},         {"LabelGB.left", 30},
            {"LabelGB.top", 587},         {"STNbrPict.top", 562},
            {"ListPict.height", 417},     {"PBSelectTargetFolder.left", 212},
            {"PBPrint.left", 482},        {"ProgressBar1.left", 482},
            {"CBNamesOption.left", 910},  {"LabelCB.left", 930},
            {"LabelCB.top", 13},          {"STNbrSaved.left", 596},
            {"STNbrSaved.top", 83},       {"MinCanvasTop", 55},
            {"MaxCanvasHeight", 702},     {"MinCanvasLeft", 409},
            {"MaxCanvasWidth", 592},      {"MaxCanvasSize", 592},
            {"LabelPictInfos.left", 409}, {"LabelPictInfos.width", 592},
            {"LabelPictInfos.top", 757},
        };
        for (const auto& [key, value] : designed)
            QTest::addRow("1021x777 %s", key) << 0 << key << value;
        // Taller: the panel and the count line go down; 11 more pixels give the list a row.
        const QList<std::tuple<int, const char*, int>> taller{
            {10, "GBSize.top", 597},         {10, "STMaxSize.top", 637},
            {10, "CnvPrt.top", 624},         {10, "STNbrPict.top", 572},
            {10, "ListPict.height", 417},    {10, "MaxCanvasSize", 592},
            {11, "STNbrPict.top", 573},      {11, "ListPict.height", 437},
            {11, "LabelPictInfos.top", 768},
        };
        for (const auto& [more, key, value] : taller)
            QTest::addRow("1021x%d %s", 777 + more, key) << more << key << value;
    }
    void designedNumbers() {
        QFETCH(int, taller);
        QFETCH(QString, key);
        QFETCH(int, expected);
        // A names option's text that fits in the designed gap.
        MW::instance().LabelCB->setText("Names");
        QVERIFY(setClientSize(1021, 777 + taller));
        MW::instance().PlacePrintBar();
        QCOMPARE(layoutValue(key), expected);
    }

    // A names text too wide for the designed gap moves the print bar left, so that the text
    // ends at the window's right margin; the bar keeps its inner spacing. Where the bar would
    // come nearer the target button than the two folder buttons are to each other, the print
    // button narrows, down to its text; past that the bar takes a row of its own under the folder
    // buttons, and the left column and the canvas area move down by that row.
    void namesTextStaysInTheWindow_data() {
        QTest::addColumn<QString>("room");
        QTest::newRow("the gap gives way") << "gap";
        QTest::newRow("the print button narrows") << "narrower";
        QTest::newRow("the bar takes a row of its own") << "row";
    }
    void namesTextStaysInTheWindow() {
        QFETCH(QString, room);
        MW& mw = MW::instance();
        const QString before = mw.LabelCB->text();
        QVERIFY(setClientSize(1021, 777));
        // A names text of the width wanted, in this machine's font.
        const int printText = platform::TextRoom(mw.PBPrint).width();
        // Beside the folder buttons it has 1001 - 400 - 12 - 20 - 20 pixels with the print button.
        const int beside = 549 - printText;
        const int want = room == "gap"        ? 110
                         : room == "narrower" ? (142 + beside) / 2
                                              : beside + 200;
        QString text;
        mw.LabelCB->setText(text);
        while (platform::TextRoom(mw.LabelCB).width() < want)
            mw.LabelCB->setText(text += "n");
        mw.PlacePrintBar();

        const int width = mw.LabelCB->fontMetrics().horizontalAdvance(mw.LabelCB->text());
        QVERIFY(mw.LabelCB->width() >= width);
        QVERIFY(layoutValue("LabelCB.left") + mw.LabelCB->width() <= 1021 - 20);
        QCOMPARE(layoutValue("CBNamesOption.left"),
                 layoutValue("PBPrint.left") + layoutValue("PBPrint.width") + 20);
        QCOMPARE(layoutValue("LabelCB.left"), layoutValue("CBNamesOption.left") + 20);
        QVERIFY(layoutValue("PBPrint.width") >= printText);
        const QRect print(mw.ClientPos(mw.PBPrint), mw.PBPrint->size());
        for (const QWidget* folderButton : {mw.PBSelectSourceFolder, mw.PBSelectTargetFolder})
            QVERIFY(!print.intersects(QRect(mw.ClientPos(folderButton), folderButton->size())));
        if (room == "gap") {
            QCOMPARE(layoutValue("LabelCB.left") + mw.LabelCB->width(), 1021 - 20);
            QCOMPARE(layoutValue("PBPrint.width"), 408);
            QVERIFY(layoutValue("PBPrint.left") < 482);
            QVERIFY(layoutValue("PBPrint.left") >= 412);
        } else if (room == "narrower") {
            QCOMPARE(layoutValue("LabelCB.left") + mw.LabelCB->width(), 1021 - 20);
            QCOMPARE(layoutValue("PBPrint.left"), 412);
            QVERIFY(layoutValue("PBPrint.width") < 408);
        } else {
            QCOMPARE(layoutValue("PBPrint.left"), 20);
            QCOMPARE(layoutValue("PBPrint.top"), 40);
            QCOMPARE(layoutValue("PPMenuSelection.top"), 65);
            QCOMPARE(layoutValue("LBSourceDir.top"), 90);
            QCOMPARE(layoutValue("MinCanvasTop"), 67);
            QCOMPARE(layoutValue("ProgressBar1.left"), 409);
            QVERIFY(layoutValue("ProgressBar1.top") >= 65);
        }
        mw.LabelCB->setText(before);
        mw.PlacePrintBar();
        QCOMPARE(layoutValue("PPMenuSelection.top"), 53);
    }

    void placeholderFitsTheBudget_data() {
        QTest::addColumn<QSize>("client");
        QTest::newRow("width decides") << QSize(1021, 777);
        QTest::newRow("height decides") << QSize(1200, 600);
    }
    void placeholderFitsTheBudget() {
        QFETCH(QSize, client);
        MW& mw = MW::instance();
        QCOMPARE(mw.NbrImages, 0);
        QVERIFY(setClientSize(client.width(), client.height()));
        const QRect canvas(mw.ClientPos(mw.MyCanvas), mw.MyCanvas->size());
        QCOMPARE(std::max(canvas.width(), canvas.height()), mw.MaxCanvasSize);
        QVERIFY(canvas.height() > 0);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.MyCanvas->Backdrop().size(), canvas.size());
        // Centred in the canvas area, to the pixel.
        const QRect area(mw.MinCanvasLeft, mw.MinCanvasTop, mw.MaxCanvasWidth, mw.MaxCanvasHeight);
        QVERIFY(std::abs(canvas.center().x() - area.center().x()) <= 1);
        QVERIFY(std::abs(canvas.center().y() - area.center().y()) <= 1);
    }

    void smallestWindowKeepsEverySize() {
        MW& mw = MW::instance();
        // At least 431 wide, where the budget keeps 2 pixels, enough for the 4:3 placeholder's
        // shorter side; wider where the print bar on its own row needs it: its margins, the print
        // button's text, the names option and its text. 368 high and that row's 12: the list
        // keeps one row.
        const int printBar = 20 + platform::TextRoom(mw.PBPrint).width() + 20 + 20 +
                             platform::TextRoom(mw.LabelCB).width() + 20;
        mw.resize(64, 64);
        QTRY_COMPARE(QSize(mw.Width(), mw.Height()), QSize(std::max(431, printBar), 368 + 12));
        QCOMPARE(mw.ListPict->height(), 17);
        QCOMPARE(mw.MaxCanvasSize, std::min(mw.Width() - 429, 368 + 12 - 20 - 67));
        QCOMPARE(layoutValue("PBPrint.width"),
                 std::min(408, mw.Width() - 80 - mw.LabelCB->width()));
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw.MyCanvas->width() >= 1 && mw.MyCanvas->height() >= 1);
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw.findChild<QWidget*>("LabelPictInfos")->width() >= 1);
        QVERIFY(setClientSize(1021, 777));
    }

    void budgetChangeRendersAgain() {
        QTemporaryDir dir;
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(dir.filePath("wide.png")));
        MW& mw = MW::instance();
        QVERIFY(setClientSize(1021, 777));
        ModalScript script;
        script.expectFolder(dir.path());
        mw.DoSelectSourceFolder();
        QVERIFY(script.done());
        QVERIFY(testsupport::WaitShown());
        const Photographie& record = Dizere::Pictures.at(0).ImageData;
        const int before = record.CurCanvasWidth;

        // Wider while the width decides: the budget grows to the height's, the picture with it.
        QVERIFY(setClientSize(1200, 777));
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.MaxCanvasSize, 702);
        QVERIFY(testsupport::WaitShown());
        QVERIFY(record.CurCanvasWidth > before);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.MyCanvas->width(), record.CurCanvasWidth);
        const QRect shown(mw.ClientPos(mw.MyCanvas), mw.MyCanvas->size());
        // Wider still while the height decides: nothing of the canvas moves.
        QVERIFY(setClientSize(1300, 777));
        QCOMPARE(mw.MaxCanvasSize, 702);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(QRect(mw.ClientPos(mw.MyCanvas), mw.MyCanvas->size()), shown);
        QVERIFY(setClientSize(1021, 777));
    }
};

LUMIVANE_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
