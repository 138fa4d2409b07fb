/*
 * Shows the program's About dialog, one at a time, made on first use and reached through
 * instance(). The constructor builds the controls from a table of design places and fonts,
 * connects the Ok button and the two link labels, and then sets the texts. Init runs at
 * construction and again at each showing: it refills the texts, stacks the lower controls downward
 * from the site link's place, and fixes the dialog's height to fit them. The link labels open the
 * site or the mail address when pressed, and show a pointing hand while the mouse is over them.
 */
#include "prefs/AboutDlg.h"

#include "app/App.h"
#include "app/BundlePictures.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/Label.h"
#include "platform/System.h"
#include "platform/SystemInfo.h"
#include "platform/TextFit.h"

#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>
#include <algorithm>

namespace {

// QPointer clears itself when the dialog is deleted, so exists() then answers false and instance()
// makes a new dialog.
QPointer<AboutDlg> theDialog;

const QColor kLinkBlue(0x00, 0x00, 0xFF);

// One row of the design table: place and size in pixels, and a point size, where 0 keeps the
// control's own font.
struct ControlDesign {
    QWidget* control;
    const char* name;
    int left, top, width, height; // a top of -1 is placed by Init
    int pointSize;
};

void makeLink(platform::Label* label) {
    label->SetTextColor(kLinkBlue);
    QFont f = label->font();
    f.setUnderline(true);
    label->setFont(f);
}

} // namespace

// The main window is the parent only when it exists. Fitting is asked for before any text is set,
// and BothSides keeps the centred labels centred when the dialog grows.
AboutDlg::AboutDlg() : QDialog(MW::exists() ? &MW::instance() : nullptr) {
    platform::KeepTextsWhole(this, platform::WindowGrowth::BothSides);
    setObjectName("AboutDlg");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setModal(true);
    // The width is the design's; the height is fixed by Init once the stacked controls are placed.
    setFixedWidth(342);
    CreateControls();
    ConnectEvents();
    hide();
    STSystem_Open();
    STSystemName_Open();
    Event_Open();
}

AboutDlg& AboutDlg::instance() {
    if (!theDialog) theDialog = new AboutDlg();
    return *theDialog;
}

bool AboutDlg::exists() {
    return !theDialog.isNull();
}

void AboutDlg::CreateControls() {
    ImageWell1 = new QLabel(this);
    STLocalIP = new platform::Label(this);
    STVersion = new platform::Label(this);
    STCopyright = new platform::Label(this);
    EFAbout = new QTextEdit(this);
    STUpdate = new platform::Label(this);
    STURL = new platform::Label(this);
    STemailTo = new platform::Label(this);
    STmailName = new platform::Label(this);
    STSystem = new platform::Label(this);
    STSystemName = new platform::Label(this);
    PBOk = new QPushButton(this);

    const ControlDesign design[] = {
        {ImageWell1, "ImageWell1", 107, 15, 128, 128, 0},
        {STLocalIP, "STLocalIP", 20, 155, 302, 20, 11},
        {STVersion, "STVersion", 20, 178, 302, 20, 11},
        {STCopyright, "STCopyright", 20, 200, 302, 20, 11},
        {EFAbout, "EFAbout", 20, 234, 302, 89, 11},
        {STUpdate, "STUpdate", 41, 335, 260, 20, 11},
        {STURL, "STURL", 41, 357, 260, 20, 11},
        {STemailTo, "STemailTo", 20, -1, 302, 20, 11},
        {STmailName, "STmailName", 41, -1, 260, 20, 11},
        {STSystem, "STSystem", 28, -1, 294, 20, 12},
        {STSystemName, "STSystemName", 20, -1, 302, 20, 12},
        {PBOk, "PBOk", 131, -1, 80, ZuvadBasic::PBHeight, 11},
    };
    for (const ControlDesign& d : design) {
        d.control->setObjectName(d.name);
        // std::max puts a top of -1 at 0 for now; Init moves those controls to their stacked
        // places.
        d.control->setGeometry(d.left, std::max(d.top, 0), d.width, d.height);
        if (d.pointSize > 0) {
            QFont f = d.control->font();
            f.setPointSize(d.pointSize);
            d.control->setFont(f);
        }
        // Every QLabel in the table except the picture gets its text centred.
        if (auto* label = qobject_cast<QLabel*>(d.control); label && d.control != ImageWell1)
            label->setAlignment(Qt::AlignCenter);
    }

    // A missing picture leaves the well empty.
    const QImage icon = Bundle::Picture("Icon128");
    if (!icon.isNull()) ImageWell1->setPixmap(QPixmap::fromImage(icon));

    EFAbout->setAcceptRichText(true);
    // The vertical scroll bar always shows, and lines wrap at the field's width, so the text never
    // scrolls sideways.
    EFAbout->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EFAbout->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EFAbout->setLineWrapMode(QTextEdit::WidgetWidth);
    QPalette pale = EFAbout->palette();
    pale.setColor(QPalette::Base, QColor(0xCB, 0xFC, 0xEA));
    pale.setColor(QPalette::Text, Qt::black);
    EFAbout->setPalette(pale);

    makeLink(STURL);
    makeLink(STmailName);
    STURL->setText(QStringLiteral("Corvelle"));
    STemailTo->setText(QStringLiteral("Anregungen und Anmerkungen schreiben Sie bitte an:"));
    PBOk->setText(QStringLiteral("Ok"));
    PBOk->setDefault(true);
}

void AboutDlg::ConnectEvents() {
    connect(PBOk, &QPushButton::clicked, this, &AboutDlg::PBOk_Action);
    // MouseDown answers through a bool reference, and the lambda stores the handler's return value
    // there.
    connect(STURL, &platform::Label::MouseDown, this,
            [this](int x, int y, bool& result) { result = STURL_MouseDown(x, y); });
    connect(STURL, &platform::Label::MouseEnter, this, &AboutDlg::STURL_MouseEnter);
    connect(STURL, &platform::Label::MouseExit, this, &AboutDlg::STURL_MouseExit);
    connect(STmailName, &platform::Label::MouseDown, this,
            [this](int x, int y, bool& result) { result = STmailName_MouseDown(x, y); });
    connect(STmailName, &platform::Label::MouseEnter, this, &AboutDlg::STmailName_MouseEnter);
    connect(STmailName, &platform::Label::MouseExit, this, &AboutDlg::STmailName_MouseExit);
}

void AboutDlg::PBOk_Action() {
    hide();
}

bool AboutDlg::STURL_MouseDown(int, int) {
    platform::OpenUrl(QUrl(ZuvadBasic::VantorSiteURL));
    return false;
}

void AboutDlg::STURL_MouseEnter() {
    STURL->setCursor(Qt::PointingHandCursor);
}

void AboutDlg::STURL_MouseExit() {
    STURL->setCursor(Qt::ArrowCursor);
}

bool AboutDlg::STmailName_MouseDown(int, int) {
    platform::OpenUrl(QUrl(ZuvadBasic::VantorSiteMail));
    return false;
}

void AboutDlg::STmailName_MouseEnter() {
    STmailName->setCursor(Qt::PointingHandCursor);
}

void AboutDlg::STmailName_MouseExit() {
    STmailName->setCursor(Qt::ArrowCursor);
}

void AboutDlg::STSystem_Open() {
    STSystem->setText(platform::OSVersionString());
}

void AboutDlg::STSystemName_Open() {
    STSystemName->setText(platform::OSName());
}

void AboutDlg::Event_Open() {
    Init();
}

void AboutDlg::Event_Activate() {
    Init();
}

// Init runs at each showing, so the texts are set anew each time, the local IP address among them.
void AboutDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Event_Activate();
}

// For example, version 3.1.4 with build 27 gives "3.1.4 Build(27)".
QString AboutDlg::LongVersion() {
    const platform::VersionInfo v = platform::Version();
    return QStringLiteral("%1.%2.%3 Build(%4)").arg(v.major).arg(v.minor).arg(v.patch).arg(v.build);
}

// With the design heights and the site link at 357, the mail text goes to 377, the address to 395,
// the system line to 420 (395 + 20 + 5), the system name to 445, and Ok to 477.
void AboutDlg::Init() {
    STCopyright->setText(ZuvadBasic::STCopyrightText);
    setWindowTitle(ZuvadBasic::AboutDlgTitle + "Lumivane" + "...");
    STVersion->setText(ZuvadBasic::STVersionText + LongVersion());
    STLocalIP->setText(ZuvadBasic::STLocalIPText + ":" + App::instance().IPAdress);
    STUpdate->setText(ZuvadBasic::STUpdateText);
    EFAbout->setPlainText(ZuvadBasic::AboutStr);
    // The button keeps its present width and only gets back the standard height.
    PBOk->resize(PBOk->width(), ZuvadBasic::PBHeight);
    STemailTo->setVisible(true);
    STemailTo->setEnabled(true);
    STmailName->setVisible(true);
    STmailName->setEnabled(true);

    // Stacked below the site link's place, whether the link shows or not.
    STemailTo->move(STemailTo->x(), STURL->y() + 20);
    STmailName->move(STmailName->x(), STemailTo->y() + 18);
    STSystem->move(STSystem->x(), STmailName->y() + STmailName->height() + 5);
    STSystemName->move(STSystemName->x(), STSystem->y() + STSystem->height() + 5);
    PBOk->move(PBOk->x(), STSystemName->y() + 32);
    // The dialog ends 20 pixels below the Ok button.
    setFixedHeight(PBOk->y() + PBOk->height() + 20);
}
