// The file-dates change of the current picture: what is written to the file, to the nanosecond,
// what the user is shown where Linux can neither set nor always tell a creation date, and how a
// failed write is told.
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "controls/CEditNum.h"
#include "controls/CombiEditNumStd.h"
#include "controls/STText.h"
#include "controls/TPB.h"
#include "dates/DateFields.h"
#include "dates/DlgDate.h"
#include "dates/WChangeDate.h"
#include "dates/ZuvadDate.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/FileOps.h"
#include "platform/FolderItem.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "support/TestMain.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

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

struct timespec ModificationTimeOf(const QString& path) {
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

QDateTime At(int y, int m, int d, int h, int mn, int s) {
    return QDateTime(QDate(y, m, d), QTime(h, mn, s));
}

} // namespace

class TestChangesDates : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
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

    // Every case starts from a photo copied with its dates kept: modified in 2010 (at
    // 10:30:15.123456789), born today.
    void init() {
        mw().LastRow = 2;
        const QByteArray path = QFile::encodeName(CurrentFile().NativePath());
        const struct timespec times[2] = {{1276590615, 123456789}, {1276590615, 123456789}};
        QCOMPARE(utimensat(AT_FDCWD, path.constData(), times, 0), 0);
        QCOMPARE(CurrentFile().ModificationDate(),
                 QDateTime(QDate(2010, 6, 15), QTime(10, 30, 15, 123)));
    }

    // Ok at once succeeds, tells nothing, and leaves the time exactly as it was. The creation
    // date is the file's birth time (or said to be unknown), with a button this system cannot
    // serve.
    void okWithoutChange() {
        const QDateTime birth = CurrentFile().BirthTime();
        ModalScript script;
        script.expectDialog([&](QDialog*) {
            QCOMPARE(window().windowTitle(), ZuvadResize::StrChangeDates);
            QCOMPARE(window().STOldModifDate->ST()->text(),
                     WChangeDate::DateAndTimeText(CurrentFile().ModificationDate()));
            QCOMPARE(window().STOldCreationDate->ST()->text(),
                     birth.isValid() ? WChangeDate::DateAndTimeText(birth)
                                     : ZuvadResize::StrCreationDateUnknown);
            QCOMPARE(window().STNewModifDate->ST()->text(), QString());
            QVERIFY(!window().PBCreation->isEnabled());
            QCOMPARE(window().PBCreation->toolTip(), ZuvadResize::StrCreationDateNotSettable);
            QVERIFY(window().PBModification->isEnabled());
            window().PBOk->click();
        });
        mw().ChangesDates();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        const struct timespec t = ModificationTimeOf(CurrentFile().NativePath());
        QCOMPARE(qint64(t.tv_sec), qint64(1276590615));
        QCOMPARE(long(t.tv_nsec), 123456789L);
        QVERIFY(mw().LabelPictInfos->text().contains(
            ZuvadDate::GetLongDate(CurrentFile().CreationDate().date())));
    }

    // A file system that keeps no birth time: the window says so rather than showing the
    // modification date as the creation date.
    void unknownCreationDate() {
        ModalScript script;
        script.expectDialog([](QDialog*) {
            QCOMPARE(window().STOldCreationDate->ST()->text(), ZuvadResize::StrCreationDateUnknown);
            window().PBCancel->click();
        });
        window().IciDateCreation = QDateTime();
        window().IciDateModification = At(2010, 6, 15, 10, 30, 15);
        ShowModal(&window());
        QVERIFY(script.done());
    }

    // The date dialog's date is written as chosen: earlier than the birth time, whole seconds,
    // hours on the wall clock.
    void chosenDateIsWritten_data() {
        QTest::addColumn<int>("yearSteps"); // presses of the year's minus button
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QDateTime>("written");
        QTest::newRow("2005, earlier than the birth time")
            << 5 << "10" << At(2005, 6, 15, 10, 30, 15);
        QTest::newRow("seconds as shown, no fraction") << 0 << "11" << At(2010, 6, 15, 11, 30, 15);
    }
    void chosenDateIsWritten() {
        QFETCH(int, yearSteps);
        QFETCH(QString, hour);
        QFETCH(QDateTime, written);
        ModalScript script;
        script.expectDialog([](QDialog*) {
            window().PBModification->click();
            QCOMPARE(window().STNewModifDate->ST()->text(),
                     WChangeDate::DateAndTimeText(window().IciDateModification));
            window().PBOk->click();
        });
        script.expectDialog([&](QDialog*) {
            for (int k = 0; k < yearSteps; ++k)
                DlgDate::instance().BBMoinsYear->click();
            DlgDate::instance().CEditNumH->EditNumC()->EF()->setText(hour);
            DlgDate::instance().PBOk->click();
        });
        mw().ChangesDates();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QCOMPARE(CurrentFile().ModificationDate(), written);
        const struct timespec t = ModificationTimeOf(CurrentFile().NativePath());
        QCOMPARE(qint64(t.tv_sec), written.toSecsSinceEpoch());
        QCOMPARE(long(t.tv_nsec), 0L);
    }

    // A date set by hand, equal to or before the birth time, is written without a word.
    void noOrderRuleAgainstTheBirthTime() {
        const QDateTime target = At(1999, 12, 31, 23, 59, 59);
        ModalScript script;
        script.expectDialog([&](QDialog*) {
            window().IciDateModification = target;
            window().PBOk->click();
        });
        mw().ChangesDates();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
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
        QCOMPARE(long(ModificationTimeOf(CurrentFile().NativePath()).tv_nsec), 123456789L);
    }

    // The current row keeps its place among the visible rows after the rebuild, also when the
    // rows above it are scrolled out of sight.
    void currentRowKeepsItsPlace() {
        platform::Listbox* list = mw().ListPict;
        const QSize size = list->size();
        // Four rows on screen out of twelve.
        list->resize(size.width(), list->horizontalHeader()->height() + 4 * list->rowHeight(0) +
                                       2 * list->frameWidth());
        list->SetScrollPosition(4);
        QCOMPARE(list->ScrollPosition(), 4);
        mw().LastRow = 6;
        ModalScript script;
        script.expectDialog([](QDialog*) { window().PBOk->click(); });
        mw().ChangesDates();
        QVERIFY(script.done());
        const int scrolled = list->ScrollPosition();
        list->resize(size);
        QCOMPARE(list->ListCount(), 12);
        QCOMPARE(mw().LastRow, 6);
        QCOMPARE(scrolled, 4);
    }

    void cleanup() { clearFileFailures(); } // one not taken must not reach the next test

    // A refused write names the file and gives the system's reason; the file keeps its date.
    void refusedWriteIsTold() {
        failNext(FileOp::SetTime, EPERM);
        ModalScript script;
        script.expectDialog([](QDialog*) {
            window().IciDateModification = At(2005, 6, 15, 10, 30, 15);
            window().PBOk->click();
        });
        script.expectMessage(AnswerOk);
        mw().ChangesDates();
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text, ZuvadResize::StrModifDateNotWritten + "\n" +
                                                    CurrentFile().NativePath() + "\n" +
                                                    SystemErrorText(EPERM));
        QCOMPARE(long(ModificationTimeOf(CurrentFile().NativePath()).tv_nsec), 123456789L);
    }

    // Ok without a change has nothing to write, so it succeeds even where a write would be
    // refused (a file of another user, a read-only card).
    void okWithoutChangeNeedsNoWrite() {
        failNext(FileOp::SetTime, EPERM);
        ModalScript script;
        script.expectDialog([](QDialog*) { window().PBOk->click(); });
        mw().ChangesDates();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QCOMPARE(long(ModificationTimeOf(CurrentFile().NativePath()).tv_nsec), 123456789L);
    }

    // The calendar's Ok without a change gives the date back as it was, fraction and all: there
    // is nothing to write, so a refused write is never reached.
    void calendarOkWithoutChangeWritesNothing() {
        failNext(FileOp::SetTime, EPERM);
        ModalScript script;
        script.expectDialog([](QDialog*) {
            window().PBModification->click();
            window().PBOk->click();
        });
        script.expectDialog([](QDialog*) { DlgDate::instance().PBOk->click(); });
        mw().ChangesDates();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QCOMPARE(long(ModificationTimeOf(CurrentFile().NativePath()).tv_nsec), 123456789L);
    }

    // A file system that keeps another date than the one written, without an error, is told
    // with the date the file now has.
    void dateNotHeldIsTold_data() {
        QTest::addColumn<QDateTime>("chosen");
        QTest::addColumn<QDateTime>("kept");
        QTest::newRow("2-second steps")
            << At(2005, 6, 15, 10, 30, 15) << At(2005, 6, 15, 10, 30, 14);
        QTest::newRow("nothing past 2038")
            << At(2045, 1, 1, 12, 0, 0) << QDateTime::fromSecsSinceEpoch(0x7FFFFFFF);
    }
    void dateNotHeldIsTold() {
        QFETCH(QDateTime, chosen);
        QFETCH(QDateTime, kept);
        const auto real = hooks().keptModificationDate;
        hooks().keptModificationDate = [kept](const QDateTime&) { return kept; };
        ModalScript script;
        script.expectDialog([&](QDialog*) {
            window().IciDateModification = chosen;
            window().PBOk->click();
        });
        script.expectMessage(AnswerOk);
        mw().ChangesDates();
        hooks().keptModificationDate = real;
        QVERIFY(script.done());
        QCOMPARE(CurrentFile().ModificationDate(), kept);
        QCOMPARE(script.requests().last().text, ZuvadResize::StrModifDateNotKept + "\n" +
                                                    WChangeDate::DateAndTimeText(kept) + "\n" +
                                                    CurrentFile().NativePath());
        // A warning like every other box of the program: its title and icon.
        QCOMPARE(script.requests().last().title, QString("Warning !"));
        QCOMPARE(script.requests().last().code, int(MsgCautionOk));
    }

    // A file gone while the window was open: the real failure, named with the system's reason.
    void failedWriteIsTold() {
        const QString path = CurrentFile().NativePath();
        ModalScript script;
        script.expectDialog([&](QDialog*) {
            QVERIFY(QFile::rename(path, path + ".away"));
            window().PBOk->click();
        });
        script.expectMessage(AnswerOk);
        mw().ChangesDates();
        QVERIFY(QFile::rename(path + ".away", path));
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text, ZuvadResize::StrModifDateNotWritten + "\n" + path +
                                                    "\n" + SystemErrorText(ENOENT));
        QCOMPARE(script.requests().last().title, QString("Warning !"));
        QCOMPARE(script.requests().last().code, int(MsgCautionOk));
    }
};

LUMIVANE_TEST_MAIN(TestChangesDates)
#include "tst_changesdates.moc"
