#include "platform/FolderChooser.h"

#include "platform/AskAside.h"
#include "platform/FolderItem.h"
#include "platform/FileOps.h"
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
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>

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

class FolderEntry : public QListWidgetItem {
public:
    FolderEntry(const QIcon& icon, const QString& name)
        : QListWidgetItem(icon, ShownName(name)) {
        setData(Qt::UserRole, name);
    }
    bool operator<(const QListWidgetItem& other) const override {
        const QString a = data(Qt::UserRole).toString();
        const QString b = other.data(Qt::UserRole).toString();
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    }
};

// Tells in the new folder's box why it was not made, the box grown to show it whole.
void Say(QDialog* box, const QString& text) {
    box->findChild<QLabel*>("NewFolderStatus")->setText(text);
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
    m_line->setCompleter(m_completer);
    connect(m_line, &QLineEdit::textEdited, this, [this](const QString& typed) {
        m_lineEdited = true;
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
    m_folders->setSelectionMode(QAbstractItemView::SingleSelection);

    m_status = new QLabel(this);
    m_status->setObjectName("FolderStatus");
    m_status->setTextFormat(Qt::PlainText);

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
    m_waitTimer->setSingleShot(true);
    m_waitTimer->setInterval(WaitingAfterMs);
    connect(m_waitTimer, &QTimer::timeout, this, &FolderChooser::ShowWaiting);
    m_triedTimer = new QTimer(this);
    m_triedTimer->setSingleShot(true);
    m_triedTimer->setInterval(WaitingAfterMs);
    connect(m_triedTimer, &QTimer::timeout, this, [this] {
        // Unanswered a while: shown as waited for, and still chosen once it opens.
        const QString folder = m_triedFolder;
        const QString from = m_folder;
        ForgetTried();
        m_cameFrom = from;
        Go(folder, true);
    });
    m_makingTimer = new QTimer(this);
    m_makingTimer->setSingleShot(true);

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
        QStringList points;
    };
    AskAsideThen<Mounts>(
        this,
        [] {
            Mounts found{{{QString(), Clean(PicturesFolderPath())}}, {}};
            QFile mounts(QStringLiteral("/proc/self/mountinfo"));
            if (mounts.open(QIODevice::ReadOnly)) {
                const QByteArray table = mounts.readAll();
                found.places += MountedPlaces(table);
                found.points = MountPoints(table);
            }
            return found;
        },
        [this](const Mounts& found) {
            if (!found.points.isEmpty()) FolderListing::KnowMounts(found.points);
            PlacesCame(found.places);
        });

    const QString start = Clean(initialPath.isEmpty() ? QDir::homePath() : initialPath);
    Go(QDir::isAbsolutePath(start) ? start : Clean(QDir::homePath()), false, {}, true);
    // A path typed at once goes to the line, as in the system's own chooser.
    m_line->setFocus(Qt::OtherFocusReason);
}

FolderChooser::~FolderChooser() {
    Detach();
    ForgetTried();
    if (m_completing) m_completing->Forget(this);
    if (m_making) m_making->Forget();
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

void FolderChooser::Go(const QString& folder, bool chooseOnceOpen, const QString& select,
                       bool climbIfMissing) {
    Detach();
    // A folder the user typed is still tried while the chooser finds where it opens.
    if (!climbIfMissing) ForgetTried();
    if (!chooseOnceOpen) m_cameFrom.clear();
    m_typedRefused.clear();
    m_entries.clear();
    if (m_completer->popup()) m_completer->popup()->hide();
    m_climbIfMissing = climbIfMissing;
    m_folder = folder;
    m_chooseOnceOpen = chooseOnceOpen;
    m_selectOnceListed = select;
    m_failed = false;
    m_namesShown = 0;
    m_folders->clear();
    m_status->clear();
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
    Go(parent, false, NameOf(m_folder));
}

void FolderChooser::ListingMoved() {
    if (!m_listing) return;
    const FolderListing::Found found = m_listing->Since(m_namesShown);
    m_namesShown += found.names.size();
    if (found.opened && m_chooseOnceOpen) {
        m_chosen = m_folder;
        accept();
        return;
    }
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon, nullptr, this);
    QHash<QString, QListWidgetItem*> awaitedShown;
    for (int row = 0; row < m_folders->count(); ++row)
        if (QListWidgetItem* item = m_folders->item(row); IsAwaited(item))
            awaitedShown.insert(item->data(Qt::UserRole).toString(), item);
    for (const QString& name : found.names) {
        QListWidgetItem* item = awaitedShown.take(name);
        if (item) {
            ShowAsFolder(item, icon);
        } else if (item = m_entries.value(name); !item) {
            item = AddEntry(name, icon); // not made here meanwhile
        }
        if (name == m_selectOnceListed) {
            // Where the keys go on from, not a choice: the line still names the folder shown.
            m_folders->setCurrentItem(item, QItemSelectionModel::NoUpdate);
            m_folders->scrollToItem(item);
            m_selectOnceListed.clear();
        }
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
            m_status->setText(Words().waitingFor +
                              ShownName(found.waitingFor.isEmpty() ? NameOf(m_folder)
                                                                   : found.waitingFor));
        return;
    }
    m_waitTimer->stop();
    // The folder remembered may be gone (a stick taken out, a folder removed, no Pictures yet):
    // the chooser opens on the nearest folder above it that is there, as it was asked nothing.
    if (m_climbIfMissing && (found.error == ENOENT || found.error == ENOTDIR)) {
        if (const QString parent = ParentOf(m_folder); !parent.isEmpty()) {
            // Not from inside the listing's own call; and only if the user went nowhere else.
            QTimer::singleShot(0, this, [this, gone = m_folder, parent] {
                if (m_folder == gone && m_climbIfMissing) Go(parent, false, {}, true);
            });
            return;
        }
    }
    const QString why =
        found.error ? ShownName(NameOf(m_folder)) + ": " + SystemErrorText(found.error) : QString();
    // A folder typed that could not be opened after all: the folder shown before it comes back,
    // and the line keeps what was typed.
    if (!found.opened && m_chooseOnceOpen && !m_cameFrom.isEmpty()) {
        QTimer::singleShot(0, this, [this, gone = m_folder, from = m_cameFrom, why] {
            if (m_folder != gone) return;
            Go(from);
            m_line->setText(gone);
            m_typedRefused = why;
            m_status->setText(why);
        });
        return;
    }
    m_failed = !found.opened;
    m_status->setText(why.isEmpty() ? m_typedRefused : why);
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
    Try(folder);
}

void FolderChooser::Try(const QString& folder) {
    if (m_tried && m_triedFolder == folder) return;
    ForgetTried();
    m_triedFolder = folder;
    m_tried = FolderListing::Of(folder);
    m_tried->Listen(this, [this] { TriedMoved(); });
    m_triedTimer->start();
    TriedMoved();
}

void FolderChooser::TriedMoved() {
    if (!m_tried) return;
    const FolderListing::Found found = m_tried->Since(0);
    if (found.opened) {
        m_chosen = m_triedFolder;
        ForgetTried();
        accept();
        return;
    }
    if (!found.done) return;
    // The folder shown stays; the line keeps what was typed, to be put right.
    m_typedRefused = ShownName(NameOf(m_triedFolder)) + ": " + SystemErrorText(found.error);
    m_status->setText(m_typedRefused);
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
    QStringList completions = m_completions->stringList();
    for (const QString& name : found.names) completions.append(m_completingAs + name);
    completions.sort();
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
    if (m_newFolderBox) return;
    // A folder typed and not gone to yet (Return closed the completions, or nothing was
    // pressed) is where the user looks: the new folder is made there, never in the one the
    // line no longer names.
    if (m_lineEdited)
        if (const QString folder = LineFolder(); !folder.isEmpty() && folder != m_folder)
            Go(folder);
    auto* box = new QDialog(this);
    box->setObjectName("NewFolderBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(Words().newFolder);
    auto* prompt = new QLabel(Words().newFolderName, box);
    prompt->setTextFormat(Qt::PlainText);
    auto* name = new QLineEdit(box);
    name->setObjectName("NewFolderName");
    auto* said = new QLabel(box);
    said->setObjectName("NewFolderStatus");
    said->setTextFormat(Qt::PlainText);
    said->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, box);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName("NewFolderOk");
    ok->setDefault(true);
    // Made aside: the box stays until the system answers.
    connect(ok, &QPushButton::clicked, this, &FolderChooser::MakeNewFolder);
    connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::reject);
    connect(name, &QLineEdit::textEdited, said, &QLabel::clear);
    // No name, nothing to make.
    ok->setEnabled(false);
    connect(name, &QLineEdit::textChanged, ok, [this, ok](const QString& typed) {
        ok->setEnabled(!typed.isEmpty() && !m_makingTimer->isActive());
    });
    auto* layout = new QVBoxLayout(box);
    // Grows with what it tells; its line takes some fifty characters.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    name->setMinimumWidth(std::min(name->fontMetrics().averageCharWidth() * 50,
                                   AvailableScreenArea().width() * 3 / 4));
    layout->addWidget(prompt);
    layout->addWidget(name);
    layout->addWidget(said);
    layout->addWidget(buttons);
    m_newFolderBox = box;
    box->setModal(true);
    box->open();
    name->setFocus(Qt::OtherFocusReason);
}

void FolderChooser::MakeNewFolder() {
    QDialog* box = m_newFolderBox;
    if (!box) return;
    auto* line = box->findChild<QLineEdit*>("NewFolderName");
    auto* said = box->findChild<QLabel*>("NewFolderStatus");
    auto* ok = box->findChild<QPushButton*>("NewFolderOk");
    const QString name = line->text();
    const auto refuse = [&](const QString& why) {
        Say(box, ShownName(name) + Words().nameAndReason + why);
    };
    // A name typed never leaves the folder shown.
    if (!FolderItem::IsSafeName(name)) {
        refuse(Words().nameNotAllowed);
        return;
    }
    const QString folder = m_folder;
    said->clear();
    ok->setEnabled(false);
    if (m_making) m_making->Forget();
    m_making = FolderMaking::Begin(ChildOf(folder, name), this,
                                   [this, folder, name](const FileResult& result) {
                                       NewFolderMade(folder, name, result);
                                   });
    // Unanswered this long, the box says so and takes another name or Cancel; the chooser is
    // usable all the while. A making that answers later still shows its folder.
    m_makingTimer->disconnect();
    connect(m_makingTimer, &QTimer::timeout, this, [this, box = QPointer<QDialog>(box), name] {
        if (!box) return;
        Say(box, ShownName(name) + Words().nameAndReason + Words().doesNotAnswer);
        box->findChild<QPushButton*>("NewFolderOk")->setEnabled(true);
    });
    m_makingTimer->start(g_makingBoundMs);
    // Named as waited for meanwhile, as the chooser names a folder it waits for.
    QTimer::singleShot(WaitingAfterMs, box,
                       [this, box = QPointer<QDialog>(box), making = m_making.get(), name] {
                           if (box && m_making.get() == making && m_makingTimer->isActive())
                               Say(box, Words().waitingFor + ShownName(name));
                       });
}

void FolderChooser::NewFolderMade(const QString& folder, const QString& name,
                                  const FileResult& result) {
    const bool inTime = m_makingTimer->isActive();
    m_makingTimer->stop();
    m_making.reset();
    if (result.ok() && folder == m_folder) {
        QListWidgetItem* item = m_entries.value(name);
        const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon, nullptr, this);
        if (!item)
            item = AddEntry(name, icon);
        else if (IsAwaited(item))
            ShowAsFolder(item, icon);
        if (!inTime) return; // the user has gone on meanwhile
        // Shown selected, so that Select chooses it.
        m_folders->setCurrentItem(item);
        m_folders->scrollToItem(item);
    }
    if (!inTime || !m_newFolderBox) return;
    QDialog* box = m_newFolderBox;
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
    box->findChild<QPushButton*>("NewFolderOk")->setEnabled(true);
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
