// The main window on a small screen, in both languages: every control whole and apart. Run twice
// by ctest: at scale 1 on a 1024x768 screen, and with QT_SCALE_FACTOR=2 on a 1280x778 one (640 by
// 389 window pixels).
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/System.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"
#include "support/TextFit.h"

#include <QGroupBox>
#include <QScreen>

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

private slots:
    void initTestCase() {
        QVERIFY2(testsupport::UseFixedFont(9), "DejaVu Sans (fonts-dejavu-core) is missing");
        const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        const QSize pixels = ScreenPixels();
        hooks().availableScreenArea = [=] {
            return QRect(0, 0, int(pixels.width() / scale), int(pixels.height() / scale));
        };
        QVERIFY(testsupport::StartProgram());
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
