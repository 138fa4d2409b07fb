// The main window's own events and its set-up routine.
#include "mainwindow/MW.h"

#include "app/App.h"
#include "app/EditNum.h"
#include "app/SharedFunctions.h"
#include "app/ZuvadResize.h"
#include "crop/HeldCrop.h"
#include "crop/Selection.h"
#include "listedit/PressEvent.h"
#include "mainwindow/Pictures.h"
#include "output/Traitement.h"
#include "platform/Canvas.h"
#include "platform/HeldInput.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/Modal.h"
#include "platform/PathLine.h"
#include "platform/UpDownArrows.h"
#include "render/Tools.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// Refills a popup with the comma-separated items of a text, without a yield: a click let in
// between two rows would find the popup half filled. Qt would report clear() and the first
// addItem() as a change of choice; the framework does not.
void fillPopup(QComboBox* popup, const QString& items) {
    // The blocker lasts until the function returns, so neither the clear nor the refill reaches
    // the change handlers that ConnectEvents ties to currentIndexChanged.
    const QSignalBlocker quiet(popup);
    popup->clear();
    popup->addItems(items.split(','));
}

// Writes a choice without running PPUnits_Change, PPMenuSelection_Change or
// PPMenuSizeChoice_Change; the CanChange flags set around these calls are a second guard for those
// handlers.
void selectQuietly(QComboBox* popup, int index) {
    const QSignalBlocker quiet(popup);
    popup->setCurrentIndex(index);
}

// Four tab-separated headings, matching the four columns set in Event_Open; the empty third
// heading belongs to the column given width 0.
QString listHeading() {
    return "S\t" + ZuvadResize::StrPictName + "\t\tO";
}

// A 16 by 16 swatch filled with the colour, shown beside the colour entries of the window's
// contextual menu.
QIcon colourIcon(const QColor& c) {
    QPixmap icon(16, 16);
    icon.fill(c);
    return QIcon(icon);
}

} // namespace

// Runs at opening from Event_Open with ActivateOn false, and from FillTexts with ActivateOn true;
// steps 1 to 6 and 8 run both times, step 7 only at opening.
void MW::Init() {
    // 1. Unit popup; its choice is written quietly below.
    fillPopup(PPUnits, ZuvadResize::StrUnits);
    // Stays false across steps 2 to 5 and turns true only in step 6, once the unit's real choice
    // is written.
    PPUnitsCanChange = false;
    selectQuietly(PPUnits, 0);

    // 2. The first call comes before the preferences are read, so this starts at millimetres.
    if (CurrentUnit < 0) CurrentUnit = App::instance().Unit != 0 ? 1 : 0;

    // 3. Selection popup.
    fillPopup(PPMenuSelection, ZuvadResize::StrPPMenuSelection);
    PPMenuSelectionCanchange = false;
    selectQuietly(PPMenuSelection, 0);
    PPMenuSelectionCanchange = true;

    // 4. Size-choice popup.
    fillPopup(PPMenuSizeChoice, ZuvadResize::StrPPMenuSizeChoice);
    PPMenuSizeChoiceCanchange = false;
    // ContactSizeChoice is kept between calls, so refilling the popup in another language keeps
    // the size the user chose.
    selectQuietly(PPMenuSizeChoice, ContactSizeChoice);
    PPMenuSizeChoiceCanchange = true;

    // 5. Panel title on the label across the group box's edge.
    GBSize->setTitle(QString());
    // The group box keeps no title of its own; the label drawn across its edge carries the text.
    LabelGB->setText(ZuvadResize::StrContactSize);

    // 6.
    selectQuietly(PPUnits, CurrentUnit);
    // Only from here on may a change of the unit popup be taken as the user's.
    PPUnitsCanChange = true;

    // 7. The size field, only at the window's opening.
    if (!ActivateOn) {
        // Field rules: integers from 0 to 500, starting at 142; LastOkStr records the text as the
        // last one accepted.
        EditNum* f = EFMaxSize;
        f->Value = 142.0;
        f->HasMinimum = true;
        f->MinValue = 0.0;
        f->HasMaximum = true;
        f->MaxValue = 500.0;
        f->OnlyInteger = true;
        f->formatStr = "###";
        f->InitField();
        f->setText("142");
        f->LastOkStr = f->text();
        // Set before FixeLength is called; with ScalePrint at 2.0, for example, LengthMM becomes
        // 284.
        LengthMM = 142.0 * App::instance().ScalePrint;
        FixeLength();
    }

    // 8. Crop corners, made once and never moved here.
    if (!APt[0]) {
        // Made only when missing, so an activation's Init keeps the corners the user placed; NbrPt
        // is still set back to 2 on every call.
        APt[0] = std::make_shared<TPt>();
        APt[0]->Set(10, 10);
    }
    if (!APt[1]) {
        APt[1] = std::make_shared<TPt>();
        APt[1]->Set(110, 110);
    }
    NbrPt = 2;
    if (!ARect) {
        ARect = std::make_shared<TRect>();
        ARect->Set(APt[0], APt[1]);
    }

    // 9.
    unsetCursor();
}

// Called once, from MW::instance, after the window pointer is stored; Init runs before the save
// run's object exists and before any of its signals are connected.
void MW::Event_Open() {
    Init();
    EnregistreImages = new Traitement(this);
    // The window follows the run's count.
    connect(EnregistreImages, &Traitement::Progress, this, [this](int written) {
        // The text is built from written when the line runs this function: 3 written gives "3"
        // followed by StrFilesSaved.
        STNbrSaved->Say([written](platform::Label& line) {
            line.setText(QString::number(written) + ZuvadResize::StrFilesSaved);
        });
        // The bar, the count line and NbrWritten all take the same count from each Progress
        // signal.
        ProgressBar1->setValue(written);
        NbrWritten = written;
    });
    // Print is off while a run goes on, and back once it has ended.
    connect(EnregistreImages, &Traitement::Started, this, [] { App::instance().UpdateMenus(); });
    connect(EnregistreImages, &Traitement::Ended, this, [] { App::instance().UpdateMenus(); });
    Dizere::PressePapierChanges = Image();
    DestinationFolder = platform::FolderItem();
    ListPict->SetColumnCount(4);
    // Two 23-pixel columns at the edges, a hidden third, and the name column taking the rest less
    // 62; a list 300 wide gives "23,238,0,23", leaving 16 pixels unused.
    ListPict->SetColumnWidths(QStringLiteral("23,%1,0,23").arg(ListPict->width() - 62));
    ListPict->SetInitialValue(listHeading());
    LabelPictInfos->setText(QString());
}

// Reached from changeEvent each time the window becomes active: the texts are redone before the
// list is restored.
void MW::Event_Activate() {
    FillTexts();
    RestoreListPict();
}

void MW::FillTexts() {
    // ActivateOn is true only for this call, which keeps Init from resetting the print-size field.
    ActivateOn = true;
    Init();
    ActivateOn = false;

    LBSourceDir->setText(SourceFolderLine());

    // The target line names the folder only when one was chosen and pictures are listed; either
    // missing gives "none".
    if (!DestinationFolder.isNull() && NbrImages > 0)
        LBTargetDir->setText(ZuvadResize::StrTargetDir +
                             platform::ShownName(DestinationFolder.Name()));
    else
        LBTargetDir->setText(ZuvadResize::StrTargetDir + ZuvadResize::StrNone);

    ListPict->SetInitialValue(listHeading());
}

// Only the first character counts; an empty text, such as a lone modifier key, answers false and
// keyPressEvent passes it on.
bool MW::Event_KeyDown(const QString& key) {
    if (key.isEmpty()) return false;
    const ushort code = key.at(0).unicode();
    // Return (13) and Escape (27) go to the crop code and answer true, so keyPressEvent does not
    // hand them to QMainWindow.
    if (code == 13 || code == 27) {
        crop::CropKey(code);
        return true;
    }
    return false;
}

// Without a background, this gives the palette's text colour, not its window colour.
QColor MW::SurfaceColour() const {
    return HasBackColor() ? BackColor() : palette().color(QPalette::WindowText);
}

// Each entry carries a tag in its data that Event_ContextualMenuAction matches; the submenu's own
// tag, "colorchoice", matches neither branch there.
bool MW::Event_ConstructContextualMenu(QMenu* base) {
    const QIcon windowIcon = colourIcon(SurfaceColour());
    QMenu* entry = base->addMenu(windowIcon, ZuvadResize::StrColorChoice);
    entry->menuAction()->setData("colorchoice");
    entry->addAction(windowIcon, ZuvadResize::StrWindowColor)->setData("windowcolor");
    entry->addAction(colourIcon(TextColor), ZuvadResize::StrStatColor)->setData("statcolor");
    return false;
}

bool MW::Event_ContextualMenuAction(const QString& tag) {
    // A chosen colour turns the background on and sets the text to its inverse; a cancelled dialog
    // turns the background off and sets the text to black. The preferences are written either way.
    if (tag == "windowcolor") {
        QColor c = SurfaceColour();
        if (platform::SelectColor(c)) {
            WinHasBackColor = true;
            SetBackColor(c);
            WindowColor = c;
            TextColor = ZuvadBasic::InvertColor(c);
        } else {
            WinHasBackColor = false;
            TextColor = QColor(0, 0, 0);
        }
        // The text colour is applied first, then the background is shown or hidden through
        // applyBackground.
        SetTextColor();
        SetHasBackColor(WinHasBackColor);
        App::instance().WritePreferences();
    } else if (tag == "statcolor") {
        // A cancelled dialog changes nothing and writes no preferences.
        QColor c = TextColor;
        if (platform::SelectColor(c)) {
            TextColor = c;
            SetTextColor();
            App::instance().WritePreferences();
        }
    }
    return false;
}

// exec blocks until the menu closes and gives null when it is dismissed without a choice, in which
// case no action runs.
void MW::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    Event_ConstructContextualMenu(&menu);
    if (QAction* hit = menu.exec(event->globalPos()))
        Event_ContextualMenuAction(hit->data().toString());
}

// Signals that carry a bool& get a lambda that writes the handler's answer into it, so the
// emitting control learns whether the window took the event.
void MW::ConnectEvents() {
    ConnectQuestionsAside();
    connect(EFMaxSize, &EditNum::ValueChange, this, &MW::EFMaxSize_ValueChange);
    connect(PBSelectSourceFolder, &QPushButton::clicked, this, &MW::PBSelectSourceFolder_Action);
    connect(TimerLaunch, &QTimer::timeout, this, &MW::TimerLaunch_Action);
    connect(TimerColor, &QTimer::timeout, this, &MW::TimerColor_Action);
    connect(PBSelectTargetFolder, &QPushButton::clicked, this, &MW::PBSelectTargetFolder_Action);
    connect(LBSourceDir, &platform::Label::MouseDown, this,
            [this](int x, int y, bool& result) { result = LBSourceDir_MouseDown(x, y); });
    connect(LBSourceDir, &platform::Label::MouseEnter, this, &MW::LBSourceDir_MouseEnter);
    connect(LBSourceDir, &platform::Label::MouseExit, this, &MW::LBSourceDir_MouseExit);
    connect(LBTargetDir, &platform::Label::MouseDown, this,
            [this](int x, int y, bool& result) { result = LBTargetDir_MouseDown(x, y); });
    connect(LBTargetDir, &platform::Label::MouseEnter, this, &MW::LBTargetDir_MouseEnter);
    connect(LBTargetDir, &platform::Label::MouseExit, this, &MW::LBTargetDir_MouseExit);
    connect(ListPict, &platform::Listbox::SortColumn, this,
            [this](int column, bool& result) { result = ListPict_SortColumn(column); });
    connect(ListPict, &platform::Listbox::KeyDown, this,
            [this](const QString& key, bool& result) { result = ListPict_KeyDown(key); });
    connect(ListPict, &platform::Listbox::CellClick, this,
            [this](int row, int column, int x, int y, bool& result) {
                result = ListPict_CellClick(row, column, x, y);
            });
    connect(ListPict, &platform::Listbox::Change, this, &MW::ListPict_Change);
    // A click aims at the row under it: rows that a folder read or a run moved or rewrote after
    // the click was made are not the rows it aimed at. What the user's own commands do to the
    // rows (a delete, a rename, a check mark) is what the user's next input expects.
    const auto rowsChanged = [this] {
        // All six model signals share this test: row changes count as moved targets only while a
        // folder is read or a save run goes on, never for the user's own commands.
        if (ReadingFolder() || (EnregistreImages && EnregistreImages->IsRunning()))
            platform::TargetChanged(ListPict->viewport());
    };
    const QAbstractItemModel* rows = ListPict->model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(rows, &QAbstractItemModel::rowsMoved, this, rowsChanged);
    connect(rows, &QAbstractItemModel::layoutChanged, this, rowsChanged);
    connect(rows, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(rows, &QAbstractItemModel::dataChanged, this, rowsChanged);
    connect(ListPict, &platform::Listbox::ConstructContextualMenu, this,
            [this](QMenu* base, int x, int y, bool& result) {
                result = ListPict_ConstructContextualMenu(base, x, y);
            });
    connect(ListPict, &platform::Listbox::ContextualMenuAction, this,
            [this](QAction* hitItem, bool& result) {
                result = ListPict_ContextualMenuAction(hitItem);
            });
    // currentIndexChanged fires for changes made in code as well, which is why Init writes these
    // popups through selectQuietly and the CanChange flags.
    connect(PPMenuSelection, &QComboBox::currentIndexChanged, this,
            [this] { PPMenuSelection_Change(); });
    OnMouseDown(PPMenuSelection, [this](int x, int y) { return PPMenuSelection_MouseDown(x, y); });
    connect(UDMaxSize, &platform::UpDownArrows::Up, this, &MW::UDMaxSize_Up);
    connect(UDMaxSize, &platform::UpDownArrows::Down, this, &MW::UDMaxSize_Down);
    connect(PPUnits, &QComboBox::currentIndexChanged, this, [this] { PPUnits_Change(); });
    connect(PPMenuSizeChoice, &QComboBox::currentIndexChanged, this,
            [this] { PPMenuSizeChoice_Change(); });
    OnMouseDown(PPMenuSizeChoice,
                [this](int x, int y) { return PPMenuSizeChoice_MouseDown(x, y); });
    connect(PBPrint, &QPushButton::clicked, this, [this] { PBPrint_Action(); });
    connect(TimerYoda, &QTimer::timeout, this, &MW::TimerYoda_Action);
    // The canvas's mouse-down answer goes back through result in the same way as the list's events
    // above.
    connect(MyCanvas, &platform::Canvas::MouseDown, this,
            [this](int x, int y, bool& result) { result = MyCanvas_MouseDown(x, y); });
    connect(MyCanvas, &platform::Canvas::MouseUp, this, &MW::MyCanvas_MouseUp);
    connect(MyCanvas, &platform::Canvas::MouseMove, this, &MW::MyCanvas_MouseMove);
    connect(MyCanvas, &platform::Canvas::MouseDrag, this, &MW::MyCanvas_MouseDrag);
    connect(MyCanvas, &platform::Canvas::MouseEnter, this, &MW::MyCanvas_MouseEnter);
    connect(MyCanvas, &platform::Canvas::MouseExit, this, &MW::MyCanvas_MouseExit);
    connect(MyCanvas, &platform::Canvas::KeyDown, this,
            [this](const QString& key, bool& result) { result = MyCanvas_KeyDown(key); });
    connect(MyCanvas, &platform::Canvas::GotFocus, this, &MW::MyCanvas_GotFocus);
    connect(MyCanvas, &platform::Canvas::Paint, this, &MW::MyCanvas_Paint);
}
