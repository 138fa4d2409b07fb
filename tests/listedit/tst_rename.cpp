// Renaming the current picture's file and every checked picture's, the name question, and the
// list's contextual menu that reaches these commands and the others on the current picture.
#include "app/App.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "app/DamageReasons.h"
#include "listedit/DialogYesNo.h"
#include "listedit/DlgSearch.h"
#include "listedit/RenameDlg.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/Traitement.h"
#include "platform/Canvas.h"
#include "platform/FileOps.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "platform/WorkerThreads.h"
#include "render/Tools.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <cerrno>

using namespace platform;

namespace {

MW& mw() {
    return MW::instance();
}

// Picture k is grey 20 * (k + 1), so the canvas and the files tell which is which.
const QStringList Names = {"a.png", "b.png", "c.png", "d.png", "e.png"};

int Grey(const QString& name) {
    return 20 * (Names.indexOf(name) + 1);
}

int ShownLevel() {
    if (!testsupport::WaitShown()) return -1;
    const QImage& shown = mw().MyCanvas->Backdrop();
    return qRed(shown.pixel(shown.width() / 2, shown.height() / 2));
}

using testsupport::CheckedNames;
using testsupport::RowNames;

// The list's order: letter case ignored first, then counted.
QStringList Sorted(QStringList names) {
    std::sort(names.begin(), names.end(), [](const QString& x, const QString& y) {
        const int c = QString::compare(x, y, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : x < y;
    });
    return names;
}

// Every row names its record and file, every record its row; boxes and marks agree.
bool Consistent() {
    if (mw().ListPict->ListCount() != Dizere::Pictures.size()) return false;
    for (int r = 0; r < mw().ListPict->ListCount(); ++r) {
        const Image& image = Dizere::Pictures.at(mw().GetCellTag(r, 0));
        const QString onDisk = QFileInfo(image.SrcImageFolder).fileName();
        if (image.ImageData.Tag != r || !QFile::exists(image.SrcImageFolder)) return false;
        if (mw().ListPict->Cell(r, 1) != onDisk || image.ImageData.NewName != onDisk) return false;
        if (mw().ListPict->CellCheck(r, 0) != image.ImageData.Selected) return false;
    }
    return true;
}

void MakeCurrent(int row) {
    mw().ListPict->SetSelected(mw().LastRow, false);
    mw().LastRow = row;
    mw().ListPict->SetSelected(row, true);
    mw().ShowPicture(mw().GetCellTag(row, 0));
    QVERIFY(testsupport::WaitShown());
}

int PaletteHome() {
    return mw().PPMenuSizeChoice->mapToGlobal(QPoint(mw().PPMenuSizeChoice->width(), 0)).x();
}

// What the user does in the name question: types entry and presses Ok, or Cancel for "<cancel>";
// the name offered is noted.
std::function<void(QDialog*)> Answer(const QString& entry, QStringList* offered) {
    return [entry, offered](QDialog* d) {
        auto* dialog = static_cast<RenameDlg*>(d);
        offered->append(dialog->EFNewName->text());
        if (entry == "<cancel>") {
            dialog->PBCancel->click();
            return;
        }
        dialog->EFNewName->setText(entry);
        dialog->PBOk->click();
    };
}

QMenu* BuildMenu(QMenu& menu) {
    mw().ListPict_ConstructContextualMenu(&menu, 5, 5);
    return &menu;
}

QStringList MenuTexts(QMenu& menu) {
    QStringList texts;
    for (QAction* a : menu.actions())
        texts << (a->isSeparator() ? QString("-") : a->text());
    return texts;
}

QAction* MenuItem(QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
        if (a->text() == text) return a;
    return nullptr;
}

} // namespace

class TestRename : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_beeps = 0;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    QStringList Files() const { return QDir(m_dir->path()).entryList(QDir::Files); }

    // A fresh folder of the five pictures, read, with the given rows unchecked and row current.
    void load(const QList<int>& unchecked, int current) {
        m_dir = std::make_unique<QTemporaryDir>();
        // Written in reverse, so the read order (the records' indexes) is not the row order.
        for (int k = Names.size() - 1; k >= 0; --k) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(qRgb(Grey(Names[k]), Grey(Names[k]), Grey(Names[k])));
            QVERIFY(picture.save(path(Names[k])));
        }
        ModalScript script;
        script.expectFolder(m_dir->path());
        mw().DoSelectSourceFolder();
        QVERIFY(script.done());
        QCOMPARE(RowNames(), Names);
        for (int row : unchecked) {
            mw().ListPict->SetCellCheck(row, 0, false);
            Dizere::Pictures[mw().GetCellTag(row, 0)].ImageData.Selected = false;
        }
        mw().NumberOfSelected();
        MakeCurrent(current);
        m_beeps = 0;
    }

private slots:
    void cleanup() { clearFileFailures(); } // one not taken must not reach the next test

    void initTestCase() {
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        hooks().beep = [this] { ++m_beeps; };
        ModalScript script;
        Startup::Start();
        mw().TimerLaunch->stop();

        // No picture loaded: the menu gets no item, and is still answered.
        QMenu menu;
        QVERIFY(mw().ListPict_ConstructContextualMenu(&menu, 0, 0));
        QVERIFY(menu.actions().isEmpty());
        QVERIFY(script.done());
    }

    // The question shows the name and presets it whole; Ok gives it back without its trailing
    // blanks, Cancel says no; the texts follow the language.
    void nameQuestion_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("given");
        QTest::newRow("untouched") << QString() << true << "sea view";
        QTest::newRow("blanks around") << "  beach  " << true << "  beach";
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("cancel") << "other" << false << "other";
    }
    void nameQuestion() {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, given);
        RenameDlg& dialog = RenameDlg::instance();
        dialog.ActualName = "sea view";
        ModalScript script;
        script.expectDialog([&](QDialog*) {
            QCOMPARE(dialog.STActualName->text(), QString("sea view"));
            QCOMPARE(dialog.EFNewName->selectedText(), QString("sea view"));
            QCOMPARE(dialog.STActualNameTitle->y(), 18);
            QCOMPARE(dialog.STActualName->y(), 43);
            QCOMPARE(dialog.STNewName->y(), 68);
            QCOMPARE(dialog.EFNewName->y(), 93);
            QCOMPARE(dialog.PBOk->y(), 125);
            QCOMPARE(dialog.PBCancel->y(), 125);
            QCOMPARE(dialog.height(), 165);
            if (!typed.isNull()) dialog.EFNewName->setText(typed);
            // Escape does nothing; Return presses Ok.
            QTest::keyClick(dialog.EFNewName, Qt::Key_Escape);
            QVERIFY(dialog.isVisible());
            if (ok)
                QTest::keyClick(dialog.EFNewName, Qt::Key_Return);
            else
                dialog.PBCancel->click();
            QVERIFY(!dialog.isVisible());
        });
        ShowModal(&dialog);
        QVERIFY(script.done());
        QCOMPARE(dialog.IsOk, ok);
        QCOMPARE(dialog.EFNewName->text(), given);

        // Each showing starts again from the name, whatever was typed before.
        ModalScript again;
        again.expectDialog([&](QDialog*) {
            QCOMPARE(dialog.EFNewName->text(), QString("sea view"));
            QVERIFY(!dialog.IsOk);
        });
        ShowModal(&dialog);
        QVERIFY(again.done());
    }

    // The current name shows as the window shows every name, on one line in its order; the field
    // holds the name itself, to be edited and given back as it is.
    void questionShowsTheNameAsItIs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a line feed and a tab") << "sea\nview\t2"
                                               << "sea\u240Aview\u24092";
        QTest::newRow("Arabic") << "صورة 1"
                                << "\u2068صورة 1\u2069";
    }
    void questionShowsTheNameAsItIs() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        RenameDlg& dialog = RenameDlg::instance();
        dialog.ActualName = name;
        ModalScript script;
        script.expectDialog([&](QDialog*) {
            QCOMPARE(dialog.STActualName->text(), shown);
            QCOMPARE(dialog.EFNewName->text(), name);
            dialog.PBCancel->click();
        });
        ShowModal(&dialog);
        QVERIFY(script.done());
    }

    void questionTexts() {
        RenameDlg& dialog = RenameDlg::instance();
        ZuvadBasic::Langage = 1;
        ZuvadBasic::SetLangage();
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Renommer l'image"));
        QCOMPARE(dialog.STActualNameTitle->text(), QString("Nom actuel"));
        QCOMPARE(dialog.STNewName->text(), QString("Nouveau nom:"));
        QCOMPARE(dialog.PBCancel->text(), QString("Annuler"));
        ZuvadBasic::Langage = 0;
        ZuvadBasic::SetLangage();
        QCOMPARE(dialog.windowTitle(), QString("Rename picture"));
        QCOMPARE(dialog.STNewName->text(), QString("New name:"));
        QCOMPARE(dialog.PBOk->text(), QString("Ok"));
    }

    // Renaming c.png, checked, with b and d unchecked: the extension stays, the list follows in
    // order with the renamed picture current and shown, and every check mark stays.
    void renameOne_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("renamedTo"); // empty: nothing renamed
        QTest::addColumn<QString>("message");
        QTest::newRow("new name") << "zz"
                                  << "zz.png"
                                  << "";
        QTest::newRow("letter case only") << "C"
                                          << "C.png"
                                          << "";
        QTest::newRow("ending with a dot") << "aa."
                                           << "aa.png"
                                           << "";
        QTest::newRow("another extension") << "f.jpg"
                                           << "f.jpg.png"
                                           << "";
        QTest::newRow("leading blanks, trailing gone") << " g  "
                                                       << " g.png"
                                                       << "";
        QTest::newRow("unchanged") << "c"
                                   << ""
                                   << "";
        QTest::newRow("separator") << "x/y"
                                   << ""
                                   << "Incorrect or duplicate file name (x/y.png).";
        QTest::newRow("out of the folder") << "../up"
                                           << ""
                                           << "Incorrect or duplicate file name (../up.png).";
        QTest::newRow("empty") << ""
                               << ""
                               << "Incorrect or duplicate file name (.png).";
        QTest::newRow("dots only") << ".."
                                   << ""
                                   << "Incorrect or duplicate file name (..png).";
        const QString tooLong(300, u'n');
        QTest::newRow("too long for the file system")
            << tooLong << ""
            << "Incorrect or duplicate file name (" + tooLong + ".png).";
        QTest::newRow("name taken") << "d"
                                    << ""
                                    << "Incorrect or duplicate file name (d.png).";
    }
    void renameOne() {
        QFETCH(QString, entry);
        QFETCH(QString, renamedTo);
        QFETCH(QString, message);
        load({1, 3}, 2);
        const int offset = mw().LastRow - mw().ListPict->ScrollPosition();
        QStringList offered;
        ModalScript script;
        script.expectDialog(Answer(entry, &offered));
        if (!message.isEmpty()) script.expectMessage(AnswerOk);
        App::instance()._MenuRename_Action();
        QVERIFY(script.done());
        QCOMPARE(offered, QStringList{"c"});
        if (!message.isEmpty()) QCOMPARE(script.requests().last().text, message);

        QStringList files = Names;
        if (!renamedTo.isEmpty()) files.replace(2, renamedTo);
        const QString current = renamedTo.isEmpty() ? QString("c.png") : renamedTo;
        QCOMPARE(Sorted(Files()), Sorted(files));
        QCOMPARE(RowNames(), Sorted(files));
        QVERIFY(Consistent());
        QCOMPARE(CheckedNames(), Sorted({"a.png", current, "e.png"}));
        QCOMPARE(mw().LastRow, RowNames().indexOf(current));
        QVERIFY(mw().ListPict->Selected(mw().LastRow));
        const int reach = mw().ListPict->verticalScrollBar()->maximum();
        QCOMPARE(mw().ListPict->ScrollPosition(), qBound(0, mw().LastRow - offset, reach));
        QCOMPARE(ShownLevel(), Grey("c.png"));
        QCOMPARE(mw().NbrSelectedPictures, 3);
        QCOMPARE(Tools::instance().x(), PaletteHome());
        // No file was replaced, none went outside the folder.
        QImage d(path("d.png"));
        QCOMPARE(qRed(d.pixel(0, 0)), Grey("d.png"));
        QVERIFY(!QFile::exists(QFileInfo(m_dir->path()).dir().filePath("up.png")));
        // The line may shorten a long path; its help tag holds it whole.
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw().LabelPictInfos->toolTip().startsWith("[" + path(current) + "]\n"));
    }

    // A name with several dots is offered up to its last one.
    void severalDots() {
        load({}, 0);
        QVERIFY(QFile::rename(path("a.png"), path("a.b.png")));
        Dizere::Pictures[mw().GetCellTag(0, 0)].SrcImageFolder = path("a.b.png");
        Dizere::Pictures[mw().GetCellTag(0, 0)].ImageData.NewName = "a.b.png";
        QStringList offered;
        ModalScript script;
        script.expectDialog(Answer("<cancel>", &offered));
        mw().RenameThisRow();
        QVERIFY(script.done());
        QCOMPARE(offered, QStringList{"a.b"});
    }

    // A file gone behind the list is reported before any question; nothing changes.
    void goneFile() {
        load({}, 1);
        QVERIFY(QFile::remove(path("b.png")));
        ModalScript script;
        script.expectMessage(AnswerOk);
        mw().RenameThisRow();
        QVERIFY(script.done());
        QCOMPARE(script.requests().first().text,
                 QString("Sorry, this picture don't exist anymore.\nLoad again your picture from "
                         "the source folder."));
        QCOMPARE(RowNames(), Names);
        QCOMPARE(Tools::instance().x(), PaletteHome());
    }

    // The system refuses the rename: the user is told, and the file and the list stay as they
    // were.
    void noPermission_data() {
        QTest::addColumn<int>("error");
        QTest::newRow("access refused") << EACCES;
        QTest::newRow("not permitted") << EPERM;
        QTest::newRow("read-only file system") << EROFS;
    }
    void noPermission() {
        QFETCH(int, error);
        load({}, 1);
        failNext(FileOp::Rename, error);
        QStringList offered;
        ModalScript script;
        script.expectDialog(Answer("bb", &offered)).expectMessage(AnswerOk);
        mw().RenameThisRow();
        QVERIFY(script.done());
        QCOMPARE(script.requests().last().text,
                 QString("You don't have the permissions to change this file."));
        QCOMPARE(Sorted(Files()), Names);
        QCOMPARE(RowNames(), Names);
        QVERIFY(Consistent());
    }

    // While a save run walks the records, both commands are refused with a beep.
    void refusedWhileSaving() {
        load({}, 1);
        ModalScript script;
        mw().SaveInSourceFolder();
        QVERIFY(mw().EnregistreImages->IsRunning());
        mw().RenameThisRow();
        App::instance()._MenuRenameAll_Action();
        QCOMPARE(m_beeps, 2);
        QVERIFY(mw().ListPict->Selected(1));
        for (const ModalRequest& r : script.requests())
            QVERIFY(r.kind != ModalKind::Dialog);
        QSignalSpy ended(mw().EnregistreImages, &Traitement::Ended);
        QVERIFY(!mw().EnregistreImages->IsRunning() || ended.wait(60000));
        for (const QString& name : Names)
            QVERIFY(QFile::exists(path(name)));
    }

    // The walk from the current row down: each checked picture is asked for ("!" stands for
    // the refusal's message), Cancel ends it; the list is sorted once, the last row visited
    // current and shown.
    void renameAll_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("unchecked");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("current"); // by its original name
        QTest::newRow("to the end, rows above left alone")
            << 1 << QList<int>{2} << QStringList{"bb", "D", "zz"} << QStringList{"b", "d", "e"}
            << QStringList{"a.png", "bb.png", "c.png", "d.png", "zz.png"} << "e.png";
        QTest::newRow("cancel on the third")
            << 0 << QList<int>{} << QStringList{"p", "q", "<cancel>"} << QStringList{"a", "b", "c"}
            << QStringList{"p.png", "q.png", "c.png", "d.png", "e.png"} << "c.png";
        QTest::newRow("refused, asked again, cancelled")
            << 3 << QList<int>{} << QStringList{"a", "!", "<cancel>"} << QStringList{"d", "d"}
            << Names << "d.png";
        QTest::newRow("nothing checked from the current row")
            << 2 << QList<int>{2, 3, 4} << QStringList{} << QStringList{} << Names << "e.png";
    }
    void renameAll() {
        QFETCH(int, start);
        QFETCH(QList<int>, unchecked);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, files);
        QFETCH(QString, current);
        load(unchecked, start);
        const QStringList checkedBefore = CheckedNames();
        QStringList seen;
        ModalScript script;
        for (const QString& answer : answers) {
            if (answer == "!")
                script.expectMessage(AnswerOk);
            else
                script.expectDialog(Answer(answer, &seen));
        }
        App::instance()._MenuRenameAll_Action();
        QVERIFY(script.done());
        QCOMPARE(seen, offered);
        for (const ModalRequest& r : script.requests())
            if (r.kind == ModalKind::Message)
                QCOMPARE(r.text, QString("Incorrect or duplicate file name"));

        QCOMPARE(Sorted(Files()), Sorted(files));
        QCOMPARE(RowNames(), Sorted(files));
        QVERIFY(Consistent());
        QCOMPARE(CheckedNames().size(), checkedBefore.size());
        const QString currentNow = files.at(Names.indexOf(current));
        QCOMPARE(mw().LastRow, RowNames().indexOf(currentNow));
        QVERIFY(mw().ListPict->Selected(mw().LastRow));
        QCOMPARE(ShownLevel(), Grey(current));
        QCOMPARE(Tools::instance().x(), PaletteHome());
        QVERIFY(mw().TimerColor->isActive());
        mw().TimerColor->stop();
    }

    // The system gives the rename of the walk's first picture no thread (the user's process
    // limit): the walk says so and ends there, with no file renamed and the window as it was.
    void renameAllRefusedAThreadSaysSo() {
        load({}, 3);
        const auto forget = qScopeGuard([] { ForgetThreadRefusals(); });
        QStringList seen;
        ModalScript script;
        const auto answer = Answer("zz", &seen);
        // Refused from the answer on: the rename is the next thread asked for.
        script.expectDialog([answer](QDialog* d) {
                  RefuseThreadStarts(1);
                  answer(d);
              })
            .expectMessage(AnswerOk);
        App::instance()._MenuRenameAll_Action();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QCOMPARE(seen, QStringList{"d"});
        QCOMPARE(script.requests().last().text, ZuvadResize::NoThreadReason() + ".");
        QCOMPARE(Sorted(Files()), Names);
        QCOMPARE(RowNames(), Names);
        QVERIFY(Consistent());
        QCOMPARE(Tools::instance().x(), PaletteHome());
        QVERIFY(mw().TimerColor->isActive());
        mw().TimerColor->stop();
    }

    // The walk does not look for the file first: a file gone behind the list is refused by the
    // rename with a code other than an invalid name's, and the picture is asked again.
    void renameAllGoneFile() {
        load({}, 4);
        QVERIFY(QFile::remove(path("e.png")));
        QStringList seen;
        ModalScript script;
        script.expectDialog(Answer("zz", &seen))
            .expectMessage(AnswerOk)
            .expectDialog(Answer("<cancel>", &seen));
        App::instance()._MenuRenameAll_Action();
        QVERIFY(script.done());
        QCOMPARE(script.requests().at(1).text,
                 QString("You don't have the permissions to change this file."));
        QCOMPARE(seen, (QStringList{"e", "e"}));
        QCOMPARE(RowNames(), Names);
        mw().TimerColor->stop();
    }

    // A picture that leaves the list while its name is asked (its file deleted, the deletion
    // landing under the dialog) is not renamed, nor is another in its place: the user is told,
    // and Rename all goes on with the picture that followed it.
    void aPictureGoneWhileAskedIsNotRenamed_data() {
        QTest::addColumn<bool>("all");
        QTest::newRow("rename") << false;
        QTest::newRow("rename all") << true;
    }
    void aPictureGoneWhileAskedIsNotRenamed() {
        QFETCH(bool, all);
        load({}, 1);
        QStringList seen;
        ModalScript script;
        script.expectDialog([&](QDialog*) {
            seen << RenameDlg::instance().ActualName;
            QFile::remove(path("b.png"));
            mw().DeletedLate(path("b.png"));
            RenameDlg::instance().EFNewName->setText("zz");
            RenameDlg::instance().PBOk->click();
        });
        script.expectMessage(AnswerOk);
        if (all) script.expectDialog(Answer("<cancel>", &seen));
        if (all)
            App::instance()._MenuRenameAll_Action();
        else
            mw().RenameThisRow();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QCOMPARE(script.requests().at(1).text,
                 QString("Sorry, this picture don't exist anymore.\nLoad again your picture from "
                         "the source folder."));
        QCOMPARE(seen, all ? (QStringList{"b", "c"}) : (QStringList{"b"}));
        const QStringList left{"a.png", "c.png", "d.png", "e.png"};
        QCOMPARE(RowNames(), left);
        QCOMPARE(Files(), left);
        QVERIFY(Consistent());
        mw().TimerColor->stop();
    }

    // The commands come under their conditions, then the lines about the current picture.
    void menuItems_data() {
        QTest::addColumn<QList<int>>("unchecked");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QStringList>("commands");
        const QString crop = "Crop the picture", dates = "Changing dates",
                      suppress = "Suppress picture", rename = "Rename picture",
                      all = "Rename all pictures", byName = "Select pictures by name",
                      modified = "Select modified pictures", previous = "Previous selected picture",
                      next = "Next selected picture";
        QTest::newRow("one checked") << QList<int>{0, 1, 3, 4} << false
                                     << QStringList{crop, dates, suppress, rename, byName};
        QTest::newRow("one checked, one changed")
            << QList<int>{0, 1, 3, 4} << true
            << QStringList{crop, dates, suppress, rename, byName, modified};
        QTest::newRow("several checked")
            << QList<int>{4} << false
            << QStringList{crop, dates, suppress, rename, all, byName, previous, next};
        QTest::newRow("several checked, one changed")
            << QList<int>{} << true
            << QStringList{crop, dates, suppress, rename, all, byName, modified, previous, next};
    }
    void menuItems() {
        QFETCH(QList<int>, unchecked);
        QFETCH(bool, changed);
        QFETCH(QStringList, commands);
        load(unchecked, 2);
        // A quarter turn pending still gives the size as read, width first.
        Dizere::Pictures[mw().GetCellTag(2, 0)].ImageData.Rotation = 90;
        if (!changed) Dizere::Pictures[mw().GetCellTag(2, 0)].ImageData.Rotation = 0;
        mw().STNbrPict->setText(QString());

        ModalScript script;
        QMenu menu;
        QVERIFY(mw().ListPict_ConstructContextualMenu(&menu, 999, 999));
        QVERIFY(script.done());
        const QStringList texts = MenuTexts(menu);
        QCOMPARE(texts.size(), commands.size() + 5);
        QCOMPARE(texts.mid(0, commands.size()), commands);
        const QStringList info = texts.mid(commands.size());
        QCOMPARE(info.at(0), QString("-"));
        QVERIFY2(info.at(1).startsWith("Creation date: ") && info.at(1).contains(" at "),
                 qPrintable(info.at(1)));
        QCOMPARE(info.at(2), QString("Real size WxH: 40x30 (pixels)"));
        QCOMPARE(info.at(3), QString("-"));
        QCOMPARE(info.at(4), QString("c.png"));
        // The recount ran: the counter line is written again.
        QCOMPARE(mw().STNbrPict->text(),
                 QString("5 pictures(s)/%1 selected").arg(5 - unchecked.size()));
        QCOMPARE(mw().SerieChanged, changed);
    }

    // A name with "&" shows as it is; a file gone behind the list gives no date.
    void menuInfoLines() {
        load({}, 1);
        QVERIFY(QFile::rename(path("b.png"), path("b&w.png")));
        mw().ListPict->SetCell(1, 1, "b&w.png");
        // Through the list's own event, as a contextual click raises it.
        QMenu menu;
        bool show = false;
        emit mw().ListPict->ConstructContextualMenu(&menu, 0, 0, show);
        QVERIFY(show);
        QCOMPARE(menu.actions().last()->text(), QString("b&&w.png"));
        QCOMPARE(menu.actions().at(menu.actions().size() - 4)->text(), QString("Creation date: ?"));
    }

    // Each command item reaches its command; the information lines and the name do nothing.
    void menuChoices_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("asks"); // the dialog's name or "message"; empty: nothing
        QTest::addColumn<int>("rowAfter");
        QTest::newRow("suppress") << "Suppress picture"
                                  << "DialogYesNo" << 2;
        QTest::newRow("rename") << "Rename picture"
                                << "RenameDlg" << 2;
        QTest::newRow("rename all") << "Rename all pictures"
                                    << "RenameDlg" << 2;
        QTest::newRow("by name") << "Select pictures by name"
                                 << "DlgSearch" << 2;
        QTest::newRow("modified") << "Select modified pictures"
                                  << "message" << 4;
        QTest::newRow("next") << "Next selected picture"
                              << "" << 3;
        QTest::newRow("previous") << "Previous selected picture"
                                  << "" << 0;
        QTest::newRow("size line") << "Real size WxH: 40x30 (pixels)"
                                   << "" << 2;
        QTest::newRow("name line") << "c.png"
                                   << "" << 2;
    }
    void menuChoices() {
        QFETCH(QString, item);
        QFETCH(QString, asks);
        QFETCH(int, rowAfter);
        load({1}, 2);
        Dizere::Pictures[mw().GetCellTag(4, 0)].ImageData.FlipHor = true;
        QMenu menu;
        BuildMenu(menu);
        QAction* chosen = MenuItem(menu, item);
        QVERIFY(chosen);

        ModalScript script;
        if (asks == "message")
            script.expectMessage(AnswerOk);
        else if (!asks.isEmpty())
            script.expectDialog([](QDialog* d) { d->hide(); });
        QVERIFY(mw().ListPict_ContextualMenuAction(chosen));
        QVERIFY(script.done());
        if (!asks.isEmpty() && asks != "message") QCOMPARE(script.requests().first().text, asks);
        QCOMPARE(mw().LastRow, rowAfter);
        QCOMPARE(Sorted(Files()), Names);
        mw().TimerColor->stop();
    }

    // The crop item switches crop mode on, and off again with the same text.
    void menuCropToggles() {
        load({}, 1);
        for (bool on : {true, false}) {
            QMenu menu;
            BuildMenu(menu);
            QAction* crop = MenuItem(menu, "Crop the picture");
            QVERIFY(crop);
            ModalScript script;
            mw().ListPict_ContextualMenuAction(crop);
            QCOMPARE(mw().ShowCatch, on);
        }
    }
};

LUMIVANE_TEST_MAIN(TestRename)
#include "tst_rename.moc"
