#include "platform/FolderChooser.h"

#include "platform/AskAside.h"
#include "platform/BreakingLabel.h"
#include "platform/FileOps.h"
#include "platform/FolderItem.h"
#include "platform/FolderListing.h"
#include "platform/PathLine.h"
#include "platform/System.h"
#include "platform/WorkerThreads.h"

#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace platform {

namespace {

FolderChooserWords& Words() {
    static FolderChooserWords words;
    return words;
}

// Folder paths as the chooser keeps them: clean, without a trailing separator but for the root.
QString Clean(const QString& path) {
    return QDir::cleanPath(path);
}
QString ParentOf(const QString& folder) {
    if (folder == "/" || folder.isEmpty()) return {};
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash < 0) return {};
    return slash == 0 ? QStringLiteral("/") : folder.left(slash);
}
QString NameOf(const QString& folder) {
    if (folder == "/") return folder;
    return folder.mid(folder.lastIndexOf('/') + 1);
}
QString ChildOf(const QString& folder, const QString& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Every entry of the folders' list is one: its order keys are kept, so that a folder of many
// thousand subfolders is sorted in as it comes without holding the window.
class FolderEntry : public QListWidgetItem {
public:
    FolderEntry(const QIcon& icon, const QString& name)
        : QListWidgetItem(icon, ShownName(name)), m_name(name), m_folded(name.toCaseFolded()) {
        setData(Qt::UserRole, name);
    }
    bool operator<(const QListWidgetItem& other) const override {
        const auto& entry = static_cast<const FolderEntry&>(other);
        return m_folded != entry.m_folded ? m_folded < entry.m_folded : m_name < entry.m_name;
    }

private:
    const QString m_name;
    const QString m_folded;
};

// The box that asks a new folder's name; each box hears the answer of its own making only.
class NewFolderBox : public QDialog {
public:
    using QDialog::QDialog;
    QLineEdit* name = nullptr;
    BreakingLabel* said = nullptr;
    QPushButton* ok = nullptr;
    QTimer* bound = nullptr; // how long its making is waited for
    quint64 making = 0;      // the making it waits for; 0 when none
    QString asked;           // the name of that making
};

// Tells in the new folder's box why it was not made, the box grown to show it whole.
void Say(NewFolderBox* box, const QString& text) {
    box->said->setText(text);
    box->adjustSize();
}

bool IsReturn(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & ~(Qt::KeypadModifier));
}

// Unanswered this long, the folder is named as waited for, as the window names a question.
constexpr int WaitingAfterMs = 100;
// How often a listing that waits is looked at again.
constexpr int RecheckMs = 250;
// Marks an entry shown as awaited: maybe a folder, its status not answered yet.
constexpr int AwaitedRole = Qt::UserRole + 1;
// A new folder unmade this long is told as not answering, as the print server's questions are.
constexpr int MakingBoundMs = 5000;
int g_makingBoundMs = MakingBoundMs;

// The mount point is the fifth field, its blanks written as octal escapes; the file system's type
// follows the " - " separator.
QString Unescaped(const QByteArray& field) {
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QFile::decodeName(out);
}

// The last count parts of a path; the whole path when it has no more.
QString LastParts(const QString& path, int count) {
    qsizetype from = path.size();
    for (int i = 0; i < count; ++i) {
        if (from <= 0) return path;
        from = path.lastIndexOf('/', from - 1);
        if (from < 0) return path;
    }
    return path.mid(from + 1);
}

} // namespace

void SetFolderChooserWords(const FolderChooserWords& words) {
    Words() = words;
}

QList<MountedPlace> MountedPlaces(const QByteArray& mountInfo) {
    QList<MountedPlace> places;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 5 || dash + 1 >= fields.size()) continue;
        const QString point = Unescaped(fields[4]);
        const QByteArray type = fields[dash + 1];
        const bool media = point.startsWith("/media/") || point.startsWith("/run/media/") ||
                           point.startsWith("/mnt/");
        const bool share = type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" ||
                           type == "9p" ||
                           type == "fuse" || type == "fuseblk" ||
                           (type.startsWith("fuse.") && type != "fuse.portal" &&
                            type != "fuse.gvfsd-fuse" && type != "fuse.lxcfs");
        if (!media && !share) continue;
        if (std::any_of(places.cbegin(), places.cend(),
                        [&](const MountedPlace& p) { return p.path == point; }))
            continue;
        places.append({NameOf(point), point});
    }
    // Places of one name are named by more of their paths, until each is told apart.
    for (int parts = 2;; ++parts) {
        QHash<QString, int> named;
        for (const MountedPlace& place : places) ++named[place.name];
        bool renamed = false;
        for (MountedPlace& place : places)
            if (named.value(place.name) > 1 && place.name != place.path) {
                place.name = LastParts(place.path, parts);
                renamed = true;
            }
        if (!renamed) break;
    }
    return places;
}

QStringList MountPoints(const QByteArray& mountInfo) {
    QStringList points;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 5) points.append(Unescaped(fields[4]));
    }
    return points;
}

int FolderChooser::ListingsUnderWay() {
    return FolderListing::ThreadsUnderWay();
}

void FolderChooser::SetMakingBound(int ms) {
    g_makingBoundMs = ms < 0 ? MakingBoundMs : ms;
}

FolderChooser::FolderChooser(QWidget* parent, const QString& title, const QString& prompt,
                             const QString& acceptLabel, const QString& initialPath)
    : QDialog(parent) {
    setObjectName("FolderChooser");
    setWindowTitle(title.isEmpty() ? prompt : title);
    setModal(true);

    auto* promptLabel = new QLabel(prompt, this);
    promptLabel->setWordWrap(true);
    promptLabel->setTextFormat(Qt::PlainText);

    auto* up = new QToolButton(this);
    up->setObjectName("UpButton");
    up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent, nullptr, this));
    up->setToolTip(Words().up);
    up->setAccessibleName(Words().up);
    connect(up, &QToolButton::clicked, this, &FolderChooser::GoUp);

    auto* newFolder = new QToolButton(this);
    newFolder->setObjectName("NewFolder");
    newFolder->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder, nullptr, this));
    newFolder->setToolTip(Words().newFolder);
    newFolder->setAccessibleName(Words().newFolder);
    connect(newFolder, &QToolButton::clicked, this, &FolderChooser::AskNewFolder);

    m_line = new QLineEdit(this);
    m_line->setObjectName("FolderLine");
    // Folder names complete the line as they are typed, each folder's asked aside.
    m_completions = new QStringListModel(this);
    m_completer = new QCompleter(m_completions, this);
    m_completer->setCaseSensitivity(Qt::CaseSensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    // Kept sorted as names come, so that a key finds its names by halves, and its rows all of one
    // height, so that thousands of them are laid out without measuring each: a folder of many
    // thousand subfolders completes without holding the window.
    m_completer->setModelSorting(QCompleter::CaseSensitivelySortedModel);
    auto* offered = new QListView;
    offered->setEditTriggers(QAbstractItemView::NoEditTriggers);
    offered->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    offered->setSelectionBehavior(QAbstractItemView::SelectRows);
    offered->setSelectionMode(QAbstractItemView::SingleSelection);
    offered->setUniformItemSizes(true);
    m_completer->setPopup(offered);
    m_line->setCompleter(m_completer);
    connect(m_line, &QLineEdit::textEdited, this, [this](const QString& typed) {
        m_lineEdited = true;
        // Typed again: a refusal of what was typed before is put right, or stale.
        if (!m_typedRefused.isEmpty()) {
            m_typedRefused.clear();
            ShowStatus(m_folderSays);
        }
        Complete(typed);
    });

    m_places = new QListWidget(this);
    m_places->setObjectName("PlacesList");
    const QIcon placeIcon = style()->standardIcon(QStyle::SP_DirHomeIcon, nullptr, this);
    auto* home = new QListWidgetItem(placeIcon, Words().home, m_places);
    home->setData(Qt::UserRole, Clean(QDir::homePath()));

    m_folders = new QListWidget(this);
    m_folders->setObjectName("FolderList");
    m_folders->setSortingEnabled(true);
    m_folders->setUniformItemSizes(true); // thousands of entries laid out without each measured
    m_folders->setSelectionMode(QAbstractItemView::SingleSelection);

    // A long name told there wraps: the chooser stays on the screen.
    m_status = new BreakingLabel(this);
    m_status->setObjectName("FolderStatus");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* choose = acceptLabel.isEmpty()
                              ? buttons->addButton(QDialogButtonBox::Ok)
                              : buttons->addButton(acceptLabel, QDialogButtonBox::AcceptRole);
    choose->setObjectName("ChooseButton");
    choose->setDefault(true);
    choose->setAutoDefault(true);
    // The buttons' own handling would accept the dialog: choosing goes through the line.
    connect(choose, &QPushButton::clicked, this, &FolderChooser::ChooseLine);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(up);
    top->addWidget(m_line, 1);
    top->addWidget(newFolder);
    auto* split = new QSplitter(this);
    split->addWidget(m_places);
    split->addWidget(m_folders);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(promptLabel);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addWidget(m_status);
    layout->addWidget(buttons);

    m_waitTimer = new QTimer(this);
    m_waitTimer->setObjectName("WaitRecheck");
    m_waitTimer->setSingleShot(true);
    m_waitTimer->setInterval(WaitingAfterMs);
    connect(m_waitTimer, &QTimer::timeout, this, &FolderChooser::ShowWaiting);
    m_triedTimer = new QTimer(this);
    m_triedTimer->setSingleShot(true);
    m_triedTimer->setInterval(WaitingAfterMs);
    connect(m_triedTimer, &QTimer::timeout, this, [this] {
        // Unanswered a while: shown as waited for, and still chosen (or a new folder asked in it)
        // once it opens.
        const QString folder = m_triedFolder;
        const QString from = m_folder;
        const OnceOpen then = m_triedThen;
        ForgetTried();
        m_cameFrom = from;
        Go(folder, then);
    });

    connect(m_folders, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        Go(ChildOf(m_folder, item->data(Qt::UserRole).toString()));
    });
    connect(m_folders, &QListWidget::itemSelectionChanged, this, &FolderChooser::SelectionMoved);
    connect(m_places, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        Go(item->data(Qt::UserRole).toString());
    });
    m_folders->installEventFilter(this);
    m_places->installEventFilter(this);
    auto* upKeys = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), this);
    connect(upKeys, &QShortcut::activated, this, &FolderChooser::GoUp);

    // A size that fits the screen, however small.
    const QRect screen = AvailableScreenArea();
    resize(std::min(760, screen.width() * 9 / 10), std::min(520, screen.height() * 17 / 20));

    // Pictures and the mounted media: the Pictures folder is read from the user's settings
    // file, and the mounts from the system, both aside. The mounts also tell the listings'
    // devices apart.
    struct Mounts {
        QList<MountedPlace> places;
        QByteArray table;
    };
    AskAsideThen<Mounts>(
        this,
        [] {
            Mounts found{{{QString(), Clean(PicturesFolderPath())}}, FolderListing::MountTable()};
            found.places += MountedPlaces(found.table);
            return found;
        },
        [this](const Mounts& found) {
            FolderListing::KnowMountTable(found.table);
            PlacesCame(found.places);
        });

    const QString start = Clean(initialPath.isEmpty() ? QDir::homePath() : initialPath);
    Go(QDir::isAbsolutePath(start) ? start : Clean(QDir::homePath()), OnceOpen::Show, {}, true);
    // A path typed at once goes to the line, as in the system's own chooser.
    m_line->setFocus(Qt::OtherFocusReason);
}

FolderChooser::~FolderChooser() {
    Detach();
    ForgetTried();
    if (m_completing) m_completing->Forget(this);
    for (const std::shared_ptr<FolderMaking>& making : std::as_const(m_makings))
        making->Forget();
}

void FolderChooser::Detach() {
    if (!m_listing) return;
    m_listing->Forget(this);
    m_listing.reset();
}

void FolderChooser::PlacesCame(const QList<MountedPlace>& places) {
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon, nullptr, this);
    for (const MountedPlace& place : places) {
        const bool pictures = place.name.isEmpty();
        auto* item = new QListWidgetItem(icon, pictures ? Words().pictures : ShownName(place.name));
        item->setData(Qt::UserRole, place.path);
        item->setToolTip(place.path);
        if (pictures)
            m_places->insertItem(1, item);
        else
            m_places->addItem(item);
    }
}

void FolderChooser::Go(const QString& folder, OnceOpen then, const QString& select,
                       bool climbIfMissing) {
    Detach();
    // A folder the user typed is still tried while the chooser finds where it opens.
    if (!climbIfMissing) ForgetTried();
    if (then == OnceOpen::Show) m_cameFrom.clear();
    m_typedRefused.clear();
    m_entries.clear();
    if (m_completer->popup()) m_completer->popup()->hide();
    m_climbIfMissing = climbIfMissing;
    m_folder = folder;
    m_onceOpen = then;
    m_selectOnceListed = select;
    m_failed = false;
    m_namesShown = 0;
    {
        // Emptied by the chooser, not chosen by the user: the line is set below.
        const QSignalBlocker quiet(m_folders);
        m_folders->clear();
    }
    ShowStatus({});
    // The line names the folder shown, ready to be typed over; but what the user typed while the
    // folder remembered was found gone stays.
    if (!(climbIfMissing && m_lineEdited)) {
        m_line->setText(folder);
        m_line->selectAll();
        m_lineEdited = false;
    }
    m_waitNamed = false;

    m_listing = FolderListing::Of(folder);
    m_listing->Listen(this, [this] { ListingMoved(); });
    m_waitTimer->start(WaitingAfterMs);
    ListingMoved();
}

void FolderChooser::GoUp() {
    const QString parent = ParentOf(m_folder);
    if (parent.isEmpty()) {
        Beep();
        return;
    }
    Go(parent, OnceOpen::Show, NameOf(m_folder));
}

void FolderChooser::ListingMoved() {
    if (!m_listing) return;
    const FolderListing::Found found = m_listing->Since(m_namesShown);
    m_namesShown += found.names.size();
    if (found.opened && m_onceOpen == OnceOpen::Choose) {
        m_chosen = m_folder;
        accept();
        return;
    }
    if (found.opened && m_onceOpen == OnceOpen::NewFolder) {
        m_onceOpen = OnceOpen::Show;
        m_cameFrom.clear();
        OpenNewFolderBox();
    }
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon, nullptr, this);
    QHash<QString, QListWidgetItem*> awaitedShown;
    for (int row = 0; row < m_folders->count(); ++row)
        if (QListWidgetItem* item = m_folders->item(row); IsAwaited(item))
            awaitedShown.insert(item->data(Qt::UserRole).toString(), item);
    // Many names at once (a folder of thousands of subfolders) are added, then sorted once:
    // each sorted in alone would move the rows after it.
    const bool many = found.names.size() > 16 && found.names.size() * 8 > m_folders->count();
    if (many) m_folders->setSortingEnabled(false);
    QListWidgetItem* left = nullptr;
    for (const QString& name : found.names) {
        QListWidgetItem* item = awaitedShown.take(name);
        if (item) {
            ShowAsFolder(item, icon);
        } else if (item = m_entries.value(name); !item) {
            item = AddEntry(name, icon); // not made here meanwhile
        }
        if (name == m_selectOnceListed) left = item;
    }
    if (many) {
        m_folders->setSortingEnabled(true);
        m_folders->sortItems();
    }
    if (left) {
        // Where the keys go on from, not a choice: the line still names the folder shown.
        m_folders->setCurrentItem(left, QItemSelectionModel::NoUpdate);
        m_folders->scrollToItem(left);
        m_selectOnceListed.clear();
    }
    // Entries still awaited are shown as such, and stay until they answer; those that answered
    // as no folder go.
    for (const QString& name : found.awaited)
        if (!awaitedShown.remove(name) && !m_entries.contains(name))
            ShowAsAwaited(AddEntry(name, icon), icon);
    for (const QString& name : found.pending) awaitedShown.remove(name);
    for (auto it = awaitedShown.cbegin(); it != awaitedShown.cend(); ++it) {
        m_entries.remove(it.key());
        delete it.value();
    }
    if (!found.done) {
        // Named once unanswered for a while: the folder, or once its names are in, the entry
        // whose status is still awaited (its own folder, if it is one, shows when it answers).
        if (m_waitNamed)
            ShowStatus(Words().waitingFor +
                       ShownName(found.waitingFor.isEmpty() ? NameOf(m_folder) : found.waitingFor));
        return;
    }
    m_waitTimer->stop();
    // The folder remembered may be gone (a stick taken out, a folder removed, no Pictures yet):
    // the chooser opens on the nearest folder above it that is there, as it was asked nothing.
    if (m_climbIfMissing && (found.error == ENOENT || found.error == ENOTDIR)) {
        if (const QString parent = ParentOf(m_folder); !parent.isEmpty()) {
            // Not from inside the listing's own call; and only if the user went nowhere else.
            QTimer::singleShot(0, this, [this, gone = m_folder, parent] {
                if (m_folder == gone && m_climbIfMissing) Go(parent, OnceOpen::Show, {}, true);
            });
            return;
        }
    }
    const QString why =
        found.error ? ShownName(NameOf(m_folder)) + ": " + SystemErrorText(found.error) : QString();
    // A folder typed that could not be opened after all: the folder shown before it comes back,
    // and the line keeps what was typed.
    if (!found.opened && m_onceOpen != OnceOpen::Show && !m_cameFrom.isEmpty()) {
        QTimer::singleShot(0, this, [this, gone = m_folder, from = m_cameFrom, why] {
            if (m_folder != gone) return;
            Go(from);
            m_line->setText(gone);
            m_lineEdited = true; // what the user typed, still to be put right
            m_typedRefused = why;
            ShowStatus({});
        });
        return;
    }
    m_failed = !found.opened;
    ShowStatus(why);
}

void FolderChooser::ShowStatus(const QString& folderSays) {
    m_folderSays = folderSays;
    m_status->setText(m_typedRefused.isEmpty() ? folderSays : m_typedRefused);
}

QListWidgetItem* FolderChooser::AddEntry(const QString& name, const QIcon& icon) {
    auto* item = new FolderEntry(icon, name);
    m_folders->addItem(item);
    m_entries.insert(name, item);
    return item;
}

void FolderChooser::ShowWaiting() {
    m_waitNamed = true;
    // Looked at again while it waits, so that entries that stop answering are shown as awaited;
    // stopped once it is done.
    m_waitTimer->start(RecheckMs);
    ListingMoved();
}

void FolderChooser::ShowAsAwaited(QListWidgetItem* item, const QIcon& icon) const {
    item->setData(AwaitedRole, true);
    const int side = m_folders->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_folders);
    item->setIcon(QIcon(icon.pixmap(QSize(side, side), QIcon::Disabled)));
    item->setForeground(m_folders->palette().brush(QPalette::Disabled, QPalette::Text));
    item->setToolTip(Words().waitingFor + ShownName(item->data(Qt::UserRole).toString()));
}

void FolderChooser::ShowAsFolder(QListWidgetItem* item, const QIcon& icon) const {
    item->setData(AwaitedRole, false);
    item->setIcon(icon);
    item->setData(Qt::ForegroundRole, QVariant());
    item->setToolTip(QString());
}

bool FolderChooser::IsAwaited(const QListWidgetItem* item) {
    return item->data(AwaitedRole).toBool();
}

void FolderChooser::SelectionMoved() {
    // The line names what the list shows chosen, not what was typed before.
    m_lineEdited = false;
    const QList<QListWidgetItem*> selected = m_folders->selectedItems();
    m_line->setText(selected.isEmpty()
                        ? m_folder
                        : ChildOf(m_folder, selected.first()->data(Qt::UserRole).toString()));
}

QString FolderChooser::LineFolder() const {
    QString typed = m_line->text();
    if (typed == "~" || typed.startsWith("~/")) typed = QDir::homePath() + typed.mid(1);
    if (typed.trimmed().isEmpty()) return {};
    return Clean(QDir::isAbsolutePath(typed) ? typed : ChildOf(m_folder, typed));
}

void FolderChooser::ChooseLine() {
    const QString folder = LineFolder();
    if (folder.isEmpty()) {
        Beep();
        return;
    }
    if (folder == m_folder) {
        // The folder shown is chosen as it is, answered or not; one the system refused is not.
        if (m_failed) {
            Beep();
            return;
        }
        m_chosen = folder;
        accept();
        return;
    }
    if (ParentOf(folder) == m_folder) {
        const QString name = NameOf(folder);
        for (int row = 0; row < m_folders->count(); ++row)
            if (!IsAwaited(m_folders->item(row)) &&
                m_folders->item(row)->data(Qt::UserRole).toString() == name) {
                m_chosen = folder;
                accept();
                return;
            }
    }
    // Not known as a folder yet: chosen once its listing opens it.
    Try(folder, OnceOpen::Choose);
}

void FolderChooser::Try(const QString& folder, OnceOpen then) {
    if (m_tried && m_triedFolder == folder) {
        m_triedThen = then; // the user's last ask
        return;
    }
    ForgetTried();
    m_triedFolder = folder;
    m_triedThen = then;
    m_tried = FolderListing::Of(folder);
    m_tried->Listen(this, [this] { TriedMoved(); });
    m_triedTimer->start();
    TriedMoved();
}

void FolderChooser::TriedMoved() {
    if (!m_tried) return;
    const FolderListing::Found found = m_tried->Since(0);
    if (found.opened) {
        const QString folder = m_triedFolder;
        if (m_triedThen == OnceOpen::NewFolder) {
            Go(folder);
            OpenNewFolderBox();
            return;
        }
        m_chosen = folder;
        ForgetTried();
        accept();
        return;
    }
    if (!found.done) return;
    // The folder shown stays; the line keeps what was typed, to be put right.
    m_typedRefused = ShownName(NameOf(m_triedFolder)) + ": " + SystemErrorText(found.error);
    ShowStatus(m_folderSays);
    ForgetTried();
}

void FolderChooser::ForgetTried() {
    m_triedTimer->stop();
    if (!m_tried) return;
    m_tried->Forget(this);
    m_tried.reset();
    m_triedFolder.clear();
}

void FolderChooser::Complete(const QString& typed) {
    // The folder typed so far, up to its last separator; names of its subfolders complete it.
    const qsizetype slash = typed.lastIndexOf('/');
    const QString as = typed.left(slash + 1);
    QString folder = as;
    if (folder == "~" || folder.startsWith("~/")) folder = QDir::homePath() + folder.mid(1);
    folder = Clean(QDir::isAbsolutePath(folder) ? folder : ChildOf(m_folder, folder));
    if (folder.isEmpty() || (m_completing && folder == m_completingFolder && as == m_completingAs))
        return;
    if (m_completing) m_completing->Forget(this);
    m_completingFolder = folder;
    m_completingAs = as;
    m_completionsCame = 0;
    m_completions->setStringList({});
    m_completing = FolderListing::Of(folder);
    m_completing->Listen(this, [this] { CompletionMoved(); });
    CompletionMoved();
}

void FolderChooser::CompletionMoved() {
    if (!m_completing) return;
    const FolderListing::Found found = m_completing->Since(m_completionsCame);
    m_completionsCame += found.names.size();
    if (found.names.isEmpty()) return;
    // Only what came is sorted; it is merged into what the completer holds, already sorted.
    QStringList came;
    came.reserve(found.names.size());
    for (const QString& name : found.names)
        came.append(m_completingAs + name);
    std::sort(came.begin(), came.end());
    const QStringList held = m_completions->stringList();
    QStringList completions;
    completions.reserve(held.size() + came.size());
    std::merge(held.cbegin(), held.cend(), came.cbegin(), came.cend(),
               std::back_inserter(completions));
    m_completions->setStringList(completions);
    // Offered at once if the user still types into that folder: not once the line names a
    // folder gone to, nor over a box.
    if (m_lineEdited && m_line->hasFocus() && m_line->text().startsWith(m_completingAs) &&
        !m_line->text().mid(m_completingAs.size()).contains('/')) {
        m_completer->setCompletionPrefix(m_line->text());
        m_completer->complete();
    }
}

void FolderChooser::AskNewFolder() {
    if (m_newFolderBox && m_newFolderBox->isVisible()) return; // one closed goes later
    // A folder typed and not gone to yet (Return closed the completions, or nothing was
    // pressed) is where the user looks: the new folder is made there once it opens, never in
    // the one the line no longer names; one that cannot be opened is told, the folder shown
    // staying and no box offered.
    if (m_lineEdited)
        if (const QString folder = LineFolder(); !folder.isEmpty() && folder != m_folder) {
            Try(folder, OnceOpen::NewFolder);
            return;
        }
    OpenNewFolderBox();
}

void FolderChooser::OpenNewFolderBox() {
    if (m_newFolderBox && m_newFolderBox->isVisible()) return; // one closed goes later
    auto* box = new NewFolderBox(this);
    box->setObjectName("NewFolderBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(Words().newFolder);
    auto* prompt = new QLabel(Words().newFolderName, box);
    prompt->setTextFormat(Qt::PlainText);
    box->name = new QLineEdit(box);
    box->name->setObjectName("NewFolderName");
    // Its line takes some fifty characters; what it tells wraps within that width, however long
    // the name, so the box stays on the screen.
    const int width = std::min(box->name->fontMetrics().averageCharWidth() * 50,
                               AvailableScreenArea().width() * 3 / 4);
    box->name->setMinimumWidth(width);
    box->said = new BreakingLabel(box);
    box->said->setObjectName("NewFolderStatus");
    box->said->setLineLimit(width);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, box);
    box->ok = buttons->button(QDialogButtonBox::Ok);
    box->ok->setObjectName("NewFolderOk");
    box->ok->setDefault(true);
    // Made aside: the box stays until the system answers.
    connect(box->ok, &QPushButton::clicked, this, [this, box] { MakeNewFolder(box); });
    connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::reject);
    connect(box->name, &QLineEdit::textEdited, box->said, &QLabel::clear);
    // No name, nothing to make; nor while its own making is awaited.
    box->ok->setEnabled(false);
    connect(box->name, &QLineEdit::textChanged, box, [box](const QString& typed) {
        box->ok->setEnabled(!typed.isEmpty() && box->making == 0);
    });
    // A making left by Cancel lands in the list only.
    connect(box, &QDialog::finished, box, [box] { box->making = 0; });
    box->bound = new QTimer(box);
    box->bound->setSingleShot(true);
    // Unanswered this long, the box says so and takes another name or Cancel; the chooser is
    // usable all the while. A making that answers later still shows its folder.
    connect(box->bound, &QTimer::timeout, box, [box] {
        box->making = 0;
        Say(box, ShownName(box->asked) + Words().nameAndReason + Words().doesNotAnswer);
        box->ok->setEnabled(!box->name->text().isEmpty());
    });
    auto* layout = new QVBoxLayout(box);
    // Grows with what it tells.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(prompt);
    layout->addWidget(box->name);
    layout->addWidget(box->said);
    layout->addWidget(buttons);
    m_newFolderBox = box;
    box->setModal(true);
    box->open();
    box->name->setFocus(Qt::OtherFocusReason);
}

void FolderChooser::MakeNewFolder(QDialog* asking) {
    auto* box = static_cast<NewFolderBox*>(asking);
    const QString name = box->name->text();
    // A name typed never leaves the folder shown.
    if (!FolderItem::IsSafeName(name)) {
        Say(box, ShownName(name) + Words().nameAndReason + Words().nameNotAllowed);
        return;
    }
    const QString folder = m_folder;
    box->said->clear();
    box->ok->setEnabled(false);
    const quint64 making = ++m_makingsBegun;
    box->making = making;
    box->asked = name;
    m_makings.insert(making, FolderMaking::Begin(ChildOf(folder, name), this,
                                                 [this, box = QPointer<QDialog>(box), making,
                                                  folder, name](const FileResult& result) {
                                                     NewFolderMade(box, making, folder, name,
                                                                   result);
                                                 }));
    box->bound->start(g_makingBoundMs);
    // Named as waited for meanwhile, as the chooser names a folder it waits for.
    QTimer::singleShot(WaitingAfterMs, box, [box, making, name] {
        if (box->making == making) Say(box, Words().waitingFor + ShownName(name));
    });
}

void FolderChooser::NewFolderMade(const QPointer<QDialog>& asking, quint64 making,
                                  const QString& folder, const QString& name,
                                  const FileResult& result) {
    m_makings.remove(making);
    // Only the box that asked, still up and still waiting for this making, hears its answer.
    auto* box = static_cast<NewFolderBox*>(asking.data());
    if (box && box->making != making) box = nullptr;
    if (box) {
        box->making = 0;
        box->bound->stop();
    }
    if (result.ok() && folder == m_folder) {
        QListWidgetItem* item = m_entries.value(name);
        const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon, nullptr, this);
        if (!item)
            item = AddEntry(name, icon);
        else if (IsAwaited(item))
            ShowAsFolder(item, icon);
        if (!box) return; // the user has gone on meanwhile
        // Shown selected, so that Select chooses it.
        m_folders->setCurrentItem(item);
        m_folders->scrollToItem(item);
    }
    if (!box) return;
    if (result.ok()) {
        box->accept();
        m_line->setFocus(Qt::OtherFocusReason);
        return;
    }
    QString why;
    switch (result.error) {
    case EEXIST:
        why = Words().nameTaken;
        break;
    case EACCES:
    case EPERM:
        why = Words().noPermission;
        break;
    case EROFS:
        why = Words().readOnlyDisk;
        break;
    case EBUSY: // an earlier making of that folder is still in the system
        why = Words().doesNotAnswer;
        break;
    case EAGAIN:
        why = ThreadRefusedReason();
        break;
    default:
        why = result.reason;
    }
    Say(box, ShownName(name) + Words().nameAndReason + why);
    box->ok->setEnabled(!box->name->text().isEmpty());
}

bool FolderChooser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_folders) {
        if (IsReturn(key)) {
            QListWidgetItem* item = m_folders->currentItem();
            if (item && item->isSelected())
                Go(ChildOf(m_folder, item->data(Qt::UserRole).toString()));
            else
                ChooseLine();
            return true;
        }
        if (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier) {
            GoUp();
            return true;
        }
        // The list shows an item as current without choosing it (given the keys, or come back
        // from it): the first arrow takes that one, Home and End their end of the list.
        if (key->modifiers() == Qt::NoModifier && m_folders->count() > 0) {
            QListWidgetItem* item = m_folders->currentItem();
            if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && item &&
                !item->isSelected()) {
                m_folders->setCurrentItem(item);
                return true;
            }
            if (key->key() == Qt::Key_Home || key->key() == Qt::Key_End) {
                m_folders->setCurrentItem(
                    m_folders->item(key->key() == Qt::Key_Home ? 0 : m_folders->count() - 1));
                return true;
            }
        }
    } else if (watched == m_places && IsReturn(key)) {
        if (QListWidgetItem* item = m_places->currentItem())
            Go(item->data(Qt::UserRole).toString());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString ChooseFolder(QWidget* parent, const QString& title, const QString& prompt,
                     const QString& acceptLabel, const QString& initialPath) {
    FolderChooser chooser(parent, title, prompt, acceptLabel, initialPath);
    if (chooser.exec() != QDialog::Accepted) return {};
    return chooser.Chosen();
}

} // namespace platform
