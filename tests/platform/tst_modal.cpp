#include "platform/AskAside.h"
#include "platform/BreakingLabel.h"
#include "platform/FileOps.h"
#include "platform/FolderChooser.h"
#include "platform/FolderItem.h"
#include "platform/FolderListing.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "platform/WorkerThreads.h"
#include "support/TestMain.h"
#include "support/Watchdog.h"

#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <limits>

using namespace platform;

namespace {

// A real box its test never reached would hold the test until ctest's timeout: its watchdog
// closes it.
void CloseTheBoxLeftUp() {
    // A box above the chooser first, then the chooser.
    for (int i = 0; i < 3; ++i)
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
}

// Answers every box, and meanwhile puts the keys on another control of the window, as whatever
// happens in the window while a box is up may.
class KeysMovedDuringTheBox : public ModalHandler {
public:
    explicit KeysMovedDuringTheBox(QWidget* elsewhere)
        : m_elsewhere(elsewhere), m_previous(CurrentModalHandler()) {
        SetModalHandler(this);
    }
    ~KeysMovedDuringTheBox() override { SetModalHandler(m_previous); }
    ModalAnswer answer(const ModalRequest&) override {
        m_elsewhere->setFocus(Qt::OtherFocusReason);
        return {};
    }

private:
    QWidget* m_elsewhere;
    ModalHandler* m_previous;
};

// The line of the real chooser once it is up; none when it never came.
QLineEdit* ChooserLine() {
    for (int i = 0; i < 500 && !QApplication::activeModalWidget(); ++i)
        QTest::qWait(10);
    QWidget* chooser = QApplication::activeModalWidget();
    return chooser ? chooser->findChild<QLineEdit*>("FolderLine") : nullptr;
}

// The real chooser once it is up; none when it never came.
FolderChooser* ShownChooser() {
    if (!ChooserLine()) return nullptr;
    return qobject_cast<FolderChooser*>(QApplication::activeModalWidget());
}

// Where the keys go once window is active, as the window manager makes it; none when it never is.
QWidget* KeysOf(QWidget* window) {
    for (int i = 0; i < 500 && QApplication::activeWindow() != window; ++i)
        QTest::qWait(10);
    return QApplication::activeWindow() == window ? QApplication::focusWidget() : nullptr;
}

// The entries a list shows, in order.
QStringList Shown(const QListWidget* list) {
    QStringList entries;
    for (int row = 0; row < list->count(); ++row) entries << list->item(row)->text();
    return entries;
}

QStringList Selected(const QListWidget* list) {
    QStringList entries;
    for (const QListWidgetItem* item : list->selectedItems()) entries << item->text();
    return entries;
}

// Whether a status label has the height its text needs at its width: it grows on the layout's
// next pass, which a loaded machine may not have run yet.
bool ShowsWhole(const QLabel* status) {
    return QTest::qWaitFor(
        [status] { return status->heightForWidth(status->width()) <= status->height(); }, 5000);
}

// A folder of folders for the chooser to open on: u/album, u/alps, u/beach and a file.
void MakeAlbums(const QDir& root) {
    for (const char* folder : {"u/album", "u/alps", "u/beach"})
        QVERIFY(root.mkpath(folder));
    QFile file(root.filePath("u/file.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

Q_DECLARE_METATYPE(platform::ModalKind)

// Lets go of the calls a test holds: by a watchdog of its own where the test hangs on one held
// on the window's thread (what names it), and once the test ends, when nothing the chooser asked
// may outlive it.
class HeldCallsLetGo {
public:
    explicit HeldCallsLetGo(const char* what)
        : m_release(
              20000, QString("let go %1 held on the window's thread").arg(what),
              [] { clearFileFailures(); }, testsupport::Watchdog::On::OwnThread) {}
    ~HeldCallsLetGo() {
        releaseHeld();
        const bool ended =
            QTest::qWaitFor([] { return FolderChooser::ListingsUnderWay() == 0; }, 5000);
        clearFileFailures();
        QVERIFY2(ended, "a listing the chooser asked outlived the test");
    }
    HeldCallsLetGo(const HeldCallsLetGo&) = delete;
    HeldCallsLetGo& operator=(const HeldCallsLetGo&) = delete;

private:
    const testsupport::Watchdog m_release;
};

class TestModal : public QObject {
    Q_OBJECT

    // The lines a box on the screen lays its text in: those of its label at the label's width.
    struct ShownBox {
        QStringList lines;
        QString text;
        int labelWidth = -1;
        int boxWidth = -1;
    };
    static ShownBox ShowBox(const QString& text, int code) {
        ShownBox shown;
        const QObject thisCall; // what the timer reaches ends with the call
        const testsupport::Watchdog watchdog(10000, "closed a box the test never found",
                                             CloseTheBoxLeftUp);
        QTimer::singleShot(0, &thisCall, [&] {
            QDialog* dialog = nullptr;
            if (BreakingLabel* l = ShownBoxText(&dialog)) {
                shown.text = l->text();
                shown.labelWidth = l->contentsRect().width();
                shown.boxWidth = dialog->width();
                shown.lines = WrappedLines(l->text(), l->font(), shown.labelWidth);
                dialog->accept();
            }
        });
        MsgBox(text, code, "Warning!");
        return shown;
    }

    // A screen some two hundred characters wide, in the font the boxes use.
    static auto WideScreen() {
        const QRect before = AvailableScreenArea();
        const int width = QFontMetrics(QApplication::font()).averageCharWidth() * 200;
        hooks().availableScreenArea = [width] { return QRect(0, 0, width, width * 5 / 8); };
        return qScopeGuard([before] { hooks().availableScreenArea = [before] { return before; }; });
    }

private slots:
    void cleanup() { QCOMPARE(testsupport::Watchdog::Live(), 0); }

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

    // The box on the screen while a test's timer runs, and its text label.
    static BreakingLabel* ShownBoxText(QDialog** box) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            if (auto* label = dialog->findChild<BreakingLabel*>()) {
                *box = dialog;
                return label;
            }
        }
        return nullptr;
    }

    // A file name in a message shows as typed, never as markup, and the box copies it so.
    void realMessageShowsPlainText() {
        QString format;
        QString shown;
        QString copied;
        const QObject thisTest; // what the timer reaches ends with the test
        const testsupport::Watchdog watchdog(10000, "closed a box the test never found",
                                             CloseTheBoxLeftUp);
        QTimer::singleShot(0, &thisTest, [&] {
            QDialog* box = nullptr;
            if (BreakingLabel* label = ShownBoxText(&box)) {
                format = label->textFormat() == Qt::PlainText ? "plain" : "other";
                shown = label->text();
                QApplication::clipboard()->clear();
                if (auto* copy = box->findChild<QShortcut*>();
                    copy && copy->key() == QKeySequence(QKeySequence::Copy))
                    emit copy->activated();
                copied = QApplication::clipboard()->text();
                box->accept();
            }
        });
        QCOMPARE(MsgBox("Write error. (<b>x</b>.jpg)", MsgNote), int(AnswerOk));
        QCOMPARE(format, QString("plain"));
        QCOMPARE(shown, QString("Write error. (<b>x</b>.jpg)"));
        QCOMPARE(copied, shown);
    }

    // A long word breaks where it must and nowhere else; the lines give the text back whole,
    // and a letter keeps its accent.
    void wrappedLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("broken");
        const QString forty(40, u'n');
        QTest::newRow("short words") << "Write error. (IMG_0042.jpg)" << false;
        QTest::newRow("a long name") << QString(236, u'k') + ".jpg" << true;
        QTest::newRow("two long names") << forty + forty + "x\n" + forty + forty + "y z" << true;
        // e + combining acute, and a character outside the basic plane.
        QTest::newRow("accents") << QString("e\u0301").repeated(120) << true;
        QTest::newRow("surrogate pairs") << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(80)
                                         << true;
    }
    void wrappedLines() {
        QFETCH(QString, text);
        QFETCH(bool, broken);
        const QFont font = QApplication::font();
        const int width = QFontMetrics(font).averageCharWidth() * 40;
        const QStringList lines = WrappedLines(text, font, width);
        QCOMPARE(lines.join(QString()), QString(text).remove(QChar('\n')));
        QCOMPARE(lines.size() > text.count(QChar('\n')) + 1, broken);
        for (const QString& line : lines) {
            QVERIFY(!line.isEmpty());
            QVERIFY(!line.at(0).isLowSurrogate());
            QVERIFY(line.at(0).category() != QChar::Mark_NonSpacing);
            if (line.size() > 1)
                QVERIFY(QFontMetrics(font).horizontalAdvance(line.trimmed()) <= width);
        }
    }

    // A box naming a file of 240 characters: the name wraps within a box that fits the screen,
    // and the box holds the name as it is.
    void longNameWraps() {
        const QString name = QString(236, u'k') + ".jpg";
        QRect box;
        QRect label;
        int needed = -1;
        QString held;
        const QObject thisTest; // what the timer reaches ends with the test
        const testsupport::Watchdog watchdog(10000, "closed a box the test never found",
                                             CloseTheBoxLeftUp);
        QTimer::singleShot(0, &thisTest, [&] {
            QDialog* dialog = nullptr;
            if (BreakingLabel* l = ShownBoxText(&dialog)) {
                box = dialog->geometry();
                label = QRect(l->mapTo(dialog, QPoint(0, 0)), l->size());
                needed = l->heightForWidth(l->width());
                held = l->text();
                dialog->accept();
            }
        });
        MsgBox("Write error. (" + name + ")", MsgNote);
        QVERIFY(needed > 0);
        QVERIFY2(needed <= label.height(),
                 qPrintable(QString("%1 > %2").arg(needed).arg(label.height())));
        QVERIFY(label.right() < box.width());
        QVERIFY(box.width() <= QApplication::primaryScreen()->availableGeometry().width());
        QCOMPARE(held, "Write error. (" + name + ")");
    }

    // A question of one sentence takes one line: the box widens to it, and its question mark
    // stays with the last word.
    void aQuestionTakesOneLine_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << "Do you want to save your changes ?";
        QTest::newRow("French") << "Voulez-vous enregistrer vos modifications ?";
    }
    void aQuestionTakesOneLine() {
        QFETCH(QString, text);
        const auto screen = WideScreen();
        const ShownBox shown = ShowBox(text, MsgCautionYesNoCancel);
        QCOMPARE(shown.text, text);
        QCOMPARE(shown.lines, QStringList{text});
    }

    // The "not read" box: each "name: reason" line of an ordinary length keeps its line, and
    // the box stays within the screen.
    void notReadLinesKeepTheirLines() {
        const QString text = "3 picture file(s) not read:\n"
                             "IMG_0042.jpg: damaged, or not a picture the program reads\n"
                             "b.png: more than 250 megapixels, more than the program opens\n"
                             "scan-page-12.tiff: cannot be read: Input/output error";
        const auto screen = WideScreen();
        const ShownBox shown = ShowBox(text, MsgCautionOk);
        QCOMPARE(shown.lines, text.split(u'\n'));
        QVERIFY(shown.boxWidth <= AvailableScreenArea().width());
    }

    // However narrow the line, a "?", "!", ":" or ";" set after a blank, as French sets them,
    // never begins a line: it stays with its word. The lines still give the text as it was.
    void aMarkStaysWithItsWord_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("?") << "Voulez-vous enregistrer vos modifications ?";
        QTest::newRow("!") << "Le dossier de destination est le dossier source !";
        QTest::newRow(":") << "Les fichiers ont été écrits dans le dossier : /tmp/photos";
        QTest::newRow(";") << "Une image est illisible ; les autres sont enregistrées";
    }
    void aMarkStaysWithItsWord() {
        QFETCH(QString, text);
        const QFont font = QApplication::font();
        const QFontMetrics fm(font);
        // Down to the widest word with its mark: narrower, any word breaks between letters.
        int narrowest = 0;
        for (const QString& word : QString(text).replace(QRegularExpression(" ([?!:;])"), "_\\1")
                                       .split(u' '))
            narrowest = std::max(narrowest, fm.horizontalAdvance(word) + 1);
        for (int width = fm.horizontalAdvance(text) + 1; width >= narrowest; --width) {
            const QStringList lines = WrappedLines(text, font, width);
            QCOMPARE(lines.join(QString()), text);
            for (const QString& line : lines) {
                const QString start = line.trimmed().left(1);
                QVERIFY2(start.isEmpty() || !QString("?!:;").contains(start),
                         qPrintable(QString("%1 px: %2").arg(width).arg(lines.join(" | "))));
            }
        }
    }

    // A folder's path typed into the real chooser's line, then Enter: the folder typed is the one
    // chosen.
    void theFolderTypedIsTheFolderChosen() {
        QTemporaryDir folders;
        const QDir root(folders.path());
        for (const char* folder : {"u/shown", "u/back", "u/back2", "u/home"})
            QVERIFY(root.mkpath(folder));
        const QString typed = root.filePath("u/back");
        const QObject thisTest; // what the timer types ends with the test
        QTimer::singleShot(0, &thisTest, [typed] {
            QLineEdit* line = ChooserLine();
            QVERIFY(line);
            line->setFocus(Qt::OtherFocusReason);
            line->clear();
            QTest::keyClicks(line, typed);
            QTest::keyClick(line, Qt::Key_Return);
        });
        const testsupport::Watchdog watchdog(10000, "closed the chooser: the keys never chose",
                                             CloseTheBoxLeftUp);
        const FolderItem chosen = SelectFolder("Pick", FolderItem(root.filePath("u/shown")));
        QCOMPARE(chosen.NativePath(), typed);
    }

    // The folder the chooser opens on is gone (a stick taken out, no Pictures folder yet): it
    // opens on the nearest folder above that is there. A folder typed that is not there is told,
    // and stays in the line.
    void aFolderGoneOpensTheNearestAbove_data() {
        QTest::addColumn<QString>("start");
        QTest::newRow("gone, two levels") << "u/gone/deeper";
        QTest::newRow("below a file") << "u/file.txt/inside";
    }
    void aFolderGoneOpensTheNearestAbove() {
        QFETCH(QString, start);
        QTemporaryDir folders;
        const QDir root(folders.path());
        for (const char* folder : {"u/album", "u/beach"})
            QVERIFY(root.mkpath(folder));
        QFile file(root.filePath("u/file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString above = root.filePath("u");
        const QString typed = root.filePath("u/nowhere");
        QString lineOpened, statusOpened, lineTyped, statusTyped;
        QStringList listed;
        const QObject thisTest; // what the timer does ends with the test
        QTimer::singleShot(0, &thisTest, [&] {
            QLineEdit* line = ChooserLine();
            QVERIFY(line);
            QWidget* chooser = QApplication::activeModalWidget();
            auto* list = chooser->findChild<QListWidget*>("FolderList");
            auto* status = chooser->findChild<QLabel*>("FolderStatus");
            QVERIFY(list && status);
            QTRY_VERIFY_WITH_TIMEOUT(line->text() == above && list->count() == 2, 5000);
            lineOpened = line->text();
            statusOpened = status->text();
            for (int row = 0; row < list->count(); ++row) listed << list->item(row)->text();
            line->setText(typed);
            QTest::keyClick(line, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(!status->text().isEmpty(), 5000);
            lineTyped = line->text();
            statusTyped = status->text();
            QTest::keyClick(chooser, Qt::Key_Escape);
        });
        const testsupport::Watchdog watchdog(10000, "closed the chooser left up",
                                             CloseTheBoxLeftUp);
        const FolderItem chosen = SelectFolder("Pick", FolderItem(root.filePath(start)));
        QVERIFY(chosen.isNull());
        QCOMPARE(lineOpened, above);
        QCOMPARE(statusOpened, QString());
        QCOMPARE(listed, (QStringList{"album", "beach"}));
        QCOMPARE(lineTyped, typed);
        QCOMPARE(statusTyped, "nowhere: " + SystemErrorText(ENOENT));
    }

    // A subfolder selected in the list puts its path in the line; a path typed over it then is
    // the one chosen: the line decides.
    void theLineDecidesOverTheFolderSelected() {
        QTemporaryDir folders;
        const QDir root(folders.path());
        for (const char* folder : {"u/album", "u/beach"})
            QVERIFY(root.mkpath(folder));
        const QString passed = root.filePath("u/album");
        const QString typed = root.filePath("u/beach");
        const QObject thisTest; // what the timer does ends with the test
        QString lineOnSelection;
        QTimer::singleShot(0, &thisTest, [&] {
            QLineEdit* line = ChooserLine();
            QVERIFY(line);
            auto* list = QApplication::activeModalWidget()->findChild<QListWidget*>("FolderList");
            QVERIFY(list);
            QTRY_COMPARE_WITH_TIMEOUT(list->count(), 2, 5000);
            const QList<QListWidgetItem*> album = list->findItems("album", Qt::MatchExactly);
            QCOMPARE(album.size(), 1);
            list->setCurrentItem(album.first());
            lineOnSelection = line->text();
            line->setText(typed);
            QTest::keyClick(line, Qt::Key_Return);
        });
        const testsupport::Watchdog watchdog(10000, "closed the chooser: it never accepted",
                                             CloseTheBoxLeftUp);
        const FolderItem chosen = SelectFolder("Pick", FolderItem(root.filePath("u")));
        QCOMPARE(lineOnSelection, passed);
        QCOMPARE(chosen.NativePath(), typed);
    }

    // The folder the chooser opens on never answers its listing: the chooser opens all the same,
    // names it as waited for, and takes a folder typed, Cancel or its close box at once, while
    // the listing is still held.
    void aFolderThatDoesNotAnswerHoldsNothing_data() {
        QTest::addColumn<QString>("act");
        QTest::newRow("another folder typed") << "type";
        QTest::newRow("cancelled") << "escape";
        QTest::newRow("closed") << "close";
        QTest::newRow("the folder waited for chosen") << "choose";
    }
    void aFolderThatDoesNotAnswerHoldsNothing() {
        QFETCH(QString, act);
        QTemporaryDir folders;
        const QDir root(folders.path());
        for (const char* folder : {"share/held/inside", "local"})
            QVERIFY(root.mkpath(folder));
        const QString held = root.filePath("share/held");
        const QString local = root.filePath("local");
        const HeldCallsLetGo letGo("a listing");
        holdNext(FileOp::Status, held);
        const testsupport::Watchdog watchdog(10000, "closed the chooser left up",
                                             CloseTheBoxLeftUp);
        QString status;
        const QObject thisTest;
        QTimer::singleShot(0, &thisTest, [&] {
            QLineEdit* line = ChooserLine();
            QVERIFY(line);
            QWidget* chooser = QApplication::activeModalWidget();
            auto* said = chooser->findChild<QLabel*>("FolderStatus");
            QVERIFY(said);
            QTRY_VERIFY_WITH_TIMEOUT(heldCount() == 1 && !said->text().isEmpty(), 5000);
            status = said->text();
            if (act == "type") {
                line->setFocus(Qt::OtherFocusReason);
                line->clear();
                QTest::keyClicks(line, local);
                QTest::keyClick(line, Qt::Key_Return);
            } else if (act == "escape") {
                QTest::keyClick(chooser, Qt::Key_Escape);
            } else if (act == "close") {
                chooser->close();
            } else {
                QTest::keyClick(line, Qt::Key_Return);
            }
        });
        const FolderItem chosen = SelectFolder("Pick", FolderItem(held));
        QCOMPARE(status, QString("Waiting for held"));
        QCOMPARE(heldCount(), 1); // still held: closing waited for nothing
        const QString expected = act == "type" ? local : act == "choose" ? held : QString();
        QCOMPARE(chosen.NativePath(), expected);
    }

    // The keys go into a subfolder whose listing never answers, back up (Backspace) to the
    // folder it was in, listed again meanwhile, and cancel (Escape).
    void theKeysLeaveAFolderThatDoesNotAnswer() {
        QTemporaryDir folders;
        const QDir root(folders.path());
        for (const char* folder : {"top/a_held/inside", "top/b_other"})
            QVERIFY(root.mkpath(folder));
        const QString top = root.filePath("top");
        const QString held = root.filePath("top/a_held");
        const HeldCallsLetGo letGo("a listing");
        holdNext(FileOp::Status, held);
        const testsupport::Watchdog watchdog(10000, "closed the chooser left up",
                                             CloseTheBoxLeftUp);
        QStringList seen;
        const QObject thisTest;
        QTimer::singleShot(0, &thisTest, [&] {
            QVERIFY(ChooserLine());
            auto* chooser = qobject_cast<FolderChooser*>(QApplication::activeModalWidget());
            QVERIFY(chooser);
            auto* list = chooser->findChild<QListWidget*>("FolderList");
            auto* said = chooser->findChild<QLabel*>("FolderStatus");
            QTRY_COMPARE_WITH_TIMEOUT(list->count(), 2, 5000);
            list->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            seen << chooser->Folder();
            QTRY_VERIFY_WITH_TIMEOUT(heldCount() == 1 && !said->text().isEmpty(), 5000);
            seen << said->text();
            QTest::keyClick(list, Qt::Key_Backspace);
            seen << chooser->Folder();
            QTRY_COMPARE_WITH_TIMEOUT(list->count(), 2, 5000);
            QTest::keyClick(list, Qt::Key_Escape);
        });
        const FolderItem chosen = SelectFolder("Pick", FolderItem(top));
        QCOMPARE(seen, (QStringList{held, "Waiting for a_held", top}));
        QVERIFY(chosen.isNull());
        QCOMPARE(heldCount(), 1);
    }

    // The system gives the listing of the folder the chooser opens on no thread (the user's
    // process limit): the chooser names that folder with the system's reason instead of waiting
    // for it, and a folder typed then is listed and chosen.
    void aListingRefusedAThreadSaysWhy() {
        QTemporaryDir folders;
        const QDir root(folders.path());
        for (const char* folder : {"first/inside", "then/album"})
            QVERIFY(root.mkpath(folder));
        const QString then = root.filePath("then");
        const auto forget = qScopeGuard([] { ForgetThreadRefusals(); });
        const testsupport::Watchdog watchdog(10000, "closed the chooser left up",
                                             CloseTheBoxLeftUp);
        const QString refused = "first: " + ThreadRefusedReason();
        QString status;
        const QObject thisTest;
        QTimer::singleShot(0, &thisTest, [&] {
            QLineEdit* line = ChooserLine();
            QVERIFY(line);
            auto* said = QApplication::activeModalWidget()->findChild<QLabel*>("FolderStatus");
            QVERIFY(said);
            QTRY_VERIFY_WITH_TIMEOUT(said->text() == refused, 5000);
            status = said->text();
            line->setFocus(Qt::OtherFocusReason);
            line->clear();
            QTest::keyClicks(line, then);
            QTest::keyClick(line, Qt::Key_Return);
        });
        // The places beside the folders are asked first, then the folder's listing.
        RefuseThreadStarts(1, 1);
        const FolderItem chosen = SelectFolder("Pick", FolderItem(root.filePath("first")));
        QCOMPARE(status, refused);
        QCOMPARE(chosen.NativePath(), then);
        QTRY_COMPARE_WITH_TIMEOUT(FolderChooser::ListingsUnderWay(), 0, 5000);
    }

    // Entries whose type the folder's names do not give (links here; every entry of a FUSE share)
    // have their status asked each. Two of them never answer: the other subfolders show all the
    // same, those two are shown as awaited and named on the status line, and they show as
    // folders once they answer.
    void entriesThatDoNotAnswerHideNoOther() {
        QTemporaryDir folders;
        const QDir root(folders.path());
        for (const char* folder : {"top/a_folder", "far/one", "far/two", "far/three", "far/four"})
            QVERIFY(root.mkpath(folder));
        QFile file(root.filePath("far/photo.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QList<std::pair<const char*, const char*>> links{
            {"top/b_held", "../far/one"},   {"top/c_link", "../far/two"},
            {"top/d_held", "../far/three"}, {"top/e_link", "../far/four"},
            {"top/f_file", "../far/photo.jpg"}};
        for (const auto& [link, target] : links)
            QVERIFY(QFile::link(target, root.filePath(link)));
        const QString top = root.filePath("top");
        const HeldCallsLetGo letGo("an entry");
        holdNext(FileOp::Status, root.filePath("top/b_held"));
        holdNext(FileOp::Status, root.filePath("top/d_held"));
        const testsupport::Watchdog watchdog(10000, "closed the chooser left up",
                                             CloseTheBoxLeftUp);
        // Each entry shown, with what its tip says of it.
        const auto shown = [](const QListWidget* list) {
            QStringList entries;
            for (int row = 0; row < list->count(); ++row) {
                const QListWidgetItem* item = list->item(row);
                entries << item->text() + (item->toolTip().isEmpty() ? "" : " / " + item->toolTip());
            }
            return entries;
        };
        QStringList whileHeld;
        QString said;
        QStringList onceAnswered;
        QString saidOnceAnswered = "?";
        const QObject thisTest;
        QTimer::singleShot(0, &thisTest, [&] {
            QVERIFY(ChooserLine());
            QWidget* chooser = QApplication::activeModalWidget();
            auto* list = chooser->findChild<QListWidget*>("FolderList");
            auto* status = chooser->findChild<QLabel*>("FolderStatus");
            QTRY_VERIFY_WITH_TIMEOUT(heldCount() == 2 && list->count() == 5 &&
                                         !list->item(1)->toolTip().isEmpty() &&
                                         !list->item(3)->toolTip().isEmpty() &&
                                         !status->text().isEmpty(),
                                     5000);
            whileHeld = shown(list);
            said = status->text();
            releaseHeld();
            QTRY_VERIFY_WITH_TIMEOUT(list->count() == 5 && list->item(1)->toolTip().isEmpty() &&
                                         list->item(3)->toolTip().isEmpty() &&
                                         status->text().isEmpty(),
                                     5000);
            onceAnswered = shown(list);
            saidOnceAnswered = status->text();
            QTest::keyClick(chooser, Qt::Key_Escape);
        });
        QVERIFY(SelectFolder("Pick", FolderItem(top)).isNull());
        QCOMPARE(whileHeld, (QStringList{"a_folder", "b_held / Waiting for b_held", "c_link",
                                         "d_held / Waiting for d_held", "e_link"}));
        QVERIFY2(said == "Waiting for b_held" || said == "Waiting for d_held", qPrintable(said));
        QCOMPARE(onceAnswered, (QStringList{"a_folder", "b_held", "c_link", "d_held", "e_link"}));
        QCOMPARE(saidOnceAnswered, QString());
    }

    // The system gives a folder's listing no thread, or its entries' lookers none: the listing
    // ends saying why, or its reader looks at every entry itself. Nothing waits for a thread
    // that never came.
    void aRefusedThreadHoldsNoListing_data() {
        QTest::addColumn<int>("startsLetGo"); // the listing's reader's, when 1
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<int>("error");
        QTest::newRow("the listing refused") << 0 << QStringList() << EAGAIN;
        QTest::newRow("its lookers refused")
            << 1 << QStringList{"a_folder", "b_link", "c_link", "d_link"} << 0;
    }
    void aRefusedThreadHoldsNoListing() {
        QFETCH(int, startsLetGo);
        QFETCH(QStringList, listed);
        QFETCH(int, error);
        QTemporaryDir folders;
        const QDir root(folders.path());
        for (const char* folder : {"top/a_folder", "far/one", "far/two", "far/three"})
            QVERIFY(root.mkpath(folder));
        for (const auto& [link, target] : QList<std::pair<const char*, const char*>>{
                 {"top/b_link", "../far/one"},
                 {"top/c_link", "../far/two"},
                 {"top/d_link", "../far/three"}})
            QVERIFY(QFile::link(target, root.filePath(link)));
        const auto forget = qScopeGuard([] {
            ForgetThreadRefusals();
            QTRY_COMPARE_WITH_TIMEOUT(FolderChooser::ListingsUnderWay(), 0, 5000);
        });
        RefuseThreadStarts(1000, startsLetGo);
        const std::shared_ptr<FolderListing> listing = FolderListing::Of(root.filePath("top"));
        QTRY_VERIFY_WITH_TIMEOUT(listing->Since(0).done, 5000);
        const FolderListing::Found found = listing->Since(0);
        QStringList names = found.names;
        names.sort();
        QCOMPARE(names, listed);
        QCOMPARE(found.error, error);
        QCOMPARE(found.opened, error == 0);
    }

    // More folders that never answer than a machine of most cores has workers are gone into one
    // after another; a folder typed then, or the folder above, is listed at once all the same.
    void hungFoldersHoldNoOtherFolder_data() {
        QTest::addColumn<QString>("act");
        QTest::newRow("a folder typed") << "type";
        QTest::newRow("up") << "up";
        QTest::newRow("a question asked aside once the chooser is closed") << "ask";
    }
    void hungFoldersHoldNoOtherFolder() {
        QFETCH(QString, act);
        constexpr int HungFolders = 12;
        QTemporaryDir folders;
        const QDir root(folders.path());
        QStringList hung;
        for (int i = 0; i < HungFolders; ++i) {
            hung << root.filePath(QString("share/hung%1").arg(i, 2, 10, QChar('0')));
            QVERIFY(root.mkpath(hung.last()));
        }
        QVERIFY(root.mkpath("local/inside"));
        const QString local = root.filePath("local");
        const HeldCallsLetGo letGo("listings");
        for (const QString& folder : hung)
            holdNext(FileOp::Status, folder);
        const testsupport::Watchdog watchdog(10000, "closed the chooser left up",
                                             CloseTheBoxLeftUp);
        int listedAbove = -1;
        QString saidAbove = "?";
        const QObject thisTest;
        QTimer::singleShot(0, &thisTest, [&] {
            QLineEdit* line = ChooserLine();
            QVERIFY(line);
            auto* chooser = qobject_cast<FolderChooser*>(QApplication::activeModalWidget());
            QVERIFY(chooser);
            line->setFocus(Qt::OtherFocusReason);
            for (const QString& folder : hung) {
                line->setText(folder);
                QTest::keyClick(line, Qt::Key_Return);
            }
            QTRY_COMPARE_WITH_TIMEOUT(heldCount(), HungFolders, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(chooser->Folder(), hung.last(), 5000);
            if (act == "type") {
                line->setText(local);
                QTest::keyClick(line, Qt::Key_Return);
                return;
            }
            if (act == "ask") {
                QTest::keyClick(chooser, Qt::Key_Escape);
                return;
            }
            chooser->findChild<QToolButton*>("UpButton")->click();
            auto* list = chooser->findChild<QListWidget*>("FolderList");
            auto* status = chooser->findChild<QLabel*>("FolderStatus");
            QTRY_VERIFY_WITH_TIMEOUT(list->count() == HungFolders && status->text().isEmpty(),
                                     5000);
            listedAbove = list->count();
            saidAbove = status->text();
            QTest::keyClick(chooser, Qt::Key_Escape);
        });
        const FolderItem chosen = SelectFolder("Pick", FolderItem(local));
        QCOMPARE(heldCount(), HungFolders);
        if (act == "type") {
            QCOMPARE(chosen.NativePath(), local);
        } else if (act == "ask") {
            QVERIFY(chosen.isNull());
            // The window's own questions never wait behind the chooser's listings.
            const testsupport::Watchdog leave(5000, "left a question that got no worker",
                                              [] { LeaveQuestionsAside(); });
            const AsideAnswer<int> answer = AskAside<int>("local", [] { return 7; });
            QCOMPARE(answer.value_or(0), 7);
        } else {
            QVERIFY(chosen.isNull());
            QCOMPARE(listedAbove, HungFolders);
            QCOMPARE(saidAbove, QString());
        }
    }

    // The media and shares offered beside the home folder, from the system's mount table.
    void mountedMediaAndSharesAreOffered_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("offered"); // its path; empty when left out
        QTest::newRow("USB stick") << QByteArray("36 35 8:17 / /media/ann/KEY rw - vfat /dev/sdb1 rw")
                                   << "/media/ann/KEY";
        QTest::newRow("blank in the name")
            << QByteArray("36 35 8:17 / /run/media/ann/My\\040Disk rw - ext4 /dev/sdb1 rw")
            << "/run/media/ann/My Disk";
        QTest::newRow("network share")
            << QByteArray("40 35 0:50 / /home/ann/nas rw shared:1 - cifs //nas/photos rw")
            << "/home/ann/nas";
        QTest::newRow("FUSE share") << QByteArray("41 35 0:51 / /srv/pics rw - fuse SlowRW rw")
                                    << "/srv/pics";
        QTest::newRow("system") << QByteArray("22 1 0:21 / /proc rw - proc proc rw") << QString();
        QTest::newRow("root") << QByteArray("1 0 8:1 / / rw - ext4 /dev/sda1 rw") << QString();
    }
    void mountedMediaAndSharesAreOffered() {
        QFETCH(QByteArray, line);
        QFETCH(QString, offered);
        const QList<MountedPlace> places = MountedPlaces(line + "\n");
        if (offered.isEmpty()) {
            QVERIFY(places.isEmpty());
            return;
        }
        QCOMPARE(places.size(), 1);
        QCOMPARE(places.first().path, offered);
        QCOMPARE(places.first().name, offered.mid(offered.lastIndexOf('/') + 1));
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

    // Every box gives the keys back to the control that had them when it came.
    void theKeysGoBackWhereTheyWere_data() {
        QTest::addColumn<ModalKind>("kind");
        QTest::newRow("message") << ModalKind::Message;
        QTest::newRow("folder chooser") << ModalKind::FolderChooser;
        QTest::newRow("colour picker") << ModalKind::ColorPicker;
        QTest::newRow("dialog") << ModalKind::Dialog;
        QTest::newRow("page setup") << ModalKind::PageSetup;
        QTest::newRow("print dialog") << ModalKind::PrintDialog;
    }
    void theKeysGoBackWhereTheyWere() {
        QFETCH(ModalKind, kind);
        QWidget window;
        auto* first = new QLineEdit(&window);
        auto* second = new QLineEdit(&window);
        second->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        second->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), second);

        QDialog dialog(&window);
        QColor colour(Qt::red);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        {
            KeysMovedDuringTheBox moved(first);
            switch (kind) {
            case ModalKind::Message:
                MsgBox("Something to say.", MsgNote);
                break;
            case ModalKind::FolderChooser:
                SelectFolder("Choose", FolderItem(QDir::tempPath()));
                break;
            case ModalKind::ColorPicker:
                SelectColor(colour);
                break;
            case ModalKind::Dialog:
                ShowModal(&dialog);
                break;
            case ModalKind::PageSetup:
                PageSetup(printer);
                break;
            case ModalKind::PrintDialog:
                PrintDialog(printer);
                break;
            }
        }
        // What the window gives the keys to once it is active again.
        QCOMPARE(window.focusWidget(), second);
    }

    // The chooser opens with the keys on its line: a path typed at once is the one chosen, also
    // where the folder it opens on is found gone.
    void theKeysStartOnTheLine_data() {
        QTest::addColumn<QString>("opened");
        QTest::newRow("a folder there") << "u";
        QTest::newRow("a folder gone") << "u/gone";
    }
    void theKeysStartOnTheLine() {
        QFETCH(QString, opened);
        QTemporaryDir folders;
        const QDir root(folders.path());
        MakeAlbums(root);
        const QString typed = root.filePath("u/beach");
        QString focused;
        const QObject thisTest;
        QTimer::singleShot(0, &thisTest, [&] {
            FolderChooser* chooser = ShownChooser();
            QVERIFY(chooser);
            QWidget* keys = KeysOf(chooser);
            QVERIFY(keys);
            focused = keys->objectName();
            auto* line = qobject_cast<QLineEdit*>(keys);
            QVERIFY(line);
            QTest::keyClicks(keys, typed);
            QTest::keyClick(keys, Qt::Key_Return);
        });
        const testsupport::Watchdog watchdog(10000, "closed the chooser left up",
                                             CloseTheBoxLeftUp);
        const FolderItem chosen = SelectFolder("Pick", FolderItem(root.filePath(opened)));
        QCOMPARE(focused, QString("FolderLine"));
        QCOMPARE(chosen.NativePath(), typed);
    }

    // NewFolder asks a name in a small box with the keys on its line; Return or OK makes that
    // folder in the folder shown, which then shows it selected: Select chooses it. A folder typed
    // on the line and not gone to is where it is made, once that folder opens; an entry selected
    // in the list after some typing leaves it in the folder shown, as without the typing.
    void aNewFolderIsMadeAndChosen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("byReturn"); // else OK
        // What the user did before NewFolder: "typed" the folder on the line and closed its
        // completions with Return, not gone to ("typed, unanswered a while": its listing held
        // first); "typed, then Down": typed on the line, then selected an entry with Down.
        QTest::addColumn<QString>("before");
        QTest::newRow("Return") << "small" << true << "";
        QTest::newRow("OK, a blank in the name") << "web copies" << false << "";
        QTest::newRow("into a folder typed, not gone to") << "small" << true << "typed";
        QTest::newRow("into a folder typed, unanswered a while")
            << "small" << true << "typed, unanswered a while";
        QTest::newRow("an entry selected after typing") << "small" << true << "typed, then Down";
    }
    void aNewFolderIsMadeAndChosen() {
        QFETCH(QString, name);
        QFETCH(bool, byReturn);
        QFETCH(QString, before);
        const bool typedFolder = before.startsWith("typed") && before != "typed, then Down";
        QTemporaryDir folders;
        const QDir root(folders.path());
        MakeAlbums(root);
        const QString made = root.filePath("u/" + name);
        const HeldCallsLetGo letGo("a listing");
        QString boxKeys;
        QStringList listed, selected;
        QString line;
        const QObject thisTest;
        QTimer::singleShot(0, &thisTest, [&] {
            FolderChooser* chooser = ShownChooser();
            QVERIFY(chooser);
            auto* list = chooser->findChild<QListWidget*>("FolderList");
            auto* folderLine = chooser->findChild<QLineEdit*>("FolderLine");
            if (typedFolder) {
                QTRY_VERIFY_WITH_TIMEOUT(list->count() > 0, 5000);
                if (before == "typed, unanswered a while")
                    holdNext(FileOp::Status, root.filePath("u"));
                folderLine->selectAll();
                QTest::keyClicks(folderLine, root.filePath("u"));
            } else {
                QTRY_COMPARE_WITH_TIMEOUT(list->count(), 3, 5000);
            }
            if (before == "typed, then Down") {
                QTest::keyClicks(folderLine, "x");
                list->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(list, Qt::Key_Down);
                QCOMPARE(Selected(list).size(), 1);
            }
            auto* button = chooser->findChild<QToolButton*>("NewFolder");
            QVERIFY(button);
            button->click();
            if (before == "typed, unanswered a while") {
                // Shown as waited for; the box comes once the folder opens.
                QTRY_VERIFY_WITH_TIMEOUT(
                    heldCount() == 1 && chooser->Folder() == root.filePath("u"), 5000);
                QCOMPARE(QApplication::activeModalWidget(), chooser);
                releaseHeld();
            }
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != chooser, 5000);
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box && box->objectName() == "NewFolderBox");
            QWidget* keys = KeysOf(box);
            QVERIFY(keys);
            boxKeys = keys->objectName();
            QTest::keyClicks(keys, name);
            if (byReturn)
                QTest::keyClick(keys, Qt::Key_Return);
            else
                box->findChild<QPushButton*>("NewFolderOk")->click();
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == chooser, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(list->count(), 4, 5000);
            listed = Shown(list);
            selected = Selected(list);
            line = folderLine->text();
            chooser->findChild<QPushButton*>("ChooseButton")->click();
        });
        const testsupport::Watchdog watchdog(10000, "closed the chooser left up",
                                             CloseTheBoxLeftUp);
        const FolderItem chosen =
            SelectFolder("Pick", FolderItem(typedFolder ? root.path() : root.filePath("u")));
        QCOMPARE(boxKeys, QString("NewFolderName"));
        QVERIFY(QFileInfo(made).isDir());
        QStringList expected{"album", "alps", "beach", name};
        expected.sort();
        QCOMPARE(listed, expected);
        QCOMPARE(selected, QStringList{name});
        QCOMPARE(line, made);
        QCOMPARE(chosen.NativePath(), made);
    }

    // A name that cannot be made is told in the box, which stays for another name; nothing else
    // changes. A making that does not answer is told so, and the chooser stays usable.
    void aNewFolderRefusedChangesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("failure"); // chosen through the seam; -1 held
        QTest::addColumn<QString>("said");
        const FolderChooserWords words;
        QTest::newRow("taken by a folder") << "album" << 0 << "album: " + words.nameTaken;
        QTest::newRow("taken by a file") << "file.txt" << 0 << "file.txt: " + words.nameTaken;
        QTest::newRow("a separator") << "a/b" << 0 << "a/b: " + words.nameNotAllowed;
        QTest::newRow("the folder above") << ".." << 0 << "..: " + words.nameNotAllowed;
        QTest::newRow("read-only folder")
            << "small" << int(EACCES) << "small: " + words.noPermission;
        QTest::newRow("read-only disk") << "small" << int(EROFS) << "small: " + words.readOnlyDisk;
        QTest::newRow("disk full") << "small" << int(ENOSPC)
                                   << "small: " + SystemErrorText(ENOSPC);
        QTest::newRow("a share that does not answer")
            << "small" << -1 << "small: " + words.doesNotAnswer;
        // Its reason wraps: the box stays on the screen, OK and Cancel with it.
        const QString longName(240, u'k');
        QTest::newRow("a long name refused")
            << longName << int(EACCES) << longName + ": " + words.noPermission;
    }
    void aNewFolderRefusedChangesNothing() {
        QFETCH(QString, name);
        QFETCH(int, failure);
        QFETCH(QString, said);
        QTemporaryDir folders;
        const QDir root(folders.path());
        MakeAlbums(root);
        const QString target = root.filePath("u/" + name);
        const auto unbound = qScopeGuard([] { FolderChooser::SetMakingBound(-1); });
        const HeldCallsLetGo letGo("a making");
        if (failure > 0) failNext(FileOp::Folder, failure, target);
        if (failure < 0) {
            holdNext(FileOp::Folder, target);
            FolderChooser::SetMakingBound(0); // held: it answers only when the test lets it go
        }
        QString told;
        QStringList listed, selected;
        QString line, folder;
        bool boxUp = false;
        int boxWidth = -1;
        bool toldWhole = false;
        const QObject thisTest;
        QTimer::singleShot(0, &thisTest, [&] {
            FolderChooser* chooser = ShownChooser();
            QVERIFY(chooser);
            auto* list = chooser->findChild<QListWidget*>("FolderList");
            QTRY_COMPARE_WITH_TIMEOUT(list->count(), 3, 5000);
            auto* button = chooser->findChild<QToolButton*>("NewFolder");
            QVERIFY(button);
            button->click();
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box && box != chooser);
            auto* status = box->findChild<QLabel*>("NewFolderStatus");
            QVERIFY(status);
            QWidget* keys = KeysOf(box);
            QVERIFY(keys);
            QTest::keyClicks(keys, name);
            QTest::keyClick(keys, Qt::Key_Return);
            if (failure < 0) QTRY_COMPARE_WITH_TIMEOUT(heldCount(), 1, 5000);
            // Once the system answered: named as waited for meanwhile on a slow machine.
            QTRY_VERIFY_WITH_TIMEOUT(
                !status->text().isEmpty() && !status->text().startsWith("Waiting for"), 5000);
            told = status->text();
            boxUp = QApplication::activeModalWidget() == box;
            boxWidth = box->frameGeometry().width();
            toldWhole = ShowsWhole(status);
            listed = Shown(list);
            selected = Selected(list);
            line = chooser->findChild<QLineEdit*>("FolderLine")->text();
            folder = chooser->Folder();
            QTest::keyClick(box, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == chooser, 5000);
            // Still the user's: the folder shown is chosen.
            chooser->findChild<QPushButton*>("ChooseButton")->click();
        });
        const testsupport::Watchdog watchdog(10000, "closed the chooser left up",
                                             CloseTheBoxLeftUp);
        const FolderItem chosen = SelectFolder("Pick", FolderItem(root.filePath("u")));
        QCOMPARE(told, said);
        QVERIFY(boxUp);
        QVERIFY2(boxWidth <= AvailableScreenArea().width(),
                 qPrintable(QString("%1 > %2").arg(boxWidth).arg(AvailableScreenArea().width())));
        QVERIFY(toldWhole);
        QCOMPARE(listed, (QStringList{"album", "alps", "beach"}));
        QCOMPARE(selected, QStringList());
        QCOMPARE(line, root.filePath("u"));
        QCOMPARE(folder, root.filePath("u"));
        QCOMPARE(chosen.NativePath(), root.filePath("u"));
        QCOMPARE(QDir(root.filePath("u")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{"album", "alps", "beach", "file.txt"}));
        if (failure < 0) QCOMPARE(heldCount(), 1); // never waited for
    }

    // A making the user left by Cancel lands in the list only: a second box, up when it lands,
    // keeps its name and its own OK, and makes its own folder.
    void aMakingLeftLandsInTheListOnly() {
        QTemporaryDir folders;
        const QDir root(folders.path());
        MakeAlbums(root);
        const HeldCallsLetGo letGo("a making");
        holdNext(FileOp::Folder, root.filePath("u/first"));
        bool okWhileFirstAwaited = false, secondUpWhenLanded = false;
        QString nameWhenLanded;
        QStringList selectedWhenLanded = {"?"}, listedAtLast, selectedAtLast;
        const QObject thisTest;
        QTimer::singleShot(0, &thisTest, [&] {
            FolderChooser* chooser = ShownChooser();
            QVERIFY(chooser);
            auto* list = chooser->findChild<QListWidget*>("FolderList");
            QTRY_COMPARE_WITH_TIMEOUT(list->count(), 3, 5000);
            auto* button = chooser->findChild<QToolButton*>("NewFolder");
            button->click();
            QWidget* first = QApplication::activeModalWidget();
            QVERIFY(first && first != chooser);
            QTest::keyClicks(first->findChild<QLineEdit*>("NewFolderName"), "first");
            QTest::keyClick(first->findChild<QLineEdit*>("NewFolderName"), Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(heldCount(), 1, 5000);
            const QPointer<QWidget> firstBox = first;
            QTest::keyClick(first, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(!firstBox && QApplication::activeModalWidget() == chooser,
                                     5000);
            button->click();
            const QPointer<QWidget> second = QApplication::activeModalWidget();
            QVERIFY(second && second != chooser);
            auto* name = second->findChild<QLineEdit*>("NewFolderName");
            QTest::keyClicks(name, "second");
            okWhileFirstAwaited = second->findChild<QPushButton*>("NewFolderOk")->isEnabled();
            releaseHeld();
            QTRY_COMPARE_WITH_TIMEOUT(list->findItems("first", Qt::MatchExactly).size(), 1, 5000);
            secondUpWhenLanded = second && QApplication::activeModalWidget() == second;
            if (second) nameWhenLanded = name->text();
            selectedWhenLanded = Selected(list);
            if (second) QTest::keyClick(name, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == chooser, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(list->count(), 5, 5000);
            listedAtLast = Shown(list);
            selectedAtLast = Selected(list);
            QTest::keyClick(chooser, Qt::Key_Escape);
        });
        const testsupport::Watchdog watchdog(10000, "closed the chooser left up",
                                             CloseTheBoxLeftUp);
        QVERIFY(SelectFolder("Pick", FolderItem(root.filePath("u"))).isNull());
        QVERIFY(okWhileFirstAwaited);
        QVERIFY(secondUpWhenLanded);
        QCOMPARE(nameWhenLanded, QString("second"));
        QCOMPARE(selectedWhenLanded, QStringList());
        QCOMPARE(listedAtLast, (QStringList{"album", "alps", "beach", "first", "second"}));
        QCOMPARE(selectedAtLast, QStringList{"second"});
        QVERIFY(QFileInfo(root.filePath("u/first")).isDir());
        QVERIFY(QFileInfo(root.filePath("u/second")).isDir());
    }

    // While the folder shown is still awaited, why a path typed could not be opened stays on the
    // status line, however often the chooser looks at the folder again, until the user types.
    void aRefusalStaysWhileTheFolderShownIsAwaited() {
        QTemporaryDir folders;
        const QDir root(folders.path());
        MakeAlbums(root);
        const QString shown = root.filePath("u");
        const HeldCallsLetGo letGo("a listing");
        holdNext(FileOp::Status, shown);
        QString waiting, told, typedAgain;
        const QObject thisTest;
        QTimer::singleShot(0, &thisTest, [&] {
            FolderChooser* chooser = ShownChooser();
            QVERIFY(chooser);
            auto* status = chooser->findChild<QLabel*>("FolderStatus");
            auto* edit = chooser->findChild<QLineEdit*>("FolderLine");
            auto* recheck = chooser->findChild<QTimer*>("WaitRecheck");
            QVERIFY(recheck);
            QTRY_VERIFY_WITH_TIMEOUT(heldCount() == 1 && !status->text().isEmpty(), 5000);
            waiting = status->text();
            edit->selectAll();
            QTest::keyClicks(edit, "/nonexistent/x");
            QTest::keyClick(edit, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(status->text() != waiting, 5000);
            // The folder shown looked at again twice since; counted no longer than the count lives.
            int looks = 0;
            const QObject counting;
            connect(recheck, &QTimer::timeout, &counting, [&looks] { ++looks; });
            QTRY_VERIFY_WITH_TIMEOUT(looks >= 2, 5000);
            told = status->text();
            QTest::keyClicks(edit, "y");
            typedAgain = status->text();
            QTest::keyClick(chooser, Qt::Key_Escape);
        });
        const testsupport::Watchdog watchdog(10000, "closed the chooser left up",
                                             CloseTheBoxLeftUp);
        QVERIFY(SelectFolder("Pick", FolderItem(shown)).isNull());
        QCOMPARE(waiting, QString("Waiting for u"));
        QCOMPARE(told, "x: " + SystemErrorText(ENOENT));
        QCOMPARE(typedAgain, waiting);
    }

    // A path typed that cannot be opened, at once or after a while unanswered: the folder shown
    // stays (Up climbs from it), the line keeps what was typed and the status line says why.
    void aWrongPathTypedKeepsTheFolderShown_data() {
        QTest::addColumn<QString>("typed"); // below the test's folder unless absolute; shown: u
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("failure"); // chosen through the seam
        QTest::addColumn<bool>("held");   // unanswered for a while first
        // What tries the path: Return, or NewFolder (a new folder is asked where the line says),
        // or Return and then NewFolder; no new folder's box is offered for a path refused.
        QTest::addColumn<QString>("by");
        QTest::newRow("missing") << "/nonexistent/x/"
                                 << "x: " + SystemErrorText(ENOENT) << 0 << false << "Return";
        QTest::newRow("below a file")
            << "u/file.txt/inside"
            << "inside: " + SystemErrorText(ENOTDIR) << 0 << false << "Return";
        QTest::newRow("refused") << "v"
                                 << "v: " + SystemErrorText(EACCES) << int(EACCES) << false
                                 << "Return";
        QTest::newRow("unanswered, then refused")
            << "v"
            << "v: " + SystemErrorText(EACCES) << int(EACCES) << true << "Return";
        QTest::newRow("missing, then New Folder")
            << "/nonexistent/x/"
            << "x: " + SystemErrorText(ENOENT) << 0 << false << "Return, then NewFolder";
        QTest::newRow("missing, by New Folder")
            << "/nonexistent/x/"
            << "x: " + SystemErrorText(ENOENT) << 0 << false << "NewFolder";
        QTest::newRow("unanswered, then refused, by New Folder")
            << "v"
            << "v: " + SystemErrorText(EACCES) << int(EACCES) << true << "NewFolder";
        // Its reason wraps: the chooser stays on the screen.
        const QString longName(250, u'q');
        QTest::newRow("a long name missing")
            << "/nonexistent/" + longName << longName + ": " + SystemErrorText(ENOENT) << 0 << false
            << "Return";
    }
    void aWrongPathTypedKeepsTheFolderShown() {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QFETCH(int, failure);
        QFETCH(bool, held);
        QFETCH(QString, by);
        QTemporaryDir folders;
        const QDir root(folders.path());
        MakeAlbums(root);
        QVERIFY(root.mkpath("v"));
        const QString path = QDir::isAbsolutePath(typed) ? typed : root.filePath(typed);
        const QString shown = root.filePath("u");
        const HeldCallsLetGo letGo("a listing");
        if (held) holdNext(FileOp::Status, path);
        if (failure) failNext(FileOp::Status, failure, path);
        QString told, line, folder, above;
        QStringList listed;
        bool boxOffered = false;
        int chooserWidth = -1;
        bool toldWhole = false;
        const QObject thisTest;
        QTimer::singleShot(0, &thisTest, [&] {
            FolderChooser* chooser = ShownChooser();
            QVERIFY(chooser);
            auto* list = chooser->findChild<QListWidget*>("FolderList");
            auto* status = chooser->findChild<QLabel*>("FolderStatus");
            auto* edit = chooser->findChild<QLineEdit*>("FolderLine");
            QTRY_COMPARE_WITH_TIMEOUT(list->count(), 3, 5000);
            auto* newFolder = chooser->findChild<QToolButton*>("NewFolder");
            if (by.contains("NewFolder")) {
                edit->selectAll();
                QTest::keyClicks(edit, typed.startsWith('/') ? typed : path);
            } else {
                edit->setText(typed.startsWith('/') ? typed : path);
            }
            if (by == "NewFolder")
                newFolder->click();
            else
                QTest::keyClick(edit, Qt::Key_Return);
            if (held) {
                QTRY_VERIFY_WITH_TIMEOUT(heldCount() == 1 && chooser->Folder() == path, 5000);
                releaseHeld();
            }
            QTRY_VERIFY_WITH_TIMEOUT(!status->text().isEmpty() && list->count() == 3, 5000);
            if (by == "Return, then NewFolder") newFolder->click();
            QTRY_COMPARE_WITH_TIMEOUT(FolderChooser::ListingsUnderWay(), 0, 5000);
            // A listing tells the chooser before its thread ends: that answer has landed.
            QCoreApplication::sendPostedEvents();
            boxOffered = QApplication::activeModalWidget() != chooser;
            if (boxOffered) QApplication::activeModalWidget()->close();
            told = status->text();
            chooserWidth = chooser->frameGeometry().width();
            toldWhole = ShowsWhole(status);
            line = edit->text();
            folder = chooser->Folder();
            listed = Shown(list);
            chooser->findChild<QToolButton*>("UpButton")->click();
            above = chooser->Folder();
            QTest::keyClick(chooser, Qt::Key_Escape);
        });
        const testsupport::Watchdog watchdog(10000, "closed the chooser left up",
                                             CloseTheBoxLeftUp);
        QVERIFY(SelectFolder("Pick", FolderItem(shown)).isNull());
        QVERIFY(!boxOffered);
        QCOMPARE(told, said);
        QVERIFY2(
            chooserWidth <= AvailableScreenArea().width(),
            qPrintable(QString("%1 > %2").arg(chooserWidth).arg(AvailableScreenArea().width())));
        QVERIFY(toldWhole);
        QCOMPARE(folder, shown);
        QCOMPARE(listed, (QStringList{"album", "alps", "beach"}));
        QCOMPARE(QDir::cleanPath(line), QDir::cleanPath(path));
        QCOMPARE(above, root.path());
    }

    // The line completes the folder names typed, from a listing asked aside: while it does not
    // answer nothing is offered and the window goes on; once it answers its subfolders are.
    void theLineCompletesFolderNames_data() {
        QTest::addColumn<bool>("absolute");
        // An entry whose status is held (a link to a folder): its name comes after the others
        // and is offered in its place among them.
        QTest::addColumn<bool>("late");
        QTest::newRow("a whole path") << true << false;
        QTest::newRow("in the folder shown") << false << false;
        QTest::newRow("a name that comes late") << true << true;
    }
    void theLineCompletesFolderNames() {
        QFETCH(bool, absolute);
        QFETCH(bool, late);
        QTemporaryDir folders;
        const QDir root(folders.path());
        MakeAlbums(root);
        if (late) QVERIFY(QFile::link("beach", root.filePath("u/ab_link")));
        const QString before = absolute ? root.filePath("u/") : QString("u/");
        const HeldCallsLetGo letGo("a listing");
        holdNext(FileOp::Status, root.filePath(late ? "u/ab_link" : "u"));
        int offeredWhileHeld = -1;
        QStringList offered;
        const QObject thisTest;
        QTimer::singleShot(0, &thisTest, [&] {
            FolderChooser* chooser = ShownChooser();
            QVERIFY(chooser);
            auto* edit = chooser->findChild<QLineEdit*>("FolderLine");
            QCompleter* completer = edit->completer();
            QVERIFY(completer);
            edit->setFocus(Qt::OtherFocusReason);
            edit->clear();
            QTest::keyClicks(edit, before + "a");
            QTRY_COMPARE_WITH_TIMEOUT(heldCount(), 1, 5000);
            if (late) QTRY_COMPARE_WITH_TIMEOUT(completer->completionCount(), 2, 5000);
            offeredWhileHeld = completer->completionCount();
            releaseHeld();
            QTRY_COMPARE_WITH_TIMEOUT(completer->completionCount(), late ? 3 : 2, 5000);
            for (int row = 0; completer->setCurrentRow(row); ++row)
                offered << completer->currentCompletion();
            QTest::keyClick(chooser, Qt::Key_Escape);
            if (QApplication::activeModalWidget() == chooser) chooser->reject();
        });
        const testsupport::Watchdog watchdog(10000, "closed the chooser left up",
                                             CloseTheBoxLeftUp);
        QVERIFY(SelectFolder("Pick", FolderItem(root.path())).isNull());
        QCOMPARE(offeredWhileHeld, late ? 2 : 0);
        QStringList expected{before + "album", before + "alps"};
        if (late) expected.prepend(before + "ab_link");
        QCOMPARE(offered, expected);
    }

    // Two entries whose status does not answer are shown as awaited; the user selects the one
    // still waiting for its turn. When the other answers, the one selected stays, awaited and
    // selected, until it answers in turn.
    void anAwaitedEntryStaysUntilItAnswers() {
        QTemporaryDir folders;
        const QDir root(folders.path());
        for (const char* folder : {"top/a_folder", "far/one", "far/two"})
            QVERIFY(root.mkpath(folder));
        QVERIFY(QFile::link("../far/one", root.filePath("top/b_link")));
        QVERIFY(QFile::link("../far/two", root.filePath("top/c_link")));
        const HeldCallsLetGo letGo("entries");
        const auto refusalsForgotten = qScopeGuard([] { ForgetThreadRefusals(); });
        holdNext(FileOp::Status, root.filePath("top/b_link"));
        holdNext(FileOp::Status, root.filePath("top/c_link"));
        QString late;
        QStringList whenTheOtherAnswered, selectedThen, selectedAtLast;
        QString tipThen = "?", tipAtLast = "?";
        const QObject thisTest;
        QTimer::singleShot(0, &thisTest, [&] {
            FolderChooser* chooser = ShownChooser();
            QVERIFY(chooser);
            auto* list = chooser->findChild<QListWidget*>("FolderList");
            auto* status = chooser->findChild<QLabel*>("FolderStatus");
            const auto tipOf = [list](const QString& name) {
                const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
                return found.size() == 1 ? found.first()->toolTip() : QString("(not shown)");
            };
            // The folder's reader alone looks at its entries, one at a time.
            QTRY_VERIFY_WITH_TIMEOUT(heldCount() == 1 && list->count() == 3 &&
                                         !tipOf("b_link").isEmpty() && !tipOf("c_link").isEmpty() &&
                                         !status->text().isEmpty(),
                                     5000);
            // The one named waits for its answer; the other for its turn.
            late = status->text().endsWith("b_link") ? "c_link" : "b_link";
            const QString first = late == "b_link" ? "c_link" : "b_link";
            list->setCurrentItem(list->findItems(late, Qt::MatchExactly).first());
            releaseHeld();
            QTRY_VERIFY_WITH_TIMEOUT(tipOf(first).isEmpty() && heldCount() == 1, 5000);
            whenTheOtherAnswered = Shown(list);
            selectedThen = Selected(list);
            tipThen = tipOf(late);
            releaseHeld();
            QTRY_VERIFY_WITH_TIMEOUT(tipOf(late).isEmpty() && status->text().isEmpty(), 5000);
            selectedAtLast = Selected(list);
            tipAtLast = tipOf(late);
            QTest::keyClick(chooser, Qt::Key_Escape);
        });
        const testsupport::Watchdog watchdog(10000, "closed the chooser left up",
                                             CloseTheBoxLeftUp);
        // The places beside the folders are asked first, then the folder's listing: its lookers
        // get no thread.
        RefuseThreadStarts(1000, 2);
        QVERIFY(SelectFolder("Pick", FolderItem(root.filePath("top"))).isNull());
        QCOMPARE(whenTheOtherAnswered, (QStringList{"a_folder", "b_link", "c_link"}));
        QCOMPARE(selectedThen, QStringList{late});
        QCOMPARE(tipThen, "Waiting for " + late);
        QCOMPARE(selectedAtLast, QStringList{late});
        QCOMPARE(tipAtLast, QString());
    }

    // Listings that never answer on one share hold at most their bound of that share's listings,
    // and none of another device's: a folder there is listed at once. The share's next listing
    // begins once one of its own answers. A share mounted since the mount table was read counts
    // as its own device too: the table is read again when a listing meets its device, or when
    // the listings it holds fill the device it was taken for.
    void hungListingsHoldNoOtherDevice_data() {
        QTest::addColumn<QString>("other"); // below the test's folder
        QTest::addColumn<QStringList>("mounts");
        QTest::addColumn<QStringList>("mountedSince"); // in the table read again only
        QTest::addColumn<bool>("metFirst"); // a folder of the share listed before it hangs
        QTest::newRow("the system's disk")
            << "local" << QStringList{"/", "share"} << QStringList() << false;
        QTest::newRow("another share")
            << "nas/photos" << QStringList{"/", "share", "nas"} << QStringList() << false;
        QTest::newRow("a share mounted since, found when full")
            << "local" << QStringList{"/"} << QStringList{"share"} << false;
        QTest::newRow("a share mounted since, met by a listing")
            << "local" << QStringList{"/"} << QStringList{"share"} << true;
    }
    void hungListingsHoldNoOtherDevice() {
        QFETCH(QString, other);
        QFETCH(QStringList, mounts);
        QFETCH(QStringList, mountedSince);
        QFETCH(bool, metFirst);
        constexpr int Bound = FolderListing::MostUnansweredPerDevice;
        // However many of a share's folders are tried, its hung listings hold no more of the
        // program's threads than this.
        constexpr int Ceiling = 64;
        QTemporaryDir folders;
        const QDir root(folders.path());
        QVERIFY(root.mkpath(other + "/inside"));
        QVERIFY(root.mkpath("share/met"));
        // A mount table of the test's own, its devices none of the system's.
        const auto table = [&root](const QStringList& points) {
            QByteArray text;
            int id = 40;
            for (const QString& point : points)
                text += QByteArray::number(id) + " 1 4095:" + QByteArray::number(id++) + " / " +
                        (point == "/" ? point : root.filePath(point)).toUtf8() +
                        " rw - ext4 /dev/x rw\n";
            return text;
        };
        const QByteArray known = table(mounts), now = table(mounts + mountedSince);
        std::atomic<int> tableReads{0};
        // Holds not taken yet are dropped too, so that a listing that comes to its hold late
        // goes on; and the listings are waited for even once the row failed (where QTRY does
        // not wait): none outlives the test.
        const auto letGo = qScopeGuard([] {
            clearFileFailures();
            const bool ended =
                QTest::qWaitFor([] { return FolderChooser::ListingsUnderWay() == 0; }, 5000);
            FolderListing::ReadMountTableWith(nullptr);
            FolderListing::KnowMounts({});
            QVERIFY2(ended, "the test's listings are still under way");
        });
        FolderListing::ReadMountTableWith([now, &tableReads] {
            ++tableReads;
            return now;
        });
        FolderListing::KnowMountTable(known);
        if (metFirst) {
            const std::shared_ptr<FolderListing> met =
                FolderListing::Of(root.filePath("share/met"));
            QTRY_VERIFY_WITH_TIMEOUT(met->Since(0).done && tableReads == 1, 5000);
        }
        const testsupport::Watchdog release(20000, "let go listings held",
                                            [] { clearFileFailures(); },
                                            testsupport::Watchdog::On::OwnThread);
        QTRY_COMPARE_WITH_TIMEOUT(FolderChooser::ListingsUnderWay(), 0, 5000);
        // The share's folders are listed one after another, each held in the system, until one
        // waits for a place.
        std::vector<std::shared_ptr<FolderListing>> listings;
        for (int i = 0; int(listings.size()) <= Ceiling; ++i) {
            const QString folder = root.filePath(QString("share/hung%1").arg(i, 2, 10, QChar('0')));
            QVERIFY(root.mkpath(folder));
            holdNext(FileOp::Status, folder);
            listings.push_back(FolderListing::Of(folder));
            if (FolderListing::WaitingForAPlace() > 0) break;
        }
        QCOMPARE(int(listings.size()), Bound + 1);
        QTRY_COMPARE_WITH_TIMEOUT(heldCount(), Bound, 5000);
        const std::shared_ptr<FolderListing> elsewhere = FolderListing::Of(root.filePath(other));
        QTRY_VERIFY_WITH_TIMEOUT(elsewhere->Since(0).done, 5000);
        QCOMPARE(elsewhere->Since(0).names, QStringList{"inside"});
        // The last of the share waited for a place: it is held only once the others answered.
        releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(listings.cbegin(), listings.cend() - 1,
                                             [](const auto& l) { return l->Since(0).done; }),
                                 5000);
        QTRY_COMPARE_WITH_TIMEOUT(heldCount(), 1, 5000);
        QVERIFY(!listings.back()->Since(0).done);
        releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(listings.back()->Since(0).done, 5000);
    }

    // Media and shares mounted at paths of one last part are told apart by the parts before it.
    void placesOfOneNameAreToldApart_data() {
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("several mnt")
            << QStringList{"/srv/a/mnt", "/srv/b/mnt", "/mnt"}
            << QStringList{"a/mnt", "b/mnt", "/mnt"};
        QTest::newRow("one name two levels up")
            << QStringList{"/x/a/mnt", "/y/a/mnt"} << QStringList{"x/a/mnt", "y/a/mnt"};
        QTest::newRow("names apart stay short")
            << QStringList{"/media/ann/KEY", "/srv/pics"} << QStringList{"KEY", "pics"};
    }
    void placesOfOneNameAreToldApart() {
        QFETCH(QStringList, points);
        QFETCH(QStringList, names);
        QByteArray table;
        int id = 40;
        for (const QString& point : points)
            table += QByteArray::number(id++) + " 35 0:50 / " + point.toUtf8() +
                     " rw - fuse.sshfs host:/ rw\n";
        QStringList named;
        for (const MountedPlace& place : MountedPlaces(table)) named << place.name;
        QCOMPARE(named, names);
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
