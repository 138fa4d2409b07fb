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
#include <QList>
#include <QString>

#include <memory>

class QIcon;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTimer;

namespace platform {

class FolderListing;

// The chooser's own words, in the program's language; set by the language routine.
struct FolderChooserWords {
    QString waitingFor = QStringLiteral("Waiting for "); // followed by the folder's name
    QString up = QStringLiteral("Up");
    QString home = QStringLiteral("Home");
    QString pictures = QStringLiteral("Pictures");
};
void SetFolderChooserWords(const FolderChooserWords& words);

// A mounted medium or share the chooser offers beside the home folder.
struct MountedPlace {
    QString name; // shown
    QString path;
};
// The mounted media and shares named in a mountinfo text (/proc/self/mountinfo's form): those
// mounted under /media, /run/media and /mnt, and network and FUSE shares wherever they are.
QList<MountedPlace> MountedPlaces(const QByteArray& mountInfo);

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Go(const QString& folder, bool chooseOnceOpen = false, const QString& select = {},
            bool climbIfMissing = false);
    void GoUp();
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
    bool m_chooseOnceOpen = false;
    bool m_failed = false;   // the folder shown could not be listed
    bool m_climbIfMissing = false; // the folder opened on: one gone shows the nearest above
    bool m_waitNamed = false; // the folder shown was unanswered long enough to name what it waits for
    QString m_selectOnceListed; // the folder just left by Up
};

// Shows the chooser modally; the folder chosen, or empty when cancelled.
QString ChooseFolder(QWidget* parent, const QString& title, const QString& prompt,
                     const QString& acceptLabel, const QString& initialPath);

} // namespace platform
