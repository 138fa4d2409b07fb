// The main window: the one window the user works in, and the state that the list, the canvas,
// the palette, the save run and printing share. Reached everywhere through MW::instance().
#pragma once

#include "platform/FolderItem.h"
#include "platform/ItemIdentity.h"

#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QMenu;
class QPainter;
class QProgressBar;
class QPushButton;
class QTimer;
class EditNum;
class TPt;
class TRect;
class Traitement;
namespace platform {
class Canvas;
class Label;
class Listbox;
class UpDownArrows;
} // namespace platform

class MW : public QMainWindow {
    Q_OBJECT
public:
    // Creates the window on first use; its opening handler has run to its end when this returns.
    static MW& instance();
    static bool exists();

    // --- Picture list, check marks and changes
    int NbrImages = 0;
    int LastRow = 0;
    int NbrSelectedPictures = 0;
    std::vector<bool> WasSelectedPict;
    // The user changed the check marks since the folder was read: the batch is the user's
    // choice, and a picture that joins the list late joins it unchecked.
    bool ChecksChosen = false;
    bool SerieChanged = false;
    bool StyleChangesExists = false;

    // --- Folders
    platform::FolderItem InitialFolder;
    // Which folder InitialFolder is on the disk, as its read found it; invalid before one read it.
    platform::FileIdentity InitialFolderIdentity;
    platform::FolderItem DestinationFolder;
    bool SelectFolderDone = false;
    bool AbortedByUser = false;

    // --- Rendering and canvas geometry
    QImage OriginalPict;
    int w = 0;
    int h = 0;
    QImage BackDropPict;
    // The picture the canvas shows (its render landed; another render of it may be on its way),
    // -1 for the placeholder: the palette edits a record only while it is shown.
    int ShownPicture = -1;
    void SetShownPicture(int idx);
    // True from a screen render's request until its picture is on the canvas or given up.
    bool ScreenRenderPending() const;
    // The render on its way waits for a file that does not answer: its read, and its share, have
    // brought nothing for the bound a folder's read gives a silent file.
    bool ScreenRenderSilent() const;
    // The screen render on its way, if any, never reaches the canvas.
    void StopScreenRender();
    // One screen render's request and, once its worker is done, its pictures.
    struct ScreenRenderDone;
    int MinCanvasTop = 0;
    int MinCanvasLeft = 0;
    int MaxCanvasWidth = 0;
    int MaxCanvasHeight = 0;
    int MaxCanvasSize = 0;

    // --- Crop selection
    bool ShowCatch = false;
    std::array<std::shared_ptr<TPt>, 4> APt;
    std::shared_ptr<TRect> ARect;
    int NbrPt = 0;
    int SelectedPoint = -1;
    bool MouseIsDown = false;
    std::shared_ptr<TPt> MouseDownStartPos;
    bool TimerPhase = false;
    QColor ActualColor = QColor(0, 0, 0);
    int LastW = 0;
    double ActualScaleFactor = 0.0;

    // --- Mascot of the empty canvas
    int PosIconX = 0;
    int PosIconY = 0;
    bool DragIsOn = false;
    int StartDragX = 0;
    int StartDragY = 0;
    qint64 Ticks0 = 0;

    // --- Save run
    Traitement* EnregistreImages = nullptr;
    int NbrWritten = 0;
    QString ToolsPBChangedCaption;
    bool ToolsPBChangedEnabled = false;
    bool ToolsPBChangedDefault = false;
    // True while a run back into the source folder goes on.
    bool SaveCase = false;
    // A print job is being built: the palette's button is its Stop, as during a save run.
    bool Printing = false;
    bool PrintStopRequested = false;

    // --- Print-size panel
    int CurrentUnit = -1;
    double LengthMM = 0.0;
    int ContactSizeChoice = 0;

    // --- Window colours
    QColor TextColor = QColor(0, 0, 0);
    QColor WindowColor = QColor(0, 0, 0);
    bool WinHasBackColor = false;

    // --- Guards against change events while code fills controls
    bool ActivateOn = false;
    bool PPUnitsCanChange = false;
    bool PPMenuSelectionCanchange = false;
    bool PPMenuSizeChoiceCanchange = false;

    // --- Controls of the form, in creation order
    QGroupBox* GBSize = nullptr;
    platform::Canvas* CnvPrt = nullptr;
    platform::Label* STMaxSize = nullptr;
    platform::Label* STInUnits = nullptr;
    QComboBox* PPUnits = nullptr;
    platform::Label* STPixels = nullptr;
    platform::UpDownArrows* UDMaxSize = nullptr;
    EditNum* EFMaxSize = nullptr;
    platform::Listbox* ListPict = nullptr;
    QPushButton* PBSelectSourceFolder = nullptr;
    platform::Canvas* MyCanvas = nullptr;
    platform::Label* STNbrPict = nullptr;
    QPushButton* PBSelectTargetFolder = nullptr;
    QTimer* TimerColor = nullptr;
    QPushButton* PBPrint = nullptr;
    QComboBox* PPMenuSelection = nullptr;
    QComboBox* PPMenuSizeChoice = nullptr;
    QCheckBox* CBNamesOption = nullptr;
    QTimer* TimerYoda = nullptr;
    platform::Label* LBSourceDir = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    platform::Label* LBTargetDir = nullptr;
    QTimer* TimerLaunch = nullptr;
    platform::Label* LabelGB = nullptr;
    platform::Label* LabelCB = nullptr;
    platform::Label* STNbrSaved = nullptr;
    platform::Label* LabelPictInfos = nullptr;

    // The window's background colour and whether it shows (the framework's window properties).
    QColor BackColor() const { return m_backColor; }
    void SetBackColor(const QColor& c);
    bool HasBackColor() const { return m_hasBackColor; }
    void SetHasBackColor(bool on);

    // Size of the client area, the space the form's coordinates refer to.
    int Width() const;
    int Height() const;
    // A control's place in the client area, and moving it there, whatever its parent: the form
    // gives every position in client-area coordinates, also inside the print-size group box.
    QPoint ClientPos(const QWidget* control) const;
    void MoveInClient(QWidget* control, int left, int top);
    // A control's place and size as the form creates it, in client-area coordinates; empty for a
    // name the form does not hold.
    static QRect DesignedPlace(const QString& name);

    // --- Window events
    void Event_Open();
    void Event_Activate();
    void Event_Resizing();
    void Event_Resized();
    bool Event_CancelClose(bool appQuitting);
    bool Event_KeyDown(const QString& key);
    bool Event_ConstructContextualMenu(QMenu* base);
    bool Event_ContextualMenuAction(const QString& tag);

    // --- Set-up and layout
    void Init();
    // The parts of the window in the user's language: the popups, the print-size panel's title,
    // the folder lines and the list's heading; the print-size field keeps its value and limits.
    // At start-up, before the window shows, at every activation and at every language switch.
    void FillTexts();
    void Dizere();

    // --- Picture list model and source folder
    // The picture's size as read (its header is enough); the record never keeps pixels.
    int AddPictureToList(const platform::FolderItem& file, const QSize& pictureSize, int& index);
    // The same, the record and its row put at position: for a list whose row r shows record r
    // (a folder read before its sort), whose records and rows from there move down by one.
    // Returns the row, which is also the index.
    int InsertPictureInList(int position, const platform::FolderItem& file,
                            const QSize& pictureSize);
    // A picture that answered after its folder's read: its record where a read puts it, among
    // the records by name, and its row where the list's sort puts it; the current picture stays
    // current, where it stood in view. Returns the row.
    int JoinPictureInList(const platform::FolderItem& file, const QSize& pictureSize);
    // A record was put at index, or taken from there: the canvas's picture and the renders on
    // their way, which name their records by index, follow theirs.
    void RecordInsertedAt(int index);
    void RecordRemovedAt(int index);
    void SortList();
    void BuildPictList();
    // Lives for an act the user may wait for (a rename, a delete, a crop, the dates) or for a
    // folder read: input held while it waited aimed at the rows as they stood when it began.
    // Should they have moved, that input is dropped, with one beep; a quit still acts.
    class RowsHeldInputAimedAt {
    public:
        // What moves the rows: an act, a row showing another record (a rename that keeps its
        // row moves none); a folder read, which makes every record anew, a row showing another
        // file, or another row current.
        enum class Moved { Records, Files };
        explicit RowsHeldInputAimedAt(MW& mw, Moved moved = Moved::Records);
        ~RowsHeldInputAimedAt();
        RowsHeldInputAimedAt(const RowsHeldInputAimedAt&) = delete;
        RowsHeldInputAimedAt& operator=(const RowsHeldInputAimedAt&) = delete;

    private:
        MW& m_mw;
        Moved m_moved;
        std::vector<int> m_rows; // each row's record
        QStringList m_files;     // each row's file
        int m_current = -1;      // the current row
    };
    void RestoreListPict();
    int GetCellTag(int row, int column);
    int SearchIndex(int pictureIndex) const;
    void DoSelectSourceFolder();
    // True while a folder's pictures are being read into the list.
    static bool ReadingFolder();
    // The read is over for the user and tells what it left out: its box is up, over the list.
    static bool ReadTellsItsBox();
    // The source folder line: the folder's name while it is read and while pictures of it are
    // listed; "none" otherwise, also after a read that listed none.
    QString SourceFolderLine() const;
    // The count line names a question asked aside that keeps the window waiting.
    void ConnectQuestionsAside();
    // Tests: how many times the folder read going on, or the last one, found every one of its
    // readers waiting inside a read while other files waited for one.
    static int TimesAllReadersWaited();
    // Quit, the close box or another folder leave the read going on: it ends at once, what it
    // has not read yet dropped, with no box.
    static void LeaveFolderRead();
    // Tests: the picture files the last read ended without that may still join the list, not
    // answered yet; those that answered a picture held back until the list is free (a run walks
    // it); and the header reads that answered once their folder read was left.
    static int LatePicturesAwaited();
    static int LatePicturesHeldBack();
    static int AnswersToReadsLeft();
    // Tests: the header reads in the system now, unanswered, whatever folder read began them.
    static int HeaderReadsInTheSystem();
    // Our own temporary files left in folder by a write that never reached its rename are
    // removed, aside; a folder's read asks it once its pictures are listed, with the names its
    // listing found there (the folder is not listed again).
    static void SweepLeftovers(const QString& folder, const QStringList& names);
    // Tests: the sweeps done since the program started.
    static int FolderSweeps();
    void LoadPictures();
    // Reads the chosen folder into the list, up to its first picture shown.
    void ReadSourceFolder(const platform::FolderItem& folder);
    // Refused with a beep while a save run walks the pictures a new folder would replace.
    bool SourceFolderChangeRefused();
    void FinishRead();
    void PBSelectSourceFolder_Action();
    void TimerLaunch_Action();
    bool ListPict_SortColumn(int column);

    // --- Rendering
    // Both return at once: the picture is decoded and transformed on a worker, and the canvas
    // takes it when it comes, unless a newer request or the placeholder came first.
    void ShowPicture(int pictureIndex);
    void ShowThatPicture(int pictureIndex, int largestSide);
    // The picture at its saving size with its transforms, for saving and printing; a null
    // picture when it does not render.
    QImage ShowPictureFromOriginal(int pictureIndex);
    QImage MakeGray(const QImage& picture) const;
    QImage MakeSepia(const QImage& picture) const;
    QImage MakeInvert(const QImage& picture) const;
    QImage Blurr(const QImage& picture) const;
    QImage Sharpen(const QImage& picture) const;
    void CommitCrop(int pictureIndex, const platform::FolderItem& file);
    // The placeholder, in place of a picture shown or on its way.
    void EraseCanvas();
    // The placeholder on the canvas while the render on its way goes on.
    void PlaceholderOnCanvas();
    // The placeholder, and the information line saying the picture cannot be shown: why, when
    // given, else how its data is damaged, when it is.
    void ShowUnreadable(int pictureIndex, const QString& why = {});
    void ResetWithMaxCanvasSize(int row);
    void ShowPictData(int pictureIndex, const platform::FolderItem& file);
    // The information line with what the list knows of a picture asked for (its path and size),
    // while its file is still read: the render completes it.
    void ShowListedPictData(int pictureIndex);
    // The information line again, in the language now in force, when it shows a picture.
    void SayPictDataAgain();
    void SetTextColor();

    // --- Transform sets
    void InitChanges(int idx);
    void CopyStyle(int idx);
    void PasteStyle(int idx);
    void MirrorHorizontal();
    void MirrorVertical();
    bool IfSerieChanged();
    // Blinks the crop colour and keeps the palette's reset, copy and paste buttons in step.
    void TimerColor_Action();

    // --- Crop selection on the canvas, and the mascot of the empty canvas
    // Draws the crop overlay in crop mode; outside it, wipes it.
    void DrawSelection();
    bool MyCanvas_MouseDown(int x, int y);
    void MyCanvas_MouseEnter();
    void MyCanvas_MouseExit();
    void MyCanvas_MouseUp(int x, int y);
    void MyCanvas_MouseMove(int x, int y);
    void MyCanvas_MouseDrag(int x, int y);
    bool MyCanvas_KeyDown(const QString& key);
    void MyCanvas_GotFocus();
    void MyCanvas_Paint(QPainter& g);
    void TimerYoda_Action();

    // --- Save and print-size panel
    // Saves the changed pictures back into the source folder; returns once the run has ended,
    // true when every checked picture was written.
    bool LastSaveInSourceFolder();
    // The same save, running on while the user works.
    void SaveInSourceFolder();
    // Refused with a beep while a run goes on or a folder is being read: a second run or a read
    // would change what the first walks.
    bool SaveRunRefused();
    // The target-folder button and the two folder lines.
    void PBSelectTargetFolder_Action();
    bool LBSourceDir_MouseDown(int x, int y);
    void LBSourceDir_MouseEnter();
    void LBSourceDir_MouseExit();
    bool LBTargetDir_MouseDown(int x, int y);
    void LBTargetDir_MouseEnter();
    void LBTargetDir_MouseExit();
    // The full-size render with its longer side the print size; a null picture when it does not
    // render.
    QImage GetResizedPicture(int pictureIndex);
    void FixeLength();
    void EFMaxSize_ValueChange();
    void DrawCnvPrt();
    void ShowPagesSetup();
    void UDMaxSize_Up();
    void UDMaxSize_Down();
    void PPUnits_Change();
    void PPMenuSizeChoice_Change();
    bool PPMenuSizeChoice_MouseDown(int x, int y);
    void PBPrint_Action();

    // --- Selection
    bool ListPict_KeyDown(const QString& key);
    bool ListPict_CellClick(int row, int column, int x, int y);
    // Whatever gesture moved the list's highlight: the row reached becomes current and shown.
    void ListPict_Change();
    void GetListModified(bool report);
    // Checks exactly the pictures with pending transforms; the row of the first, -1 when none.
    int SelectModified(int& count);
    int NumberOfSelected();
    // The count lines again, in the language now in force: what they said (a count, the file a
    // job waits on, a read's or a run's progress), once something has been said.
    void SayCountAgain();
    // The count line: pictures listed, and how many of them are checked.
    void SayPictureCount(int pictures, int selected);
    // The count line names the file a long job waits on; the next count said replaces it.
    void SayWaitingFor(const QString& fileName);
    // The layout rule again, for the print bar's texts now shown: a longer text may give the
    // print bar a row of its own.
    void PlacePrintBar();
    // Every mark and box to value; the recount is left to the caller.
    void SetSelected(bool value);
    // 0 checks all, 1 unchecks all, anything else nothing; no recount.
    void MakeSelection(int choice);
    void StoreSelected();
    void ResetSelected();
    void PPMenuSelection_Change();
    bool PPMenuSelection_MouseDown(int x, int y);
    void GetFirstSelectedPicture();
    void GetPreviousPicture();
    void GetNextPicture();
    void SelectByNames();
    void DeleteThisRow();
    // The list's contextual menu: built anew at each opening for the current row; a choice runs
    // its command. Both answer true.
    bool ListPict_ConstructContextualMenu(QMenu* base, int x, int y);
    bool ListPict_ContextualMenuAction(QAction* hitItem);

    // --- Rename and file dates
    void RenameThisRow();
    void RenameAllRows();
    void ChangesDates();
    // The answer of an act the user left by quitting again, come once the system was done: the
    // picture listed from the file at path follows it, as the act would have made it follow.
    void RenamedLate(const QString& path, const platform::FolderItem& renamed,
                     const QString& fullName);
    void DeletedLate(const QString& path);
    void DatesChangedLate(const QString& path, const platform::FolderItem& file);
    void CropWrittenLate(const QString& sourcePath, const platform::FolderItem& crop, QSize size);

signals:
    // A screen render is on the canvas: its picture, sizes, crop handles and information line.
    void PictureShown(int pictureIndex);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The end of a screen render, on the window's thread, once the worker is done.
    void LandScreenRender(const ScreenRenderDone& done);
    // Starts a render on a worker, or keeps it until the one at work has returned.
    void StartScreenRender(const std::shared_ptr<ScreenRenderDone>& job);
    void PlacePrintBar(int clientWidth);
    MW();
    void CreateControls();
    void ConnectEvents();
    // The colour the window draws with: its background when it has one, else its fore colour.
    QColor SurfaceColour() const;
    void applyBackground();

    QWidget* m_client = nullptr;
    QColor m_backColor;
    bool m_hasBackColor = false;
};
