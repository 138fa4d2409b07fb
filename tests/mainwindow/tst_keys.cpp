// Where the keys go: to the picture list from start-up, after every folder read, every box, a
// click on the palette and the end of crop mode, so Down and Up browse the pictures and never
// change a setting; to the control the user put them on, when the user did. Tab and Shift+Tab
// take them round every enabled control of the window.
#include "app/App.h"
#include "app/EditNum.h"
#include "app/Startup.h"
#include "crop/HeldCrop.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/Listbox.h"
#include "platform/Modal.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "render/Tools.h"
#include "support/PrintFixtures.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using namespace platform;

namespace {

MW& mw() {
    return MW::instance();
}

Tools& palette() {
    return Tools::instance();
}

// What a window manager does with the activation. The offscreen platform activates every window
// shown; the test puts the activation where a window manager leaves it: with the window clicked,
// unless that window takes no input, and not with a window shown without activation.
void LeaveActivation(QWidget* window, bool clicked) {
    // The platform's own activation of a window just shown comes first.
    if (window->isVisible()) QVERIFY(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    QWidget* active = window;
    if (!window->isVisible() || window->windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus ||
        (!clicked && window->testAttribute(Qt::WA_ShowWithoutActivating)))
        active = &mw();
    active->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(active));
    QTRY_COMPARE(QApplication::activeWindow(), active);
}

// A click on a palette control as the user makes it: the window manager's activation, then the
// press and release.
void ClickOnPalette(QWidget* control) {
    LeaveActivation(control->window(), true);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

// Escape on each box that comes up, as the user would press it; a box still up after five
// seconds is closed and noted, so that a box that ignores its keys fails the test in seconds.
class EscapeOnBoxes : public QObject {
public:
    EscapeOnBoxes() {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible()) return;
            if (box != m_box) {
                m_box = box;
                m_since.start();
                ++m_seen;
                QTest::keyClick(box, Qt::Key_Escape);
            } else if (m_since.elapsed() > 5000) {
                m_stuck = true;
                if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
            }
        });
        m_timer.start();
    }
    int seen() const { return m_seen; }
    bool stuck() const { return m_stuck; }

private:
    QTimer m_timer;
    QPointer<QWidget> m_box;
    QElapsedTimer m_since;
    int m_seen = 0;
    bool m_stuck = false;
};

// The folder chooser answered with a folder, every other box real (and answered by Escape).
class ChooserThenRealBoxes : public ModalHandler {
public:
    explicit ChooserThenRealBoxes(QString folder) : m_folder(std::move(folder)) {
        m_previous = CurrentModalHandler();
        SetModalHandler(this);
    }
    ~ChooserThenRealBoxes() override { SetModalHandler(m_previous); }
    ModalAnswer answer(const ModalRequest& request) override {
        ModalAnswer a;
        if (request.kind == ModalKind::FolderChooser) {
            a.folder = m_folder;
            return a;
        }
        SetModalHandler(nullptr);
        {
            EscapeOnBoxes escape;
            a.button = MsgBox(request.text, request.code, request.title);
            m_boxes += escape.seen();
        }
        SetModalHandler(this);
        return a;
    }
    int boxes() const { return m_boxes; }

private:
    QString m_folder;
    ModalHandler* m_previous = nullptr;
    int m_boxes = 0;
};

// A real box of each kind, over the window as the program raises it.
enum class Box { Message, FolderChooser, ColourPicker, Dialog };

void RaiseRealBox(Box kind) {
    ModalHandler* script = CurrentModalHandler();
    SetModalHandler(nullptr);
    EscapeOnBoxes escape;
    switch (kind) {
    case Box::Message:
        MsgBox("Something to say.", MsgNote);
        break;
    case Box::FolderChooser:
        SelectFolder("Choose", FolderItem(QDir::tempPath()), "Folder", "Choose");
        break;
    case Box::ColourPicker: {
        QColor colour(Qt::red);
        SelectColor(colour);
        break;
    }
    case Box::Dialog: {
        QDialog dialog(&mw());
        dialog.setObjectName("AnyDialog");
        ShowModal(&dialog);
        break;
    }
    }
    SetModalHandler(script);
    QVERIFY(!escape.stuck());
    QCOMPARE(escape.seen(), 1);
    // The box gone, the window manager gives the activation back to the main window.
    LeaveActivation(&mw(), false);
}

// The ways the keys may take, each ending where the user presses Down.
enum class Road {
    StartUp,
    EmptyFolder,
    FolderRead,
    PaletteButton,
    PaletteSlider,
    PaletteArrows,
    Box,
    CropEscape,
    CropCommit,
    CropButtonAgain,
    SizeFieldThenBox,
};

// The window's controls in the design's order. The canvas holds its place but is no stop: it
// hands the keys to the window.
const QStringList TabOrder = {"ListPict",      "PBSelectSourceFolder", "MyCanvas",
                              "PBPrint",       "PPMenuSelection",      "PPMenuSizeChoice",
                              "CBNamesOption", "PBSelectTargetFolder", "PPUnits",
                              "EFMaxSize"};

// Where a walk starts: the list, or the window after a click on the canvas.
enum class From { List, Canvas };

// What a key does on the control it reaches.
enum class Acts { FolderChooser, PrintDialog, Check, Unit, SizeChoice, Selection };

QString KeysWith() {
    const QWidget* keys = QApplication::focusWidget();
    return !keys ? QString("nothing") : keys == &mw() ? QString("the window") : keys->objectName();
}

// The choice the program made from a popup, as the popup's index.
int ChoiceFollowed(Acts acts) {
    switch (acts) {
    case Acts::Unit:
        return mw().CurrentUnit;
    case Acts::SizeChoice:
        return mw().ContactSizeChoice;
    default:
        return mw().NbrSelectedPictures == 0 ? 1 : 0; // 0 checks all, 1 none
    }
}

} // namespace

Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(From)
Q_DECLARE_METATYPE(Acts)

class TestKeys : public QObject {
    Q_OBJECT
    QTemporaryDir m_pictures;
    QTemporaryDir m_empty;

    void ReadFolder(const QString& path, bool empty) {
        {
            // "No picture in this folder." comes up for real, and goes with Escape.
            ChooserThenRealBoxes boxes(path);
            mw().DoSelectSourceFolder();
            QCOMPARE(boxes.boxes(), empty ? 1 : 0);
        }
        QVERIFY(testsupport::WaitShown());
        if (!empty) QVERIFY(palette().isVisible());
        LeaveActivation(palette().isVisible() ? static_cast<QWidget*>(&palette())
                                              : static_cast<QWidget*>(&mw()),
                        false);
    }

    void EnsurePictures() {
        if (mw().NbrImages == 0) ReadFolder(m_pictures.path(), false);
    }

    // Pictures, all checked, and a printer: every control of the window is enabled.
    void EnableEveryControl() {
        EnsurePictures();
        if (!App::instance().PrinterExist) QVERIFY(testsupport::ConfirmA5PageSetup());
        if (mw().NbrSelectedPictures != mw().NbrImages) {
            mw().SetSelected(true);
            mw().NumberOfSelected();
        }
        App::instance().UpdateMenus();
        for (const QString& name : TabOrder)
            QVERIFY2(mw().findChild<QWidget*>(name)->isEnabled(), qPrintable(name));
        LeaveActivation(&mw(), true);
    }

    // Tab from the list until the control has the keys, as the user reaches it.
    static bool ReachByTab(const QString& control) {
        mw().ListPict->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < TabOrder.size() && KeysWith() != control; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return KeysWith() == control;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_pictures.isValid() && m_empty.isValid());
        for (int i = 0; i < 6; ++i) {
            QImage picture(60, 40, QImage::Format_RGB32);
            picture.fill(QColor(40 * i, 120, 200));
            QVERIFY(picture.save(m_pictures.filePath(QString("p%1.png").arg(i))));
        }
        QVERIFY(testsupport::UseShippedResources());
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        hooks().beep = [] {};
        QVERIFY(testsupport::StartProgram());
        QVERIFY(QTest::qWaitForWindowActive(&mw()));
    }

    void keysGoToTheList_data() {
        QTest::addColumn<Road>("road");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("keysWith");
        const QString list = "ListPict", none;
        // First: the program as it starts.
        QTest::newRow("at start-up") << Road::StartUp << none << list;
        QTest::newRow("after an empty folder's box") << Road::EmptyFolder << none << list;
        QTest::newRow("after a folder read") << Road::FolderRead << none << list;
        for (const char* button : {"BBSepia", "BBRotateRight", "BBDarker", "BBUp"})
            QTest::addRow("after a click on %s", button)
                << Road::PaletteButton << QString(button) << list;
        QTest::newRow("after a click on the brightness slider")
            << Road::PaletteSlider << QString("SliderBrightness") << list;
        QTest::newRow("after a click on the contrast arrows")
            << Road::PaletteArrows << QString("UDContrast") << list;
        for (const char* box : {"message", "folder chooser", "colour picker", "dialog"})
            QTest::addRow("after a real %s", box) << Road::Box << QString(box) << list;
        QTest::newRow("after crop mode left by Escape") << Road::CropEscape << none << list;
        QTest::newRow("after a crop commit") << Road::CropCommit << none << list;
        QTest::newRow("after crop mode switched off") << Road::CropButtonAgain << none << list;
        // The user's own choice stands: the size field keeps the keys after a box.
        QTest::newRow("size field, then a box")
            << Road::SizeFieldThenBox << none << QString("EFMaxSize");
    }
    void keysGoToTheList() {
        QFETCH(Road, road);
        QFETCH(QString, detail);
        QFETCH(QString, keysWith);

        switch (road) {
        case Road::StartUp:
            QCOMPARE(mw().NbrImages, 0);
            break;
        case Road::EmptyFolder:
            ReadFolder(m_empty.path(), true);
            QCOMPARE(mw().NbrImages, 0);
            break;
        case Road::FolderRead:
            ReadFolder(m_pictures.path(), false);
            break;
        case Road::PaletteButton:
        case Road::PaletteSlider:
        case Road::PaletteArrows: {
            EnsurePictures();
            auto* control = palette().findChild<QWidget*>(detail);
            QVERIFY(control);
            if (road == Road::PaletteArrows) control = control->findChild<QToolButton*>("Up");
            ClickOnPalette(control);
            QVERIFY(testsupport::WaitShown());
            break;
        }
        case Road::Box: {
            EnsurePictures();
            const Box kind = detail == "message"          ? Box::Message
                             : detail == "folder chooser" ? Box::FolderChooser
                             : detail == "colour picker"  ? Box::ColourPicker
                                                          : Box::Dialog;
            RaiseRealBox(kind);
            break;
        }
        case Road::CropEscape:
        case Road::CropCommit:
        case Road::CropButtonAgain: {
            EnsurePictures();
            ClickOnPalette(palette().BBCatch);
            QVERIFY(testsupport::WaitShown());
            QVERIFY(mw().ShowCatch);
            // Crop mode keeps its own keys while it lasts.
            QVERIFY(QApplication::focusWidget() != mw().ListPict);
            ModalScript none;
            if (road == Road::CropEscape)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (road == Road::CropCommit)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else
                ClickOnPalette(palette().BBCatch);
            QVERIFY(testsupport::WaitShown());
            QVERIFY(none.done());
            QVERIFY(!mw().ShowCatch);
            break;
        }
        case Road::SizeFieldThenBox:
            EnsurePictures();
            LeaveActivation(&mw(), true);
            QTest::mouseClick(mw().EFMaxSize, Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(mw().EFMaxSize));
            RaiseRealBox(Box::Message);
            break;
        }

        QWidget* keys = QApplication::focusWidget();
        QVERIFY(keys);
        QCOMPARE(keys->objectName(), keysWith);
        if (keysWith != "ListPict") return;

        // Down twice: the list moves two rows, and nothing else changes: not the print units, not
        // the picture that was current.
        const int unit = mw().PPUnits->currentIndex();
        const int row = mw().LastRow;
        const int rows = mw().NbrImages;
        const int current = rows > 0 ? mw().GetCellTag(row, 0) : -1;
        const int brightness = current >= 0 ? Dizere::Pictures[current].ImageData.BrigthNess : 0;
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QVERIFY(testsupport::WaitShown());
        }
        QCOMPARE(mw().PPUnits->currentIndex(), unit);
        if (rows == 0) return;
        QCOMPARE(mw().LastRow, std::min(row + 2, rows - 1));
        QCOMPARE(Dizere::Pictures[current].ImageData.BrigthNess, brightness);
        // Back to the first row for the next road.
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QVERIFY(testsupport::WaitShown());
    }

    // Tab and Shift+Tab reach every enabled control in the design's order and come back round;
    // after the canvas's hand-off they go on from the canvas's place.
    void tabReachesEveryControl_data() {
        QTest::addColumn<From>("from");
        QTest::addColumn<bool>("forward");
        QTest::newRow("Tab from the list") << From::List << true;
        QTest::newRow("Shift+Tab from the list") << From::List << false;
        QTest::newRow("Tab after the canvas's hand-off") << From::Canvas << true;
        QTest::newRow("Shift+Tab after the canvas's hand-off") << From::Canvas << false;
    }
    void tabReachesEveryControl() {
        QFETCH(From, from);
        QFETCH(bool, forward);
        EnableEveryControl();
        if (QTest::currentTestFailed()) return;
        if (from == From::List) {
            mw().ListPict->setFocus(Qt::OtherFocusReason);
        } else {
            QTest::mouseClick(mw().MyCanvas, Qt::LeftButton, {}, QPoint(2, 2));
            QCOMPARE(KeysWith(), QString("the window"));
        }

        // Once round the order from the start's place, the canvas passed by.
        const qsizetype count = TabOrder.size();
        qsizetype place = TabOrder.indexOf(from == From::List ? "ListPict" : "MyCanvas");
        QStringList expected, reached;
        while (expected.size() < count - 1) {
            place = (place + (forward ? 1 : count - 1)) % count;
            if (TabOrder[place] != "MyCanvas") expected << TabOrder[place];
        }
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab);
            reached << KeysWith();
        }
        QCOMPARE(reached, expected);
        mw().ListPict->setFocus(Qt::OtherFocusReason);
    }

    // Space or Return presses the button Tab reached, the arrows change the popup it reached, and
    // the keys stay there.
    void keysActOnTheControlReached_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<Acts>("acts");
        const std::pair<const char*, Acts> buttons[] = {
            {"PBSelectSourceFolder", Acts::FolderChooser},
            {"PBSelectTargetFolder", Acts::FolderChooser},
            {"PBPrint", Acts::PrintDialog}};
        for (const auto& [button, acts] : buttons) {
            QTest::addRow("Space on %s", button) << QString(button) << int(Qt::Key_Space) << acts;
            QTest::addRow("Return on %s", button) << QString(button) << int(Qt::Key_Return) << acts;
        }
        QTest::newRow("Space on the names box")
            << QString("CBNamesOption") << int(Qt::Key_Space) << Acts::Check;
        QTest::newRow("arrows on the units") << QString("PPUnits") << 0 << Acts::Unit;
        QTest::newRow("arrows on the size choice")
            << QString("PPMenuSizeChoice") << 0 << Acts::SizeChoice;
        QTest::newRow("arrows on the selection")
            << QString("PPMenuSelection") << 0 << Acts::Selection;
    }
    void keysActOnTheControlReached() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(Acts, acts);
        EnableEveryControl();
        if (QTest::currentTestFailed()) return;
        QVERIFY2(ReachByTab(control), qPrintable(KeysWith()));
        QWidget* reached = QApplication::focusWidget();

        switch (acts) {
        case Acts::FolderChooser:
        case Acts::PrintDialog: {
            // No change pending, so the source button's first box is its chooser.
            for (int i = 0; i < Dizere::Pictures.size(); ++i)
                mw().InitChanges(i);
            QVERIFY(!mw().IfSerieChanged());
            ModalScript script;
            if (acts == Acts::FolderChooser)
                script.expectFolder(QString());
            else
                script.expectPrintDialog(false);
            QTest::keyClick(reached, Qt::Key(key));
            QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
            break;
        }
        case Acts::Check: {
            auto* box = qobject_cast<QCheckBox*>(reached);
            const bool was = box->isChecked();
            QTest::keyClick(reached, Qt::Key(key));
            QCOMPARE(box->isChecked(), !was);
            QTest::keyClick(reached, Qt::Key(key));
            QCOMPARE(box->isChecked(), was);
            break;
        }
        default: {
            auto* popup = qobject_cast<QComboBox*>(reached);
            QVERIFY(popup->count() > 1);
            const int was = popup->currentIndex();
            QCOMPARE(ChoiceFollowed(acts), was);
            const bool down = was + 1 < popup->count();
            QTest::keyClick(reached, down ? Qt::Key_Down : Qt::Key_Up);
            QCOMPARE(popup->currentIndex(), down ? was + 1 : was - 1);
            QCOMPARE(ChoiceFollowed(acts), popup->currentIndex());
            QTest::keyClick(reached, down ? Qt::Key_Up : Qt::Key_Down);
            QCOMPARE(popup->currentIndex(), was);
            QCOMPARE(ChoiceFollowed(acts), was);
            break;
        }
        }
        QCOMPARE(KeysWith(), control);
        mw().ListPict->setFocus(Qt::OtherFocusReason);
    }

    // No palette control takes the keys, and the palette is never activated: what a window
    // manager reads to leave the activation with the main window.
    void paletteTakesNoKeys() {
        QVERIFY(palette().windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QVERIFY(palette().testAttribute(Qt::WA_ShowWithoutActivating));
        for (const QWidget* control : palette().findChildren<QWidget*>())
            QVERIFY2(control->focusPolicy() == Qt::NoFocus, qPrintable(control->objectName()));
    }
};

LUMIVANE_TEST_MAIN(TestKeys)
#include "tst_keys.moc"
