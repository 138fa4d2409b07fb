// The main window on a small screen, in both languages, as the user has it after reading a
// folder: its list, count lines and information line filled, the palette up. Every control whole
// and apart, the palette on the screen. Run twice by ctest: at scale 1 on a 1024x768 screen, and
// with QT_SCALE_FACTOR=2 on a 1280x778 one (640 by 389 window pixels).
#include "app/App.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/Label.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "render/Tools.h"
#include "support/ProgramFixtures.h"
#include "support/SaveRunFixtures.h"
#include "support/TestMain.h"
#include "support/TextFit.h"

#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QImage>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>

using namespace platform;

namespace {

MW& mw() {
    return MW::instance();
}

// The screen's size in device pixels at the scale this program runs at.
QSize ScreenPixels() {
    return QGuiApplication::primaryScreen()->devicePixelRatio() > 1.5 ? QSize(1280, 778)
                                                                      : QSize(1024, 768);
}

// Each control of the form with its place in the client area; the print-size panel's frame is
// left out, as its title label lies across its edge by design and its controls lie inside it.
QList<std::pair<QString, QRect>> Places() {
    QList<std::pair<QString, QRect>> places;
    for (QWidget* control : mw().centralWidget()->findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (control == mw().GBSize || MW::DesignedPlace(name).isNull()) continue;
        places.append({name, QRect(mw().ClientPos(control), control->size())});
    }
    return places;
}

} // namespace

class TestLayoutFit : public QObject {
    Q_OBJECT
    QTemporaryDir m_folder;

    // Reads the folder as the user does, through the chooser; false when anything else was asked.
    bool ReadTheFolder() {
        return testsupport::loadFolder(m_folder.path()) && testsupport::WaitShown();
    }

private slots:
    void initTestCase() {
        QVERIFY2(testsupport::UseFixedFont(9), "DejaVu Sans (fonts-dejavu-core) is missing");
        const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        const QSize pixels = ScreenPixels();
        hooks().availableScreenArea = [=] {
            return QRect(0, 0, int(pixels.width() / scale), int(pixels.height() / scale));
        };
        QVERIFY(testsupport::StartProgram());

        // A folder of photos, one of them with a long name, read as the user reads one.
        const QList<std::pair<QString, QSize>> photos{
            {"a holiday photo with a long name, taken on the first evening.jpg", {640, 480}},
            {"portrait.jpg", {300, 400}}};
        for (const auto& [name, size] : photos) {
            QImage photo(size, QImage::Format_RGB32);
            photo.fill(Qt::darkCyan);
            QVERIFY(photo.save(m_folder.filePath(name)));
        }
        QVERIFY(ReadTheFolder());
        QVERIFY(!mw().LabelPictInfos->text().isEmpty());
    }

    // The palette opens at the size popup's lower right corner after a read; on a screen too small
    // for that place, it comes inside the screen. Where the screen is lower than the palette, its
    // foot stays on the screen: Stop is there.
    void paletteOnTheScreen_data() {
        QTest::addColumn<int>("height");
        QTest::newRow("this screen") << 0;
        QTest::newRow("a screen lower than the palette") << 300;
    }
    void paletteOnTheScreen() {
        QFETCH(int, height);
        const auto screen = hooks().availableScreenArea;
        const auto restore = qScopeGuard([screen] { hooks().availableScreenArea = screen; });
        if (height > 0) {
            const QRect lower(screen().topLeft(), QSize(screen().width(), height));
            hooks().availableScreenArea = [lower] { return lower; };
            QVERIFY(ReadTheFolder());
        }
        const Tools& palette = Tools::instance();
        QVERIFY(palette.isVisible());
        const QRect area = AvailableScreenArea();
        const QRect frame = palette.frameGeometry();
        const QRect stop(palette.PBChanged->mapToGlobal(QPoint(0, 0)), palette.PBChanged->size());
        QString where;
        QDebug(&where) << "the palette at" << frame << "on" << area;
        QVERIFY2(area.contains(stop), qPrintable(where));
        if (frame.height() > area.height()) return;
        QVERIFY2(area.contains(frame), qPrintable(where));
        const QPoint corner =
            mw().PPMenuSizeChoice->mapToGlobal(
                QPoint(mw().PPMenuSizeChoice->width(), mw().PPMenuSizeChoice->height())) +
            QPoint(0, App::instance().WindowBarHeight);
        if (area.contains(QRect(corner, frame.size()))) QCOMPARE(frame.topLeft(), corner);
    }

    void everyControlWholeAndApart_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("French") << 1;
    }
    void everyControlWholeAndApart() {
        QFETCH(int, language);
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        // The window as the start places it on this screen, at least as large as its minimum.
        const QRect area = AvailableScreenArea();
        mw().setGeometry(20, area.top() + 20, area.width() - 40, area.height() - 30);
        QTRY_COMPARE(mw().Width(),
                     std::max(area.width() - 40, mw().centralWidget()->minimumWidth()));
        QVERIFY2(mw().frameGeometry().width() <= area.width(),
                 "the window is wider than the screen");

        const QList<std::pair<QString, QRect>> places = Places();
        QVERIFY(places.size() > 20);
        // A control left without room overlaps nothing, and shows nothing either.
        QStringList roomless;
        for (const auto& [name, place] : places)
            if (place.isEmpty()) roomless << name;
        QVERIFY2(roomless.isEmpty(), qPrintable(roomless.join(", ")));
        QStringList overlaps;
        for (qsizetype i = 0; i < places.size(); ++i)
            for (qsizetype j = i + 1; j < places.size(); ++j)
                if (places[i].second.intersects(places[j].second))
                    overlaps << places[i].first + " and " + places[j].first;
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(", ")));
        const QStringList cut = testsupport::CutTexts(&mw());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    }

    void cleanupTestCase() {
        ZuvadBasic::Langage = 0;
        ZuvadBasic::SetLangage();
    }
};

LUMIVANE_TEST_MAIN(TestLayoutFit)
#include "tst_layoutfit.moc"
