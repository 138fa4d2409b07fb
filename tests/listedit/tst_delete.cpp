// Deleting the current picture's file after the yes/no question: the neighbour becomes current,
// rows and records are renumbered together, and every other picture keeps its check mark.
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "listedit/DialogYesNo.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/FileOps.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <cerrno>

using namespace platform;

namespace {

MW& mw() {
    return MW::instance();
}

// Names in row order once sorted; picture k is grey 20 * (k + 1), so the canvas tells which.
const QStringList Names = {"a.png", "b.png", "c.png", "d.png", "e.png"};

int ShownLevel() {
    if (!testsupport::WaitShown()) return -1;
    const QImage& shown = mw().MyCanvas->Backdrop();
    return qRed(shown.pixel(shown.width() / 2, shown.height() / 2));
}

// Every row names its record and every record its row; the snapshot matches the records.
bool Consistent() {
    if (mw().NbrImages != Dizere::Pictures.size()) return false;
    if (mw().ListPict->ListCount() != mw().NbrImages) return false;
    if (mw().WasSelectedPict.size() != size_t(Dizere::Pictures.size())) return false;
    for (int r = 0; r < mw().ListPict->ListCount(); ++r) {
        const int i = mw().GetCellTag(r, 0);
        const Image& image = Dizere::Pictures.at(i);
        if (image.ImageData.Tag != r) return false;
        if (mw().ListPict->Cell(r, 1) != QFileInfo(image.SrcImageFolder).fileName()) return false;
        if (mw().ListPict->CellCheck(r, 0) != image.ImageData.Selected) return false;
    }
    return true;
}

using testsupport::CheckedNames;
using testsupport::RowNames;

void MakeCurrent(int row) {
    mw().ListPict->SetSelected(mw().LastRow, false);
    mw().LastRow = row;
    mw().ListPict->SetSelected(row, true);
    mw().ShowPicture(mw().GetCellTag(row, 0));
    QVERIFY(testsupport::WaitShown());
}

} // namespace

class TestDelete : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_clicks = 0;

    // A fresh folder of count pictures, read, with the given rows unchecked.
    void load(int count, const QList<int>& unchecked) {
        m_dir = std::make_unique<QTemporaryDir>();
        // Written in reverse, so the read order (the records' indexes) need not be the row order.
        for (int k = count - 1; k >= 0; --k) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(qRgb(20 * (k + 1), 20 * (k + 1), 20 * (k + 1)));
            QVERIFY(picture.save(m_dir->filePath(Names[k])));
        }
        ModalScript script;
        script.expectFolder(m_dir->path());
        mw().DoSelectSourceFolder();
        QVERIFY(script.done());
        QCOMPARE(RowNames(), Names.mid(0, count));
        for (int row : unchecked) {
            mw().ListPict->SetCellCheck(row, 0, false);
            Dizere::Pictures[mw().GetCellTag(row, 0)].ImageData.Selected = false;
        }
        mw().NumberOfSelected();
        mw().TimerColor->stop();
    }

private slots:
    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        hooks().click = [this](const QString&) { ++m_clicks; };
        QVERIFY(testsupport::UseShippedResources());
        ModalScript script;
        Startup::Start();
        mw().TimerLaunch->stop();
    }

    void cleanup() { clearFileFailures(); } // one not taken must not reach the next test

    void yesDeletes_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("unchecked");
        QTest::addColumn<QStringList>("checkedAfter");
        QTest::addColumn<int>("currentAfter");
        QTest::newRow("middle row")
            << 5 << 1 << QList<int>{2, 4} << QStringList{"a.png", "d.png"} << 1;
        QTest::newRow("last row") << 5 << 4 << QList<int>{0}
                                  << QStringList{"b.png", "c.png", "d.png"} << 3;
        QTest::newRow("second to last")
            << 5 << 3 << QList<int>{} << QStringList{"a.png", "b.png", "c.png", "e.png"} << 3;
        QTest::newRow("the only picture") << 1 << 0 << QList<int>{} << QStringList{} << -1;
    }
    void yesDeletes() {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(QList<int>, unchecked);
        QFETCH(QStringList, checkedAfter);
        QFETCH(int, currentAfter);
        load(count, unchecked);
        MakeCurrent(current);
        const QString victim = Names[current];
        QStringList rowsAfter = Names.mid(0, count);
        rowsAfter.removeAt(current);
        mw().TimerYoda->stop();
        m_clicks = 0;

        ModalScript script;
        script.expectDialog([](QDialog* d) { static_cast<DialogYesNo*>(d)->PBOk->click(); });
        mw().DeleteThisRow();
        QVERIFY(script.done());
        QCOMPARE(script.requests().first().title, QString("Warning !"));
        QCOMPARE(DialogYesNo::instance().Label1->text(),
                 QString("Caution, you will delete the original picture.\nWant to continue ?\n") +
                     victim);

        QVERIFY(!DialogYesNo::instance().BevelButton1->icon().isNull());
        QCOMPARE(m_clicks, 1);
        QVERIFY(!QFile::exists(m_dir->filePath(victim)));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), count - 1);
        QCOMPARE(RowNames(), rowsAfter);
        QVERIFY(Consistent());
        QCOMPARE(CheckedNames(), checkedAfter);
        QCOMPARE(mw().LastRow, currentAfter);
        QCOMPARE(mw().STNbrPict->text(),
                 QString("%1 pictures(s)/%2 selected").arg(count - 1).arg(checkedAfter.size()));
        QCOMPARE(mw().NbrSelectedPictures, checkedAfter.size());
        if (currentAfter >= 0) {
            QCOMPARE(mw().ListPict->ListIndex(), currentAfter);
            const int k = Names.indexOf(rowsAfter[currentAfter]);
            QCOMPARE(ShownLevel(), 20 * (k + 1));
            QVERIFY(!mw().TimerYoda->isActive());
        } else {
            QCOMPARE(mw().NbrImages, 0);
            QVERIFY(mw().TimerYoda->isActive());
            QVERIFY(testsupport::WaitShown());
            QVERIFY(mw().MyCanvas->isVisible());
            // The placeholder, never the deleted picture, is left on the canvas, and the
            // information line no longer names it.
            const QImage shown = mw().MyCanvas->Backdrop();
            mw().EraseCanvas();
            QVERIFY(testsupport::WaitShown());
            QCOMPARE(shown, mw().MyCanvas->Backdrop());
            QVERIFY(testsupport::WaitShown());
            QCOMPARE(mw().LabelPictInfos->text(), QString());
        }
    }

    // A file the system keeps: a box names it and tells why; the picture stays current and
    // checked as it was, nothing leaves the list, and no click plays.
    void refusedDeleteIsReported_data() {
        QTest::addColumn<int>("error");
        QTest::newRow("no permission") << EACCES;
        QTest::newRow("immutable") << EPERM;
        QTest::newRow("busy") << EBUSY;
    }
    void refusedDeleteIsReported() {
        QFETCH(int, error);
        load(5, {3});
        MakeCurrent(2);
        const QStringList checked = CheckedNames();
        const QString line = mw().STNbrPict->text();
        m_clicks = 0;
        failNext(FileOp::Remove, error);
        ModalScript script;
        script.expectDialog([](QDialog* d) { static_cast<DialogYesNo*>(d)->PBOk->click(); });
        script.expectMessage(AnswerOk);
        mw().DeleteThisRow();
        QVERIFY(script.done());
        const ModalRequest& box = script.requests().at(1);
        QCOMPARE(box.text, ZuvadResize::StrNotDeleted + "\nc.png\n" + SystemErrorText(error));
        QCOMPARE(box.code, int(MsgCautionOk));
        QCOMPARE(box.title, QString("Warning !"));

        QVERIFY(QFile::exists(m_dir->filePath("c.png")));
        QCOMPARE(RowNames(), Names);
        QVERIFY(Consistent());
        QCOMPARE(CheckedNames(), checked);
        QCOMPARE(mw().STNbrPict->text(), line);
        QCOMPARE(mw().LastRow, 2);
        QCOMPARE(mw().ListPict->ListIndex(), 2);
        QCOMPARE(ShownLevel(), 60);
        QCOMPARE(m_clicks, 0);
    }

    // A file already gone behind the list leaves it as a deleted one does.
    void fileAlreadyGoneLeavesTheList() {
        load(3, {});
        MakeCurrent(1);
        QVERIFY(QFile::remove(m_dir->filePath("b.png")));
        m_clicks = 0;
        ModalScript script;
        script.expectDialog([](QDialog* d) { static_cast<DialogYesNo*>(d)->PBOk->click(); });
        mw().DeleteThisRow();
        QVERIFY(script.done());
        QCOMPARE(RowNames(), (QStringList{"a.png", "c.png"}));
        QVERIFY(Consistent());
        QCOMPARE(mw().LastRow, 1);
        QCOMPARE(ShownLevel(), 60);
        QCOMPARE(m_clicks, 1);
    }

    // No: the file, the records, the marks and the counts stay; no sound.
    void noKeepsEverything() {
        load(5, {1});
        MakeCurrent(2);
        const QString line = mw().STNbrPict->text();
        m_clicks = 0;
        ModalScript script;
        script.expectDialog([](QDialog* d) { static_cast<DialogYesNo*>(d)->PBCancel->click(); });
        mw().DeleteThisRow();
        QVERIFY(script.done());
        QVERIFY(QFile::exists(m_dir->filePath(Names[2])));
        QCOMPARE(RowNames(), Names);
        QCOMPARE(CheckedNames(), (QStringList{"a.png", "c.png", "d.png", "e.png"}));
        QCOMPARE(mw().STNbrPict->text(), line);
        QCOMPARE(mw().LastRow, 2);
        QCOMPARE(m_clicks, 0);
    }

    // With no picture left the palette's button still calls it: no question, nothing happens.
    void nothingToDelete() {
        load(1, {});
        ModalScript script;
        script.expectDialog([](QDialog* d) { static_cast<DialogYesNo*>(d)->PBOk->click(); });
        mw().DeleteThisRow();
        QVERIFY(script.done());
        ModalScript none;
        mw().DeleteThisRow();
        QVERIFY(none.done());
        QCOMPARE(mw().NbrImages, 0);
    }

    // Return and Escape answer No; each showing puts No back 20 pixels from the right edge and
    // reads the captions of the current language.
    void questionKeysAndLayout_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("language");
        QTest::newRow("Return") << int(Qt::Key_Return) << 0;
        QTest::newRow("Escape, in French") << int(Qt::Key_Escape) << 1;
    }
    void questionKeysAndLayout() {
        QFETCH(int, key);
        QFETCH(int, language);
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        DialogYesNo& ask = DialogYesNo::instance();
        ask.resize(700, 260);
        bool answered = true;
        ModalScript script;
        script.expectDialog([&](QDialog* d) {
            auto* dialog = static_cast<DialogYesNo*>(d);
            QCOMPARE(dialog->PBCancel->geometry(), QRect(700 - 20 - 120, 160, 120, 20));
            QCOMPARE(dialog->PBOk->geometry(), QRect(20, 160, 120, 20));
            QCOMPARE(dialog->PBOk->text(), language == 0 ? QString("Yes") : QString("Oui"));
            QCOMPARE(dialog->PBCancel->text(), language == 0 ? QString("No") : QString("Non"));
            dialog->IsOk = true; // the keys must set it back
            QTest::keyClick(dialog, Qt::Key(key));
            answered = dialog->isVisible();
        });
        platform::ShowModal(&ask);
        QVERIFY(script.done());
        QVERIFY(!answered);
        QVERIFY(!ask.IsOk);
        ZuvadBasic::Langage = 0;
        ZuvadBasic::SetLangage();
    }

    // The question names the file as the window shows every name: on one line, a line break or
    // a tab as its mark, a right-to-left name in its order before its extension.
    void questionShowsTheNameAsItIs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a line feed") << "sea\nview.png"
                                     << "sea\u240Aview.png";
        QTest::newRow("a tab and a carriage return") << "sea\tview\r.png"
                                                     << "sea\u2409view\u240D.png";
        QTest::newRow("Hebrew") << "ים 1.png"
                                << "\u2068ים 1\u2069.png";
    }
    void questionShowsTheNameAsItIs() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        m_dir = std::make_unique<QTemporaryDir>();
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QVERIFY(picture.save(m_dir->filePath(name), "PNG"));
        ModalScript read;
        read.expectFolder(m_dir->path());
        mw().DoSelectSourceFolder();
        QVERIFY(read.done());
        mw().TimerColor->stop();
        QVERIFY(testsupport::WaitShown());
        QString asked;
        ModalScript script;
        script.expectDialog([&](QDialog* d) {
            auto* dialog = static_cast<DialogYesNo*>(d);
            asked = dialog->Label1->text();
            dialog->PBCancel->click();
        });
        mw().DeleteThisRow();
        QVERIFY(script.done());
        QCOMPARE(asked.section('\n', 2), shown);
        QVERIFY(QFile::exists(m_dir->filePath(name)));
    }

    // The question names a file of 240 characters: the name wraps inside the question, whose
    // buttons stay on the screen, and the label holds the name as it is.
    void longNameWrapsInTheQuestion() {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString name = QString(236, u'k') + ".png";
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QVERIFY(picture.save(m_dir->filePath(name)));
        ModalScript read;
        read.expectFolder(m_dir->path());
        mw().DoSelectSourceFolder();
        QVERIFY(read.done());
        mw().TimerColor->stop();
        QVERIFY(testsupport::WaitShown());
        DialogYesNo::instance().resize(544, 200);
        QRect dialogArea;
        QRect labelArea;
        QRect noArea;
        int needed = -1;
        QString held;
        ModalScript script;
        script.expectDialog([&](QDialog* d) {
            auto* dialog = static_cast<DialogYesNo*>(d);
            dialogArea = dialog->geometry();
            labelArea = dialog->Label1->geometry();
            noArea = dialog->PBCancel->geometry();
            needed = dialog->Label1->heightForWidth(labelArea.width());
            held = dialog->Label1->text();
            dialog->PBCancel->click();
        });
        mw().DeleteThisRow();
        QVERIFY(script.done());
        QVERIFY(held.endsWith("\n" + name));
        QVERIFY(needed > 0);
        QVERIFY2(needed <= labelArea.height(),
                 qPrintable(QString("%1 > %2").arg(needed).arg(labelArea.height())));
        QVERIFY(dialogArea.width() <= 1280);
        QVERIFY(noArea.right() < dialogArea.width());
        QVERIFY(QFile::exists(m_dir->filePath(name)));
    }
};

LUMIVANE_TEST_MAIN(TestDelete)
#include "tst_delete.moc"
