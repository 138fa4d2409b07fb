#include "platform/FolderItem.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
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
