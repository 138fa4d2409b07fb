// The file-dates change of the current picture: what is written to the file, what is refused,
// and what the user is told where Linux cannot set a creation date.
#include "app/Startup.h"
#include "app/ZuvadResize.h"
#include "controls/STText.h"
#include "controls/TPB.h"
#include "dates/DateFields.h"
#include "dates/DlgDate.h"
#include "dates/WChangeDate.h"
#include "dates/ZuvadDate.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/FolderItem.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "support/TestMain.h"

#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace platform;

namespace {

MW& mw() {
    return MW::instance();
}

WChangeDate& window() {
    return WChangeDate::instance();
}

FolderItem CurrentFile() {
    return FolderItem(Dizere::Pictures[mw().GetCellTag(mw().LastRow, 0)].SrcImageFolder);
}

} // namespace

class TestChangesDates : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QDateTime m_modified;

private slots:
    void initTestCase() {
        for (int k = 0; k < 12; ++k) {
            QImage picture(20, 10, QImage::Format_RGB32);
            picture.fill(qRgb(20 * k, 0, 0));
            QVERIFY(picture.save(m_dir.filePath(QString("p%1.png").arg(k, 2, 10, QChar('0')))));
        }
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 800); };
        ModalScript script;
        Startup::Start();
        mw().TimerLaunch->stop();
        script.expectFolder(m_dir.path());
        mw().DoSelectSourceFolder();
        QVERIFY(script.done());
        mw().TimerColor->stop();
    }

    // Every case starts from a file whose modification date lies after its creation date.
    void init() {
        mw().LastRow = 2;
        FolderItem file = CurrentFile();
        m_modified = file.CreationDate().addSecs(3600).addMSecs(250);
        QVERIFY(file.SetModificationDate(m_modified));
        QCOMPARE(file.ModificationDate(), m_modified);
    }

    // Ok without a change writes the modification date back as it was and tells nothing.
    void okWithoutChange() {
        ModalScript script;
        script.expectDialog([](QDialog*) {
            QCOMPARE(window().windowTitle(), ZuvadResize::StrChangeDates);
            QCOMPARE(window().STOldModifDate->ST()->text(),
                     WChangeDate::DateAndTimeText(CurrentFile().ModificationDate()));
            QCOMPARE(window().STNewModifDate->ST()->text(), QString());
            window().PBOk->click();
        });
        mw().ChangesDates();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QCOMPARE(CurrentFile().ModificationDate(), m_modified);
        QVERIFY(mw().LabelPictInfos->text().contains(
            ZuvadDate::GetLongDate(CurrentFile().CreationDate().date())));
    }

    // The modification button's dialog sets the new date; it is written, and shown until Ok.
    void newModificationDateIsWritten() {
        ModalScript script;
        script.expectDialog([](QDialog*) {
            window().PBModification->click();
            QCOMPARE(window().STNewModifDate->ST()->text(),
                     WChangeDate::DateAndTimeText(window().IciDateModification));
            window().PBOk->click();
        });
        script.expectDialog([](QDialog*) {
            DlgDate::instance().BBPlusYear->click();
            DlgDate::instance().PBOk->click();
        });
        mw().ChangesDates();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        const QDateTime expected = DateFields::WithYear(m_modified, m_modified.date().year() + 1);
        QCOMPARE(CurrentFile().ModificationDate(), expected);
    }

    void refusedOrder_data() {
        QTest::addColumn<int>("creationShift"); // seconds from the file's dates
        QTest::addColumn<int>("modificationShift");
        QTest::newRow("modification one second before creation") << 0 << -3601;
        QTest::newRow("creation moved after modification") << 3601 << 0;
    }
    void refusedOrder() {
        QFETCH(int, creationShift);
        QFETCH(int, modificationShift);
        ModalScript script;
        script.expectDialog([&](QDialog*) {
            window().IciDateCreation = window().IciDateCreation.addSecs(creationShift);
            window().IciDateModification = window().IciDateModification.addSecs(modificationShift);
            window().PBOk->click();
        });
        script.expectMessage(AnswerOk);
        mw().ChangesDates();
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text, ZuvadResize::StrBadDate);
        QCOMPARE(script.requests().last().code, 0);
        QCOMPARE(CurrentFile().ModificationDate(), m_modified);
    }

    // Equal dates are accepted. A creation date the system cannot set is reported, never
    // written, and the modification date is written all the same.
    void creationDateCannotBeSet() {
        const QDateTime target = m_modified.addSecs(-60);
        ModalScript script;
        script.expectDialog([&](QDialog*) {
            window().IciDateCreation = target;
            window().IciDateModification = target;
            window().PBOk->click();
        });
        script.expectMessage(AnswerOk);
        mw().ChangesDates();
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text, ZuvadResize::StrCreationDateNotSettable);
        QCOMPARE(CurrentFile().ModificationDate(), target);
    }

    // Cancel leaves the file and the list alone; the next showing starts from the file's dates.
    void cancelChangesNothing() {
        ModalScript script;
        script.expectDialog([](QDialog*) {
            window().IciDateModification = window().IciDateModification.addDays(3);
            window().PBCancel->click();
        });
        script.expectDialog([](QDialog*) {
            QCOMPARE(window().IciDateModification, CurrentFile().ModificationDate());
            QCOMPARE(window().STNewCreationDate->ST()->text(), QString());
            window().PBCancel->click();
        });
        mw().ChangesDates();
        mw().ChangesDates();
        QVERIFY(script.done());
        QCOMPARE(CurrentFile().ModificationDate(), m_modified);
    }

    // The current row keeps its place among the visible rows after the rebuild.
    void currentRowKeepsItsPlace() {
        mw().ListPict->SetScrollPosition(0);
        mw().LastRow = 5;
        const int before = mw().LastRow - mw().ListPict->ScrollPosition();
        ModalScript script;
        script.expectDialog([](QDialog*) { window().PBOk->click(); });
        mw().ChangesDates();
        QVERIFY(script.done());
        QCOMPARE(mw().LastRow - mw().ListPict->ScrollPosition(), before);
        QCOMPARE(mw().ListPict->ListCount(), 12);
    }
};

LUMIVANE_TEST_MAIN(TestChangesDates)
#include "tst_changesdates.moc"
