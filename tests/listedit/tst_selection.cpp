// The batch's check marks: the count line, checking all or none, the snapshot, moving between
// checked rows, and checking the changed pictures or the pictures named by words.
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "listedit/DlgSearch.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace platform;

namespace {

// Sorted by name, the rows follow this order; the shown picture's grey level is 10 * (k + 1),
// k its place here.
const QStringList Names = {"apple01.png",  "apple09.jpg", "apple_banana04.png", "Banana02.png",
                           "cherry03.png", "date05.png",  "ELDER06.png",        "fig07.png",
                           "grape08.png",  "kiwi10.png"};

MW& mw() {
    return MW::instance();
}

// Finds the record through the tag stored in column 0, not through the row index, so a row's
// record stays its picture's record after the list is sorted.
Photographie& RecordOfRow(int row) {
    return Dizere::Pictures[mw().GetCellTag(row, 0)].ImageData;
}

// Scans the name column from the top and returns -1 when no row shows that name.
int RowOf(const QString& name) {
    for (int r = 0; r < mw().ListPict->ListCount(); ++r)
        if (mw().ListPict->Cell(r, 1) == name) return r;
    return -1;
}

// The checked names in row order; fails the test when a box and its record disagree.
QStringList CheckedNames() {
    // The checked names are gathered in row order, so after a descending sort they come out
    // reversed.
    QStringList names;
    for (int r = 0; r < mw().ListPict->ListCount(); ++r) {
        const bool box = mw().ListPict->CellCheck(r, 0);
        if (box != RecordOfRow(r).Selected)
            return {"box and mark differ at row " + QString::number(r)};
        if (box) names << mw().ListPict->Cell(r, 1);
    }
    return names;
}

// Sets both the box and the record's mark, so CheckedNames sees them agree. It does not recount,
// so callers run NumberOfSelected when the count line matters.
void CheckOnly(const QList<int>& rows) {
    for (int r = 0; r < mw().ListPict->ListCount(); ++r) {
        mw().ListPict->SetCellCheck(r, 0, rows.contains(r));
        RecordOfRow(r).Selected = rows.contains(r);
    }
}

void MakeCurrent(int row) {
    // Clears the old current row's highlight before LastRow moves, so only one row stays
    // highlighted.
    mw().ListPict->SetSelected(mw().LastRow, false);
    mw().LastRow = row;
    mw().ListPict->SetSelected(row, true);
    mw().ShowPicture(mw().GetCellTag(row, 0));
}

// The pictures are flat greys, so the red value of the centre pixel gives the row shown: row 4
// reads 50.
int ShownLevel() {
    const QImage& shown = mw().MyCanvas->Backdrop();
    return qRed(shown.pixel(shown.width() / 2, shown.height() / 2));
}

// Always ten pictures, because initTestCase reads exactly the ten files in Names.
QString CountLine(int checked) {
    return QString("10 pictures(s)/%1 selected").arg(checked);
}

} // namespace

// Every slot works on the single folder read in initTestCase. init restores the same starting
// checks before each slot, so the slots do not depend on their order.
class TestSelection : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Counts calls to the beep hook. init zeroes it, so each data row sees only its own beeps.
    int m_beeps = 0;

private slots:
    void initTestCase() {
        for (int k = 0; k < Names.size(); ++k) {
            QImage picture(40, 30, QImage::Format_RGB32);
            // The grey level is 10 * (k + 1), which is what ShownLevel reads back. Quality 100
            // matters for apple09.jpg, the only lossy file.
            picture.fill(qRgb(10 * (k + 1), 10 * (k + 1), 10 * (k + 1)));
            QVERIFY(picture.save(m_dir.filePath(Names[k]), nullptr, 100));
        }
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        // Replaces the real beep with a counter, so nextAndPrevious can compare how many beeps a
        // move caused.
        hooks().beep = [this] { ++m_beeps; };
        ModalScript script;
        Startup::Start();
        mw().TimerLaunch->stop();

        // No picture yet: the recount finds none.
        QCOMPARE(mw().NumberOfSelected(), 0);
        QCOMPARE(mw().STNbrPict->text(), QString("0 pictures(s)/0 selected"));

        // Answers the folder dialog with the temporary directory, so DoSelectSourceFolder reads
        // the ten files with no real dialog.
        script.expectFolder(m_dir.path());
        mw().DoSelectSourceFolder();
        QVERIFY(script.done());
        QCOMPARE(mw().NbrImages, 10);
        // The rows match Names, which shows the sort ignores case: Banana02 and ELDER06 fall among
        // the lower-case names.
        for (int k = 0; k < Names.size(); ++k)
            QCOMPARE(mw().ListPict->Cell(k, 1), Names[k]);
        // Stopped once the folder is read, so the timer does not fire between tests.
        mw().TimerColor->stop();
    }

    void init() {
        for (Image& image : Dizere::Pictures)
            image.ImageData.FlipHor = false;
        CheckOnly({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        // Refreshes the count line and NbrSelectedPictures, because CheckOnly only sets the boxes
        // and marks.
        mw().NumberOfSelected();
        MakeCurrent(0);
        m_beeps = 0;
    }

    // The popup acts on a press, before it opens, so choosing the item it shows still acts.
    void popupChecksAllOrNone() {
        QComboBox* popup = mw().PPMenuSelection;
        popup->setEnabled(true);
        // Index 1 unchecks every row. A change of index acts on its own, with no press.
        popup->setCurrentIndex(1);
        QCOMPARE(CheckedNames(), QStringList());
        QCOMPARE(mw().STNbrPict->text(), CountLine(0));
        QCOMPARE(mw().NbrSelectedPictures, 0);

        // Put back to index 0 without a press, so the click below picks the item already shown.
        popup->setCurrentIndex(0);
        CheckOnly({3, 4});
        mw().NumberOfSelected();
        // Rows 3 and 4 alone are checked, yet a press on the popup checks all ten, so the act
        // comes on the press and not on a change of index.
        QTest::mouseClick(popup, Qt::LeftButton);
        // Closes the popup the click opened, so it does not stay open into later tests.
        popup->hidePopup();
        QCOMPARE(CheckedNames(), Names);
        QCOMPARE(mw().STNbrPict->text(), CountLine(10));

        CheckOnly({3, 4});
        // Only the count of two checks is compared, so rows 3 and 4 still count two.
        mw().MakeSelection(2);
        QCOMPARE(CheckedNames().size(), 2);
    }

    // Marks come back by picture and boxes by the row each picture now has.
    void restoreFollowsTheSort() {
        CheckOnly({1, 3, 8});
        const QStringList kept = CheckedNames();
        mw().StoreSelected();
        // The sort is by the name column. After the sort the last name in Names is on row 0.
        mw().ListPict_SortColumn(1); // descending now
        QCOMPARE(mw().ListPict->Cell(0, 1), Names.last());
        // Checking every row between the store and the restore shows that the restore also clears
        // boxes, not only sets them.
        mw().SetSelected(true);
        mw().ResetSelected();
        QStringList back = CheckedNames();
        std::reverse(back.begin(), back.end());
        QCOMPARE(back, kept);
        // A count line of 3 shows that ResetSelected recounts after it applies the snapshot.
        QCOMPARE(mw().STNbrPict->text(), CountLine(3));
        mw().ListPict_SortColumn(1); // ascending again
        QCOMPARE(CheckedNames(), kept);

        // A snapshot of another set of pictures is not applied, and nothing is recounted.
        mw().StoreSelected();
        // One entry fewer than the list has pictures: ResetSelected leaves the marks alone, so
        // they stay cleared by SetSelected(false), and the count line still says 3.
        mw().WasSelectedPict.pop_back();
        mw().SetSelected(false);
        mw().ResetSelected();
        QCOMPARE(CheckedNames(), QStringList());
        QCOMPARE(mw().STNbrPict->text(), CountLine(3));
    }

    // Each row checks some rows, makes one current, moves once, then checks where the move landed
    // and how many beeps it made.
    void nextAndPrevious_data() {
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("step"); // 1 next, -1 previous, 0 first checked
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("beeps");
        QTest::newRow("next: none below") << QList<int>{0, 2, 5} << 5 << 1 << 5 << 1;
        QTest::newRow("previous") << QList<int>{0, 2, 5} << 5 << -1 << 2 << 0;
        QTest::newRow("next from the last row") << QList<int>{9} << 9 << 1 << 9 << 0;
        // Previous wraps around: from row 0 with 0 and 7 checked it goes to 7 without a beep. Next
        // does not wrap: from row 4 with 0 and 2 checked it beeps and stays.
        QTest::newRow("previous from row 0") << QList<int>{0, 7} << 0 << -1 << 7 << 0;
        QTest::newRow("next does not wrap") << QList<int>{0, 2} << 4 << 1 << 4 << 1;
        QTest::newRow("first checked") << QList<int>{6, 8} << 2 << 0 << 6 << 0;
        QTest::newRow("first: none") << QList<int>{} << 3 << 0 << 3 << 0;
        QTest::newRow("next: none") << QList<int>{} << 3 << 1 << 3 << 1;
        QTest::newRow("previous: none") << QList<int>{} << 3 << -1 << 3 << 1;
    }
    void nextAndPrevious() {
        QFETCH(QList<int>, checked);
        QFETCH(int, from);
        QFETCH(int, step);
        QFETCH(int, to);
        QFETCH(int, beeps);
        CheckOnly(checked);
        MakeCurrent(from);
        // Clearing the backdrop first lets the check below tell whether the move showed a picture
        // at all.
        mw().MyCanvas->SetBackdrop(QImage());
        if (step > 0)
            mw().GetNextPicture();
        else if (step < 0)
            mw().GetPreviousPicture();
        else
            mw().GetFirstSelectedPicture();
        QCOMPARE(m_beeps, beeps);
        QCOMPARE(mw().LastRow, to);
        // The list's own index must follow LastRow, so the highlight moves with the current row.
        QCOMPARE(mw().ListPict->ListIndex(), to);
        // A move shows the picture again, even when it finds the current row itself.
        if (beeps == 0 && !checked.isEmpty())
            QCOMPARE(ShownLevel(), 10 * (to + 1));
        else
            QVERIFY(mw().MyCanvas->Backdrop().isNull());
    }

    void changedPictures_data() {
        QTest::addColumn<QList<int>>("flipped");
        QTest::addColumn<QList<int>>("cropped");
        QTest::addColumn<bool>("report");
        QTest::addColumn<QString>("message");
        // current is where the current row ends up. With flips at 8 and 4 it becomes row 4, the
        // first changed row in row order. With no change it stays on row 7.
        QTest::addColumn<int>("current");
        QTest::newRow("two, reported")
            << QList<int>{8, 4} << QList<int>{} << true << " pictures are changed" << 4;
        QTest::newRow("two, quiet") << QList<int>{8, 4} << QList<int>{} << false << "" << 4;
        QTest::newRow("one, the current one")
            << QList<int>{7} << QList<int>{} << true << " pictures are changed" << 7;
        QTest::newRow("a crop is no change")
            << QList<int>{} << QList<int>{2} << true << "No picture has changed." << 7;
        QTest::newRow("none, quiet") << QList<int>{} << QList<int>{} << false << "" << 7;
    }
    void changedPictures() {
        QFETCH(QList<int>, flipped);
        QFETCH(QList<int>, cropped);
        QFETCH(bool, report);
        QFETCH(QString, message);
        QFETCH(int, current);
        MakeCurrent(7);
        for (int row : flipped)
            RecordOfRow(row).FlipHor = true;
        for (int row : cropped) {
            // A crop with a width of 10 marks the record as clipped, and the crop row expects that
            // not to count as a change.
            RecordOfRow(row).ClippingDefined = true;
            RecordOfRow(row).ClipWidth = 10;
        }
        ModalScript script;
        // A box is queued only when one should appear. A quiet run, or a box that was not asked
        // for, fails script.done().
        if (!message.isEmpty()) script.expectMessage(AnswerOk);
        mw().GetListModified(report);
        QVERIFY(script.done());
        if (!message.isEmpty()) {
            // The number of changed pictures begins the text only when some row changed: two flips
            // give "2 pictures are changed".
            const QString prefix = flipped.isEmpty() ? "" : QString::number(flipped.size());
            QCOMPARE(script.requests().first().text, prefix + message);
            QCOMPARE(script.requests().first().code, int(MsgNote));
            QCOMPARE(script.requests().first().title, ZuvadBasic::Information);
        }
        QStringList expected;
        for (int row = 0; row < Names.size(); ++row)
            if (flipped.contains(row)) expected << Names[row];
        QCOMPARE(CheckedNames(), expected);
        // init checked all ten rows, so this shows that only the changed pictures stay checked.
        QCOMPARE(mw().STNbrPict->text(), CountLine(int(flipped.size())));
        QCOMPARE(mw().LastRow, current);
        QCOMPARE(mw().ListPict->ListIndex(), current);
        // Reset by hand, because init clears only FlipHor.
        for (int row : cropped)
            RecordOfRow(row).ClippingDefined = false;
    }

    void wordsInNames_data() {
        QTest::addColumn<QString>("include");
        QTest::addColumn<QString>("exclude");
        QTest::addColumn<QList<int>>("rows");
        // Words are split at commas and trimmed, then matched, ignoring case, anywhere in the
        // whole name including its extension. Any excluded word drops a name. No include words
        // means every name qualifies.
        const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("empty: all") << ""
                                    << "" << all;
        QTest::newRow("blanks: all") << "   "
                                     << "" << all;
        QTest::newRow("two words, trimmed") << " cherry , kiwi "
                                            << "" << QList<int>{4, 9};
        QTest::newRow("case ignored") << "BANANA"
                                      << "" << QList<int>{2, 3};
        QTest::newRow("lower finds capitals") << "elder"
                                              << "" << QList<int>{6};
        // apple_banana04 holds both words and is dropped, which leaves rows 0 and 1.
        QTest::newRow("exclude wins") << "apple"
                                      << "banana" << QList<int>{0, 1};
        QTest::newRow("only excluded") << ""
                                       << "apple,fig" << QList<int>{3, 4, 5, 6, 8, 9};
        QTest::newRow("extension") << "JPG"
                                   << "" << QList<int>{1};
        QTest::newRow("none qualifies") << "zzz"
                                        << "" << QList<int>{};
        // The empty piece after the comma matches nothing more: the result is still the three
        // apple names.
        QTest::newRow("stray comma includes nothing more") << "apple,"
                                                           << "" << QList<int>{0, 1, 2};
        QTest::newRow("stray comma excludes nothing more")
            << ""
            << ",fig" << QList<int>{0, 1, 2, 3, 4, 5, 6, 8, 9};
    }
    void wordsInNames() {
        QFETCH(QString, include);
        QFETCH(QString, exclude);
        QFETCH(QList<int>, rows);
        // Nothing is checked at the start and row 5 is current, so a search that finds nothing
        // leaves LastRow at 5.
        CheckOnly({});
        MakeCurrent(5);
        ModalScript script;
        script.expectDialog([&](QDialog* d) {
            auto* search = static_cast<DlgSearch*>(d);
            // The dialog opens with the focus in the include field.
            QCOMPARE(search->focusWidget(), static_cast<QWidget*>(search->EFWordsToSearch));
            search->EFWordsToSearch->setText(include);
            search->EFWordsToExclude->setText(exclude);
            search->PBOk->click();
        });
        mw().SelectByNames();
        QVERIFY(script.done());
        QStringList expected;
        for (int row : rows)
            expected << Names[row];
        QCOMPARE(CheckedNames(), expected);
        QCOMPARE(mw().STNbrPict->text(), CountLine(int(rows.size())));
        // The current row moves to the first checked row: " cherry , kiwi " makes row 4 current.
        QCOMPARE(mw().LastRow, rows.isEmpty() ? 5 : rows.first());
        // The words are kept as typed, spaces included, so the next showing of the dialog starts
        // with them.
        QCOMPARE(ZuvadResize::SearchWord, include);
        QCOMPARE(ZuvadResize::ExcludedWord, exclude);
    }

    // Cancel forgets the edit: the marks stay and the next showing has the words of the last Ok.
    void searchCancelled() {
        // Preset words stand in for those of an earlier Ok. The spaces check that the field shows
        // them untrimmed.
        ZuvadResize::SearchWord = " apple ";
        ZuvadResize::ExcludedWord = "fig";
        CheckOnly({3});
        ModalScript script;
        script.expectDialog([](QDialog* d) {
            auto* search = static_cast<DlgSearch*>(d);
            QCOMPARE(search->EFWordsToSearch->text(), QString(" apple "));
            search->EFWordsToSearch->setText("kiwi");
            search->EFWordsToExclude->setText("date");
            search->PBCancel->click();
        });
        script.expectDialog([](QDialog* d) {
            auto* search = static_cast<DlgSearch*>(d);
            QCOMPARE(search->EFWordsToSearch->text(), QString(" apple "));
            QCOMPARE(search->EFWordsToExclude->text(), QString("fig"));
            // Closing the second showing must also leave the words and marks as they were.
            d->close(); // the close box answers as Cancel does
        });
        mw().SelectByNames();
        // Cancel leaves the marks alone, so row 3 alone stays checked.
        QCOMPARE(CheckedNames(), QStringList{Names[3]});
        mw().SelectByNames();
        QCOMPARE(CheckedNames(), QStringList{Names[3]});
        QVERIFY(script.done());
        // The edited "kiwi" was never stored.
        QCOMPARE(ZuvadResize::SearchWord, QString(" apple "));
    }
};

LUMIVANE_TEST_MAIN(TestSelection)
#include "tst_selection.moc"
