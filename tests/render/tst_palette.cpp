// The tools palette on a started program with a folder of small pictures: its form, each button's
// one field, the sliders and their guard, reset of one and of all pictures, stepping through the
// checked pictures, the keys, the colour timer's button states, and the palette's texts.
#include "app/BundlePictures.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "crop/HeldCrop.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/FileOps.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "platform/UpDownArrows.h"
#include "render/Tools.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>

using namespace platform;

namespace {

constexpr int PictureCount = 5;

Tools& palette() {
    return Tools::instance();
}

Photographie& Record(int index) {
    return Dizere::Pictures[index].ImageData;
}

int Current() {
    MW& mw = MW::instance();
    return mw.GetCellTag(mw.LastRow, 0);
}

// By the picture's name: the icon's own pixels go through the style and premultiplied alpha.
bool IconIs(const QAbstractButton* button, const char* name) {
    return !Bundle::Picture(name).isNull() && !button->icon().isNull() &&
           Bundle::ButtonPicture(button) == QLatin1String(name);
}

QToolButton* Arrow(UpDownArrows* arrows, bool up) {
    return arrows->findChild<QToolButton*>(up ? "Up" : "Down");
}

// The ten transforms as one comparable list.
QList<int> Transforms(const Photographie& r) {
    return {r.FlipHor,    r.FlipVer,   r.Rotation, r.Sepia,       r.BlackAndWhite,
            r.BrigthNess, r.BlurrHits, r.Contrast, r.SharperHits, r.Invert};
}

void SetTransforms(Photographie& r, const QList<int>& v) {
    r.FlipHor = v[0];
    r.FlipVer = v[1];
    r.Rotation = v[2];
    r.Sepia = v[3];
    r.BlackAndWhite = v[4];
    r.BrigthNess = v[5];
    r.BlurrHits = v[6];
    r.Contrast = v[7];
    r.SharperHits = v[8];
    r.Invert = v[9];
}

} // namespace

class TestPalette : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_beeps = 0;

    // Shows a row with the sliders loaded from its record, as a click on the row does.
    static void ShowRow(int row) {
        MW& mw = MW::instance();
        mw.ListPict->SetSelected(mw.LastRow, false);
        mw.LastRow = row;
        mw.ListPict->SetSelected(row, true);
        const Photographie& r = Record(Current());
        palette().SliderEnabled = false;
        palette().SetSliders(r.Rotation, r.BrigthNess, r.Contrast);
        mw.ShowPicture(Current());
        QVERIFY(testsupport::WaitShown());
        palette().SliderEnabled = true;
    }

private slots:
    void initTestCase() {
        // Detail everywhere, so that every effect changes the canvas.
        for (int i = 0; i < PictureCount; ++i) {
            QImage picture(60, 40, QImage::Format_RGB32);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 60; ++x)
                    picture.setPixel(x, y, qRgb((x * 9 + i * 40) % 256, (y * 11) % 256, 90));
            QVERIFY(picture.save(m_dir.filePath(QString("p%1.png").arg(i))));
        }
        QVERIFY(testsupport::UseShippedResources());
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        hooks().beep = [this] { ++m_beeps; };

        ModalScript script;
        Startup::Start();
        MW& mw = MW::instance();
        mw.TimerLaunch->stop();
        // Created hidden at start-up, in the design's size, texts already in place.
        QVERIFY(Tools::exists());
        QVERIFY(!palette().isVisible());
        QCOMPARE(palette().size(), QSize(229, 387));
        QCOMPARE(palette().PBChanged->y(), 347);
        QCOMPARE(palette().windowTitle(), QString("Tools"));
        QCOMPARE(palette().BBSepia->toolTip(), QString("Colorize to sepia"));

        script.expectFolder(m_dir.path());
        mw.DoSelectSourceFolder();
        QVERIFY(script.done());
        QCOMPARE(mw.NbrImages, PictureCount);
        QVERIFY(palette().isVisible());
        mw.TimerColor->stop(); // ticks are driven by hand below
    }

    void init() {
        for (Image& image : Dizere::Pictures) {
            SetTransforms(image.ImageData, QList<int>(10, 0));
            image.ImageData.Clipping = false;
        }
        ShowRow(0);
    }

    void formAsDesigned() {
        const QStringList order = {
            "BBOriginal",     "BBSepia",         "BBGray",           "BBRotateLeft",
            "BBRotateRight",  "BBInvert",        "SliderBrightness", "BBDarker",
            "BBLighter",      "BBSharp",         "BBBlur",           "BBRotateAllUp",
            "SliderRotation", "BBRotateAllDown", "STBrightness",     "STRotationAngle",
            "UDBrightness",   "UDRotation",      "BBFlipHor",        "BBFlipVer",
            "BBUp",           "BBDown",          "BBCatch",          "BBClip",
            "UDContrast",     "BBContrastUp",    "BBContrastDown",   "STContrast",
            "SliderContrast", "PBChanged",       "BBCopyChanges",    "BBPasteChanges",
            "BBModified",     "BBDelete"};
        QStringList made;
        for (QObject* child : palette().children())
            if (qobject_cast<QWidget*>(child)) made << child->objectName();
        QCOMPARE(made, order);

        int toggles = 0;
        for (QToolButton* b : palette().findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
            if (b->isCheckable()) ++toggles;
        }
        QCOMPARE(toggles, 15);
        QCOMPARE(palette().SliderRotation->minimum(), -360);
        QCOMPARE(palette().SliderBrightness->maximum(), 255);
        QCOMPARE(palette().SliderContrast->pageStep(), 15);
        QVERIFY(!palette().SliderContrast->hasTracking());
        QVERIFY(IconIs(palette().BBRotateAllUp, "IconeRotateContinuous28x28"));
        QVERIFY(IconIs(palette().BBRotateAllDown, "IconeRotateContinuous28x28"));
        QVERIFY(!(palette().windowFlags() & Qt::WindowCloseButtonHint));
    }

    // Each activation puts the reset button 10 below the copy row and the bottom 20 below it.
    void activationLayout() {
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&palette(), &activate);
        QCOMPARE(palette().PBChanged->y(), 345);
        QCOMPARE(palette().height(), 385);
    }

    void togglesFlipOneField_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("field");
        QTest::newRow("sepia") << "BBSepia" << 3;
        QTest::newRow("gray") << "BBGray" << 4;
        QTest::newRow("negative") << "BBInvert" << 9;
        QTest::newRow("horizontal mirror") << "BBFlipHor" << 0;
        QTest::newRow("vertical mirror") << "BBFlipVer" << 1;
    }
    void togglesFlipOneField() {
        QFETCH(QString, button);
        QFETCH(int, field);
        MW& mw = MW::instance();
        auto* b = palette().findChild<QToolButton*>(button);
        const bool look = b->isChecked();
        const QImage before = mw.BackDropPict;
        QList<int> expected = Transforms(Record(Current()));

        b->click();
        expected[field] = 1;
        QCOMPARE(Transforms(Record(Current())), expected);
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw.BackDropPict != before);
        QVERIFY(IconIs(palette().BBModified, "IconeTouch20x20"));
        QCOMPARE(b->isChecked(), !look);

        b->click();
        expected[field] = 0;
        QCOMPARE(Transforms(Record(Current())), expected);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.BackDropPict, before);
        QVERIFY(IconIs(palette().BBModified, "IconeUntouch20x20"));
        QCOMPARE(b->isChecked(), look);
    }

    // Buttons and arrows only move their slider; its change handler writes the record.
    void stepsGoThroughTheSlider_data() {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("left 90") << "SliderRotation" << 0 << "BBRotateLeft" << 90 << "90°";
        QTest::newRow("right 90") << "SliderRotation" << 10 << "BBRotateRight" << -80 << "-80°";
        QTest::newRow("up 15") << "SliderRotation" << 0 << "BBRotateAllUp" << 15 << "15°";
        QTest::newRow("down 15") << "SliderRotation" << 0 << "BBRotateAllDown" << -15 << "-15°";
        QTest::newRow("300 left snaps") << "SliderRotation" << 300 << "BBRotateLeft" << 0 << "0°";
        QTest::newRow("359 up snaps") << "SliderRotation" << 359 << "UDRotation+" << 0 << "0°";
        QTest::newRow("-270 right snaps")
            << "SliderRotation" << -270 << "BBRotateRight" << 0 << "0°";
        QTest::newRow("arrow down") << "SliderRotation" << 0 << "UDRotation-" << -1 << "-1°";
        QTest::newRow("250 lighter") << "SliderBrightness" << 250 << "BBLighter" << 255 << "255";
        QTest::newRow("darker") << "SliderBrightness" << 0 << "BBDarker" << -10 << "-10";
        QTest::newRow("brightness up") << "SliderBrightness" << 0 << "UDBrightness+" << 1 << "1";
        QTest::newRow("5 less contrast") << "SliderContrast" << 5 << "BBContrastDown" << 0 << "0";
        QTest::newRow("more contrast") << "SliderContrast" << 50 << "BBContrastUp" << 60 << "60";
        QTest::newRow("contrast down") << "SliderContrast" << 50 << "UDContrast-" << 49 << "49";
    }
    void stepsGoThroughTheSlider() {
        QFETCH(QString, slider);
        QFETCH(int, start);
        QFETCH(QString, control);
        QFETCH(int, value);
        QFETCH(QString, label);
        Tools& t = palette();
        auto* s = t.findChild<QSlider*>(slider);
        const std::pair<QSlider*, std::pair<platform::Label*, int Photographie::*>> fields[] = {
            {t.SliderRotation, {t.STRotationAngle, &Photographie::Rotation}},
            {t.SliderBrightness, {t.STBrightness, &Photographie::BrigthNess}},
            {t.SliderContrast, {t.STContrast, &Photographie::Contrast}}};
        platform::Label* text = nullptr;
        int Photographie::*field = nullptr;
        for (const auto& f : fields)
            if (f.first == s) std::tie(text, field) = f.second;

        t.SliderEnabled = false;
        s->setValue(start);
        t.SliderEnabled = true;
        Record(Current()).*field = start;

        if (control.endsWith('+') || control.endsWith('-'))
            Arrow(t.findChild<UpDownArrows*>(control.chopped(1)), control.endsWith('+'))->click();
        else
            t.findChild<QToolButton*>(control)->click();
        QCOMPARE(s->value(), value);
        QCOMPARE(text->text(), label);
        QCOMPARE(Record(Current()).*field, value);
    }

    // While code loads the sliders, only the labels follow: no record is written, nothing drawn.
    void guardedSlidersWriteNothing() {
        MW& mw = MW::instance();
        Tools& t = palette();
        const qint64 drawn = mw.BackDropPict.cacheKey();
        t.SliderEnabled = false;
        t.SetSliders(-360, 40, 70);
        t.SliderEnabled = true;
        QCOMPARE(t.SliderRotation->value(), 0); // the snap applies even so
        QCOMPARE(t.STRotationAngle->text(), QString("0°"));
        QCOMPARE(t.STBrightness->text(), QString("40"));
        QCOMPARE(t.STContrast->text(), QString("70"));
        QCOMPARE(Transforms(Record(Current())), QList<int>(10, 0));
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.BackDropPict.cacheKey(), drawn);
    }

    void blurAndSharpenKeepOneCount() {
        Tools& t = palette();
        MW& mw = MW::instance();
        const QImage plain = mw.BackDropPict;
        t.BBBlur->click();
        QCOMPARE(Record(Current()).BlurrHits, 1);
        QCOMPARE(Record(Current()).SharperHits, -1);
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw.BackDropPict != plain);
        t.BBSharp->click();
        QCOMPARE(Transforms(Record(Current())), QList<int>(10, 0));
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.BackDropPict, plain);
        for (int i = 0; i < 3; ++i)
            t.BBSharp->click();
        QCOMPARE(Record(Current()).SharperHits, 3);
        QCOMPARE(Record(Current()).BlurrHits, -3);
    }

    void resetOneReloadsTheSliders() {
        Tools& t = palette();
        Photographie& r = Record(Current());
        r.Sepia = r.FlipVer = true;
        r.BlurrHits = 2;
        r.SharperHits = -2;
        r.ClippingDefined = true;
        r.ClipWidth = 17;
        ShowRow(0);
        t.BBRotateLeft->click();
        t.BBLighter->click();
        t.BBContrastUp->click();
        const QImage changed = MW::instance().BackDropPict;

        // A render would commit a pending crop; the reset must drop the request before it.
        Record(Current()).Clipping = true;
        t.BBOriginal->click();
        const Photographie& after = Record(Current());
        QCOMPARE(Transforms(after), QList<int>(10, 0));
        QVERIFY(!after.Clipping);
        QVERIFY(after.ClippingDefined && after.ClipWidth == 17); // the rectangle stays
        QCOMPARE(
            t.SliderRotation->value() + t.SliderBrightness->value() + t.SliderContrast->value(), 0);
        QCOMPARE(t.STRotationAngle->text() + t.STBrightness->text() + t.STContrast->text(),
                 QString("0°00"));
        QVERIFY(t.SliderEnabled);
        QVERIFY(testsupport::WaitShown());
        QVERIFY(MW::instance().BackDropPict != changed);
        QVERIFY(IconIs(t.BBModified, "IconeUntouch20x20"));
    }

    // Every picture, checked or not; the sliders then show the current picture's neutral values.
    void resetAllPictures() {
        MW& mw = MW::instance();
        for (int i = 0; i < PictureCount; ++i) {
            Record(i).Rotation = 10 * (i + 1);
            Record(i).Invert = true;
        }
        Record(2).Selected = false;
        palette().SliderEnabled = false;
        palette().SliderBrightness->setValue(30);
        palette().SliderEnabled = true;
        const qint64 drawn = mw.BackDropPict.cacheKey();
        palette().PBChanged->setEnabled(true);
        palette().PBChanged->click();
        for (int i = 0; i < PictureCount; ++i)
            QCOMPARE(Transforms(Record(i)), QList<int>(10, 0));
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw.BackDropPict.cacheKey() != drawn);
        QCOMPARE(palette().SliderBrightness->value(), 0);
        Record(2).Selected = true;
    }

    void copyThenPaste() {
        MW& mw = MW::instance();
        Tools& t = palette();
        Photographie& source = Record(Current());
        source.Rotation = -90;
        source.Sepia = true;
        source.BlurrHits = 2;
        source.SharperHits = -2;
        source.Clipping = true;
        const QList<int> set = Transforms(source);
        // The copy button follows the pending changes at the colour timer's next tick.
        mw.TimerColor_Action();
        QVERIFY(t.BBCopyChanges->isEnabled());
        t.BBCopyChanges->click();
        QVERIFY(mw.StyleChangesExists);
        QCOMPARE(Transforms(Dizere::PressePapierChanges.ImageData), set);

        // The clipboard holds values: resetting the source and pasting back restores it.
        t.BBOriginal->click();
        mw.TimerColor_Action();
        QVERIFY(t.BBPasteChanges->isEnabled());
        t.BBPasteChanges->click();
        QCOMPARE(Transforms(Record(Current())), set);
        QVERIFY(!Record(Current()).Clipping); // the crop request is not part of the set

        ShowRow(3);
        const qint64 drawn = mw.BackDropPict.cacheKey();
        t.BBPasteChanges->click();
        QCOMPARE(Transforms(Record(Current())), set);
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw.BackDropPict.cacheKey() != drawn);
        // The sliders show the pasted values: a step starts from them.
        QCOMPARE(t.SliderRotation->value(), -90);
        Arrow(t.UDRotation, true)->click();
        QCOMPARE(Record(Current()).Rotation, -89);
    }

    // Whatever road makes a picture current, a step starts from that picture's own values.
    void stepsStartFromThePictureShown() {
        MW& mw = MW::instance();
        Tools& t = palette();
        // A fresh folder read: contrast starts at 0, so the first step gives 10.
        ModalScript script;
        script.expectFolder(m_dir.path());
        mw.DoSelectSourceFolder();
        QVERIFY(script.done());
        mw.TimerColor->stop();
        QCOMPARE(t.SliderContrast->value(), 0);
        t.BBContrastUp->click();
        QVERIFY(testsupport::WaitShown()); // the first picture's render may still be on its way
        QCOMPARE(Record(Current()).Contrast, 10);

        // Next checked picture: the rotation of the previous one does not come along.
        Record(Current()).Rotation = 90;
        ShowRow(0);
        QCOMPARE(t.SliderRotation->value(), 90);
        Record(mw.GetCellTag(1, 0)).Rotation = 0;
        t.BBDown->click();
        QCOMPARE(mw.LastRow, 1);
        QCOMPARE(t.SliderRotation->value(), 0);
        QCOMPARE(t.SliderContrast->value(), 0);
        Arrow(t.UDRotation, true)->click();
        // The step acts once that picture is on the canvas.
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(Record(Current()).Rotation, 1);
    }

    // A picture whose file is gone: the placeholder, the information line says so, and no
    // command changes its record.
    void unreadablePictureIsNotEdited() {
        MW& mw = MW::instance();
        Tools& t = palette();
        ShowRow(1);
        const QString path = Dizere::Pictures.at(Current()).SrcImageFolder;
        const QString away = path + ".away";
        QVERIFY(QFile::rename(path, away));
        Record(Current()).Rotation = 30;
        Record(Current()).Contrast = 20;
        Dizere::PressePapierChanges.ImageData.Sepia = true;
        mw.StyleChangesExists = true;
        ShowRow(1);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, -1);
        mw.EraseCanvas();
        const QImage placeholder = mw.BackDropPict;
        ShowRow(1);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.BackDropPict, placeholder);
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw.LabelPictInfos->text().contains(ZuvadResize::StrPictureUnreadable));
        QVERIFY(testsupport::WaitShown());
        QVERIFY(mw.LabelPictInfos->toolTip().contains(path));
        // The sliders show its values all the same.
        QCOMPARE(t.SliderRotation->value(), 30);

        const QList<int> before = Transforms(Record(Current()));
        m_beeps = 0;
        int pressed = 0;
        for (QToolButton* b :
             {t.BBSepia, t.BBGray, t.BBInvert, t.BBFlipHor, t.BBFlipVer, t.BBRotateLeft,
              t.BBLighter, t.BBContrastUp, t.BBBlur, t.BBSharp, t.BBOriginal, t.BBPasteChanges}) {
            b->setEnabled(true);
            b->click();
            ++pressed;
        }
        t.SliderBrightness->setValue(50);
        QCOMPARE(Transforms(Record(Current())), before);
        QCOMPARE(t.SliderBrightness->value(), 0);
        QCOMPARE(m_beeps, pressed + 1);

        QVERIFY(QFile::rename(away, path));
        ShowRow(1);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, Current());
        t.BBSepia->click();
        QVERIFY(Record(Current()).Sepia);
    }

    void aCommandWaitsForThePictureItAimsAt_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("after"); // from contrast 20, the clipboard a negative
        const QList<int> from = {0, 0, 0, 0, 0, 0, 0, 20, 0, 0};
        const auto with = [from](int field, int value) {
            QList<int> v = from;
            v[field] = value;
            return v;
        };
        QTest::newRow("rotate right") << "BBRotateRight" << with(2, -90);
        QTest::newRow("sepia") << "BBSepia" << with(3, 1);
        QTest::newRow("mirror") << "BBFlipHor" << with(0, 1);
        QTest::newRow("blur") << "BBBlur" << QList<int>{0, 0, 0, 0, 0, 0, 1, 20, -1, 0};
        QTest::newRow("brightness slider") << "SliderBrightness" << with(5, 50);
        QTest::newRow("paste") << "BBPasteChanges" << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        QTest::newRow("reset") << "BBOriginal" << QList<int>(10, 0);
    }

    // A command made while the next picture's file is still on its way aims at that picture, not
    // at the one the canvas still shows: neither record changes until it lands, then the
    // command acts on it, with no beep.
    void aCommandWaitsForThePictureItAimsAt() {
        QFETCH(QString, command);
        QFETCH(QList<int>, after);
        MW& mw = MW::instance();
        Tools& t = palette();
        Dizere::PressePapierChanges = Image();
        Dizere::PressePapierChanges.ImageData.Invert = true;
        mw.StyleChangesExists = true;
        const int shown = Current();
        const int next = mw.GetCellTag(1, 0);
        const QList<int> before = {0, 0, 0, 0, 0, 0, 0, 20, 0, 0};
        SetTransforms(Record(next), before);
        // A hold the test never reached is dropped with it too.
        const auto release = qScopeGuard([] { clearFileFailures(); });
        holdNext(FileOp::Read, Dizere::Pictures.at(next).SrcImageFolder);
        m_beeps = 0;
        t.BBDown->click();
        QCOMPARE(Current(), next);
        QTRY_COMPARE(heldCount(), 1);

        if (command == "SliderBrightness") {
            t.SliderBrightness->setValue(50);
        } else {
            auto* button = t.findChild<QToolButton*>(command);
            QVERIFY(button);
            button->setEnabled(true);
            button->click();
        }
        QCOMPARE(Transforms(Record(next)), before);
        QCOMPARE(Transforms(Record(shown)), QList<int>(10, 0));
        QCOMPARE(mw.ShownPicture, shown);
        QCOMPARE(crop::HeldCount(), 1);

        releaseHeld();
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(Transforms(Record(next)), after);
        QCOMPARE(Transforms(Record(shown)), QList<int>(10, 0));
        QCOMPARE(mw.ShownPicture, next);
        QCOMPARE(crop::HeldCount(), 0);
        QCOMPARE(m_beeps, 0);
    }

    // The next picture's file does not answer. A command made while it was awaited goes, with
    // one beep, once the file is judged silent; one made then is refused at once with a beep, and
    // a slider moved goes back; its record never changes. The file answers after all: its
    // picture lands, and the commands act again.
    void aCommandOnAPictureThatDoesNotAnswerChangesNothing() {
        MW& mw = MW::instance();
        Tools& t = palette();
        const int next = mw.GetCellTag(1, 0);
        const qint64 bound = hooks().silentFileMs;
        const auto restore = qScopeGuard([bound] {
            hooks().silentFileMs = bound;
            clearFileFailures();
        });
        hooks().silentFileMs = 10 * 60 * 1000; // judged silent only once the test says
        holdNext(FileOp::Read, Dizere::Pictures.at(next).SrcImageFolder);
        m_beeps = 0;
        t.BBDown->click();
        QTRY_COMPARE(heldCount(), 1);
        t.BBSepia->click();
        QCOMPARE(crop::HeldCount(), 1);
        QCOMPARE(m_beeps, 0);

        hooks().silentFileMs = 0;
        QTRY_VERIFY_WITH_TIMEOUT(mw.ScreenRenderSilent(), 10000);
        QCOMPARE(crop::HeldCount(), 0);
        QCOMPARE(m_beeps, 1);
        t.BBRotateRight->click();
        QCOMPARE(m_beeps, 2);
        t.SliderBrightness->setValue(40);
        QCOMPARE(m_beeps, 3);
        QCOMPARE(t.SliderBrightness->value(), 0);
        QCOMPARE(t.SliderRotation->value(), 0);
        QCOMPARE(Transforms(Record(next)), QList<int>(10, 0));
        QVERIFY(mw.ScreenRenderPending());

        releaseHeld();
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(mw.ShownPicture, next);
        QCOMPARE(Transforms(Record(next)), QList<int>(10, 0));
        t.BBSepia->click();
        QVERIFY(Record(next).Sepia);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(m_beeps, 3);
    }

    void pasteBeforeAnyCopyClears() {
        MW& mw = MW::instance();
        Dizere::PressePapierChanges = Image();
        mw.StyleChangesExists = false;
        Record(Current()).Invert = true;
        Record(Current()).Contrast = 20;
        mw.PasteStyle(Current());
        QCOMPARE(Transforms(Record(Current())), QList<int>(10, 0));
        QVERIFY(!mw.StyleChangesExists);
    }

    void pendingTransformTest_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("changed");
        QTest::newRow("nothing") << -1 << 0 << false;
        QTest::newRow("crop request only") << -2 << 1 << false;
        QTest::newRow("rotation -90") << 2 << -90 << true;
        QTest::newRow("negative blur count") << 6 << -1 << true;
        QTest::newRow("negative sharpen count") << 8 << -3 << true;
        QTest::newRow("gray") << 4 << 1 << true;
    }
    void pendingTransformTest() {
        QFETCH(int, field);
        QFETCH(int, value);
        QFETCH(bool, changed);
        Photographie& last = Record(PictureCount - 1);
        if (field == -2) last.Clipping = true;
        if (field >= 0) {
            QList<int> v(10, 0);
            v[field] = value;
            SetTransforms(last, v);
        }
        MW& mw = MW::instance();
        mw.SerieChanged = !changed;
        QCOMPARE(mw.IfSerieChanged(), changed);
        QCOMPARE(mw.SerieChanged, changed);
    }

    // The colour timer: outside crop mode, with the palette shown, the reset and copy buttons
    // follow whether any picture is changed, and paste whether a set has been copied.
    void colourTimerSetsTheButtons() {
        MW& mw = MW::instance();
        Tools& t = palette();
        Dizere::PressePapierChanges = Image();
        mw.StyleChangesExists = false;
        mw.TimerPhase = false;

        mw.TimerColor_Action();
        QCOMPARE(mw.ActualColor, QColor(0x00, 0xFF, 0x00));
        QCOMPARE(t.PBChanged->text(), QString("Unchanged serie"));
        QVERIFY(!t.PBChanged->isEnabled() && !t.PBChanged->isDefault());
        QVERIFY(t.PBChanged->toolTip().isEmpty());
        QVERIFY(!t.BBCopyChanges->isEnabled() && IconIs(t.BBCopyChanges, "IconeCopyDisabled28x28"));
        QVERIFY(!t.BBPasteChanges->isEnabled() &&
                IconIs(t.BBPasteChanges, "IconePasteDisabled28x28"));

        Record(PictureCount - 1).Contrast = 5; // not the picture shown
        mw.TimerColor_Action();
        QCOMPARE(mw.ActualColor, QColor(0xFF, 0x00, 0xFF));
        QCOMPARE(t.PBChanged->text(), QString("Changed serie"));
        QVERIFY(t.PBChanged->isEnabled() && t.PBChanged->isDefault());
        QCOMPARE(t.PBChanged->toolTip(), ZuvadResize::StrPBChangedHelpTag);
        QVERIFY(t.BBCopyChanges->isEnabled() && IconIs(t.BBCopyChanges, "IconeCopy28x28"));
        QVERIFY(mw.SerieChanged);

        t.BBCopyChanges->click();
        mw.TimerColor_Action();
        QVERIFY(t.BBPasteChanges->isEnabled() &&
                IconIs(t.BBPasteChanges, "IconePasteEnabled28x28"));

        // In crop mode the buttons keep their state, however the pictures change.
        Record(PictureCount - 1).Contrast = 0;
        mw.ShowCatch = true;
        mw.TimerColor_Action();
        mw.ShowCatch = false;
        QVERIFY(t.PBChanged->isEnabled());
        mw.TimerColor_Action();
        QVERIFY(!t.PBChanged->isEnabled());
        QVERIFY(!mw.SerieChanged);
    }

    // Previous and next go round the ends to the nearest checked row; none found: a beep, and
    // the current row stays.
    void stepThroughCheckedPictures_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QList<int>>("unchecked");
        QTest::addColumn<bool>("down");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("beeps");
        QTest::newRow("next") << 1 << QList<int>{} << true << 2 << 0;
        QTest::newRow("next skips unchecked") << 1 << QList<int>{2, 3} << true << 4 << 0;
        QTest::newRow("next past the end") << 4 << QList<int>{} << true << 0 << 0;
        QTest::newRow("previous") << 3 << QList<int>{} << false << 2 << 0;
        QTest::newRow("previous from row 0") << 0 << QList<int>{} << false << 4 << 0;
        QTest::newRow("previous finds none") << 2 << QList<int>{0, 1} << false << 2 << 1;
    }
    void stepThroughCheckedPictures() {
        QFETCH(int, from);
        QFETCH(QList<int>, unchecked);
        QFETCH(bool, down);
        QFETCH(int, to);
        QFETCH(int, beeps);
        MW& mw = MW::instance();
        ShowRow(from);
        for (int row : unchecked)
            mw.ListPict->SetCellCheck(row, 0, false);
        m_beeps = 0;
        (down ? palette().BBDown : palette().BBUp)->click();
        for (int row : unchecked)
            mw.ListPict->SetCellCheck(row, 0, true);
        QCOMPARE(m_beeps, beeps);
        if (to >= 0) {
            QCOMPARE(mw.LastRow, to);
            QCOMPARE(mw.ListPict->ListIndex(), to);
        } else {
            QCOMPARE(mw.ListPict->ListIndex(), -1);
        }
    }

    // Hidden, the palette comes back as soon as the user goes to a picture: it holds that
    // picture's tools.
    void paletteBackWhenGoingToAPicture_data() {
        QTest::addColumn<int>("gesture");
        QTest::newRow("a row clicked") << 0;
        QTest::newRow("a check box clicked") << 1;
        QTest::newRow("the down arrow") << 2;
        QTest::newRow("the up arrow") << 3;
        QTest::newRow("next") << 4;
        QTest::newRow("previous") << 5;
    }
    void paletteBackWhenGoingToAPicture() {
        QFETCH(int, gesture);
        MW& mw = MW::instance();
        ShowRow(2);
        QVERIFY(palette().isVisible());
        QVERIFY(palette().close());
        QVERIFY(!palette().isVisible());
        switch (gesture) {
        case 0:
            mw.ListPict_CellClick(3, 1, 0, 0);
            break;
        case 1:
            mw.ListPict_CellClick(3, 0, 0, 0);
            mw.ListPict->SetCellCheck(3, 0, !mw.ListPict->CellCheck(3, 0));
            break;
        case 2:
            mw.ListPict_KeyDown(QString(QChar(31)));
            break;
        case 3:
            mw.ListPict_KeyDown(QString(QChar(30)));
            break;
        case 4:
            mw.GetNextPicture();
            break;
        case 5:
            mw.GetPreviousPicture();
            break;
        }
        QVERIFY(mw.LastRow != 2);
        QVERIFY(palette().isVisible());
        if (gesture == 1) {
            // The check mark goes back as it was, for the tests that follow.
            mw.ListPict->SetCellCheck(3, 0, true);
            Dizere::Pictures[mw.GetCellTag(3, 0)].ImageData.Selected = true;
            mw.NumberOfSelected();
        }
    }

    // The user cannot close the palette: it asks the window manager for a title and no close,
    // minimise or maximise box, never takes the keys, and refuses a close from the window system
    // (a window manager may draw a close box all the same). The program still closes it.
    void theUserCannotCloseIt() {
        const Qt::WindowFlags flags = palette().windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(flags.testFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowDoesNotAcceptFocus));
        QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint)));
        QVERIFY(palette().testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(palette().isVisible());
        const auto shown = qScopeGuard([] { palette().show(); });
        // As the window system hands the window manager's close to the window.
        QCloseEvent close;
        QCoreApplication::sendEvent(palette().windowHandle(), &close);
        QVERIFY(!close.isAccepted());
        QCoreApplication::processEvents();
        QVERIFY(palette().isVisible());
        QVERIFY(palette().close());
        QVERIFY(!palette().isVisible());
    }

    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("handled");
        QTest::newRow("Return") << 13 << true;
        QTest::newRow("Escape") << 27 << true;
        QTest::newRow("a letter") << int('a') << false;
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(bool, handled);
        MW& mw = MW::instance();
        Record(Current()).Rotation = 30;
        palette().PBChanged->setEnabled(true);
        QCOMPARE(palette().Event_KeyDown(QString(QChar(key))), handled);
        // Outside crop mode nothing happens: no reset of the pictures by the default button.
        QCOMPARE(Record(Current()).Rotation, 30);
        QVERIFY(!mw.ShowCatch);
    }

    void texts_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("cropMode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("lighter");
        QTest::addColumn<QString>("paste");
        QTest::addColumn<QString>("clip");
        QTest::newRow("English") << 0 << false << "Tools"
                                 << "Lighter"
                                 << "Paste the withheld transformations"
                                 << "Waiting that you click\non the start capture mode button";
        QTest::newRow("French in crop mode") << 1 << true << "Outils"
                                             << "Éclaircir"
                                             << "Colle les tranformations prélevées"
                                             << "Cliquez pour enregistrer la nouvelle image";
        // Another language number assigns nothing: the French values stay and are pushed again.
        QTest::newRow("language 2") << 2 << false << "Outils"
                                    << "Éclaircir"
                                    << "Colle les tranformations prélevées"
                                    << "En attente que vous cliquiez\nsur le bouton démarrer le "
                                       "mode capture";
    }
    void texts() {
        QFETCH(int, language);
        QFETCH(bool, cropMode);
        QFETCH(QString, title);
        QFETCH(QString, lighter);
        QFETCH(QString, paste);
        QFETCH(QString, clip);
        MW::instance().ShowCatch = cropMode;
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        MW::instance().ShowCatch = false;
        Tools& t = palette();
        QCOMPARE(t.windowTitle(), title);
        QCOMPARE(t.BBLighter->toolTip(), lighter);
        QCOMPARE(t.BBPasteChanges->toolTip(), paste);
        QCOMPARE(t.BBClip->toolTip(), clip);
        QVERIFY(t.STContrast->toolTip().isEmpty() && t.BBModified->toolTip().isEmpty());
        if (language == 2) {
            ZuvadBasic::Langage = 0;
            ZuvadBasic::SetLangage();
        }
    }

    // With the list emptied the palette stays on screen; its commands then do nothing.
    void commandsWithoutPictures() {
        MW& mw = MW::instance();
        const QList<Image> kept = Dizere::Pictures;
        Dizere::Pictures.clear();
        mw.NbrImages = 0;
        mw.ListPict->DeleteAllRows();
        for (QToolButton* b : palette().findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            b->click();
        palette().SliderRotation->setValue(45);
        palette().PBChanged->setEnabled(true);
        palette().PBChanged->click();
        QVERIFY(!mw.IfSerieChanged());
        QVERIFY(Dizere::Pictures.isEmpty());
        Dizere::Pictures = kept;
        mw.NbrImages = int(kept.size());
    }
};

LUMIVANE_TEST_MAIN(TestPalette)
#include "tst_palette.moc"
