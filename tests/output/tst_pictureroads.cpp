// One picture file down every road, list, screen, save at full and contact size: the EXIF
// orientation is read alike by all (a SHORT or a LONG, either byte order, the EXIF block before
// or after XMP), and photos with large metadata are taken by all.
#include "output/SaveRow.h"
#include "platform/FolderItem.h"
#include "platform/PictureFile.h"
#include "support/HeaderFixtures.h"
#include "support/SaveRowFixtures.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>

using namespace platform;
using namespace testsupport;

namespace {

// Four quadrants of their own colour: any turn or mirror moves at least two of them.
QImage Quadrants(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    const QRgb colours[4] = {qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(30, 40, 220),
                             qRgb(230, 220, 40)};
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, colours[(x * 2 / size.width()) + 2 * (y * 2 / size.height())]);
    return image;
}

// The stored picture the way up, as EXIF defines its eight orientations: where each stored
// pixel (x, y) of a w x h picture is seen.
QImage Upright(const QImage& stored, int orientation) {
    const int w = stored.width(), h = stored.height();
    const bool turned = orientation >= 5 && orientation <= 8;
    QImage out(turned ? QSize(h, w) : QSize(w, h), QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            QPoint to(x, y);
            switch (orientation) {
            case 2: to = {w - 1 - x, y}; break;
            case 3: to = {w - 1 - x, h - 1 - y}; break;
            case 4: to = {x, h - 1 - y}; break;
            case 5: to = {y, x}; break;
            case 6: to = {h - 1 - y, x}; break;
            case 7: to = {h - 1 - y, w - 1 - x}; break;
            case 8: to = {y, w - 1 - x}; break;
            default: break;
            }
            out.setPixel(to, stored.pixel(x, y));
        }
    return out;
}

// Far under the 60 levels or more a wrong turn costs these quadrants; well over what JPEG and
// scaling cost them.
constexpr double kUpright = 12;

double FromUpright(const QImage& picture, const QImage& upright) {
    if (picture.isNull()) return 255;
    return MeanDifference(picture.convertToFormat(QImage::Format_RGB32),
                          upright.scaled(picture.size(), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation));
}

} // namespace

class TestPictureRoads : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString Write(const QString& name, const QByteArray& bytes) {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
        return file.fileName();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        InitPictureReading();
    }

    void orientationIsReadAlikeOnEveryRoad_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("little");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("afterXmp");
        for (int orientation = 1; orientation <= 8; ++orientation)
            for (const bool little : {false, true})
                for (const int type : {3, 4})
                    for (const bool afterXmp : {false, true})
                        QTest::addRow("%d %s %s%s", orientation, little ? "II" : "MM",
                                      type == 3 ? "SHORT" : "LONG",
                                      afterXmp ? " after XMP" : "")
                            << orientation << little << type << afterXmp;
    }
    void orientationIsReadAlikeOnEveryRoad() {
        QFETCH(int, orientation);
        QFETCH(bool, little);
        QFETCH(int, type);
        QFETCH(bool, afterXmp);
        const QImage stored = Quadrants({160, 120});
        const QImage upright = Upright(stored, orientation);
        const QByteArray exif = ExifOrientationSegment(orientation, little, quint16(type));
        const QString path =
            Write("turned.jpg", JpegWith(stored, afterXmp ? XmpSegment() + exif : exif));
        QVERIFY(!path.isEmpty());

        const PictureInfo listed = ProbePicture(FolderItem(path));
        QVERIFY(listed.ok);
        QCOMPARE(QSize(listed.width, listed.height), upright.size());

        const QImage shown = OpenAsPictureScaled(FolderItem(path), 80);
        QCOMPARE(shown.size(), upright.size().scaled(80, 80, Qt::KeepAspectRatio));
        QVERIFY2(FromUpright(shown, upright) < kUpright, "shown");

        for (const bool fullSize : {true, false}) {
            const output::SaveRowResult saved =
                output::RenderAndEncode(RowInput(path, upright.size(), fullSize, 60));
            QVERIFY(!saved.jpeg.isEmpty());
            const QImage copy = QImage::fromData(saved.jpeg, "JPEG");
            QCOMPARE(copy.width() > copy.height(), upright.width() > upright.height());
            QVERIFY2(FromUpright(copy, upright) < kUpright, fullSize ? "full size" : "contact");
        }
    }

    // Photos whose metadata far outweighs a header's head: listed, shown and saved.
    void largeMetadataIsTakenEverywhere_data() {
        QTest::addColumn<QByteArray>("segments");
        QTest::newRow("20 segments of extended XMP") << XmpSegment() + ExtendedXmpSegments(20);
        QTest::newRow("4 MB colour profile") << IccSegments(4 * 1024 * 1024);
    }
    void largeMetadataIsTakenEverywhere() {
        QFETCH(QByteArray, segments);
        const QImage picture = Quadrants({160, 120});
        const QString path = Write("metadata.jpg", JpegWith(picture, segments));
        QVERIFY(!path.isEmpty());
        const PictureInfo listed = ProbePicture(FolderItem(path));
        QVERIFY(listed.ok);
        QCOMPARE(QSize(listed.width, listed.height), picture.size());
        QVERIFY(FromUpright(OpenAsPictureScaled(FolderItem(path), 80), picture) < kUpright);
        for (const bool fullSize : {true, false}) {
            const output::SaveRowResult saved =
                output::RenderAndEncode(RowInput(path, picture.size(), fullSize, 60));
            QVERIFY(saved.error.isEmpty() && saved.readError.isEmpty());
            QVERIFY(FromUpright(QImage::fromData(saved.jpeg, "JPEG"), picture) < kUpright);
        }
    }
};

LUMIVANE_TEST_MAIN(TestPictureRoads)
#include "tst_pictureroads.moc"
