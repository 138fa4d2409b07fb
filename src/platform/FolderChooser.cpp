#include "platform/FolderChooser.h"

#include "platform/AskAside.h"
#include "platform/FileOps.h"
#include "platform/FolderListing.h"
#include "platform/PathLine.h"
#include "platform/System.h"

#include <QApplication>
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

} // namespace

void SetFolderChooserWords(const FolderChooserWords& words) {
    Words() = words;
}

QList<MountedPlace> MountedPlaces(const QByteArray& mountInfo) {
    // The mount point is the fifth field, its blanks written as octal escapes; the file system's
    // type follows the " - " separator.
    const auto unescape = [](const QByteArray& field) {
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
    };
    QList<MountedPlace> places;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 5 || dash + 1 >= fields.size()) continue;
        const QString point = unescape(fields[4]);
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
    return places;
}

int FolderChooser::ListingsUnderWay() {
    return FolderListing::ThreadsUnderWay();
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

    m_line = new QLineEdit(this);
    m_line->setObjectName("FolderLine");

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
    // file, and the mounts from the system, both aside.
    AskAsideThen<QList<MountedPlace>>(
        this,
        [] {
            QList<MountedPlace> places{{QString(), Clean(PicturesFolderPath())}};
            QFile mounts(QStringLiteral("/proc/self/mountinfo"));
            if (mounts.open(QIODevice::ReadOnly)) places += MountedPlaces(mounts.readAll());
            return places;
        },
        [this](const QList<MountedPlace>& places) { PlacesCame(places); });

    const QString start = Clean(initialPath.isEmpty() ? QDir::homePath() : initialPath);
    Go(QDir::isAbsolutePath(start) ? start : Clean(QDir::homePath()), false, {}, true);
    m_folders->setFocus(Qt::OtherFocusReason);
}

FolderChooser::~FolderChooser() {
    Detach();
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
    m_climbIfMissing = climbIfMissing;
    m_folder = folder;
    m_chooseOnceOpen = chooseOnceOpen;
    m_selectOnceListed = select;
    m_failed = false;
    m_namesShown = 0;
    m_folders->clear();
    m_status->clear();
    m_line->setText(folder);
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
        } else {
            item = new FolderEntry(icon, name);
            m_folders->addItem(item);
        }
        if (name == m_selectOnceListed) {
            // Where the keys go on from, not a choice: the line still names the folder shown.
            m_folders->setCurrentItem(item, QItemSelectionModel::NoUpdate);
            m_folders->scrollToItem(item);
            m_selectOnceListed.clear();
        }
    }
    // Entries still awaited are shown as such; those that answered as no folder go.
    for (const QString& name : found.awaited)
        if (!awaitedShown.remove(name)) {
            auto* item = new FolderEntry(icon, name);
            ShowAsAwaited(item, icon);
            m_folders->addItem(item);
        }
    qDeleteAll(awaitedShown);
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
    m_failed = !found.opened;
    m_status->setText(found.error
                          ? ShownName(NameOf(m_folder)) + ": " + SystemErrorText(found.error)
                          : QString());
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

void FolderChooser::ChooseLine() {
    QString typed = m_line->text();
    if (typed == "~" || typed.startsWith("~/")) typed = QDir::homePath() + typed.mid(1);
    if (typed.trimmed().isEmpty()) {
        Beep();
        return;
    }
    const QString folder = Clean(QDir::isAbsolutePath(typed) ? typed : ChildOf(m_folder, typed));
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
    Go(folder, true);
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
