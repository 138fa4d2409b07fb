/*
 * Exercises the platform widgets through Qt Test: number formatting and numeric parsing, the
 * Listbox table, the Canvas drawing surface, Label with its path-shortening line, the name and
 * path display helpers, and the UpDownArrows buttons. Each private slot is one test, and a slot
 * ending in _data fills a table whose rows Qt Test feeds one at a time, through QFETCH, to the
 * slot of the same name without the suffix. Listbox tests share fillPictureList, which builds a
 * four-column list in a known state, and cellCentre, which finds where to click. Tests that send
 * real mouse input show the widget and wait until it is exposed, so that geometry and viewport
 * coordinates are valid.
 */
#include "platform/Canvas.h"
#include "platform/Format.h"
#include "platform/KeyString.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/PathLine.h"
#include "platform/UpDownArrows.h"
#include "support/LineOrder.h"
#include "support/TestMain.h"
#include "support/TextFit.h"

#include <QHeaderView>
#include <QPainter>
#include <QToolButton>

using namespace platform;

namespace {

// A four-column list like the picture list: check, name, hidden, mark.
void fillPictureList(Listbox& list, const QStringList& names) {
    // The column count is set before the widths and headings so that those calls have four columns
    // to address; the width text is comma separated, and the next test expects the 0 width to hide
    // column 2.
    list.SetColumnCount(4);
    list.SetColumnWidths("23,200,0,23");
    // Headings come tab separated, one per column and in column order; the empty third field gives
    // the hidden column an empty heading.
    list.SetInitialValue("S\tPicture name\t\tO");
    for (int i = 0; i < names.size(); ++i) {
        // AddRow returns the new row's index, which every cell call below uses; the row's own text
        // is a single blank.
        const int row = list.AddRow(" ");
        list.SetCellType(row, 0, Listbox::TypeCheckBox);
        // The tag records each row's original position as text, so a test can see where a row went
        // after sorting: for the names b, C, a, B the tags are 0, 1, 2, 3.
        list.SetCellTag(row, 0, QString::number(i));
        list.SetCell(row, 1, names[i]);
        // Rows at even original positions are checked and odd ones are not, so after a sort the
        // check pattern also shows which rows moved.
        list.SetCellCheck(row, 0, i % 2 == 0);
    }
}

// Returns the cell's centre in viewport coordinates, the frame that mouse events sent to
// list.viewport() use.
QPoint cellCentre(Listbox& list, int row, int column) {
    return list.visualItemRect(list.item(row, column)).center();
}

} // namespace

// Q_OBJECT together with the moc include at the end lets Qt Test find and run each private slot as
// a test.
class TestControls : public QObject {
    Q_OBJECT
private slots:
    // The rows pin down the pattern rules: # is an optional digit place and 0 a forced one,
    // rounding is half away from zero, integer digits are never cut, and zero with only # places
    // gives empty text. For example, 999.96 with ###.0 rounds to 1000.0, carrying into a fourth
    // integer digit although the pattern has three places. Likewise, -0.04 rounds to zero and
    // prints .0 with no minus sign.
    void formatPatterns_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        // Plain C strings keep the table compact; each one is wrapped into a QString when its row
        // is added.
        struct Row {
            const char* name;
            double value;
            const char* pattern;
            const char* text;
        };
        const Row rows[] = {
            {"whole", 142.0, "###", "142"},
            {"zero writes nothing", 0.0, "###", ""},
            {"rounds, not truncates", 142.6, "###", "143"},
            {"half away from zero", 2.5, "#", "3"},
            {"more digits than places", 12345.0, "###", "12345"},
            {"huge", 1e20, "###.00000", "100000000000000000000.00000"},
            {"mm", 50.0944, "###.0", "50.1"},
            {"inches", 1.97, "###.00", "1.97"},
            {"below one, no leading zero", 0.5, "###.0", ".5"},
            {"carry into integer", 999.96, "###.0", "1000.0"},
            {"preferences length", 109.0, "###.00000", "109.00000"},
            {"calibration inches", 4.29134, "####.000", "4.291"},
            {"forced digits", 5.0, "000", "005"},
            {"optional decimals trimmed", 1.5, "-###.0##", "1.5"},
            {"one decimal kept", 1.0, "-###.0##", "1.0"},
            {"minus place", -3.7, "-#.##", "-3.7"},
            {"minus kept without place", -3.7, "#.##", "-3.7"},
            {"negative rounding to zero", -0.04, "###.0", ".0"},
            {"plus", 3.7, "+#.##", "+3.7"},
            {"thousands", 1234567.0, "#,###", "1,234,567"},
            {"exponent", 145678.5, "#.##e", "1.46e+5"},
            {"exponent carry", 9.999, "#.##e", "1e+1"},
            {"small exponent", 0.00123, "-#.000000e", "1.230000e-3"},
            {"literals", 12.0, "\\(## px)", "(12 px)"},
        };
        // Each row is named by its description, so a failing case is reported by what it checks.
        for (const Row& r : rows)
            QTest::newRow(r.name) << r.value << QString(r.pattern) << QString(r.text);
    }
    void formatPatterns() {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        // Format is compared against exact text, so any change in rounding or in trimming optional
        // places fails here.
        QCOMPARE(Format(value, pattern), text);
    }

    // The rows check that IsNumeric and CDbl agree: text that is not accepted as numeric converts
    // to 0. A sign or dot alone, trailing letters, comma separators, inf and 1e400, which
    // overflows a double, are all rejected, while a leading dot and an exponent are accepted.
    void numericTextAgreesWithConversion_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<double>("value");
        struct Row {
            const char* text;
            bool numeric;
            double value;
        };
        const Row rows[] = {
            {"", false, 0.0},      {"-", false, 0.0},     {".", false, 0.0},
            {"a", false, 0.0},     {"12a", false, 0.0},   {"5001", true, 5001.0},
            {"-1", true, -1.0},    {"12.5", true, 12.5},  {".5", true, 0.5},
            {"1e20", true, 1e20},  {"1,000", false, 0.0}, {"12,5", false, 0.0},
            {"1e400", false, 0.0}, {"inf", false, 0.0},
        };
        // An empty text would make an unreadable row name, so that row is reported as (empty).
        for (const Row& r : rows)
            QTest::newRow(*r.text ? r.text : "(empty)") << QString(r.text) << r.numeric << r.value;
    }

    void numericTextAgreesWithConversion() {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QFETCH(double, value);
        QCOMPARE(IsNumeric(text), numeric);
        // QCOMPARE on doubles uses Qt's fuzzy comparison, so values such as 1e20 and 12.5 match
        // without exact bit equality.
        QCOMPARE(CDbl(text), value);
    }

    // Checks how fillPictureList's width and heading texts map onto the Qt header: a width of 0
    // hides the column, each heading lands on its own column, and the default row height is
    // expected to be 20 pixels.
    void listColumnsFromWidthAndHeadingTexts() {
        Listbox list;
        fillPictureList(list, {"b.jpg"});
        QCOMPARE(list.ColumnCount(), 4);
        QCOMPARE(list.columnWidth(0), 23);
        QCOMPARE(list.columnWidth(1), 200);
        QVERIFY(list.isColumnHidden(2));
        QVERIFY(!list.isColumnHidden(3));
        QCOMPARE(list.horizontalHeaderItem(1)->text(), QString("Picture name"));
        QCOMPARE(list.horizontalHeaderItem(2)->text(), QString());
        QCOMPARE(list.horizontalHeaderItem(3)->text(), QString("O"));
        QCOMPARE(list.DefaultRowHeight(), 20);
        // A wider column count keeps the widths and headings given.
        list.SetColumnCount(5);
        QVERIFY(list.isColumnHidden(2));
        QCOMPARE(list.horizontalHeaderItem(3)->text(), QString("O"));
        // A row added before the fifth column existed still answers for that column, with empty
        // text.
        QCOMPARE(list.Cell(0, 4), QString());
    }

    // The sort on column 1 ignores letter case, and the test expects B.jpg to be placed before
    // b.jpg. Each row is then traced by its tag, its check and a marked cell in column 3.
    void sortMovesWholeRows() {
        Listbox list;
        fillPictureList(list, {"b.jpg", "C.jpg", "a.jpg", "B.jpg"});
        // This marks a cell outside the sort column so that its travel with row 0 can be checked:
        // b.jpg ends at index 2, and so does the L.
        list.SetCell(0, 3, "L");
        list.SetHeadingIndex(1);
        list.SetColumnSortDirection(1, Listbox::SortAscending);
        list.Sort();
        const QStringList names{list.Cell(0, 1), list.Cell(1, 1), list.Cell(2, 1), list.Cell(3, 1)};
        QCOMPARE(names, QStringList({"a.jpg", "B.jpg", "b.jpg", "C.jpg"}));
        // Tags, checks, cell types and other cells travel with their rows.
        QCOMPARE(list.CellTag(0, 0), QString("2"));
        QCOMPARE(list.CellTag(2, 0), QString("0"));
        // a.jpg was original row 2, which is even, so it is checked; B.jpg at index 1 was row 3,
        // so it is not.
        QCOMPARE(list.CellCheck(0, 0), true);
        QCOMPARE(list.CellCheck(1, 0), false);
        QCOMPARE(list.CellType(3, 0), int(Listbox::TypeCheckBox));
        QCOMPARE(list.Cell(2, 3), QString("L"));
        // Flipping the direction and sorting again puts C.jpg first, so the direction is read on
        // each Sort call.
        list.SetColumnSortDirection(1, Listbox::SortDescending);
        list.Sort();
        QCOMPARE(list.Cell(0, 1), QString("C.jpg"));
    }

    // A check value is stored for any cell, but Qt's check-state role is exposed only where the
    // cell type is a check box, either per cell or per column, and a per-cell type overrides the
    // column's type.
    void checkShowsOnlyInCheckCells() {
        Listbox list;
        fillPictureList(list, {"a.jpg"});
        list.SetCellCheck(0, 1, true);
        QVERIFY(list.CellCheck(0, 1));
        // An invalid QVariant for CheckStateRole means the view draws no box in that cell.
        QVERIFY(!list.model()->index(0, 1).data(Qt::CheckStateRole).isValid());
        QCOMPARE(list.model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        list.SetColumnType(3, Listbox::TypeCheckBox);
        QVERIFY(list.model()->index(0, 3).data(Qt::CheckStateRole).isValid());
        list.SetCellType(0, 3, Listbox::TypeNormal);
        QVERIFY(!list.model()->index(0, 3).data(Qt::CheckStateRole).isValid());
    }

    // Rows out of range, whether negative or past the end, read as empty, and writes to them
    // neither add rows nor select anything: the list keeps its one row and has no current index.
    void outsideTheListReadsEmptyAndWritesNothing() {
        Listbox list;
        fillPictureList(list, {"a.jpg"});
        QCOMPARE(list.CellTag(5, 0), QString());
        QCOMPARE(list.Cell(-1, 1), QString());
        list.SetCell(3, 1, "x");
        list.SetSelected(7, true);
        QCOMPARE(list.ListCount(), 1);
        QCOMPARE(list.ListIndex(), -1);
    }

    // Only user actions are expected to emit CellClick and SortColumn; every change made by code
    // here, including sorting and removing rows, must leave the counter at zero.
    void codeWritesRaiseNoEvent() {
        Listbox list;
        int events = 0;
        // The bool& parameter lets a handler answer the list; these handlers only count.
        connect(&list, &Listbox::CellClick, [&](int, int, int, int, bool&) { ++events; });
        connect(&list, &Listbox::SortColumn, [&](int, bool&) { ++events; });
        fillPictureList(list, {"b.jpg", "a.jpg"});
        list.SetCellCheck(0, 0, false);
        list.SetCell(1, 1, "c.jpg");
        list.SetSelected(1, true);
        list.SetListIndex(0);
        list.SetHeadingIndex(1);
        list.Sort();
        list.RemoveRow(0);
        list.DeleteAllRows();
        QCOMPARE(events, 0);
    }

    // Selection holds one row at a time: selecting row 2 clears row 1, deselecting the current row
    // leaves ListIndex at -1, and SetListIndex selects the row it moves to.
    void selectionIsSingle() {
        Listbox list;
        fillPictureList(list, {"a", "b", "c"});
        QCOMPARE(list.ListIndex(), -1);
        list.SetSelected(1, true);
        list.SetSelected(2, true);
        QVERIFY(!list.Selected(1));
        QCOMPARE(list.ListIndex(), 2);
        list.SetSelected(2, false);
        QCOMPARE(list.ListIndex(), -1);
        list.SetListIndex(0);
        QVERIFY(list.Selected(0));
    }

    // Forty rows in a list 200 pixels high overflow the viewport, so a scroll position of 10 can
    // be reached; selecting row 0 and moving to row 39 by code must not scroll either row into
    // view.
    void selectingByCodeKeepsTheScrollPosition() {
        Listbox list;
        list.resize(300, 200);
        QStringList names;
        for (int i = 0; i < 40; ++i)
            names.append(QString("p%1.jpg").arg(i, 2, 10, QChar('0')));
        fillPictureList(list, names);
        list.show();
        // Scrolling needs a laid-out viewport, hence the wait for the window to be exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.SetScrollPosition(10);
        QCOMPARE(list.ScrollPosition(), 10);
        list.SetSelected(0, true);
        list.SetListIndex(39);
        QCOMPARE(list.ScrollPosition(), 10);
    }

    void clickOnCheckCellGivesStateAtClick_data() {
        QTest::addColumn<bool>("handled");
        QTest::newRow("list goes on") << false;
        QTest::newRow("handler keeps the click") << true;
    }
    // The handler sees the check as it was before the click, gets coordinates relative to the
    // cell's top-left corner, and decides the rest with its result. True keeps the click, so the
    // check stays on and the row is not selected. False lets the list go on, so the check on row 0
    // turns off and the row becomes selected.
    void clickOnCheckCellGivesStateAtClick() {
        QFETCH(bool, handled);
        Listbox list;
        list.resize(300, 200);
        fillPictureList(list, {"a.jpg", "b.jpg"});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QList<QList<int>> clicks;
        bool stateAtClick = false;
        connect(&list, &Listbox::CellClick, [&](int row, int column, int x, int y, bool& result) {
            clicks.append({row, column, x, y});
            // Reading the check inside the handler captures the state before the list acts on the
            // click.
            stateAtClick = list.CellCheck(row, column);
            result = handled;
        });
        const QPoint at = cellCentre(list, 0, 0);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks[0][0], 0);
        QCOMPARE(clicks[0][1], 0);
        const QRect cell = list.visualItemRect(list.item(0, 0));
        // Because the click is at the cell's centre, these offsets come to about half the cell's
        // width and height.
        QCOMPARE(clicks[0][2], at.x() - cell.x());
        QCOMPARE(clicks[0][3], at.y() - cell.y());
        QCOMPARE(stateAtClick, true);
        QCOMPARE(list.CellCheck(0, 0), handled);
        QCOMPARE(list.Selected(0), !handled);

        // Each click of a double click counts (Qt turns the second press into a double click).
        clicks.clear();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        // Two counted clicks flip the check twice when the list goes on, so an unhandled check
        // returns to off and a handled one stays on; in both cases it ends up equal to handled.
        QCOMPARE(clicks.size(), 2);
        QCOMPARE(list.CellCheck(0, 0), handled);

        // A click on a text cell selects and flips nothing of the check.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cellCentre(list, 1, 1));
        // Clicking the name cell still reaches the handler, as the third click, but row 1's check,
        // off because the row is odd, stays off.
        QCOMPARE(clicks.size(), 3);
        QCOMPARE(list.CellCheck(1, 0), false);
    }

    // A heading click first asks SortColumn, and the handler can refuse it. Column 0 is refused,
    // so nothing moves and HeadingIndex stays -1. The first click on column 1 sorts ascending,
    // putting a.jpg first, and a second click on the same heading reverses the order to
    // descending.
    void headingClickSortsUnlessRefused() {
        Listbox list;
        list.resize(300, 200);
        fillPictureList(list, {"b.jpg", "a.jpg"});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QList<int> asked;
        connect(&list, &Listbox::SortColumn, [&](int column, bool& refuse) {
            asked.append(column);
            refuse = column != 1;
        });
        QHeaderView* heading = list.horizontalHeader();
        auto clickHeading = [&](int column) {
            // The click lands 5 pixels into the section from its left edge, at half the header's
            // height, in header viewport coordinates, which keeps it off the border between
            // sections.
            const QPoint at(heading->sectionViewportPosition(column) + 5, heading->height() / 2);
            QTest::mouseClick(heading->viewport(), Qt::LeftButton, {}, at);
        };
        clickHeading(0);
        QCOMPARE(list.Cell(0, 1), QString("b.jpg"));
        QCOMPARE(list.HeadingIndex(), -1);
        clickHeading(1);
        QCOMPARE(list.Cell(0, 1), QString("a.jpg"));
        QCOMPARE(list.HeadingIndex(), 1);
        clickHeading(1);
        QCOMPARE(list.Cell(0, 1), QString("b.jpg"));
        QCOMPARE(list.ColumnSortDirection(1), int(Listbox::SortDescending));
        QCOMPARE(asked, QList<int>({0, 1, 1}));
    }

    // KeyDown runs before the list's own key handling. While the handler keeps the key, Down does
    // not move the current row; once the handler lets it go, Down moves the row from 0 to 1. Each
    // key arrives as a one-character string made from the KeyDown code.
    void listKeyDownComesFirst() {
        Listbox list;
        fillPictureList(list, {"a", "b", "c"});
        list.SetListIndex(0);
        QStringList keys;
        bool keep = true;
        connect(&list, &Listbox::KeyDown, [&](const QString& key, bool& result) {
            keys.append(key);
            result = keep;
        });
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.ListIndex(), 0);
        keep = false;
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.ListIndex(), 1);
        QCOMPARE(keys, QStringList({QString(QChar(KeyDown)), QString(QChar(KeyDown))}));
    }

    void canvasFollowsPressOnlyWhenAsked_data() {
        QTest::addColumn<bool>("follow");
        QTest::newRow("followed") << true;
        QTest::newRow("not followed") << false;
    }
    // MouseDown's result says whether the canvas follows the press. When it is true, a move with
    // the button held is reported as a drag and the release as MouseUp; when it is false, neither
    // is reported. A later move with no button held is a MouseMove in both cases.
    void canvasFollowsPressOnlyWhenAsked() {
        QFETCH(bool, follow);
        Canvas canvas;
        canvas.resize(100, 80);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QStringList events;
        connect(&canvas, &Canvas::MouseDown, [&](int x, int y, bool& result) {
            events.append(QString("down %1,%2").arg(x).arg(y));
            result = follow;
        });
        connect(&canvas, &Canvas::MouseUp,
                [&](int x, int y) { events.append(QString("up %1,%2").arg(x).arg(y)); });
        connect(&canvas, &Canvas::MouseDrag,
                [&](int x, int y) { events.append(QString("drag %1,%2").arg(x).arg(y)); });
        connect(&canvas, &Canvas::MouseMove,
                [&](int x, int y) { events.append(QString("move %1,%2").arg(x).arg(y)); });

        QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(10, 20));
        // The move event is built by hand so that the held buttons can be set; the event's own
        // button is NoButton, as for any move.
        auto move = [&](QPointF at, Qt::MouseButtons held) {
            QMouseEvent e(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, held,
                          Qt::NoModifier);
            QApplication::sendEvent(&canvas, &e);
        };
        move(QPointF(30, 40), Qt::LeftButton);
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(30, 40));
        move(QPointF(50, 60), Qt::NoButton);
        // A plain left press is not expected to count as a contextual click.
        QVERIFY(!canvas.IsContextualClick());

        QStringList expected{"down 10,20"};
        if (follow)
            expected << "drag 30,40"
                     << "up 30,40";
        expected << "move 50,60";
        QCOMPARE(events, expected);
    }

    // grab() renders the widget without showing it. The backdrop is drawn at its own size from the
    // top-left corner, and the Paint handler draws over it: (0,0) and (19,9), the backdrop's
    // corners, stay red, (5,5) is covered in blue, and (25,20) lies beyond the 20 by 10 backdrop.
    void canvasDrawsBackdropThenPaint() {
        Canvas canvas;
        canvas.resize(40, 30);
        QImage backdrop(20, 10, QImage::Format_RGB32);
        backdrop.fill(Qt::red);
        canvas.SetBackdrop(backdrop);
        connect(&canvas, &Canvas::Paint, [](QPainter& g) { g.fillRect(5, 5, 2, 2, Qt::blue); });
        const QImage shot = canvas.grab().toImage();
        QCOMPARE(shot.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(19, 9), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(5, 5), QColor(Qt::blue));
        QVERIFY(shot.pixelColor(25, 20) != QColor(Qt::red)); // not scaled to the canvas
    }

    // A key the KeyDown handler does not keep is passed on to the parent window, where the filter
    // sees it. Return, which is not kept, reaches the filter, while a, which is kept, does not, so
    // the filter counts 1. Keys arrive as text: Return as the one-character KeyReturn code and the
    // A key as a lowercase a.
    void canvasKeyNotKeptGoesToParent() {
        QWidget window;
        struct KeySink : QObject {
            int keys = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::KeyPress) ++keys;
                // Returning false lets the event go on, so the filter only counts.
                return false;
            }
        } sink;
        window.installEventFilter(&sink);
        // The canvas is a child of window and is deleted along with it.
        auto* canvas = new Canvas(&window);
        bool keep = false;
        QStringList keys;
        connect(canvas, &Canvas::KeyDown, [&](const QString& key, bool& result) {
            keys.append(key);
            result = keep;
        });
        QTest::keyClick(canvas, Qt::Key_Return);
        keep = true;
        QTest::keyClick(canvas, Qt::Key_A);
        QCOMPARE(keys, QStringList({QString(QChar(KeyReturn)), "a"}));
        QCOMPARE(sink.keys, 1);
    }

    // Each carriage return, whether alone or part of CR LF, becomes one line feed, so the three
    // parts show as three lines. A label starts out transparent, turning that off sets
    // autoFillBackground, and MouseDown passes coordinates local to the label.
    void labelBreaksLinesAtCarriageReturns() {
        Label label;
        label.setText("Largeur\rdes images:\r\nfin");
        QCOMPARE(label.text(), QString("Largeur\ndes images:\nfin"));
        label.SetTextColor(Qt::yellow);
        QCOMPARE(label.TextColor(), QColor(Qt::yellow));
        QVERIFY(label.Transparent());
        label.SetTransparent(false);
        QVERIFY(label.autoFillBackground());
        int downs = 0;
        connect(&label, &Label::MouseDown, [&](int x, int y, bool&) {
            QCOMPARE(QPoint(x, y), QPoint(3, 4));
            ++downs;
        });
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(3, 4));
        QCOMPARE(downs, 1);
    }

    // A label's help tag shows as plain text, on its lines, whatever it holds: a file's name
    // that looks like markup keeps its tags, and the lines after it stay lines.
    void labelHelpTagStaysPlainText_data() {
        QTest::addColumn<QString>("tag");
        QTest::newRow("plain") << "[/tmp/Holidays/IMG_1234.jpg]\nReal size\nCreation date";
        // Qt may treat text that contains tags as rich text; here the tip must still be shown
        // exactly as given.
        QTest::newRow("a tag in a name") << "[/tmp/Holidays/<b>bold.jpg]\nReal size\nCreation date";
        QTest::newRow("an entity in a name")
            << "[/tmp/Holidays/a &lt; b.jpg]\nReal size\nCreation date";
    }
    // The tip goes in as given, and both the tip actually shown, read through the support helper,
    // and toolTip() must equal it unchanged.
    void labelHelpTagStaysPlainText() {
        QFETCH(QString, tag);
        QWidget window;
        window.resize(300, 100);
        auto* label = new Label(&window);
        label->setGeometry(10, 10, 200, 20);
        label->setToolTip(tag);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(testsupport::ShownHelpTag(label), tag);
        QCOMPARE(label->toolTip(), tag);
    }

    // A line that names a file keeps the name whole as long as it can: where the whole line is
    // too wide, the folders lose their front first, as few as need to, then the line its end,
    // and only where not even "[…/" + the name + "…" fits does the name lose its middle. The line,
    // measured as one text, always stays inside the label.
    void shortenedPathKeepsTheName() {
        const QFont before = QApplication::font();
        // The scope guard restores the application font when the test ends, even after a failed
        // check, so later tests measure with the usual font.
        auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        // A fixed font makes the widths repeatable; if the font cannot be set, the test stops with
        // a message.
        QVERIFY2(testsupport::UseFixedFont(9), "DejaVu Sans (fonts-dejavu-core) is missing");
        // The ellipsis, a single character, is the mark every shortened form uses.
        const QString dots(QChar(0x2026));
        // The set mixes wide and narrow glyphs with slash, dot, blank and dash, so generated paths
        // get extra folder levels and names with punctuation in them.
        const QString letters = "AVTaWyfi.-_0/ Lj";
        const QString after = "]   Real size WxH: 6000x4000 (pixels)   Creation date: Sunday, "
                              "December 13, 2026 at 02:59:45";
        QMap<QString, int> seen;
        // rest is the width of the line around the path; widths run up to 400 pixels past it, so
        // the sweep ends with room for long paths too.
        const int rest = QFontMetrics(QApplication::font()).horizontalAdvance("[" + after);
        // From room for a few letters to room for a long path.
        for (int width = 12; width < rest + 400; width += 7) {
            Label label;
            label.resize(width, 20);
            const QFontMetrics fm(label.font());
            // room is the label's inner width after margins and frame, the limit every line must
            // stay within.
            const int room = label.contentsRect().width();
            const auto fits = [&](const QString& text) {
                return fm.horizontalAdvance(text) <= room;
            };
            // Path lengths run from 1 to 118 generated letters in steps of 3; the index (i*7+n)
            // mod 16 shifts with n, so each length gets a different mix of letters.
            for (int n = 1; n <= 120; n += 3) {
                QString path = "/tmp/";
                for (int i = 0; i < n; ++i)
                    path += letters[(i * 7 + n) % letters.size()];
                path += ".jpg";
                // folders includes the final slash and name is what follows it, so a slash among
                // the generated letters moves the split deeper.
                const QString folders = path.left(path.lastIndexOf('/') + 1);
                const QString name = path.mid(folders.size());
                label.SetTextShorteningPath("[", path, after);
                const QString line = label.text();
                const QString where = QString("%1 px: %2").arg(width).arg(line);
                QVERIFY2(fits(line), qPrintable(where));
                // The branches follow the shortening steps in order of preference, and each one
                // tests the widest form that step allows.
                if (fits("[" + path + after)) {
                    QCOMPARE(line, "[" + path + after);
                    ++seen["whole"];
                } else if (fits("[" + dots + "/" + name + after)) {
                    // As many of the nearest folders as fit, the rest of the line whole.
                    QVERIFY2(line.startsWith("[" + dots) && line.endsWith(name + after),
                             qPrintable(where));
                    // This skips the bracket and the ellipsis, two characters, and cuts name and
                    // after from the end, leaving the folder text that was kept.
                    const QString kept = line.mid(2, line.size() - 2 - name.size() - after.size());
                    // The kept text must be a tail of the real folders that ends in a slash, and
                    // the next check requires that one more character of the folders would not
                    // fit, so as much is kept as possible.
                    QVERIFY2(kept.endsWith('/') && folders.endsWith(kept), qPrintable(where));
                    QVERIFY2(!fits("[" + dots + folders.right(kept.size() + 1) + name + after),
                             qPrintable(where));
                    ++seen["folders"];
                } else if (fits("[" + dots + "/" + name + dots)) {
                    // The name whole after the folders' ellipsis; the line loses its end.
                    const QString head = "[" + dots + "/" + name;
                    QVERIFY2(line.startsWith(head) && line.endsWith(dots), qPrintable(where));
                    // What remains between the name and the final ellipsis is the part of after
                    // that was kept.
                    const QString kept = line.mid(head.size(), line.size() - head.size() - 1);
                    // The kept text must not end in a blank, so blanks just before the cut are
                    // dropped.
                    QVERIFY2(after.startsWith(kept) && !kept.endsWith(' '), qPrintable(where));
                    // more runs past any blanks that follow the kept text up to the next visible
                    // character: with kept equal to ], the three blanks after it push more from 2
                    // to 5, taking ]   R, and that longer text must not fit.
                    qsizetype more = kept.size() + 1;
                    while (after[more - 1] == ' ')
                        ++more;
                    QVERIFY2(!fits(head + after.left(more) + dots), qPrintable(where));
                    ++seen["end"];
                } else {
                    // The name's start and end around an ellipsis, nothing after it.
                    const QString head = "[" + dots + "/";
                    // The search starts after the head, so the folders' ellipsis is not taken for
                    // the cut in the name.
                    const qsizetype cut = line.indexOf(dots, head.size());
                    if (!line.startsWith(head) || cut < 0) {
                        // Not even that fits: the line's start, in a label a few letters wide.
                        QVERIFY2(!fits(head + dots), qPrintable(where));
                        continue;
                    }
                    const QString start = line.mid(head.size(), cut - head.size());
                    const QString end = line.mid(cut + 1);
                    // Start and end must be real pieces of the name, the end at least as long as
                    // the start, and together shorter than the name, so something was actually
                    // cut.
                    QVERIFY2(name.startsWith(start) && name.endsWith(end) &&
                                 start.size() <= end.size() &&
                                 start.size() + end.size() < name.size(),
                             qPrintable(where));
                    ++seen["name"];
                }
            }
        }
        // Every step was met.
        QCOMPARE(seen.keys(), (QStringList{"end", "folders", "name", "whole"}));
    }

    // The cuts fall between whole characters: never between a letter and its accent, nor inside
    // a pair of surrogates.
    void shortenedPathKeepsCharactersWhole() {
        // An e followed by a combining acute accent is two QChars that form one character.
        const QString accented = QString("e") + QChar(0x0301);
        // The four UTF-8 bytes decode to one character outside the basic plane, which QString
        // holds as a surrogate pair.
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        const QString piece = accented + smile + "x";
        // The three folder levels and the name are all built from piece, so any cut the shortening
        // chooses falls among these sequences.
        const QString path =
            "/" + piece.repeated(8) + "/" + piece.repeated(8) + "/" + piece.repeated(6) + ".jpg";
        const QString after = "]   " + piece.repeated(10);
        int shortened = 0;
        Label label;
        const QFontMetrics fm(label.font());
        // Widths step by 3 from 10 up to 10 past the whole line's width, so most of them force a
        // cut.
        for (int width = 10; width < fm.horizontalAdvance("[" + path + after) + 10; width += 3) {
            label.resize(width, 20);
            label.SetTextShorteningPath("[", path, after);
            const QString line = label.text();
            if (line != "[" + path + after) ++shortened;
            // Every e must be followed by its accent, every accent must be preceded by e, and
            // surrogates must come in high-low pairs; nothing else in the line contains an e or an
            // accent, so a lone one means a cut inside a character.
            for (qsizetype i = 0; i < line.size(); ++i) {
                const QChar c = line[i];
                const QChar previous = i > 0 ? line[i - 1] : QChar();
                const QChar next = i + 1 < line.size() ? line[i + 1] : QChar();
                QVERIFY2(c != 'e' || next == QChar(0x0301), qPrintable(line));
                QVERIFY2(c != QChar(0x0301) || previous == 'e', qPrintable(line));
                QVERIFY2(!c.isHighSurrogate() || next.isLowSurrogate(), qPrintable(line));
                QVERIFY2(!c.isLowSurrogate() || previous.isHighSurrogate(), qPrintable(line));
            }
        }
        // Requiring more than ten shortened lines makes sure the checks ran on cut text and not
        // only on whole lines.
        QVERIFY(shortened > 10);
    }

    // Whatever a path holds, its line is one line, left to right at every width: a name in a
    // right-to-left script reads in its own order between its folders, its dot and its extension
    // in their places; what would break the line, leave a gap or turn text around shows as a
    // mark in its place, also in the path as the help tag shows it.
    void shortenedPathStaysOneLineInItsOrder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown"); // as the line shows it, its isolates aside
        // The replacement character is the mark expected for line breaks, overrides and stray
        // isolates.
        const QString bad(QChar(0xFFFD));
        QTest::newRow("a Hebrew name") << "/tmp/Holidays 2023/חופשה בים 1.jpg"
                                       << "/tmp/Holidays 2023/חופשה בים 1.jpg";
        QTest::newRow("an Arabic name") << "/tmp/Holidays 2023/صورة العائلة.jpg"
                                        << "/tmp/Holidays 2023/صورة العائلة.jpg";
        QTest::newRow("Hebrew folders") << "/home/dana/תמונות/חופשה בים המלח/IMG_0001.jpg"
                                        << "/home/dana/תמונות/חופשה בים המלח/IMG_0001.jpg";
        QTest::newRow("a Hebrew folder under the root") << "/תמונות/שלום.jpg"
                                                        << "/תמונות/שלום.jpg";
        QTest::newRow("a line break") << "/tmp/Holidays/a\nb.jpg"
                                      << "/tmp/Holidays/a\u240Ab.jpg";
        QTest::newRow("a tab and a carriage return")
            << "/tmp/Holidays/tab\there\rcr\x7F.jpg"
            << "/tmp/Holidays/tab\u2409here\u240Dcr\u2421.jpg";
        QTest::newRow("a line separator and a C1 control")
            << "/tmp/Holidays/a\u2028b\u0085c.jpg"
            << "/tmp/Holidays/a" + bad + "b" + bad + "c.jpg";
        QTest::newRow("a bidi override") << "/tmp/Holidays/IMG\u202E1234 abc.jpg"
                                         << "/tmp/Holidays/IMG" + bad + "1234 abc.jpg";
        QTest::newRow("a stray isolate end in a Hebrew name")
            << "/tmp/תמונות/שלום\u2069 עולם 2.jpg"
            << "/tmp/תמונות/שלום" + bad + " עולם 2.jpg";
        QTest::newRow("an isolate left open in a Hebrew folder")
            << "/tmp/\u2067תמונות/IMG_0001.jpg"
            << "/tmp/" + bad + "תמונות/IMG_0001.jpg";
    }
    // Each row first checks the help tag form, then sweeps the label widths. At every width the
    // line must fit and pass the layout check, and the name must stay whole once the folders'
    // ellipsis form fits with 4 pixels to spare. At the end the label is wide enough for the whole
    // line.
    void shortenedPathStaysOneLineInItsOrder() {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        const QString dots(QChar(0x2026));
        const QString name = shown.mid(shown.lastIndexOf('/') + 1);
        const QString after = "]   Real size WxH: 6000x4000 (pixels)   Creation date: Sunday, "
                              "December 13, 2026 at 02:59:45";
        // ShownPath may add isolate marks around right-to-left pieces, so comparisons strip them
        // with WithoutIsolates.
        const QString tagLine = "[" + ShownPath(path) + "]";
        QCOMPARE(testsupport::WithoutIsolates(tagLine), "[" + shown + "]");
        Label label;
        // An empty result from PathLineFault counts as a pass; otherwise its text becomes the
        // failure message.
        QVERIFY2(testsupport::PathLineFault(tagLine, label.font()).isEmpty(),
                 qPrintable(testsupport::PathLineFault(tagLine, label.font())));
        const QFontMetrics fm(label.font());
        const int whole = fm.horizontalAdvance("[" + shown + after);
        int named = 0;
        // Widths run from 4 pixels, narrower than any shortened form, up to 20 past the whole
        // line.
        for (int width = 4; width < whole + 20; width += 3) {
            label.resize(width, 20);
            label.SetTextShorteningPath("[", path, after);
            const QString line = label.text();
            const QString where = QString("%1 px: %2").arg(width).arg(line);
            QVERIFY2(fm.horizontalAdvance(line) <= label.contentsRect().width(), qPrintable(where));
            const QString fault = testsupport::PathLineFault(line, label.font());
            QVERIFY2(fault.isEmpty(), qPrintable(where + "\n" + fault));
            // The name whole where the label holds it with a little to spare.
            if (fm.horizontalAdvance("[" + dots + "/" + name + "]" + dots) + 4 <= width) {
                QVERIFY2(testsupport::WithoutIsolates(line).contains("/" + name + "]"),
                         qPrintable(where));
                ++named;
            }
        }
        // At least four widths must reach the name check, so that branch was really tested.
        QVERIFY(named > 3);
        // The last width tried is at least whole + 17, since the loop steps by 3 and stops below
        // whole + 20, so the final text is the full line once isolates are set aside.
        QCOMPARE(testsupport::WithoutIsolates(label.text()), "[" + shown + after);
    }

    // A name is shown as one left-to-right line wherever it is shown or printed: what would
    // break the line, leave a gap or turn text around shows as a mark in its place, and a
    // right-to-left piece before or after the last dot is isolated, so it reads in its own order
    // with the dot and extension in their places. A name that needs none of it is left as it is,
    // so it looks and measures as before.
    void nameShownAsOneLine_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown"); // "<" and ">" for the isolate's marks
        const QString bad(QChar(0xFFFD));
        QTest::newRow("plain") << "IMG_1234.JPG"
                               << "IMG_1234.JPG";
        QTest::newRow("accents and blanks") << "Été à Paris (2).jpg"
                                            << "Été à Paris (2).jpg";
        QTest::newRow("Chinese") << "北京 1.png"
                                 << "北京 1.png";
        QTest::newRow("no extension") << "photo"
                                      << "photo";
        QTest::newRow("a dot first") << ".hidden"
                                     << ".hidden";
        QTest::newRow("two dots") << "a.b.tiff"
                                  << "a.b.tiff";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("a tab") << "tab\there.jpg"
                               << "tab\u2409here.jpg";
        QTest::newRow("a carriage return") << "cr\rhere.jpg"
                                           << "cr\u240Dhere.jpg";
        QTest::newRow("a line feed") << "line\nfeed.jpg"
                                     << "line\u240Afeed.jpg";
        QTest::newRow("CR LF at the end") << "name.jpg\r\n"
                                          << "name.jpg\u240D\u240A";
        QTest::newRow("escape, bell and DEL") << "\x1B[31m\x07x\x7F.jpg"
                                              << "\u241B[31m\u2407x\u2421.jpg";
        QTest::newRow("C1 controls") << "a\u0085b\u009Bc.jpg"
                                     << "a" + bad + "b" + bad + "c.jpg";
        QTest::newRow("line and paragraph separators") << "a\u2028b\u2029c.jpg"
                                                       << "a" + bad + "b" + bad + "c.jpg";
        QTest::newRow("embeddings and overrides")
            << "\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee.jpg"
            << bad + "a" + bad + "b" + bad + "c" + bad + "d" + bad + "e.jpg";
        QTest::newRow("a right-to-left override hiding the extension")
            << "photo\u202Egpj.exe"
            << "photo" + bad + "gpj.exe";
        // Isolate characters in the name itself are replaced, so they cannot be confused with the
        // isolates ShownName adds.
        QTest::newRow("isolates of its own") << "\u2066a\u2067b\u2068c\u2069.jpg"
                                             << bad + "a" + bad + "b" + bad + "c" + bad + ".jpg";
        // Hebrew before the dot is wrapped in isolate marks, while the extension stays outside
        // them and reads after the dot.
        QTest::newRow("Hebrew") << "חופשה בים 1.jpg"
                                << "<חופשה בים 1>.jpg";
        QTest::newRow("Arabic") << "صورة العائلة.jpeg"
                                << "<صورة العائلة>.jpeg";
        QTest::newRow("Arabic digits") << "١٢٣.png"
                                       << "<١٢٣>.png";
        QTest::newRow("Latin then Hebrew") << "IMG שלום 2.jpg"
                                           << "<IMG שלום 2>.jpg";
        // Only a right-to-left side of the last dot is isolated; a left-to-right side is left
        // bare.
        QTest::newRow("a Hebrew extension") << "photo.תמונה"
                                            << "photo.<תמונה>";
        QTest::newRow("Hebrew on both sides of the dot") << "שלום.עולם"
                                                         << "<שלום>.<עולם>";
        QTest::newRow("Hebrew without extension") << "שלום"
                                                  << "<שלום>";
        QTest::newRow("Hebrew with a stray isolate end") << "שלום\u2069 עולם.jpg"
                                                         << "<שלום" + bad + " עולם>.jpg";
        // On the dotted circle, not on the slash or the caption's colon before it.
        QTest::newRow("only combining marks") << "\u0301\u0308\u0323"
                                              << "\u25CC\u0301\u0308\u0323";
        QTest::newRow("a combining mark first") << "\u0308a.jpg"
                                                << "\u25CC\u0308a.jpg";
        QTest::newRow("an enclosing mark first") << "\u20DD.png"
                                                 << "\u25CC\u20DD.png";
        // A mark after a base letter stays as it is; the dotted circle appears only for a mark
        // that has nothing to sit on.
        QTest::newRow("marks after a letter") << "e\u0301t\u0301.jpg"
                                              << "e\u0301t\u0301.jpg";
        QTest::newRow("Arabic with a line feed and a tab") << "صورة\nالعائلة\t1.jpg"
                                                          << "<صورة\u240Aالعائلة\u24091>.jpg";
    }
    void nameShownAsOneLine() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // The first-strong isolate U+2068 and the pop isolate U+2069 are turned into < and > so
        // that the rows can spell them out.
        const QString isolated =
            ShownName(name).replace(QChar(0x2068), u'<').replace(QChar(0x2069), u'>');
        QCOMPARE(isolated, shown);
        // As a line shows it: one line, each piece in its place and reading its own way.
        const QString line = "[" + ShownName(name) + "]   Real size";
        // A temporary Label supplies the default label font for the layout check.
        const QString fault = testsupport::PathLineFault(line, Label().font());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // A path shows each of its names so.
        QCOMPARE(ShownPath("/tmp/" + name + "/" + name),
                 "/tmp/" + ShownName(name) + "/" + ShownName(name));
    }

    // UpDownArrows is a fixed 13 by 23 widget with two child buttons named Up and Down. Neither
    // the widget nor its buttons take focus, so clicking them leaves focus where it was, and each
    // click emits exactly one signal.
    void arrowsRaiseUpAndDownWithoutFocus() {
        UpDownArrows arrows;
        QCOMPARE(arrows.size(), QSize(13, 23));
        QCOMPARE(arrows.focusPolicy(), Qt::NoFocus);
        int up = 0, down = 0;
        connect(&arrows, &UpDownArrows::Up, [&] { ++up; });
        connect(&arrows, &UpDownArrows::Down, [&] { ++down; });
        // The buttons are found by object name, so renaming them breaks this lookup.
        auto* upButton = arrows.findChild<QToolButton*>("Up");
        auto* downButton = arrows.findChild<QToolButton*>("Down");
        QVERIFY(upButton && downButton);
        QCOMPARE(upButton->focusPolicy(), Qt::NoFocus);
        upButton->click();
        downButton->click();
        downButton->click();
        QCOMPARE(up, 1);
        QCOMPARE(down, 2);
    }
};

// The test main macro runs TestControls, and the .moc include compiles the meta-object code that
// Q_OBJECT needs for a class declared in a .cpp file.
LUMIVANE_TEST_MAIN(TestControls)
#include "tst_controls.moc"
