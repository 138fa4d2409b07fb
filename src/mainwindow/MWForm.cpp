// The main window's form: every control with its design geometry, parent, tab order, text,
// font and colour, created in design order. Positions are client-area coordinates, also for the
// children of the print-size group box.
#include "mainwindow/MW.h"

#include "app/EditNum.h"
#include "platform/Canvas.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/UpDownArrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

enum class Kind {
    GroupBox,
    Canvas,
    Label,
    PopupMenu,
    UpDown,
    EditNum,
    Listbox,
    PushButton,
    CheckBox,
    ProgressBar
};
enum class Parent { Window, GBSize };
enum Style { Plain = 0, Bold = 1, Italic = 2 };

struct ControlDesign {
    const char* name;
    Kind kind;
    Parent parent;
    int left, top, width, height;
    int tab;          // tab index among siblings; -1 none
    const char* text; // design text or caption
    int textSize;     // 12, or 0 for the system's size
    int style;
    Qt::Alignment align;
    QRgb color; // text colour
    bool transparent;
};

constexpr QRgb White = 0xFFFFFF, Yellow = 0xFFFF00, Black = 0x000000;
// Label text starts at the top, so a trailing line break never pushes it out of its box.
constexpr auto Centre = Qt::AlignHCenter | Qt::AlignTop;
constexpr auto LeftAl = Qt::AlignLeft | Qt::AlignTop;

const ControlDesign kForm[] = {
    {"GBSize", Kind::GroupBox, Parent::Window, 20, 587, 369, 170, 22, "Taille des images imprimées",
     12, Bold | Italic, LeftAl, White, false},
    {"CnvPrt", Kind::Canvas, Parent::GBSize, 264, 614, 107, 134, 0, "", 0, Plain, LeftAl, Black,
     false},
    {"STMaxSize", Kind::Label, Parent::GBSize, 30, 626, 225, 32, 1,
     "Largeur ou hauteur maximale\rdes images:\r", 12, Plain, Centre, White, true},
    {"STInUnits", Kind::Label, Parent::GBSize, 38, 710, 80, 20, 2, "80", 0, Plain, Centre, White,
     false},
    {"PPUnits", Kind::PopupMenu, Parent::GBSize, 121, 709, 122, 20, 3, "", 0, Plain, LeftAl, Black,
     false},
    {"STPixels", Kind::Label, Parent::GBSize, 145, 677, 41, 20, 4, "Pixels", 0, Plain, LeftAl,
     White, false},
    {"UDMaxSize", Kind::UpDown, Parent::GBSize, 121, 676, 13, 23, 5, "", 0, Plain, LeftAl, Black,
     false},
    {"EFMaxSize", Kind::EditNum, Parent::GBSize, 38, 676, 80, 22, 6, "80", 0, Plain, Centre, Black,
     false},
    {"ListPict", Kind::Listbox, Parent::Window, 20, 132, 369, 411, 0, "", 12, Plain, LeftAl, Black,
     false},
    {"PBSelectSourceFolder", Kind::PushButton, Parent::Window, 20, 15, 180, 20, 1,
     "Ouvrir un dossier source", 12, Plain, Centre, Black, false},
    {"MyCanvas", Kind::Canvas, Parent::Window, 494, 156, 500, 333, 2, "", 0, Plain, LeftAl, Black,
     false},
    {"STNbrPict", Kind::Label, Parent::Window, 30, 555, 359, 20, 3, "0 images\r", 12, Plain, Centre,
     White, false},
    {"PBSelectTargetFolder", Kind::PushButton, Parent::Window, 207, 15, 188, 20, 19,
     "Copier vers un dossier cible", 12, Plain, Centre, Black, false},
    {"PBPrint", Kind::PushButton, Parent::Window, 494, 14, 408, 20, 13,
     "Imprimer les planches de contact", 0, Plain, Centre, Black, false},
    {"PPMenuSelection", Kind::PopupMenu, Parent::Window, 20, 53, 188, 20, 14, "", 12, Plain, LeftAl,
     Black, false},
    {"PPMenuSizeChoice", Kind::PopupMenu, Parent::Window, 212, 52, 188, 20, 15, "", 12, Plain,
     LeftAl, Black, false},
    {"CBNamesOption", Kind::CheckBox, Parent::Window, 914, 13, 20, 20, 16, "Imprimer avec les noms",
     0, Plain, LeftAl, Black, false},
    {"LBSourceDir", Kind::Label, Parent::Window, 20, 80, 367, 20, 20, "Sans_titre", 12, Plain,
     Centre, Yellow, true},
    {"ProgressBar1", Kind::ProgressBar, Parent::Window, 494, 53, 408, 20, -1, "", 0, Plain, LeftAl,
     Black, false},
    {"LBTargetDir", Kind::Label, Parent::Window, 20, 107, 367, 20, 21, "Sans_titre", 12, Plain,
     Centre, Yellow, true},
    {"LabelGB", Kind::Label, Parent::Window, 27, 582, 204, 20, 23, "Sans_titre", 12, Bold | Italic,
     LeftAl, White, false},
    {"LabelCB", Kind::Label, Parent::Window, 935, 13, 163, 20, 24, "Sans_titre", 0, Plain, LeftAl,
     White, true},
    {"STNbrSaved", Kind::Label, Parent::Window, 601, 80, 180, 20, 25, "", 12, Plain, Centre, Black,
     false},
    {"LabelPictInfos", Kind::Label, Parent::Window, 412, 733, 589, 20, 26, "Sans_titre", 12, Plain,
     Centre, White, false},
};

QFont designFont(const QFont& base, int size, int style) {
    QFont f = base;
    if (size > 0) f.setPixelSize(size);
    f.setBold(style & Bold);
    f.setItalic(style & Italic);
    return f;
}

// The framework's line breaks in design texts are carriage returns.
QString designText(const char* text) {
    return QString::fromUtf8(text).replace('\r', '\n');
}

} // namespace

QRect MW::DesignedPlace(const QString& name) {
    for (const ControlDesign& d : kForm)
        if (name == QLatin1String(d.name)) return {d.left, d.top, d.width, d.height};
    return {};
}

void MW::CreateControls() {
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(1021, 777);
    setWindowTitle("MyScreen");
    SetBackColor(QColor(0x32, 0x19, 0x00));
    SetHasBackColor(true);

    QWidget* window = centralWidget();
    std::vector<std::pair<int, QWidget*>> tabbed, inPanel;
    for (const ControlDesign& d : kForm) {
        QWidget* parent = d.parent == Parent::GBSize ? static_cast<QWidget*>(GBSize) : window;
        QWidget* widget = nullptr;
        const QString text = designText(d.text);
        switch (d.kind) {
        case Kind::GroupBox: {
            auto* box = new QGroupBox(text, parent);
            GBSize = box;
            widget = box;
            break;
        }
        case Kind::Canvas: {
            auto* canvas = new platform::Canvas(parent);
            (QLatin1String(d.name) == "MyCanvas" ? MyCanvas : CnvPrt) = canvas;
            widget = canvas;
            break;
        }
        case Kind::Label: {
            auto* label = new platform::Label(parent);
            label->setText(text);
            label->setAlignment(d.align);
            label->SetTextColor(QColor::fromRgb(d.color));
            label->SetTransparent(d.transparent);
            label->setWordWrap(false);
            widget = label;
            break;
        }
        case Kind::PopupMenu:
            widget = new QComboBox(parent);
            break;
        case Kind::UpDown:
            widget = UDMaxSize = new platform::UpDownArrows(parent);
            break;
        case Kind::EditNum: {
            auto* field = new EditNum(parent);
            field->setAlignment((d.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
            QPalette pal = field->palette();
            pal.setColor(QPalette::Text, Qt::black);
            pal.setColor(QPalette::Base, Qt::white);
            field->setPalette(pal);
            EFMaxSize = field;
            widget = field;
            // The design text is there before the field checks anything.
            field->setText(text);
            break;
        }
        case Kind::Listbox:
            widget = ListPict = new platform::Listbox(parent);
            break;
        case Kind::PushButton:
            widget = new QPushButton(text, parent);
            break;
        case Kind::CheckBox:
            widget = CBNamesOption = new QCheckBox(text, parent);
            break;
        case Kind::ProgressBar:
            widget = ProgressBar1 = new QProgressBar(parent);
            break;
        }
        widget->setObjectName(QString::fromLatin1(d.name));
        widget->setFont(designFont(widget->font(), d.textSize, d.style));
        const QPoint origin = parent == window ? QPoint(0, 0) : GBSize->pos();
        widget->setGeometry(d.left - origin.x(), d.top - origin.y(), d.width, d.height);
        if (d.tab >= 0) (d.parent == Parent::Window ? tabbed : inPanel).emplace_back(d.tab, widget);
    }

    auto find = [this](const char* name) { return findChild<QWidget*>(QLatin1String(name)); };
    STMaxSize = static_cast<platform::Label*>(find("STMaxSize"));
    STInUnits = static_cast<platform::Label*>(find("STInUnits"));
    STPixels = static_cast<platform::Label*>(find("STPixels"));
    STNbrPict = static_cast<platform::Label*>(find("STNbrPict"));
    LBSourceDir = static_cast<platform::Label*>(find("LBSourceDir"));
    LBTargetDir = static_cast<platform::Label*>(find("LBTargetDir"));
    LabelGB = static_cast<platform::Label*>(find("LabelGB"));
    LabelCB = static_cast<platform::Label*>(find("LabelCB"));
    STNbrSaved = static_cast<platform::Label*>(find("STNbrSaved"));
    LabelPictInfos = static_cast<platform::Label*>(find("LabelPictInfos"));
    PPUnits = static_cast<QComboBox*>(find("PPUnits"));
    PPMenuSelection = static_cast<QComboBox*>(find("PPMenuSelection"));
    PPMenuSizeChoice = static_cast<QComboBox*>(find("PPMenuSizeChoice"));
    PBSelectSourceFolder = static_cast<QPushButton*>(find("PBSelectSourceFolder"));
    PBSelectTargetFolder = static_cast<QPushButton*>(find("PBSelectTargetFolder"));
    PBPrint = static_cast<QPushButton*>(find("PBPrint"));

    // Other design values.
    STMaxSize->setWordWrap(true);
    CnvPrt->setFocusPolicy(Qt::NoFocus);
    // The canvas takes the keys from a click and hands them to the window (MyCanvas_GotFocus),
    // which keeps the canvas's place in the tab chain. Tab passes it by: a stop there would leave
    // the keys where nothing acts on them.
    MyCanvas->setFocusPolicy(Qt::ClickFocus);
    UDMaxSize->setFocusPolicy(Qt::NoFocus);
    // A click on a button or a popup leaves the keys where they were, as on the design's
    // system: Down after a box or a chosen unit still browses the list. Tab still reaches them.
    for (QWidget* c :
         std::initializer_list<QWidget*>{PBSelectSourceFolder, PBSelectTargetFolder, PBPrint,
                                         CBNamesOption, PPMenuSelection, PPMenuSizeChoice, PPUnits})
        c->setFocusPolicy(Qt::TabFocus);
    PBSelectSourceFolder->setDefault(true);
    // Return presses the button Tab reached, as Space does; outside a dialog Qt's buttons take
    // Return only so.
    for (QPushButton* b : {PBSelectSourceFolder, PBSelectTargetFolder, PBPrint})
        b->setAutoDefault(true);
    PPMenuSelection->setEnabled(false);
    PPMenuSizeChoice->setEnabled(false);
    CBNamesOption->setChecked(true);
    CBNamesOption->setEnabled(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    // Tab order: the design's tab index among the window's own controls, the panel's controls in
    // theirs where Tab reaches the panel. So the list comes first: it has the keys at start-up,
    // and wherever Qt looks for a control to take them.
    const auto byTab = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(tabbed.begin(), tabbed.end(), byTab);
    std::stable_sort(inPanel.begin(), inPanel.end(), byTab);
    std::vector<QWidget*> chain;
    for (const auto& [tab, control] : tabbed) {
        chain.push_back(control);
        if (control == GBSize)
            for (const auto& [inner, child] : inPanel)
                chain.push_back(child);
    }
    for (size_t i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    ListPict->setFocus(Qt::OtherFocusReason);

    // Timers: colour blink and mascot repeat every 100 ms; the launch timer fires once.
    auto makeTimer = [this](const char* name, int ms, bool single, bool running) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(ms);
        t->setSingleShot(single);
        if (running) t->start();
        return t;
    };
    TimerColor = makeTimer("TimerColor", 100, false, true);
    TimerYoda = makeTimer("TimerYoda", 100, false, true);
    // Armed by the start-up once the window is shown: running from here, it would open the
    // folder chooser over a box the start-up shows, before there is a window.
    TimerLaunch = makeTimer("TimerLaunch", 10000, true, false);

    ConnectEvents();
}
