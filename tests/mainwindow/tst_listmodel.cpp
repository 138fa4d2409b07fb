// The picture list: rows and records kept in step through the row tags and the records' Tag,
// sorting by name (the program's own and a click on the name heading), reading tags back.
#include "app/Startup.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QHeaderView>
#include <QTimer>

using namespace platform;

namespace {

QStringList rowNames(const MW& mw) {
    QStringList names;
    for (int r = 0; r < mw.ListPict->ListCount(); ++r)
        names << mw.ListPict->Cell(r, 1);
    return names;
}

QList<int> rowTags(MW& mw) {
    QList<int> tags;
    for (int r = 0; r < mw.ListPict->ListCount(); ++r)
        tags << mw.GetCellTag(r, 0);
    return tags;
}

QList<int> recordTags() {
    QList<int> tags;
    for (const Image& image : Dizere::Pictures)
        tags << image.ImageData.Tag;
    return tags;
}

QList<int> selectedRows(const MW& mw) {
    QList<int> rows;
    for (int r = 0; r < mw.ListPict->ListCount(); ++r)
        if (mw.ListPict->Selected(r)) rows << r;
    return rows;
}

} // namespace

class TestListModel : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The list only needs the file's name and path; the size stands for what was read.
    int add(const QString& name, QSize size = QSize(40, 30)) {
        int index = -1;
        const int row =
            MW::instance().AddPictureToList(FolderItem(m_dir.filePath(name)), size, index);
        return row == index ? row : -1;
    }

    void clickHeading(int column) {
        QHeaderView* heading = MW::instance().ListPict->horizontalHeader();
        const QPoint at(heading->sectionViewportPosition(column) + 5, heading->height() / 2);
        QTest::mouseClick(heading->viewport(), Qt::LeftButton, {}, at);
    }

private slots:
    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        QVERIFY(testsupport::StartProgram());
    }

    void init() {
        MW& mw = MW::instance();
        mw.NbrImages = 0;
        Dizere::Pictures.clear();
        mw.ListPict->DeleteAllRows();
        mw.LastRow = 0;
    }

    void newRecord_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("mark");
        QTest::newRow("landscape") << QSize(1001, 1000) << "L";
        QTest::newRow("square") << QSize(1000, 1000) << "P";
        QTest::newRow("portrait") << QSize(30, 40) << "P";
    }
    void newRecord() {
        QFETCH(QSize, size);
        QFETCH(QString, mark);
        MW& mw = MW::instance();
        QCOMPARE(add("first.jpg"), 0);
        QCOMPARE(add("Zoë.jpg", size), 1);
        QCOMPARE(mw.NbrImages, 2);
        const Image& image = Dizere::Pictures.at(1);
        const Photographie& record = image.ImageData;
        QCOMPARE(image.SrcImageFolder, QDir::toNativeSeparators(m_dir.filePath("Zoë.jpg")));
        QCOMPARE(record.OriginalName, QString("Zoë.jpg"));
        QCOMPARE(record.NewName, QString("Zoë.jpg"));
        QCOMPARE(QSize(record.Width, record.Height), size);
        QCOMPARE(record.OriginalRwSh, double(size.width()) / size.height());
        QVERIFY(record.Selected);
        QVERIFY(!record.IfPictureChanged());
        QVERIFY(!record.ClippingDefined);
        QCOMPARE(record.Tag, 1);
        // The crop rectangle covers the whole picture on the canvas.
        QCOMPARE(QSize(record.ClipWidth, record.ClipHeight),
                 QSize(record.CurCanvasWidth, record.CurCanvasHeight));
        QVERIFY(testsupport::WaitShown());
        QVERIFY(record.CurCanvasWidth > 0 && record.CurCanvasHeight > 0);
        QCOMPARE(mw.ListPict->Cell(1, 0), QString(" "));
        QCOMPARE(mw.ListPict->Cell(1, 1), QString("Zoë.jpg"));
        QCOMPARE(mw.ListPict->Cell(1, 3), mark);
        QCOMPARE(mw.ListPict->CellTag(1, 0), QString("1"));
        QCOMPARE(mw.ListPict->CellType(1, 0), int(Listbox::TypeCheckBox));
        QVERIFY(mw.ListPict->CellCheck(1, 0));
    }

    void sortKeepsRowsAndRecordsInStep() {
        MW& mw = MW::instance();
        add("B.jpg");
        add("C.jpg", QSize(30, 40));
        add("A.jpg");
        QCOMPARE(recordTags(), QList<int>({0, 1, 2}));
        Dizere::Pictures[1].ImageData.Selected = false;
        mw.LastRow = 0; // B is current

        mw.SortList();
        QCOMPARE(rowNames(mw), QStringList({"A.jpg", "B.jpg", "C.jpg"}));
        QCOMPARE(rowTags(mw), QList<int>({2, 0, 1}));
        QCOMPARE(recordTags(), QList<int>({1, 2, 0}));
        QCOMPARE(mw.LastRow, 1);
        QCOMPARE(selectedRows(mw), QList<int>({1}));
        QVERIFY(mw.ListPict->CellCheck(0, 0));
        QVERIFY(!mw.ListPict->CellCheck(2, 0));
        QCOMPARE(mw.ListPict->Cell(2, 3), QString("P"));
        QCOMPARE(mw.ListPict->Cell(0, 3), QString("L"));

        // A later picture is appended whatever its name, until the next sort.
        QCOMPARE(add("0.jpg"), 3);
        QCOMPARE(rowNames(mw).last(), QString("0.jpg"));
        QCOMPARE(mw.LastRow, 1);
        mw.SortList();
        QCOMPARE(rowNames(mw), QStringList({"0.jpg", "A.jpg", "B.jpg", "C.jpg"}));
        QCOMPARE(mw.LastRow, 2);
    }

    // A picture put at its place while a folder is read: the records and rows from there move
    // down by one, and every row and record still names the other.
    void insertedPictureTakesItsPlace_data() {
        QTest::addColumn<int>("position");
        QTest::newRow("first") << 0;
        QTest::newRow("between") << 1;
        QTest::newRow("last") << 2;
    }
    void insertedPictureTakesItsPlace() {
        QFETCH(int, position);
        MW& mw = MW::instance();
        add("B.jpg");
        add("D.jpg");
        QStringList names{"B.jpg", "D.jpg"};
        names.insert(position, "new.jpg");
        QCOMPARE(
            mw.InsertPictureInList(position, FolderItem(m_dir.filePath("new.jpg")), QSize(30, 40)),
            position);
        QCOMPARE(mw.NbrImages, 3);
        QStringList records;
        for (const Image& image : Dizere::Pictures)
            records << image.ImageData.NewName;
        QCOMPARE(records, names);
        QCOMPARE(rowNames(mw), names);
        QCOMPARE(rowTags(mw), QList<int>({0, 1, 2}));
        QCOMPARE(recordTags(), QList<int>({0, 1, 2}));
        QVERIFY(mw.ListPict->CellCheck(position, 0));
        QCOMPARE(mw.ListPict->Cell(position, 3), QString("P"));
    }

    void headingSortKeepsTheCurrentPicture() {
        MW& mw = MW::instance();
        for (const char* name : {"B.jpg", "C.jpg", "A.jpg"})
            add(name);
        mw.SortList();
        mw.LastRow = 0; // A
        mw.ListPict->SetSelected(0, true);

        // The check and mark headings do not sort.
        for (int column : {0, 3}) {
            clickHeading(column);
            QCOMPARE(rowNames(mw), QStringList({"A.jpg", "B.jpg", "C.jpg"}));
        }
        // The name heading sorts the other way, then back.
        const QList<QStringList> orders{{"C.jpg", "B.jpg", "A.jpg"}, {"A.jpg", "B.jpg", "C.jpg"}};
        const QList<int> currentRows{2, 0};
        for (int click = 0; click < 2; ++click) {
            clickHeading(1);
            QCOMPARE(rowNames(mw), orders.at(click));
            QCOMPARE(mw.LastRow, currentRows.at(click));
            QCOMPARE(selectedRows(mw), QList<int>({mw.LastRow}));
            QCOMPARE(Dizere::Pictures.at(mw.GetCellTag(mw.LastRow, 0)).ImageData.NewName,
                     QString("A.jpg"));
            for (int r = 0; r < 3; ++r)
                QCOMPARE(Dizere::Pictures.at(mw.GetCellTag(r, 0)).ImageData.Tag, r);
            // A rebuild from the records keeps the order the user chose.
            mw.BuildPictList();
            QCOMPARE(rowNames(mw), orders.at(click));
            QCOMPARE(selectedRows(mw), QList<int>({mw.LastRow}));
        }
    }

    void emptyList() {
        MW& mw = MW::instance();
        mw.LastRow = 5;
        mw.BuildPictList();
        mw.SortList();
        mw.RestoreListPict();
        QCOMPARE(mw.ListPict->ListCount(), 0);
        QCOMPARE(mw.LastRow, 5);
        QCOMPARE(mw.SearchIndex(3), 0);
    }

    void tagsReadBack() {
        MW& mw = MW::instance();
        for (const char* name : {"B.jpg", "C.jpg", "A.jpg"})
            add(name);
        mw.SortList();
        QCOMPARE(mw.SearchIndex(0), 1);
        QCOMPARE(mw.SearchIndex(2), 0);
        QCOMPARE(mw.SearchIndex(7), 0); // no row carries it
        // Lost rows come back from the records at the next read of a tag.
        mw.ListPict->DeleteAllRows();
        QCOMPARE(mw.GetCellTag(2, 0), 1);
        QCOMPARE(rowNames(mw), QStringList({"A.jpg", "B.jpg", "C.jpg"}));
        // A tag without a number, and a row that does not exist, read as picture 0.
        mw.ListPict->SetCellTag(1, 0, "x");
        QCOMPARE(mw.GetCellTag(1, 0), 0);
        QCOMPARE(mw.GetCellTag(9, 0), 0);
    }
};

LUMIVANE_TEST_MAIN(TestListModel)
#include "tst_listmodel.moc"
