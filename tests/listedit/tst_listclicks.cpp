// Moving through the picture list: arrow keys and clicks show the picture of the new current
// row; a click in the check column also flips that picture's mark.
#include "app/Startup.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

using namespace platform;

// Reads one folder of ten pictures once, in initTestCase, and shares it across every slot. Each
// test first makes its own starting row current by a click, so no test depends on the row a
// previous one left current.
class TestListClicks : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Picture i is filled with grey level 20 * i, so the canvas tells which one is shown.
    static int shownLevel() {
        // -1 is returned when the picture is not shown, and it can never equal a real level of
        // 0..180.
        if (!testsupport::WaitShown()) return -1;
        const QImage& shown = MW::instance().MyCanvas->Backdrop();
        return qRed(shown.pixel(shown.width() / 2, shown.height() / 2));
    }
    void clickCell(int row, int column, Qt::MouseButton button = Qt::LeftButton) {
        Listbox* list = MW::instance().ListPict;
        // visualRect is in viewport coordinates, so the click goes to the viewport at the cell's
        // centre.
        const QRect cell = list->visualRect(list->model()->index(row, column));
        QTest::mouseClick(list->viewport(), button, {}, cell.center());
    }

private slots:
    void initTestCase() {
        // p0 to p9 have levels 0 to 180; the tests expect row i to show p(i), so p6 is 120.
        for (int i = 0; i < 10; ++i) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(qRgb(20 * i, 20 * i, 20 * i));
            QVERIFY(picture.save(m_dir.filePath(QString("p%1.png").arg(i))));
        }
        // The screen-area hook is set before Start, so the window is laid out against a fixed
        // 1280-pixel-wide area.
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        // The script must exist before the folder chooser opens; expectFolder answers it with the
        // temporary folder when DoSelectSourceFolder asks.
        ModalScript script;
        script.expectFolder(m_dir.path());
        Startup::Start();
        // TimerLaunch is stopped right after Start so that it does not fire while the tests run.
        MW::instance().TimerLaunch->stop();
        MW::instance().DoSelectSourceFolder();
        QVERIFY(script.done());
        QCOMPARE(MW::instance().NbrImages, 10);
    }

    void arrowsStopAtTheEnds_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("down from row 3") << 3 << int(Qt::Key_Down) << 4;
        QTest::newRow("up from row 3") << 3 << int(Qt::Key_Up) << 2;
        // On the last row Down, and on row 0 Up, must leave the current row where it is.
        QTest::newRow("down on the last row") << 9 << int(Qt::Key_Down) << 9;
        QTest::newRow("up on row 0") << 0 << int(Qt::Key_Up) << 0;
    }
    void arrowsStopAtTheEnds() {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        MW& mw = MW::instance();
        // Column 1 is the name column; the click makes row from current before the key is pressed.
        clickCell(from, 1);
        QCOMPARE(mw.LastRow, from);
        QCOMPARE(shownLevel(), 20 * from);
        QTest::keyClick(mw.ListPict, Qt::Key(key));
        QCOMPARE(mw.LastRow, to);
        QCOMPARE(mw.ListPict->ListIndex(), to);
        QCOMPARE(shownLevel(), 20 * to);
    }

    void nameClickShowsWithoutChangingMarks() {
        MW& mw = MW::instance();
        clickCell(6, 1);
        QCOMPARE(mw.LastRow, 6);
        QVERIFY(mw.ListPict->Selected(6));
        QCOMPARE(shownLevel(), 120);
        // All pictures start checked, so a click in the name column must leave every mark set.
        for (const Image& image : Dizere::Pictures)
            QVERIFY(image.ImageData.Selected);
    }

    // The contextual menu acts on the current picture, so the row under the pointer must be it.
    void contextualClickMakesTheRowCurrent() {
        MW& mw = MW::instance();
        clickCell(2, 1);
        clickCell(5, 1, Qt::RightButton);
        QCOMPARE(mw.LastRow, 5);
        QCOMPARE(mw.ListPict->ListIndex(), 5);
        QCOMPARE(shownLevel(), 100);
    }

    // A contextual click in the check column makes the row current and flips no mark.
    void contextualClickLeavesTheMark() {
        MW& mw = MW::instance();
        clickCell(2, 1);
        // GetCellTag gives the record index behind row 7, which need not equal 7.
        const int index = mw.GetCellTag(7, 0);
        const bool mark = Dizere::Pictures.at(index).ImageData.Selected;
        const int checked = mw.NbrSelectedPictures;
        clickCell(7, 0, Qt::RightButton);
        QCOMPARE(mw.LastRow, 7);
        QCOMPARE(shownLevel(), 140);
        QCOMPARE(Dizere::Pictures.at(index).ImageData.Selected, mark);
        QCOMPARE(mw.ListPict->CellCheck(7, 0), mark);
        QCOMPARE(mw.NumberOfSelected(), checked);
    }

    // Every key that moves the highlight makes the row reached current and shows it.
    void everyKeyMovesTheCurrentRow_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("to");
        QTest::newRow("End") << 3 << int(Qt::Key_End) << 0 << 9;
        QTest::newRow("Home") << 6 << int(Qt::Key_Home) << 0 << 0;
        QTest::newRow("Ctrl+End") << 2 << int(Qt::Key_End) << int(Qt::ControlModifier) << 9;
        QTest::newRow("Ctrl+Home") << 8 << int(Qt::Key_Home) << int(Qt::ControlModifier) << 0;
        // For PgDown and PgUp the reached row depends on page height, so -1 only asks that the row
        // changes.
        QTest::newRow("PgDown") << 0 << int(Qt::Key_PageDown) << 0 << -1;
        QTest::newRow("PgUp") << 9 << int(Qt::Key_PageUp) << 0 << -1;
    }
    void everyKeyMovesTheCurrentRow() {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, to);
        MW& mw = MW::instance();
        // A short list, so a page is fewer rows than the list has.
        const QSize size = mw.ListPict->size();
        // Four row heights plus 30 pixels is shorter than ten rows, so paging stops before the
        // end.
        mw.ListPict->resize(size.width(), 4 * mw.ListPict->DefaultRowHeight() + 30);
        clickCell(from, 1);
        QCOMPARE(mw.LastRow, from);
        QTest::keyClick(mw.ListPict, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const int reached = mw.ListPict->ListIndex();
        if (to >= 0) QCOMPARE(reached, to);
        QVERIFY(reached != from);
        QCOMPARE(mw.LastRow, reached);
        QCOMPARE(shownLevel(), 20 * reached);
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw.LabelPictInfos->text().contains(QString("p%1.png").arg(reached)));
        // The list gets its size back so that later slots see every row.
        mw.ListPict->resize(size);
    }

    // A press on one row dragged to another: the row under the release is current and shown.
    void dragMovesTheCurrentRow() {
        MW& mw = MW::instance();
        Listbox* list = mw.ListPict;
        clickCell(1, 1);
        const QPoint start = list->visualRect(list->model()->index(2, 1)).center();
        const QPoint end = list->visualRect(list->model()->index(5, 1)).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, start);
        // The press alone already makes row 2 current, before any move.
        QCOMPARE(mw.LastRow, 2);
        // The move is built by hand so that it carries the held left button in its buttons.
        QMouseEvent move(QEvent::MouseMove, end, list->viewport()->mapToGlobal(end), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, end);
        QCOMPARE(list->ListIndex(), 5);
        QCOMPARE(mw.LastRow, 5);
        QCOMPARE(shownLevel(), 100);
    }

    // No gesture leaves the list without a highlighted current row.
    void highlightStaysOnTheCurrentRow() {
        MW& mw = MW::instance();
        Listbox* list = mw.ListPict;
        // Taller than its rows, so there is room under the last one.
        const QSize size = list->size();
        // Fourteen row heights for ten rows leaves empty space below row 9.
        list->resize(size.width(), 14 * list->DefaultRowHeight());
        clickCell(4, 1);
        const QRect last = list->visualRect(list->model()->index(9, 1));
        QVERIFY(last.bottom() + 10 < list->viewport()->height());
        // A click in the empty space under the last row must not clear the highlight or change the
        // current row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(last.center().x(), last.bottom() + 10));
        QCOMPARE(list->ListIndex(), 4);
        QCOMPARE(mw.LastRow, 4);
        // Control-click on the highlighted row.
        const QPoint on = list->visualRect(list->model()->index(4, 1)).center();
        // A Control-click on the highlighted row must not unhighlight it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, on);
        QCOMPARE(list->ListIndex(), 4);
        QCOMPARE(mw.LastRow, 4);
        QCOMPARE(shownLevel(), 80);
        list->resize(size);
    }

    void checkClickFlipsTheMarkAndRecounts() {
        MW& mw = MW::instance();
        clickCell(2, 1);
        // Column 0 is the check column; the click makes row 6 current and unchecks it.
        clickCell(6, 0);
        QCOMPARE(mw.LastRow, 6);
        QCOMPARE(shownLevel(), 120);
        const int index = mw.GetCellTag(6, 0);
        QVERIFY(!Dizere::Pictures.at(index).ImageData.Selected);
        QVERIFY(!mw.ListPict->CellCheck(6, 0));
        QCOMPARE(mw.NbrSelectedPictures, 9);
        // With one of ten unchecked, both the count and the status line say 9.
        QCOMPARE(mw.STNbrPict->text(), QString("10 pictures(s)/9 selected"));
        // A second click in the check column checks the picture again and the count returns to 10.
        clickCell(6, 0);
        QVERIFY(Dizere::Pictures.at(index).ImageData.Selected);
        QCOMPARE(mw.NbrSelectedPictures, 10);
    }
};

LUMIVANE_TEST_MAIN(TestListClicks)
#include "tst_listclicks.moc"
