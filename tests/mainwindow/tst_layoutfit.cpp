// The main window on a small screen, in both languages, as the user has it after reading a
// folder: its list, count lines and information line filled, the palette up. Every control whole
// and apart, the palette on the screen. Run twice by ctest: at scale 1 on a 1024x768 screen, and
// with QT_SCALE_FACTOR=2 on a 1280x778 one (640 by 389 window pixels).
#include "app/App.h"
#include "app/DamageReasons.h"
#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/Label.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "render/Tools.h"
#include "support/LineOrder.h"
#include "support/ProgramFixtures.h"
#include "support/SaveRunFixtures.h"
#include "support/TestMain.h"
#include "support/TextFit.h"

#include <QBuffer>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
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
    bool ReadTheFolder(const QString& folder) {
        return testsupport::loadFolder(folder) && testsupport::WaitShown();
    }
    bool ReadTheFolder() { return ReadTheFolder(m_folder.path()); }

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

    // The information line names the picture shown, in either language, on this screen: where
    // the whole line is too wide, its folders give way first, as few as need to, then its end;
    // a damaged picture's line says how. The help tag keeps it all, on its three lines. Whatever
    // the names hold, the line is one line, left to right: a name or a folder in a right-to-left
    // script reads in its own order in its place, and what would break the line, leave a gap or
    // turn it around shows as a mark, on the line as in the help tag; a name that looks like markup
    // leaves the help tag plain text. Each picture is read from a folder of its own, as the user
    // reads one, and is shown as the read ends.
    void informationLineNamesThePicture_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown"); // the name as the line shows it, its isolates aside
        QTest::addColumn<bool>("damaged");
        const QString deep = "Photos de famille/2023 Vacances en Bretagne, la côte sauvage/"
                             "Jour 1 - la plage de Quiberon au soleil couchant";
        const QString bad(QChar(0xFFFD));
        const auto same = [](const QString& name) { return std::pair(name, name); };
        const QList<std::tuple<const char*, QString, std::pair<QString, QString>, bool>> rows{
            {"a long folder path", deep, same("IMG_1234.jpg"), false},
            {"a damaged picture", "cut", same("IMG_0666.jpg"), true},
            {"a short path", "", same("a.jpg"), false},
            {"a name longer than the line", "long",
             same("a holiday photo with a long name, taken on the first evening of the summer "
                  "and kept for the album of the whole family.jpg"),
             false},
            {"a Hebrew name", deep, same("חופשה בים 1.jpg"), false},
            {"an Arabic name", deep, same("صورة العائلة.jpg"), false},
            {"Hebrew folders", "תמונות/חופשה בים המלח", same("IMG_0001.jpg"), false},
            {"a line break in the name", "", {"a\nb.jpg", "a\u240Ab.jpg"}, false},
            {"a tab and a carriage return in the name",
             "",
             {"tab\there\rcr.jpg", "tab\u2409here\u240Dcr.jpg"},
             false},
            {"a bidi override in the name",
             deep,
             {"IMG\u202E1234 abc.jpg", "IMG" + bad + "1234 abc.jpg"},
             false},
            {"a name that looks like markup", "", same("<b>bold & a &lt; b.jpg"), false},
            {"a stray isolate end in a Hebrew name",
             "תמונות",
             {"שלום\u2069 עולם 2.jpg", "שלום" + bad + " עולם 2.jpg"},
             false},
        };
        for (const int language : {0, 1}) {
            const char* tongue = language == 0 ? "English" : "French";
            for (const auto& [what, folder, names, damaged] : rows)
                QTest::addRow("%s, %s", tongue, what)
                    << language << folder << names.first << names.second << damaged;
        }
    }
    void informationLineNamesThePicture() {
        QFETCH(int, language);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(bool, damaged);
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        QTemporaryDir root(QDir::tempPath() + "/lv-XXXXXX");
        const QString folderPath = QDir(root.path()).filePath(folder);
        QVERIFY(QDir().mkpath(folderPath));
        const QString path = QDir(folderPath).filePath(name);
        const QString shownPath = QDir(folderPath).filePath(shown);
        QImage photo(640, 480, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && photo.save(&buffer, "JPEG"));
        // Cut in half, as a copy broken off: its header is whole, so the read lists it.
        if (damaged) bytes.truncate(bytes.size() / 2);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        QVERIFY(ReadTheFolder(root.path() + (folder.isEmpty() ? "" : "/" + folder)));
        QCOMPARE(mw().NbrImages, 1);

        const Label* label = mw().LabelPictInfos;
        const QString line = label->text();
        const QString plain = testsupport::WithoutIsolates(line);
        const QStringList tag = label->toolTip().split('\n');
        const QString reason = ZuvadResize::DamageReason(PictureDamage::EndsEarly);
        QCOMPARE(tag.size(), damaged ? 4 : 3);
        QCOMPARE(testsupport::WithoutIsolates(tag.first()), "[" + shownPath + "]");
        if (damaged) QCOMPARE(tag[1], reason);
        for (const QString& text : {line, tag.first()}) {
            const QString fault = testsupport::PathLineFault(text, label->font());
            QVERIFY2(fault.isEmpty(), qPrintable(text + "\n" + fault));
        }
        // The help tag shows as it is: plain text, on its lines.
        QCOMPARE(testsupport::ShownHelpTag(mw().LabelPictInfos), label->toolTip());
        // One line high, as the label is.
        QVERIFY2(label->sizeHint().height() < 2 * label->fontMetrics().lineSpacing(),
                 qPrintable(line));

        const QString whole = tag.join("   ");
        const QString rest = testsupport::WithoutIsolates(whole.mid(tag.first().size() - 1));
        const QString folders = shownPath.left(shownPath.size() - shown.size());
        const QString dots(QChar(0x2026));
        const QFontMetrics fm(label->font());
        const int room = label->contentsRect().width();
        const auto fits = [&](const QString& text) { return fm.horizontalAdvance(text) <= room; };
        const QString where = QString("%1 px: %2").arg(room).arg(line);
        QVERIFY2(fits(line), qPrintable(where));
        if (fits(whole)) {
            QCOMPARE(line, whole);
        } else if (fits("[" + dots + "/" + shown + "]" + dots)) {
            // The name whole, after as many of its nearest folders as fit.
            const qsizetype at = plain.indexOf("/" + shown + "]");
            QVERIFY2(plain.startsWith("[" + dots) && at >= 2, qPrintable(where));
            QVERIFY2(folders.endsWith(plain.mid(2, at + 1 - 2)), qPrintable(where));
            const QString end = plain.mid(at + 1 + shown.size());
            if (end != rest) {
                // The end goes only once the folders have gone.
                QVERIFY2(plain.startsWith("[" + dots + "/" + shown), qPrintable(where));
                QVERIFY2(end.endsWith(dots) && rest.startsWith(end.chopped(1)), qPrintable(where));
            }
            if (damaged && fits("[" + dots + "/" + shown + "]   " + reason))
                QVERIFY2(plain.contains("]   " + reason), qPrintable(where));
        } else {
            // Not even the name fits: its start and its end.
            const QString head = "[" + dots + "/";
            const qsizetype cut = plain.indexOf(dots, head.size());
            QVERIFY2(plain.startsWith(head) && cut > head.size(), qPrintable(where));
            QVERIFY2(shown.startsWith(plain.mid(head.size(), cut - head.size())) &&
                         shown.endsWith(plain.mid(cut + 1)),
                     qPrintable(where));
        }
        // A name of a few letters is on the line at either size of this screen, and on the
        // larger one a damaged picture's line says how it is damaged.
        if (shown.size() < 20) QVERIFY2(plain.contains("/" + shown + "]"), qPrintable(where));
        if (damaged && ScreenPixels().width() == 1024)
            QVERIFY2(plain.contains("]   " + reason), qPrintable(where));
    }

    void cleanupTestCase() {
        ZuvadBasic::Langage = 0;
        ZuvadBasic::SetLangage();
    }
};

LUMIVANE_TEST_MAIN(TestLayoutFit)
#include "tst_layoutfit.moc"
