// The program's own folder chooser. Qt's chooser asks the disk on the window's thread (the folder
// it remembers as it is built, each entry's status) and waits for its own listing thread when it
// closes: one share that never answers then freezes the program for good. This one asks nothing
// of the disk on the window's thread. Each folder is listed aside (platform/FolderListing.h) and
// its subfolders show as they come; one whose listing does not answer is named as waited for,
// and the user goes elsewhere, types another path, chooses or cancels meanwhile. A listing left
// behind keeps its threads until the system answers it, and nothing ever waits for it: going back
// into that folder, here or in a later chooser, follows the same listing instead of asking again.
#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QCompleter;
class QIcon;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QStringListModel;
class QTimer;

namespace platform {

class FolderListing;
class FolderMaking;
struct FileResult;

// The chooser's own words, in the program's language; set by the language routine.
struct FolderChooserWords {
    QString waitingFor = QStringLiteral("Waiting for "); // followed by the folder's name
    QString up = QStringLiteral("Up");
    QString home = QStringLiteral("Home");
    QString pictures = QStringLiteral("Pictures");
    QString newFolder = QStringLiteral("New Folder");
    QString newFolderName = QStringLiteral("Name of the new folder:");
    // Why a new folder was not made; each follows its name and nameAndReason.
    QString nameAndReason = QStringLiteral(": ");
    QString nameTaken = QStringLiteral("this name is already taken in this folder");
    QString nameNotAllowed =
        QStringLiteral("a folder's name cannot be empty, be \".\" or \"..\", or hold \"/\"");
    QString noPermission = QStringLiteral("you don't have the permission to make a folder here");
    QString readOnlyDisk = QStringLiteral("this disk is read-only");
    QString doesNotAnswer = QStringLiteral("does not answer");
};
void SetFolderChooserWords(const FolderChooserWords& words);

// A mounted medium or share the chooser offers beside the home folder.
struct MountedPlace {
    QString name; // shown
    QString path;
};
// The mounted media and shares named in a mountinfo text (/proc/self/mountinfo's form): those
// mounted under /media, /run/media and /mnt, and network and FUSE shares wherever they are.
// Each is named by the last part of its path, or by as many of its last parts as tell it apart
// from the others (a path that cannot be told apart so is named whole).
QList<MountedPlace> MountedPlaces(const QByteArray& mountInfo);
// Every mount point in a mountinfo text.
QStringList MountPoints(const QByteArray& mountInfo);

class FolderChooser : public QDialog {
    Q_OBJECT
public:
    // initialPath is where the chooser opens: the program's own memory of the folder, shown at
    // once whatever its disk does.
    FolderChooser(QWidget* parent, const QString& title, const QString& prompt,
                  const QString& acceptLabel, const QString& initialPath);
    ~FolderChooser() override;

    // The folder chosen once accepted; empty otherwise.
    QString Chosen() const { return m_chosen; }
    // The folder shown now.
    QString Folder() const { return m_folder; }

    // Listings begun and not yet answered by the system, in every chooser: a test lets its hold
    // go and waits for this to come back to 0, so that nothing it started outlives it.
    static int ListingsUnderWay();
    // How long a new folder's making is waited for before it is told as not answering; the
    // chooser stays usable meanwhile. For tests, which hold the making; below 0 puts the
    // program's own back.
    static void SetMakingBound(int ms);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What follows once a folder gone to or typed opens.
    enum class OnceOpen { Show, Choose, NewFolder };
    void Go(const QString& folder, OnceOpen then = OnceOpen::Show, const QString& select = {},
            bool climbIfMissing = false);
    // A folder typed: chosen (or a new folder asked in it) once its listing opens it, while the
    // folder shown stays; one that cannot be opened is told and the folder shown stays; one
    // unanswered for a while is shown as waited for.
    void Try(const QString& folder, OnceOpen then);
    void TriedMoved();
    void ForgetTried();
    void Complete(const QString& typed);
    void CompletionMoved();
    void AskNewFolder();
    void OpenNewFolderBox();
    void MakeNewFolder(QDialog* box);
    void NewFolderMade(const QPointer<QDialog>& box, quint64 making, const QString& folder,
                       const QString& name, const FileResult& result);
    // Why the folder typed last could not be opened, until the user types again; else what the
    // folder shown waits for or why it failed.
    void ShowStatus(const QString& folderSays);
    QListWidgetItem* AddEntry(const QString& name, const QIcon& icon);
    void GoUp();
    // The folder the line names, typed or shown; empty when the line is blank.
    QString LineFolder() const;
    void ChooseLine();
    void ListingMoved();
    void ShowWaiting();
    void SelectionMoved();
    void PlacesCame(const QList<MountedPlace>& places);
    void ShowAsAwaited(QListWidgetItem* item, const QIcon& icon) const;
    void ShowAsFolder(QListWidgetItem* item, const QIcon& icon) const;
    static bool IsAwaited(const QListWidgetItem* item);
    void Detach();

    QLineEdit* m_line = nullptr;
    QListWidget* m_folders = nullptr;
    QListWidget* m_places = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_waitTimer = nullptr;

    QString m_folder;
    QString m_chosen;
    std::shared_ptr<FolderListing> m_listing;
    qsizetype m_namesShown = 0;
    OnceOpen m_onceOpen = OnceOpen::Show;
    QString m_folderSays;    // what the status line says of the folder shown
    bool m_failed = false;   // the folder shown could not be listed
    bool m_climbIfMissing = false; // the folder opened on: one gone shows the nearest above
    bool m_waitNamed = false; // the folder shown was unanswered long enough to name what it waits for
    QString m_selectOnceListed; // the folder just left by Up
    QHash<QString, QListWidgetItem*> m_entries; // the entries shown, by name

    // The folder typed while the folder shown stays, and where a typed folder shown came from.
    std::shared_ptr<FolderListing> m_tried;
    QString m_triedFolder;
    OnceOpen m_triedThen = OnceOpen::Choose;
    QTimer* m_triedTimer = nullptr;
    QString m_cameFrom;
    QString m_typedRefused; // why the folder typed last could not be opened
    bool m_lineEdited = false; // typed into since the chooser last named a folder there

    // The folder whose subfolders complete the line, and how far its names came.
    QCompleter* m_completer = nullptr;
    QStringListModel* m_completions = nullptr;
    std::shared_ptr<FolderListing> m_completing;
    QString m_completingFolder;
    QString m_completingAs; // the folder as typed, before each name
    qsizetype m_completionsCame = 0;

    // The box that asks a new folder's name, and the makings under way, each its box's: one
    // that answers late lands in the list and never in a later box.
    QPointer<QDialog> m_newFolderBox;
    QHash<quint64, std::shared_ptr<FolderMaking>> m_makings;
    quint64 m_makingsBegun = 0;
};

// Shows the chooser modally; the folder chosen, or empty when cancelled.
QString ChooseFolder(QWidget* parent, const QString& title, const QString& prompt,
                     const QString& acceptLabel, const QString& initialPath);

} // namespace platform
