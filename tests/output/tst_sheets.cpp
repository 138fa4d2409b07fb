// The contact-sheet rules as numbers: the grid, the page count, the preview canvas's shape, the
// printed cell, a picture's place and caption, and the page walk with its printing range.
#include "output/ContactGrid.h"
#include "output/SheetLayout.h"
#include "output/SheetWalk.h"
#include "support/TestMain.h"
#include "support/TextFit.h"

#include <QFontMetrics>
#include <QScopeGuard>
#include <QSet>

using namespace output;

namespace {

// Records what the walk draws, page by page.
struct Recorder : SheetSurface {
    int page = 1;
    int newPages = 0;
    QList<QPair<int, QRect>> pictures; // page, where
    QList<QPair<QString, QPoint>> captions;
    QList<int> drawnWidths; // picture widths, to tell which picture was drawn
    void DrawPicture(const QImage& p, const QRect& target) override {
        pictures.append({page, target});
        drawnWidths.append(p.width());
    }
    int TextWidth(const QString& text) override { return 6 * int(text.size()); }
    void DrawCaption(const QString& text, int x, int y, int) override {
        captions.append({text, QPoint(x, y)});
    }
    void NextPage() override {
        ++page;
        ++newPages;
    }
};

// Records 0..n-1; record i renders as a picture (10 + i) wide, so the drawing tells which it was.
SheetSource Source(const QList<bool>& checked, QSet<int> unreadable = {}) {
    SheetSource s;
    s.count = [checked] { return int(checked.size()); };
    s.checked = [checked](int i) { return checked.at(i); };
    s.render = [unreadable](int i) {
        if (unreadable.contains(i)) return QImage();
        QImage p(10 + i, 5, QImage::Format_RGB32);
        p.fill(Qt::red);
        return p;
    };
    s.caption = [](int i) { return QString("F:%1.jpg").arg(i); };
    s.names = [] { return false; };
    return s;
}

// One column and two rows: two cells per page.
SheetJob TwoPerPage(int first = 1, int last = 1000) {
    SheetJob job;
    job.grid = ContactGrid::Compute(100, 200, 100, 100);
    job.box = 100;
    job.firstPage = first;
    job.lastPage = last;
    return job;
}

} // namespace

class TestSheets : public QObject {
    Q_OBJECT
    const QString LongFolder = "Very_long_folder_name_for_the_test";

private slots:
    void grid_data() {
        QTest::addColumn<QSize>("printable");
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QPoint>("gaps");
        QTest::addColumn<QPoint>("lastCell");
        QTest::newRow("560x780, 180")
            << QSize(560, 780) << QSize(180, 180) << 3 << 4 << QPoint(5, 12) << QPoint(375, 588);
        QTest::newRow("caption rows touch")
            << QSize(560, 780) << QSize(180, 195) << 3 << 4 << QPoint(5, 0) << QPoint(375, 585);
        QTest::newRow("wider than the page, centred")
            << QSize(560, 780) << QSize(600, 600) << 1 << 1 << QPoint(-20, 90) << QPoint(-20, 90);
        QTest::newRow("taller than the page")
            << QSize(783, 559) << QSize(100, 700) << 7 << 1 << QPoint(10, -70) << QPoint(670, -70);
        // The field accepts 0 pixels: taken as 1, so the counts stay finite.
        QTest::newRow("zero cell")
            << QSize(783, 559) << QSize(0, 0) << 783 << 559 << QPoint(0, 0) << QPoint(782, 558);
    }
    void grid() {
        QFETCH(QSize, printable);
        QFETCH(QSize, cell);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QPoint, gaps);
        QFETCH(QPoint, lastCell);
        const ContactGrid g = ContactGrid::Compute(printable.width(), printable.height(),
                                                   cell.width(), cell.height());
        QCOMPARE(g.Columns, columns);
        QCOMPARE(g.Rows, rows);
        QCOMPARE(QPoint(g.GapX, g.GapY), gaps);
        QCOMPARE(g.CellOrigin(1, 1), gaps);
        QCOMPARE(g.CellOrigin(columns, rows), lastCell);
    }

    void pageCount_data() {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("pages");
        for (const auto& [n, p] : {std::pair{0, 0}, {1, 1}, {12, 1}, {13, 2}, {24, 2}, {25, 3}})
            QTest::addRow("%d pictures", n) << n << p;
    }
    void pageCount() {
        QFETCH(int, pictures);
        QFETCH(int, pages);
        const ContactGrid g = ContactGrid::Compute(560, 780, 180, 180); // 12 cells
        QCOMPARE(g.PageCount(pictures), pages);
    }

    void previewCanvas_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("printable");
        QTest::addColumn<QRect>("canvas");
        // Band from y 100, from x 263 to 369: 106 wide.
        QTest::newRow("portrait 500x670") << 1 << QSize(500, 670) << QRect(266, 100, 100, 134);
        QTest::newRow("landscape 1000x660") << 2 << QSize(1000, 660) << QRect(263, 132, 106, 69);
        QTest::newRow("other values are landscape")
            << 0 << QSize(783, 559) << QRect(263, 129, 106, 75);
    }
    void previewCanvas() {
        QFETCH(int, orientation);
        QFETCH(QSize, printable);
        QFETCH(QRect, canvas);
        QCOMPARE(
            PreviewCanvasRect(orientation, printable.width(), printable.height(), 100, 263, 369),
            canvas);
    }
    void previewLandscapeBand() {
        // 100 wide in the band: 66 high, 34 below the band's top.
        QCOMPARE(PreviewCanvasRect(2, 1000, 660, 0, 0, 100), QRect(0, 34, 100, 66));
    }

    void previewCellAndWarning() {
        QCOMPARE(PreviewCellWidth(180, 554), 180);
        QCOMPARE(PreviewCellWidth(600, 554), 554);
        QVERIFY(!LimitedByPaper(554, 554));
        QVERIFY(LimitedByPaper(555, 554));
    }

    void printCell_data() {
        QTest::addColumn<bool>("fullSize");
        QTest::addColumn<double>("printSize");
        QTest::addColumn<QSize>("printable");
        QTest::addColumn<bool>("names");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("box");
        const int c = 11; // caption height
        QTest::newRow("contact 180, names")
            << false << 180.0 << QSize(559, 783) << true << 180 << 180 + c << 180;
        QTest::newRow("contact 180, no names")
            << false << 180.0 << QSize(559, 783) << false << 180 << 180 << 180;
        QTest::newRow("landscape 600 with names: one caption short, twice")
            << false << 600.0 << QSize(783, 559) << true << 600 << 559 - c << 559 - 2 * c;
        QTest::newRow("landscape 600 without names: still a caption short")
            << false << 600.0 << QSize(783, 559) << false << 600 << 559 - c << 559 - c;
        QTest::newRow("full size with names, portrait")
            << true << 142.0 << QSize(559, 783) << true << 554 << 554 + c << 554;
        QTest::newRow("wider than the page")
            << false << 900.0 << QSize(559, 2000) << false << 559 << 559 << 559;
    }
    void printCell() {
        QFETCH(bool, fullSize);
        QFETCH(double, printSize);
        QFETCH(QSize, printable);
        QFETCH(bool, names);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, box);
        const int maxSize = std::min(printable.width(), printable.height()) - 5;
        const PrintCell cell = PrintCellSize(fullSize, printSize, maxSize, printable.width(),
                                             printable.height(), 11, names);
        QCOMPARE(cell.width, width);
        QCOMPARE(cell.height, height);
        QCOMPARE(cell.box, box);
    }

    void pictureRect_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("wide 1.5") << QSize(1500, 1000) << QRect(10, 70, 300, 200);
        QTest::newRow("upright") << QSize(1000, 1500) << QRect(60, 20, 200, 300);
        QTest::newRow("square") << QSize(400, 400) << QRect(10, 20, 300, 300);
    }
    void pictureRect() {
        QFETCH(QSize, picture);
        QFETCH(QRect, rect);
        QCOMPARE(PictureRect(10, 20, 300, picture), rect);
    }

    void caption() {
        QCOMPARE(CaptionText("/home/ann/Summer/photo.jpg", "photo.jpg"),
                 QString("Summer:photo.jpg"));
        QCOMPARE(CaptionText("/photo.jpg", "photo.jpg"), QString(":photo.jpg"));
    }

    // A caption is one line naming the file that is there: a tab or a line break in a name
    // shows as its mark, never as a gap, a second line or nothing; a right-to-left name keeps
    // its order between the folder and the extension.
    void captionShowsNamesAsTheyAre_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("a tab") << "Summer" << "a\tb.jpg"
                               << "Summer:a\u2409b.jpg";
        QTest::newRow("a carriage return and a line feed")
            << "Summer" << "a\rb\nc.jpg"
            << "Summer:a\u240Db\u240Ac.jpg";
        QTest::newRow("in the folder's name") << "Sum\nmer\t2" << "photo.jpg"
                                              << "Sum\u240Amer\u24092:photo.jpg";
        QTest::newRow("a bidi override") << "Summer" << "x\u202Egpj.exe"
                                         << "Summer:x\uFFFDgpj.exe";
        QTest::newRow("a Hebrew name") << "Summer" << "שלום 1.jpg"
                                       << "Summer:\u2068שלום 1\u2069.jpg";
        QTest::newRow("an Arabic folder") << "صور" << "photo.jpg"
                                          << "\u2068صور\u2069:photo.jpg";
    }
    void captionShowsNamesAsTheyAre() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QCOMPARE(CaptionText("/home/ann/" + folder + "/" + name, name), caption);
    }

    // A caption wider than its box gives way as the information line does: the folder first,
    // from its front, so that a short name under a long folder is printed whole; only a name
    // that does not fit after "…:" gives up its middle.
    void captionGivesUpTheFolderFirst_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fitting"); // the caption as wide as the box
        const QString dots(QChar(0x2026));
        QTest::newRow("whole") << "short.jpg" << LongFolder + ":short.jpg";
        QTest::newRow("the folder's end") << "short.jpg" << dots + "for_the_test:short.jpg";
        QTest::newRow("the folder gone") << "short.jpg" << dots + ":short.jpg";
        QTest::newRow("the name's middle")
            << "a_long_picture_name.jpg" << dots + ":a_l" + dots + "me.jpg";
    }
    void captionGivesUpTheFolderFirst() {
        QFETCH(QString, name);
        QFETCH(QString, fitting);
        const QFont font = QApplication::font();
        const auto restore = qScopeGuard([&font] { QApplication::setFont(font); });
        QVERIFY2(testsupport::UseFixedFont(9), "DejaVu Sans (fonts-dejavu-core) is missing");
        const QFontMetrics fm(QApplication::font());
        QCOMPARE(CaptionText(fm, fm.horizontalAdvance(fitting),
                             "/home/ann/" + LongFolder + "/" + name, name),
                 fitting);
    }

    // Reading order, unchecked records taking no cell, one new page per full page.
    void walkOrder() {
        Recorder r;
        const int drawn = WalkSheets(TwoPerPage(), Source({true, false, true, true}), r);
        QCOMPARE(drawn, 3);
        QCOMPARE(r.drawnWidths, (QList<int>{10, 12, 13}));
        QCOMPARE(r.pictures.at(0), qMakePair(1, QRect(0, 25, 100, 50))); // centred in its box
        QCOMPARE(r.pictures.at(1).first, 1);
        QCOMPARE(r.pictures.at(1).second.top(), 129); // 12 by 5 in the cell below
        QCOMPARE(r.pictures.at(2).first, 2);
        QCOMPARE(r.newPages, 1);
    }

    void walkRange_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QList<bool>>("checked");
        QTest::addColumn<QList<int>>("drawnWidths");
        QTest::addColumn<int>("newPages");
        const QList<bool> eight(8, true); // four pages
        QTest::newRow("pages 2 to 3 of 4") << 2 << 3 << eight << QList<int>{12, 13, 14, 15} << 1;
        QTest::newRow("all pages")
            << 1 << 1000 << eight << QList<int>{10, 11, 12, 13, 14, 15, 16, 17} << 3;
        // No blank sheet past the job's end, also when unchecked records follow the last one.
        QTest::newRow("2 to beyond a two-page job")
            << 2 << 9 << QList<bool>{true, true, true, true, false, false} << QList<int>{12, 13}
            << 0;
        QTest::newRow("nothing checked")
            << 1 << 1000 << QList<bool>{false, false, false} << QList<int>{} << 0;
    }
    void walkRange() {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QList<bool>, checked);
        QFETCH(QList<int>, drawnWidths);
        QFETCH(int, newPages);
        Recorder r;
        WalkSheets(TwoPerPage(first, last), Source(checked), r);
        QCOMPARE(r.drawnWidths, drawnWidths);
        QCOMPARE(r.newPages, newPages);
    }

    // A picture that does not render keeps its cell empty and adds no blank sheet at the end.
    void walkUnreadablePicture() {
        Recorder r;
        WalkSheets(TwoPerPage(), Source({true, true, true}, {1}), r);
        QCOMPARE(r.drawnWidths, (QList<int>{10, 12}));
        QCOMPARE(r.pictures.at(1).first, 2);
        QCOMPARE(r.newPages, 1);
    }

    // The caption stands centred under the drawn picture, its baseline one caption height below.
    void walkCaption() {
        SheetJob job;
        job.grid = ContactGrid::Compute(320, 400, 300, 320);
        job.box = 300;
        job.captionHeight = 20;
        job.lastPage = 1;
        SheetSource s = Source({true});
        s.render = [](int) { return QImage(1500, 1000, QImage::Format_RGB32); };
        s.names = [] { return true; };
        Recorder r;
        WalkSheets(job, s, r);
        const QRect picture = r.pictures.at(0).second;
        QCOMPARE(picture.size(), QSize(300, 200));
        QCOMPARE(picture.top(), job.grid.GapY + 50);
        QCOMPARE(r.captions.at(0).first, QString("F:0.jpg"));
        const int width = 6 * 7;
        QCOMPARE(r.captions.at(0).second,
                 QPoint(job.grid.GapX + (300 - width) / 2, picture.bottom() + 1 + 20));
    }
};

LUMIVANE_TEST_MAIN(TestSheets)
#include "tst_sheets.moc"
