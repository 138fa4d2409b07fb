// The palette window and its form: every control with its design place, icon and values, created
// in design order, and the window's own events.
#include "render/Tools.h"

#include "app/BundlePictures.h"
#include "crop/HeldCrop.h"
#include "mainwindow/MW.h"
#include "platform/KeyString.h"
#include "platform/Label.h"
#include "platform/System.h"
#include "platform/TextFit.h"
#include "platform/UpDownArrows.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <type_traits>
#include <variant>

namespace {

// The one palette. The guarded pointer turns null once the widget is destroyed, so instance() then
// builds a new palette and exists() reports false.
QPointer<Tools> thePalette;

using Handler = void (Tools::*)();
using Member = std::variant<QToolButton * Tools::*, QSlider * Tools::*, platform::Label * Tools::*,
                            platform::UpDownArrows * Tools::*, QPushButton * Tools::*>;

// A bevel button either stays up or flips its pressed look at every click.
enum class Bevel { None, Push, Toggle };

// One row of the form: the field it fills, its place and size in palette coordinates, and the
// settings that only its kind reads. A field that its kind does not use keeps its default.
struct ControlDesign {
    const char* name;
    // The alternative held here decides which control class CreateControls builds, through the
    // pointee type of the pointer-to-member.
    Member member;
    int left, top, width, height;
    Bevel bevel = Bevel::None;
    const char* icon = nullptr;                            // bevel buttons
    const char* text = nullptr;                            // labels and the push button
    int minimum = 0, maximum = 0, value = 0, pageStep = 0; // sliders
    Handler action = nullptr;                              // Action, ValueChanged or Up
    Handler down = nullptr;                                // Down of an arrow pair
};

// Bevel buttons are square, so one size gives both width and height. For example, 32 gives a 32 by
// 32 button.
constexpr ControlDesign Button(const char* name, QToolButton* Tools::*member, Bevel bevel, int left,
                               int top, int size, const char* icon, Handler action) {
    return {name, member, left, top, size, size, bevel, icon, nullptr, 0, 0, 0, 0, action};
}
// Sliders are always 16 pixels high. Their change handler goes in action.
constexpr ControlDesign Slider(const char* name, QSlider* Tools::*member, int left, int top,
                               int width, int minimum, int maximum, int value, int pageStep,
                               Handler changed) {
    return {name,    member,  left,    top,     width, 16,       Bevel::None,
            nullptr, nullptr, minimum, maximum, value, pageStep, changed};
}
// Every label shares one 43 by 15 box; only its place and text differ.
constexpr ControlDesign Text(const char* name, platform::Label* Tools::*member, int left, int top,
                             const char* text) {
    return {name, member, left, top, 43, 15, Bevel::None, nullptr, text};
}
// Arrow pairs are 13 by 23. Up goes in action and down in down, which CreateControls connects to
// the pair's two signals.
constexpr ControlDesign Arrows(const char* name, platform::UpDownArrows* Tools::*member, int left,
                               int top, Handler up, Handler down) {
    return {name, member, left, top, 13, 23, Bevel::None, nullptr, nullptr, 0, 0, 0, 0, up, down};
}

// Short names that keep the rows of the table readable.
constexpr auto Push = Bevel::Push;
constexpr auto Toggle = Bevel::Toggle;
using T = Tools;

// The form, in declaration and creation order.
const ControlDesign kPalette[] = {
    Button("BBOriginal", &T::BBOriginal, Push, 98, 59, 32, "IconeOriginal28x28",
           &T::BBOriginal_Action),
    Button("BBSepia", &T::BBSepia, Toggle, 98, 23, 32, "IconeSepia28x28", &T::BBSepia_Action),
    Button("BBGray", &T::BBGray, Toggle, 98, 94, 32, "IconeGray28x28", &T::BBGray_Action),
    Button("BBRotateLeft", &T::BBRotateLeft, Toggle, 134, 59, 32, "IconeRotateLeft28x28",
           &T::BBRotateLeft_Action),
    Button("BBRotateRight", &T::BBRotateRight, Toggle, 62, 59, 32, "IconeRotateRight28x28",
           &T::BBRotateRight_Action),
    Button("BBInvert", &T::BBInvert, Toggle, 98, 129, 32, "IconeInverser28x28",
           &T::BBInvert_Action),
    Slider("SliderBrightness", &T::SliderBrightness, 61, 187, 85, -255, 255, 0, 20,
           &T::SliderBrightness_ValueChanged),
    Button("BBDarker", &T::BBDarker, Toggle, 25, 176, 32, "IconeDarker28x28", &T::BBDarker_Action),
    Button("BBLighter", &T::BBLighter, Toggle, 171, 176, 32, "IconeLighter28x28",
           &T::BBLighter_Action),
    Button("BBSharp", &T::BBSharp, Toggle, 134, 94, 32, "IconeSharper28x28", &T::BBSharp_Action),
    Button("BBBlur", &T::BBBlur, Toggle, 62, 94, 32, "IconeBlur28x28", &T::BBBlur_Action),
    Button("BBRotateAllUp", &T::BBRotateAllUp, Toggle, 171, 259, 32, "IconeRotateContinuous28x28",
           &T::BBRotateAllUp_Action),
    Slider("SliderRotation", &T::SliderRotation, 62, 270, 84, -360, 360, 0, 15,
           &T::SliderRotation_ValueChanged),
    Button("BBRotateAllDown", &T::BBRotateAllDown, Toggle, 24, 259, 32,
           "IconeRotateContinuous28x28", &T::BBRotateAllDown_Action),
    Text("STBrightness", &T::STBrightness, 83, 169, "0"),
    Text("STRotationAngle", &T::STRotationAngle, 84, 253, "0°"),
    Arrows("UDBrightness", &T::UDBrightness, 150, 182, &T::UDBrightness_Up, &T::UDBrightness_Down),
    Arrows("UDRotation", &T::UDRotation, 150, 264, &T::UDRotation_Up, &T::UDRotation_Down),
    Button("BBFlipHor", &T::BBFlipHor, Toggle, 62, 23, 32, "IconeFlipHor28x28",
           &T::BBFlipHor_Action),
    Button("BBFlipVer", &T::BBFlipVer, Toggle, 134, 23, 32, "IconeFlipVer28x28",
           &T::BBFlipVer_Action),
    Button("BBUp", &T::BBUp, Push, 10, 51, 48, "IconeUpArrow48x48", &T::BBUp_Action),
    Button("BBDown", &T::BBDown, Push, 171, 51, 48, "IconeDownArrow48x48", &T::BBDown_Action),
    Button("BBCatch", &T::BBCatch, Push, 10, 113, 48, "IconeCatch48x48", &T::BBCatch_Action),
    Button("BBClip", &T::BBClip, Push, 171, 113, 48, "IconeClock48x48", &T::BBClip_Action),
    Arrows("UDContrast", &T::UDContrast, 150, 224, &T::UDContrast_Up, &T::UDContrast_Down),
    Button("BBContrastUp", &T::BBContrastUp, Toggle, 171, 218, 32, "IconeContrastFort28x28",
           &T::BBContrastUp_Action),
    Button("BBContrastDown", &T::BBContrastDown, Toggle, 25, 218, 32, "IconeContrastFaible28x28",
           &T::BBContrastDown_Action),
    // Contrast 0 leaves a picture as it is: the slider starts there, as every record does. The
    // label's "0°" is the design's.
    Text("STContrast", &T::STContrast, 85, 211, "0°"),
    Slider("SliderContrast", &T::SliderContrast, 62, 229, 84, 0, 100, 0, 15,
           &T::SliderContrast_ValueChanged),
    {"PBChanged", &T::PBChanged, 22, 347, 164, 20, Bevel::None, nullptr, "Série non modifiée", 0, 0,
     0, 0, &T::PBChanged_Action},
    Button("BBCopyChanges", &T::BBCopyChanges, Push, 24, 303, 32, "IconeCopyDisabled28x28",
           &T::BBCopyChanges_Action),
    Button("BBPasteChanges", &T::BBPasteChanges, Push, 171, 303, 32, "IconePasteDisabled28x28",
           &T::BBPasteChanges_Action),
    Button("BBModified", &T::BBModified, Push, 28, 19, 20, "IconeUntouch20x20", nullptr),
    Button("BBDelete", &T::BBDelete, Push, 91, 303, 32, "IconeDelete32x32", &T::BBDelete_Action),
};

// These are the design sizes. Event_Activate later sets the height from the place of the reset
// button.
constexpr int PaletteWidth = 229, PaletteHeight = 387;

void SetUpBevel(QToolButton* button, const ControlDesign& d) {
    Tools::SetIcon(button, d.icon);
    // The indicator's picture fills its face; the others keep a bevel around theirs.
    const int inset = d.width <= 20 ? 0 : 4;
    button->setIconSize(QSize(d.width - inset, d.height - inset));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Toggle buttons start checked.
    if (d.bevel == Bevel::Toggle) {
        button->setCheckable(true);
        button->setChecked(true);
    }
    // The same width test picks out the indicator, whose face is filled black.
    if (d.width <= 20) {
        QPalette face = button->palette();
        face.setColor(QPalette::Button, Qt::black);
        button->setPalette(face);
        button->setAutoFillBackground(true);
    }
}

void SetUpSlider(QSlider* slider, const ControlDesign& d) {
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(d.minimum, d.maximum);
    // The value is set before CreateControls connects the change handler, so the start value
    // reaches no record.
    slider->setValue(d.value);
    slider->setSingleStep(1);
    slider->setPageStep(d.pageStep);
    slider->setTickPosition(QSlider::NoTicks);
    // A drag reports its value once, when the thumb is released.
    slider->setTracking(false);
}

// Labels get 9-pixel white text on an opaque black background, matching the black the palette
// paints.
void SetUpLabel(platform::Label* label, const ControlDesign& d) {
    QFont f = label->font();
    f.setPixelSize(9);
    label->setFont(f);
    label->setText(QString::fromUtf8(d.text));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(false);
    label->SetTextColor(Qt::white);
    QPalette back = label->palette();
    back.setColor(QPalette::Window, Qt::black);
    label->setPalette(back);
    label->SetTransparent(false);
}

} // namespace

// The palette is owned by the main window when one exists, and is a top-level window otherwise.
// Layout leaves it hidden before any control is made.
Tools::Tools() : QWidget(MW::exists() ? &MW::instance() : nullptr) {
    platform::KeepTextsWhole(this);
    Layout();
    CreateControls();
}

// The palette is built on the first call and then reused for as long as the widget lives.
Tools& Tools::instance() {
    if (!thePalette) thePalette = new Tools();
    return *thePalette;
}

bool Tools::exists() {
    return !thePalette.isNull();
}

void Tools::ShowAgain() {
    // It is shown only while the main window lists pictures. A visible palette is left untouched.
    if (MW::instance().NbrImages > 0 && !isVisible()) show();
}

void Tools::ShowAbove() {
    // Passing the current flags keeps the palette a tool window. Changing the parent hides the
    // widget, so ShowAgain must follow to show it again.
    if (MW::exists() && parentWidget() != &MW::instance())
        setParent(&MW::instance(), windowFlags());
    ShowAgain();
    if (isVisible()) raise();
}

void Tools::MoveOnScreen(QPoint topLeft) {
    const QRect area = platform::AvailableScreenArea();
    const QSize frame = frameGeometry().size();
    // Here the min is taken before the max, so a frame wider than the area keeps its left edge
    // inside.
    const int x = std::max(std::min(topLeft.x(), area.right() + 1 - frame.width()), area.left());
    // Here the max is taken before the min, so a tall frame keeps its bottom. For example, with an
    // area from 0 to 767 and a frame 800 high, y becomes 768 - 800 = -32, and the frame ends at
    // 767.
    const int y = std::min(std::max(topLeft.y(), area.top()), area.bottom() + 1 - frame.height());
    move(x, y);
}

void Tools::Layout() {
    setObjectName("Tools");
    // A floating window above the main window, without close, zoom or minimize boxes. It never
    // takes the keys, not even by a click, so Down and Up keep browsing the main window's list.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(PaletteWidth, PaletteHeight);
    setWindowTitle(" ");
    // The palette is created hidden; ShowAgain or ShowAbove shows it.
    hide();
}

void Tools::CreateControls() {
    // The guard stays off while the controls are built. BBOriginal_Open turns it on only once
    // every control exists.
    SliderEnabled = false;
    for (const ControlDesign& d : kPalette) {
        // For each row, the lambda builds the control of the field's type and stores it in that
        // field. The fields are therefore filled in table order.
        QWidget* widget = std::visit(
            [this](auto member) -> QWidget* {
                using Control =
                    std::remove_pointer_t<std::remove_reference_t<decltype(this->*member)>>;
                auto* control = new Control(this);
                this->*member = control;
                return control;
            },
            d.member);
        widget->setObjectName(QString::fromLatin1(d.name));
        widget->setGeometry(d.left, d.top, d.width, d.height);
        // The sliders still follow the mouse and their arrows; the keys stay the list's.
        widget->setFocusPolicy(Qt::NoFocus);

        // The branch is chosen by the control's runtime class, so each kind reads only its own
        // settings.
        if (auto* bevel = qobject_cast<QToolButton*>(widget)) {
            SetUpBevel(bevel, d);
            // BBModified has no action, so its clicks reach nothing.
            if (d.action) connect(bevel, &QToolButton::clicked, this, d.action);
        } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
            SetUpSlider(slider, d);
            // The connection is made after SetUpSlider has set the start value, so that value
            // fires no handler.
            connect(slider, &QSlider::valueChanged, this, d.action);
        } else if (auto* label = qobject_cast<platform::Label*>(widget)) {
            SetUpLabel(label, d);
        } else if (auto* arrows = qobject_cast<platform::UpDownArrows*>(widget)) {
            connect(arrows, &platform::UpDownArrows::Up, this, d.action);
            connect(arrows, &platform::UpDownArrows::Down, this, d.down);
        } else if (auto* push = qobject_cast<QPushButton*>(widget)) {
            push->setText(QString::fromUtf8(d.text));
            push->setDefault(true);
            connect(push, &QPushButton::clicked, this, d.action);
        }
    }
    // This call is the last step, so the sliders begin storing values only after the whole form
    // exists.
    BBOriginal_Open();
}

void Tools::SetIcon(QAbstractButton* button, const char* name) {
    // The name is passed as Latin-1, as the object names are.
    Bundle::SetButtonPicture(button, QString::fromLatin1(name));
}

bool Tools::event(QEvent* e) {
    // Activation runs Event_Activate first and then the normal handling.
    if (e->type() == QEvent::WindowActivate) Event_Activate();
    return QWidget::event(e);
}

void Tools::closeEvent(QCloseEvent* e) {
    if (e->spontaneous()) e->ignore();
}

void Tools::keyPressEvent(QKeyEvent* e) {
    // Keys that Event_KeyDown does not take get the default handling.
    if (!Event_KeyDown(platform::KeyString(*e))) QWidget::keyPressEvent(e);
}

void Tools::paintEvent(QPaintEvent*) {
    // The whole palette is painted black behind its controls.
    QPainter(this).fillRect(rect(), Qt::black);
}

// The reset button sits 10 pixels below the copy row and the window ends 20 pixels below it,
// whatever the design says.
void Tools::Event_Activate() {
    // With the copy row at 303 and 32 pixels high, the reset button moves to y 345. The window's
    // height then becomes 345 + 20 + 20 = 385.
    PBChanged->move(PBChanged->x(), BBCopyChanges->y() + BBCopyChanges->height() + 10);
    setFixedHeight(PBChanged->y() + PBChanged->height() + 20);
}

bool Tools::Event_KeyDown(const QString& key) {
    if (key.isEmpty()) return false;
    // Only the key string's first character is checked. Return and Escape go to the crop code and
    // count as handled; any other key, or an empty string, is left unhandled.
    switch (key.at(0).unicode()) {
    case platform::KeyReturn:
    case platform::KeyEscape:
        crop::CropKey(key.at(0).unicode());
        return true;
    default:
        return false;
    }
}
