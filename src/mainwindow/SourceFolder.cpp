// Choosing a source folder and reading its pictures into the list, up to the first picture on
// the canvas. The button, the File menu's Open and the launch timer all end here.
#include "mainwindow/MW.h"

#include "app/App.h"
#include "app/Boxes.h"
#include "app/DamageReasons.h"
#include "app/MainMenuBar.h"
#include "app/SharedFunctions.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "crop/HeldCrop.h"
#include "mainwindow/HeaderReads.h"
#include "mainwindow/LateChanges.h"
#include "mainwindow/Pictures.h"
#include "output/Traitement.h"
#include "platform/AskAside.h"
#include "platform/Canvas.h"
#include "platform/FileOps.h"
#include "platform/FolderNames.h"
#include "platform/HeldInput.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/Modal.h"
#include "platform/PathLine.h"
#include "platform/PictureFile.h"
#include "platform/System.h"
#include "platform/WorkerThreads.h"
#include "render/Tools.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Upper-cased extensions of the files that are tried as pictures; any other is skipped.
constexpr std::array<const char*, 6> PictureExtensions{"JPG", "BMP", "PNG", "TIFF", "GIF", "PCT"};

bool HasPictureExtension(const QString& name) {
    const QString extension = ZuvadBasic::GetExtension(name).toUpper();
    for (const char* accepted : PictureExtensions)
        if (extension == QLatin1String(accepted)) return true;
    return false;
}

bool HasPictureExtension(const platform::FolderItem& item) {
    return HasPictureExtension(item.Name());
}

// The picture files among items, in the order the list shows them after the read. Their reads
// start in that order, so a record mostly takes its place at the end, and the file the read
// waits on is the first the list lacks.
QList<platform::FolderItem> PictureFilesInListOrder(const QList<platform::FolderItem>& items) {
    std::vector<std::pair<QString, platform::FolderItem>> files;
    for (const platform::FolderItem& item : items)
        if (HasPictureExtension(item)) files.emplace_back(ZuvadBasic::SetStrTE(item.Name()), item);
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return platform::Listbox::SortsBefore(a.first, b.first);
    });
    QList<platform::FolderItem> sorted;
    sorted.reserve(qsizetype(files.size()));
    for (const auto& file : files)
        sorted << file.second;
    return sorted;
}

// The window is brought up to date a few times a second while a folder is read, not for every
// file: a repaint and a yield per file cost several times the reading of the file's header.
// The first call is due, so a read always shows its start.
class WindowPace {
public:
    bool Due() {
        if (m_timer.isValid() && m_timer.elapsed() < kIntervalMs) return false;
        m_timer.start();
        return true;
    }

private:
    // Ten times a second: the counters still move smoothly, and painting the window, which on a
    // real display costs more than the offscreen one, takes little of the read.
    static constexpr qint64 kIntervalMs = 100;
    QElapsedTimer m_timer;
};

// How long the file awaited, and its share, must have brought nothing before the count line names
// it: a header on a slow disk takes a moment, one that takes a second is worth telling.
constexpr qint64 kSilenceBeforeNamingMs = 1000;

// A picture file the read left out, and why.
struct LeftOut {
    QString name;
    QString reason;
};

// Why a file whose header gave no picture was left out, in the user's language.
QString ReasonLeftOut(const platform::PictureInfo& info) {
    if (const QString what = ZuvadResize::NotAFileReason(info.kind); !what.isEmpty()) return what;
    if (!info.error.isEmpty()) return ZuvadResize::StrCannotBeRead + info.error;
    if (info.refused) return ZuvadResize::StrOverPixelLimit;
    if (info.unread != platform::UnreadKind::None)
        return ZuvadResize::UnreadReason(info.unread, info.refusal);
    return ZuvadResize::StrNotAPicture;
}

// One box for every picture file left out, whatever the cause: how many, then the first ten by
// name with the reason of each.
void TellLeftOut(QList<LeftOut> files) {
    if (files.isEmpty()) return;
    std::sort(files.begin(), files.end(),
              [](const LeftOut& a, const LeftOut& b) { return a.name < b.name; });
    constexpr int kNamed = 10;
    QString text = QString::number(files.size()) + ZuvadResize::StrPicturesNotRead;
    for (int i = 0; i < std::min<int>(kNamed, int(files.size())); ++i)
        text += "\n" + platform::ShownName(files.at(i).name) + ZuvadResize::StrNameAndReason +
                files.at(i).reason;
    if (files.size() > kNamed)
        text += "\n" + ZuvadResize::StrAnd.trimmed() + " " +
                QString::number(files.size() - kNamed) + ZuvadResize::StrMore;
    platform::MsgBox(text, platform::MsgCautionOk,
                     ZuvadBasic::Warning + " !");
}

// Picture files whose names are not valid UTF-8: no path the program forms opens them.
QList<LeftOut> UnreadablyNamedPictures(const QStringList& undecodable) {
    QList<LeftOut> files;
    for (const QString& name : undecodable)
        if (HasPictureExtension(name)) files.append({name, ZuvadResize::StrNameNotReadable});
    return files;
}

// The folder read going on. Its loop yields, and a second read started meanwhile would empty the
// list under it and mix two folders' pictures: a folder chosen during a read is read once that
// read has been left.
struct FolderRead {
    platform::FolderItem folder; // the folder read, named on the source line from the start
    bool left = false;          // quit, the close box or another folder: nothing more is done
    platform::FolderItem next;  // the folder chosen during the read
    QList<platform::FolderItem> items; // the folder's items, listed aside once
    QList<LeftOut> leftOut;     // the picture files it left out, told once the list is shown
    bool telling = false;       // its box is up: the read is over, the list is the user's
};
FolderRead* readGoingOn = nullptr;

// The picture files a read ended without, their reads going on: each picture that answers later
// joins the list in its place, as long as its folder is the one listed, once the list is free
// (mainwindow/LateChanges), but for the read's own box, which comes once the read is over.
// Dropped once the list is replaced or the user quits.
struct LatePicture {
    platform::FolderItem file;
    QSize size;
};
struct LateFiles {
    std::unique_ptr<HeaderReader> headers;
    QList<platform::FolderItem> pictureFiles; // as given to headers
    std::vector<LatePicture> heldBack;        // answered, waiting for the list to be free
    QList<LeftOut> leftOut;                   // answered no picture, not told yet
    int number = 0;                           // which read's they are
    bool joinWaits = false;                   // their join waits for a free list
};
std::unique_ptr<LateFiles> lateFiles;
int lateFilesMade = 0;
QTimer* lateTick = nullptr; // takes their answers while there are late files

void DropLateFiles() {
    lateFiles.reset();
    if (lateTick) lateTick->stop();
}

// Sets the palette beside the window, its buttons as for a new list: a read's end, or the first
// picture of the folder joining the list.
void ShowPalette(MW& mw) {
    Tools& palette = Tools::instance();
    palette.PBChanged->setText(ZuvadResize::StrUnchangedSerie);
    palette.ShowIdleCropButtons();
    // It comes up beside the window, which keeps the keys, at the size-choice popup's lower
    // right corner where the screen has room for it; placed after it shows, so that its frame
    // counts wherever the system has told it.
    palette.show();
    const QPoint corner = mw.PPMenuSizeChoice->mapToGlobal(
        QPoint(mw.PPMenuSizeChoice->width(), mw.PPMenuSizeChoice->height()));
    palette.MoveOnScreen({corner.x(), corner.y() + App::instance().WindowBarHeight});
    mw.TimerYoda->stop();
    mw.update();
}

void JoinLatePictures(MW& mw, const std::vector<LatePicture>& pictures) {
    const bool wasEmpty = mw.NbrImages == 0;
    for (const LatePicture& picture : pictures) {
        const QString path = picture.file.NativePath();
        if (std::any_of(Dizere::Pictures.cbegin(), Dizere::Pictures.cend(),
                        [&path](const Image& listed) { return listed.SrcImageFolder == path; }))
            continue;
        mw.JoinPictureInList(picture.file, picture.size);
    }
    // A click made before the rows moved aimed at the rows as they stood.
    platform::TargetChanged(mw.ListPict->viewport());
    if (wasEmpty && mw.NbrImages > 0) {
        mw.LastRow = 0;
        mw.ListPict->SetSelected(0, true);
        mw.EraseCanvas();
        mw.ShowPicture(mw.GetCellTag(0, 0));
        ShowPalette(mw);
        mw.LBSourceDir->setText(mw.SourceFolderLine());
    }
    mw.NumberOfSelected();
}

void TakeLateFiles(MW& mw, bool joinNow);

// The pictures held back join, unless the list was replaced meanwhile.
void JoinHeldBack(MW& mw, int number) {
    if (!lateFiles || lateFiles->number != number) return;
    lateFiles->joinWaits = false;
    // The read may have joined them itself, before its box.
    if (!lateFiles->heldBack.empty()) JoinLatePictures(mw, std::exchange(lateFiles->heldBack, {}));
    TakeLateFiles(mw, false);
}

// Takes what the late files answered, and joins the pictures among them now (the read itself,
// which owns the list) or once the list is free. A late file that answers no picture stays out
// of the list, kept to be told.
void TakeLateFiles(MW& mw, bool joinNow) {
    if (!lateFiles) return;
    const bool stays = false;
    for (const HeaderReader::Answer& answer : lateFiles->headers->TakeAnswered(stays, false))
        if (answer.info.ok)
            lateFiles->heldBack.push_back({lateFiles->pictureFiles.at(answer.n),
                                           QSize(answer.info.width, answer.info.height)});
        else if (answer.info.kind != platform::FileKind::Folder)
            lateFiles->leftOut.append(
                {lateFiles->pictureFiles.at(answer.n).Name(), ReasonLeftOut(answer.info)});
    if (joinNow && !lateFiles->heldBack.empty()) {
        JoinLatePictures(mw, std::exchange(lateFiles->heldBack, {}));
    } else if (!lateFiles->heldBack.empty() && !lateFiles->joinWaits) {
        lateFiles->joinWaits = true;
        LateChanges::Land([&mw, number = lateFiles->number] { JoinHeldBack(mw, number); });
    }
    if (lateFiles && lateFiles->heldBack.empty() && lateFiles->leftOut.isEmpty() &&
        lateFiles->headers->NotAnswered().empty())
        DropLateFiles();
}

// The late files that answered no picture, taken to be told.
QList<LeftOut> TakeLateLeftOut() {
    return lateFiles ? std::exchange(lateFiles->leftOut, {}) : QList<LeftOut>();
}

// A late file that answered no picture is told as the read's box tells the others, with its
// reason: the box said it did not answer yet. Once the list is free and no other box is up (the
// read's own box among them), in one box for those that answered meanwhile.
void TellLateLeftOut() {
    static bool telling = false;
    if (telling || !lateFiles || lateFiles->leftOut.isEmpty() || !LateChanges::ListIsFree() ||
        QApplication::activeModalWidget())
        return;
    const QScopedValueRollback<bool> busy(telling, true);
    TellLeftOut(TakeLateLeftOut());
}

void AwaitLateFiles(MW& mw, std::unique_ptr<HeaderReader> headers,
                    const QList<platform::FolderItem>& pictureFiles) {
    lateFiles = std::make_unique<LateFiles>(
        LateFiles{std::move(headers), pictureFiles, {}, {}, ++lateFilesMade, false});
    if (!lateTick) {
        lateTick = new QTimer(&mw);
        lateTick->setInterval(100);
        QObject::connect(lateTick, &QTimer::timeout, &mw, [&mw] {
            TakeLateFiles(mw, false);
            TellLateLeftOut();
        });
    }
    lateTick->start();
}

// The files the read ended without that have not answered yet, each with why.
QList<LeftOut> StillAwaited() {
    QList<LeftOut> files;
    if (!lateFiles) return files;
    for (const HeaderReader::Unanswered& file : lateFiles->headers->NotAnswered())
        files.append(
            {lateFiles->pictureFiles.at(file.n).Name(),
             file.begun ? ZuvadResize::StrReasonNoAnswerYet : ZuvadResize::StrReasonNotReachedYet});
    return files;
}

// Whether event is the close box, or the keys of one of commands.
bool CloseOrKeysOf(QEvent* event, std::initializer_list<const QAction*> commands) {
    switch (event->type()) {
    case QEvent::Close:
        return true;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const QKeySequence keys(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* command : commands)
            if (command && !command->shortcut().isEmpty() && command->shortcut() == keys)
                return true;
        return false;
    }
    default:
        return false;
    }
}

// What acts during a folder read, even while a file never answers: the close box, Quit and
// Open by their keys, and a click on the source-folder button. All other input waits for the read.
bool LeavesTheRead(QWindow* window, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return CloseOrKeysOf(event, {FileQuit(), MenuOpen()});
    MW& mw = MW::instance();
    if (window != mw.windowHandle()) return false;
    const QWidget* aimed = mw.childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    return aimed &&
           (aimed == mw.PBSelectSourceFolder || mw.PBSelectSourceFolder->isAncestorOf(aimed));
}

// A folder as its one listing found it: its items, the names no listing holds, and which folder
// it is on the disk.
struct ListedFolder {
    platform::FolderNames names;
    platform::FileIdentity identity;
};

// The folder's items, listed on a worker while the window goes on; none when the user left (the
// quit leaves the folder read too) or the system gave no thread for it (refused). The listing
// looks at the folder anyway: its identity comes with it, so that no later question waits on the
// share for it. Nothing else of the read lists the folder: on a share that answers one request
// at a time, a second listing would wait behind any read that never answers.
platform::AsideAnswer<ListedFolder> ListedAside(const platform::FolderItem& folder) {
    return platform::AskAside<ListedFolder>(folder.Name(), [folder] {
        ListedFolder listed;
        listed.identity = platform::IdentityOf(folder.NativePath());
        listed.names = platform::ListFolder(folder);
        return listed;
    });
}

// What acts while the window waits for a question asked aside: the close box and Quit by its
// keys, which leave it.
bool LeavesAQuestion(QWindow*, QEvent* event) {
    return CloseOrKeysOf(event, {FileQuit()});
}

platform::FolderItem ChooseSourceFolder(const MW& mw) {
    return platform::SelectFolder(ZuvadResize::StrPromptOpen, mw.InitialFolder,
                                  ZuvadResize::StrFolderChoice, ZuvadResize::StrSelect);
}

} // namespace

void MW::ConnectQuestionsAside() {
    platform::SetAsideTeller({
        [this](const QString& name) { SayWaitingFor(name); },
        [this] { SayPictureCount(NbrImages, NbrSelectedPictures); },
        LeavesAQuestion,
    });
}

bool MW::ReadingFolder() {
    return readGoingOn != nullptr;
}

bool MW::ReadTellsItsBox() {
    return readGoingOn && readGoingOn->telling && !readGoingOn->left;
}

QString MW::SourceFolderLine() const {
    // A read names its folder from its start, before any picture of it is listed: said again
    // during the read (the chooser closing, a language switch), the line names the folder read.
    if (readGoingOn && !readGoingOn->folder.isNull())
        return ZuvadResize::StrSourceDir + platform::ShownName(readGoingOn->folder.Name());
    return ZuvadResize::StrSourceDir +
           (NbrImages >= 1 ? platform::ShownName(InitialFolder.Name()) : ZuvadResize::StrNone);
}

int MW::TimesAllReadersWaited() {
    return HeaderReader::TimesAllWaited();
}

int MW::LatePicturesAwaited() {
    return lateFiles ? int(lateFiles->headers->NotAnswered().size()) : 0;
}

int MW::LatePicturesHeldBack() {
    return lateFiles ? int(lateFiles->heldBack.size()) : 0;
}

int MW::AnswersToReadsLeft() {
    return HeaderReader::AnswersLeft();
}

int MW::HeaderReadsInTheSystem() {
    return HeaderReader::InTheSystem();
}

void MW::LeaveFolderRead() {
    if (readGoingOn) readGoingOn->left = true;
    DropLateFiles();
}

bool MW::SourceFolderChangeRefused() {
    // A save run walks the pictures and rows that a folder change would replace.
    if (!(EnregistreImages && EnregistreImages->IsRunning())) return false;
    platform::Beep();
    return true;
}

void MW::PBSelectSourceFolder_Action() {
    if (SourceFolderChangeRefused()) return;
    if (App::instance().CanYLoadOrQuit()) DoSelectSourceFolder();
}

void MW::TimerLaunch_Action() {
    // Opened inside a question's wait, the chooser would hold the act that asked (Printer
    // options on a silent print server) until it closed; over a box, it would hide it.
    platform::AfterQuestionsAndBoxes(this, [this] {
        if (!SelectFolderDone) DoSelectSourceFolder();
    });
}

void MW::DoSelectSourceFolder() {
    if (SourceFolderChangeRefused()) return;
    SelectFolderDone = true;
    if (readGoingOn) {
        // Cancelled, the read goes on; a folder chosen leaves it, and is read once it has ended.
        const platform::FolderItem folder = ChooseSourceFolder(*this);
        if (!folder.isNull() && readGoingOn) {
            readGoingOn->left = true;
            readGoingOn->next = folder;
            // The read may be waiting for its folder's listing, which may never come.
            platform::LeaveQuestionsAside();
        }
        return;
    }
    AbortedByUser = false;
    platform::FolderItem folder = ChooseSourceFolder(*this);
    if (folder.isNull()) {
        AbortedByUser = true;
        return;
    }
    // Keys held during the read aimed at the rows it replaces (Down from the row the user left):
    // they go at its end, with one beep, as across an act that moved the rows.
    const RowsHeldInputAimedAt heldInput(*this, RowsHeldInputAimedAt::Moved::Files);
    FolderRead read;
    const QScopedValueRollback<FolderRead*> going(readGoingOn, &read);
    const platform::LettingThrough leaving(LeavesTheRead);
    for (;;) {
        ReadSourceFolder(folder);
        if (read.next.isNull()) break;
        folder = std::exchange(read.next, platform::FolderItem());
        read = FolderRead();
        AbortedByUser = false;
    }
    // Over, whatever box ended it and whenever the window is activated again: the line says
    // what the list holds.
    readGoingOn = nullptr;
    LBSourceDir->setText(SourceFolderLine());
}

void MW::ReadSourceFolder(const platform::FolderItem& folder) {
    FolderRead& read = *readGoingOn;
    read.folder = folder;
    LBSourceDir->setText(SourceFolderLine());
    // A folder on a busy share may take seconds to list: the window goes on meanwhile.
    const platform::AsideAnswer<ListedFolder> listing = ListedAside(folder);
    if (listing.refused && !read.left) {
        // Not listed: the list and the source folder stay as they were.
        ZuvadBasic::WarningBox(platform::ShownName(folder.Name()) + ": " +
                               ZuvadResize::StrCannotBeRead + ZuvadResize::NoThreadReason() + ".");
        return;
    }
    const ListedFolder found = listing.value_or(ListedFolder());
    read.items = found.names.items;
    if (read.left) return;
    ProgressBar1->show();
    ProgressBar1->setMaximum(int(read.items.size()));
    ProgressBar1->setValue(0);
    ProgressBar1->repaint();
    TimerColor->stop();
    EraseCanvas();
    MyCanvas->show();
    Tools::instance().hide();
    ShowCatch = false;
    InitialFolder = folder;
    InitialFolderIdentity = found.identity;
    App::instance().WritePreferences();
    LBSourceDir->setText(ZuvadResize::StrSourceDir + platform::ShownName(folder.Name()));
    // The files an earlier read ended without join no other folder's list.
    DropLateFiles();
    NbrImages = 0;
    Dizere::Pictures.clear();
    ChecksChosen = false;
    LabelPictInfos->setText(QString());
    LabelPictInfos->setToolTip(QString());
    LoadPictures();
    if (read.left) return;
    read.leftOut += UnreadablyNamedPictures(found.names.undecodable);
    FinishRead();
    if (read.left) return;
    // The folder answered: what an earlier end left in it goes now, aside, found in its listing.
    QStringList names;
    for (const platform::FolderItem& item : found.names.items)
        names << item.Name();
    SweepLeftovers(folder.NativePath(), names);
    if (read.leftOut.isEmpty() && !lateFiles) return;
    // The box comes over the list as the read leaves it: sorted, its first picture on the canvas,
    // which it waits for no longer than the bound; at once where the read ended on a silence.
    QElapsedTimer waited;
    waited.start();
    while (!lateFiles && ScreenRenderPending() && !read.left &&
           waited.elapsed() < platform::hooks().silentFileMs) {
        platform::Yield();
        if (ScreenRenderPending()) QThread::msleep(5);
    }
    if (read.left) return;
    // What answered meanwhile joins the list; the box names what is still awaited.
    TakeLateFiles(*this, true);
    if (read.left) return;
    const QList<LeftOut> leftOut = read.leftOut + TakeLateLeftOut() + StillAwaited();
    if (leftOut.isEmpty()) return;
    // Over for the user: a picture that answers now joins the list behind the box.
    read.telling = true;
    TellLeftOut(leftOut);
}

void MW::LoadPictures() {
    STNbrSaved->show();
    ListPict->DeleteAllRows();
    int loaded = 0;
    const bool noRead = false;
    const bool& left = readGoingOn ? readGoingOn->left : noRead;
    QList<LeftOut> leftOut;
    const auto showProgress = [this, &loaded](int item) {
        ProgressBar1->setValue(item);
        ProgressBar1->repaint();
        if (loaded == 0) return; // the counters follow the picture files alone
        STNbrSaved->Say([loaded](platform::Label& line) {
            line.setText(QString::number(loaded) + ZuvadResize::StrFilesLoaded);
        });
        SayPictureCount(loaded, loaded);
    };
    // One listing for the whole read: listing again for every item would cost the square of
    // the folder's size. An item gone meanwhile simply does not open.
    const QList<platform::FolderItem> items =
        readGoingOn ? readGoingOn->items
                    : ListedAside(InitialFolder).value_or(ListedFolder()).names.items;
    const QList<platform::FolderItem> pictureFiles = PictureFilesInListOrder(items);
    auto headers = std::make_unique<HeaderReader>(pictureFiles);
    bool endedWithout = false; // files not answered yet, whose reads go on
    WindowPace pace;
    // The items that need no read count at once; each picture file counts when it answers.
    const int otherItems = int(items.size() - pictureFiles.size());
    // A header taken since the window was last brought up to date: while none comes for a whole
    // interval, and the file awaited and its share have brought nothing for longer than the bound
    // and their pace explain, the count line names that file.
    bool tookSince = true;
    while (loaded < pictureFiles.size() && !left) {
        // Every file that answered is listed, whatever file before it has not answered yet;
        // that one is listed once it answers. Each record and row takes its place in the list's
        // order, so whatever order the reads answer in, the records are in that order: the
        // print job, the save run and every walk over them follow the list.
        const std::vector<HeaderReader::Answer> answers = headers->TakeAnswered(left);
        for (const HeaderReader::Answer& answer : answers) {
            const platform::FolderItem& item = pictureFiles.at(answer.n);
            // The header gives the size; the picture is decoded again whenever it is shown.
            if (answer.info.ok) {
                const QString name = ZuvadBasic::SetStrTE(item.Name());
                const auto place = std::partition_point(
                    Dizere::Pictures.cbegin(), Dizere::Pictures.cend(), [&name](const Image& p) {
                        return platform::Listbox::SortsBefore(p.ImageData.NewName, name);
                    });
                InsertPictureInList(int(place - Dizere::Pictures.cbegin()), item,
                                    QSize(answer.info.width, answer.info.height));
            } else if (answer.info.kind != platform::FileKind::Folder) {
                // a folder named like a picture is no picture file
                leftOut.append({item.Name(), ReasonLeftOut(answer.info)});
            }
            ++loaded;
        }
        if (!answers.empty()) tookSince = true;
        if (pace.Due()) {
            const qsizetype awaited = tookSince ? -1 : headers->Awaited();
            if (awaited >= 0) {
                // A file that has not answered (a share's file whose bytes never come, an open
                // that takes seconds) holds the read no longer than the bound once nothing else
                // of it answers: the read ends, and the file joins the list should it answer.
                endedWithout = headers->GiveUpWhenSilent(platform::hooks().silentFileMs);
                if (endedWithout) break;
            }
            if (awaited >= 0 && headers->Silent(awaited, kSilenceBeforeNamingMs)) {
                ProgressBar1->setValue(otherItems + loaded);
                ProgressBar1->repaint();
                SayWaitingFor(pictureFiles.at(awaited).Name());
            } else {
                showProgress(otherItems + loaded);
            }
            tookSince = false;
            platform::Yield();
        } else if (answers.empty()) {
            platform::Yield();
        }
    }
    // The last count is shown whatever the pace left out.
    showProgress(int(items.size()));
    platform::Yield();
    NumberOfSelected();
    MyCanvas->show();
    TimerColor->start();
    ProgressBar1->hide();
    ProgressBar1->setMaximum(100);
    STNbrSaved->setText(QString());
    STNbrSaved->hide();
    if (readGoingOn) readGoingOn->leftOut = leftOut;
    if (endedWithout && !left) AwaitLateFiles(*this, std::move(headers), pictureFiles);
}

void MW::FinishRead() {
    const bool noRead = false;
    const bool& left = readGoingOn ? readGoingOn->left : noRead;
    if (NbrImages > 0) {
        SortList();
        WindowPace pace;
        for (int r = 0; r <= ListPict->LastIndex() && !left; ++r) {
            ListPict->SetSelected(r, false);
            if (pace.Due()) platform::Yield();
        }
        if (left) return;
        LastRow = 0;
        ListPict->SetSelected(0, true);
        EraseCanvas();
        ShowPicture(GetCellTag(0, 0));
    } else if (!AbortedByUser) {
        EraseCanvas();
        // A folder whose picture files were all left out, or are still awaited, is not one
        // without pictures: the box that names them, each with its reason, tells what came of
        // it instead.
        if (!(readGoingOn && !readGoingOn->leftOut.isEmpty()) && !lateFiles)
            ZuvadBasic::NoteBox(ZuvadResize::StrFolderHasNoPictures);
    }

    if (NbrImages > 0) ShowPalette(*this);
    // The user's keys go to the list, also after the box of an empty folder: Down browses the
    // pictures just read, and never changes a setting of the print-size panel.
    ListPict->setFocus(Qt::OtherFocusReason);
    DrawCnvPrt();
}
