#include "platform/FolderItem.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <limits>

using namespace platform;

class TestModal : public QObject {
    Q_OBJECT
private slots:
    void scriptAnswersInOrderAndRecords() {
        ModalScript script;
        script.expectMessage(AnswerNo).expectFolder("/tmp").expectColor(std::nullopt);
        QCOMPARE(MsgBox("Save?", MsgCautionYesNoCancel, "Warning!"), int(AnswerNo));
        QCOMPARE(SelectFolder("Pick").NativePath(), QString("/tmp"));
        QColor c(Qt::red);
        QVERIFY(!SelectColor(c));
        QCOMPARE(c, QColor(Qt::red));
        QVERIFY(script.done());
        QCOMPARE(script.requests().at(0).code, 51);
        QCOMPARE(script.requests().at(0).title, QString("Warning!"));
    }

    // A file name in a message shows as typed, never as markup.
    void realMessageShowsPlainText() {
        QString format;
        QString shown;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    format = box->textFormat() == Qt::PlainText ? "plain" : "other";
                    shown = box->text();
                    box->accept();
                }
            }
        });
        QCOMPARE(MsgBox("Write error. (<b>x</b>.jpg)", MsgNote), int(AnswerOk));
        QCOMPARE(format, QString("plain"));
        QCOMPARE(shown, QString("Write error. (<b>x</b>.jpg)"));
    }

    // A run of more than 40 characters without a blank may break anywhere, nothing else.
    void breakableText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("breaks");
        const QString forty(40, u'n');
        QTest::newRow("short words") << "Write error. (IMG_0042.jpg)" << 0;
        QTest::newRow("forty") << "(" + forty.left(38) + ")" << 0;
        QTest::newRow("forty-one") << forty + "x" << 40;
        QTest::newRow("two long names") << forty + "x\n" + forty + "y z" << 80;
        // A character outside the basic plane stays whole.
        QTest::newRow("surrogate pair") << forty + QString::fromUtf8("\xF0\x9F\x98\x80") << 40;
    }
    void breakableText() {
        QFETCH(QString, text);
        QFETCH(int, breaks);
        const QString shown = BreakableText(text);
        QCOMPARE(shown.count(QChar(0x200B)), breaks);
        QCOMPARE(QString(shown).remove(QChar(0x200B)), text);
        for (qsizetype i = 0; i + 1 < shown.size(); ++i)
            QVERIFY(!(shown.at(i) == QChar(0x200B) && shown.at(i + 1).isLowSurrogate()));
    }

    // A box naming a file of 240 characters: the name wraps, its text needs no more room than
    // the box gives it (Qt's box stops at the screen's width and would cut the name there).
    void longNameWraps() {
        const QString name = QString(236, u'k') + ".jpg";
        QRect box;
        QRect label;
        int needed = -1;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) {
                    box = b->geometry();
                    if (auto* l = b->findChild<QLabel*>("qt_msgbox_label")) {
                        label = QRect(l->mapTo(b, QPoint(0, 0)), l->size());
                        needed = l->minimumSizeHint().width();
                    }
                    b->accept();
                }
            }
        });
        MsgBox("Write error. (" + name + ")", MsgNote);
        QVERIFY(needed > 0);
        QVERIFY2(needed <= label.width(),
                 qPrintable(QString("%1 > %2").arg(needed).arg(label.width())));
        QVERIFY(label.right() < box.width());
        QVERIFY(box.width() <= QApplication::primaryScreen()->availableGeometry().width());
    }

    void unexpectedRequestIsRecordedAndCancelled() {
        ModalScript script;
        QCOMPARE(MsgBox("Surprise"), int(AnswerCancel));
        QVERIFY(!script.done());
        QCOMPARE(script.unexpected().size(), 1);
    }

    void ownDialogIsShownThenHidden() {
        ModalScript script;
        QDialog dialog;
        bool sawVisible = false;
        script.expectDialog([&](QDialog* d) { sawVisible = d->isVisible(); });
        ShowModal(&dialog);
        QVERIFY(sawVisible);
        QVERIFY(!dialog.isVisible());
        QVERIFY(script.done());
    }

    void childNamesNeverLeaveTheFolder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "a.jpg" << true;
        QTest::newRow("dots") << ".." << false;
        QTest::newRow("separator") << "../x.jpg" << false;
        QTest::newRow("nul") << QString("a") + QChar(0) + "b" << false;
        QTest::newRow("empty") << "" << false;
    }
    void childNamesNeverLeaveTheFolder() {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        FolderItem folder(QDir::tempPath());
        QCOMPARE(!folder.Child(name).isNull(), safe);
    }

    void folderPathEndsWithSeparator() {
        FolderItem folder(QDir::tempPath());
        QVERIFY(folder.AbsolutePath().endsWith(QDir::separator()));
        QVERIFY(PreferencesFolderPath().endsWith(QDir::separator()));
    }

    void toInt32TruncatesAndSaturates() {
        QCOMPARE(ToInt32(2.9), 2);
        QCOMPARE(ToInt32(-2.9), -2);
        QCOMPARE(ToInt32(1e20), std::numeric_limits<int>::max());
        QCOMPARE(ToInt32(-1e20), std::numeric_limits<int>::min());
        QCOMPARE(ToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
    }
};

LUMIVANE_TEST_MAIN(TestModal)
#include "tst_modal.moc"
