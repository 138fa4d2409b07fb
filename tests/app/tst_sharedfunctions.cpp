/*
 * Qt Test cases for the ZuvadBasic and ZuvadResize helpers. They cover splitting a path into
 * extension, name and folder, short dates, the "#date#time#" modification marker from
 * GetDateAndTime, its rewriting by ToFileName, its removal by RemoveModMarker, and colour
 * inversion. Each data-driven slot has a _data partner that fills named columns, which the test
 * slot reads back with QFETCH. Tests that change the default locale depend on cleanup restoring it
 * after every slot. Paths are written with "/" and passed through native, so the same expectations
 * hold on each platform.
 */
#include "app/SharedFunctions.h"
#include "support/TestMain.h"

#include <QLocale>

class TestSharedFunctions : public QObject {
    Q_OBJECT

    // Turns a path written with "/" into the native form.
    static QString native(QString path) { return path.replace(u'/', ZuvadBasic::GetOSSeparator()); }

    // Fixed timestamp whose day, month, minute and second are all single digits, so every marker
    // built from it checks zero padding: "05/03/2011" and "14:07:09".
    const QDateTime march5{QDate(2011, 3, 5), QTime(14, 7, 9)};

private slots:
    // Qt Test calls cleanup after every test function; without it the US English default set by
    // the marker tests would leak into later slots, such as the long-date expectation in
    // markerModes.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void extensionOfPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "/Disk/Pictures/photo.jpg"
                               << "jpg"
                               << "photo"
                               << "/Disk/Pictures/";
        QTest::newRow("several dots") << "/Disk/Pictures/a.b.c"
                                      << "c"
                                      << "a.b"
                                      << "/Disk/Pictures/";
        QTest::newRow("no dot") << "/Disk/Pictures/photo"
                                << ""
                                << "photo"
                                << "/Disk/Pictures/";
        // A dot with nothing after it gives no extension, and the dot stays part of the name.
        QTest::newRow("trailing dot") << "/Disk/Pictures/photo."
                                      << ""
                                      << "photo."
                                      << "/Disk/Pictures/";
        QTest::newRow("only extension") << "/Disk/Pictures/.jpg"
                                        << "jpg"
                                        << ""
                                        << "/Disk/Pictures/";
        // With no separator at all the folder output becomes empty rather than keeping its old
        // value.
        QTest::newRow("no separator") << "photo.jpg"
                                      << "jpg"
                                      << "photo"
                                      << "";
        // The name stays in its own folder: a folder's dot is not the file's extension.
        QTest::newRow("dot in folder") << "/Disk/My.Pictures/photo"
                                       << ""
                                       << "photo"
                                       << "/Disk/My.Pictures/";
        QTest::newRow("dotted folder, dotted file") << "/My.Pics/a.png"
                                                    << "png"
                                                    << "a"
                                                    << "/My.Pics/";
    }
    void extensionOfPath() {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        // The "untouched" sentinels show that for these rows both outputs are always overwritten,
        // even when the expected folder is empty.
        QString gotName = "untouched", gotFolder = "untouched";
        QCOMPARE(ZuvadBasic::GetExtension(native(path), gotName, gotFolder), extension);
        QCOMPARE(gotName, name);
        // The folder keeps its trailing separator and is expected in native form, like the input
        // path.
        QCOMPARE(gotFolder, native(folder));
    }

    void extensionOfShortPathLeavesOutputs() {
        // Paths under two characters, the empty string and "a", return no extension and leave both
        // output arguments exactly as they were passed.
        for (const QString& path : {QString(), QString("a")}) {
            QString name = "n", folder = "f";
            QCOMPARE(ZuvadBasic::GetExtension(path, name, folder), QString());
            QCOMPARE(name, QString("n"));
            QCOMPARE(folder, QString("f"));
        }
    }

    // The single-argument overloads differ from the path overload: "noext" gives an empty base
    // name here, while the path form gives "photo" as the name.
    void extensionAndBaseName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("withoutExtension");
        QTest::newRow("upper case") << "a.JPG"
                                    << "JPG"
                                    << "a";
        QTest::newRow("double extension") << "b.tar.gz"
                                          << "gz"
                                          << "b.tar";
        QTest::newRow("no extension") << "noext"
                                      << ""
                                      << "";
        QTest::newRow("hidden") << ".hidden"
                                << "hidden"
                                << "";
        QTest::newRow("trailing dot") << "photo."
                                      << ""
                                      << "photo";
        // The split happens at the last dot, so "a..b" keeps one dot in its base: "a." and "b".
        QTest::newRow("empty field") << "a..b"
                                     << "b"
                                     << "a.";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("accented") << "été.png"
                                  << "png"
                                  << "été";
    }
    void extensionAndBaseName() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, withoutExtension);
        QCOMPARE(ZuvadBasic::GetExtension(name), extension);
        QCOMPARE(ZuvadBasic::GetNameWithoutExtension(name), withoutExtension);
    }

    // Day first, then month, both padded to two digits; the year is not padded, so 999 stays
    // "999".
    void shortDate_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded") << QDate(2011, 3, 5) << "05/03/2011";
        QTest::newRow("new year") << QDate(2012, 1, 1) << "01/01/2012";
        QTest::newRow("three-digit year") << QDate(999, 12, 25) << "25/12/999";
        QTest::newRow("two digits") << QDate(2026, 12, 11) << "11/12/2026";
    }
    void shortDate() {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(ZuvadBasic::GetShortDate(date), text);
    }

    // The mode is matched without regard to case but must be the whole word, so "shorter" and ""
    // give an empty string; "long" takes the locale's long date but keeps the 24-hour time field.
    void markerModes() {
        const QString expected = "#05/03/2011#14:07:09#";
        for (const char* mode : {"short", "Short", "SHORT"})
            QCOMPARE(ZuvadBasic::GetDateAndTime(mode, march5), expected);
        for (const char* mode : {"", "medium", "shorter"})
            QCOMPARE(ZuvadBasic::GetDateAndTime(mode, march5), QString());
        const QString date = QLocale().toString(march5.date(), QLocale::LongFormat);
        QCOMPARE(ZuvadBasic::GetDateAndTime("long", march5), "#" + date + "#14:07:09#");
    }

    // A 12-hour locale must not reach the marker, or it would no longer be recognised.
    void markerTimeIgnoresLocale() {
        // US English formats time on a 12-hour clock, yet the marker must still read 21:05:03.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QDateTime evening(QDate(2011, 3, 5), QTime(21, 5, 3));
        QCOMPARE(ZuvadBasic::GetDateAndTime("short", evening), QString("#05/03/2011#21:05:03#"));
    }

    void markerInFileName() {
        const QString file =
            ZuvadBasic::ToFileName("Beach" + ZuvadBasic::GetDateAndTime("short", march5) + ".jpg");
        // ToFileName turns "/" into a space and ":" into "-", while "#" survives, so the marker
        // stays recognisable in a saved file name.
        QCOMPARE(file, QString("Beach#05 03 2011#14-07-09#.jpg"));
        QCOMPARE(ZuvadBasic::ToFileName("a/b:c"), QString("a b-c"));
    }

    void markerRoundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Beach";
        QTest::newRow("dotted") << "Sea.View";
        QTest::newRow("blank") << "My photo";
        QTest::newRow("empty") << "";
    }
    // The current time is used alongside march5 so that, under the US locale, an afternoon hour
    // can also reach the marker.
    void markerRoundTrip() {
        QFETCH(QString, name);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        for (const QDateTime& when : {march5, QDateTime::currentDateTime()}) {
            const QString marker = ZuvadBasic::GetDateAndTime("short", when);
            QCOMPARE(ZuvadResize::RemoveModMarker(name + marker), name);
            const QString saved = ZuvadBasic::ToFileName(name + marker + ".jpg");
            const QString base = ZuvadBasic::GetNameWithoutExtension(saved);
            QCOMPARE(ZuvadResize::RemoveModMarker(base), name);
            // Saved again: one marker, never two.
            const QString again = ZuvadBasic::ToFileName(
                ZuvadResize::RemoveModMarker(base) + ZuvadBasic::GetDateAndTime("short") + ".jpg");
            // Three '#' means exactly one marker; had the old marker survived RemoveModMarker, the
            // name would hold six.
            QCOMPARE(again.count(u'#'), 3);
        }
        // A name made only of a marker is stripped down to the empty string.
        QCOMPARE(ZuvadResize::RemoveModMarker(ZuvadBasic::GetDateAndTime("short")), QString());
    }

    // Splitting on '#' must give exactly four fields with a two-digit date and a 24-hour time:
    // "text after" splits into photo, date, time and "b" and is stripped, while two or five
    // fields, single-digit dates and "PM" times are returned unchanged.
    void removeModMarker_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("result");
        QTest::newRow("file form") << "photo#05 03 2011#14-05-33#"
                                   << "photo";
        QTest::newRow("raw form") << "photo#05/03/2011#14:05:33#"
                                  << "photo";
        QTest::newRow("text after") << "photo#05 03 2011#14-05-33#b"
                                    << "photob";
        QTest::newRow("only marker") << "#05 03 2011#14-05-33#"
                                     << "";
        QTest::newRow("12-hour time") << "photo#05 03 2011#2-05-33 PM#"
                                      << "photo#05 03 2011#2-05-33 PM#";
        QTest::newRow("no marker") << "photo"
                                   << "photo";
        QTest::newRow("two fields") << "a#b"
                                    << "a#b";
        QTest::newRow("five fields") << "my#photo#05 03 2011#14-05-33#"
                                     << "my#photo#05 03 2011#14-05-33#";
        QTest::newRow("short date") << "photo#5 3 2011#14-05-33#"
                                    << "photo#5 3 2011#14-05-33#";
        QTest::newRow("empty") << ""
                               << "";
    }
    void removeModMarker() {
        QFETCH(QString, name);
        QFETCH(QString, result);
        QCOMPARE(ZuvadResize::RemoveModMarker(name), result);
    }

    void invertColor_data() {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("inverse");
        QTest::newRow("white") << QColor(QRgb(0xFFFFFF)) << QColor(QRgb(0x000000));
        QTest::newRow("black") << QColor(QRgb(0x000000)) << QColor(QRgb(0xFFFFFF));
        // Each channel becomes 255 minus its value: 0x32 (50) gives 0xCD (205), 0x19 (25) gives
        // 0xE6 (230), and 0x00 gives 0xFF.
        QTest::newRow("window default") << QColor(QRgb(0x321900)) << QColor(QRgb(0xCDE6FF));
    }
    void invertColor() {
        QFETCH(QColor, colour);
        QFETCH(QColor, inverse);
        QCOMPARE(ZuvadBasic::InvertColor(colour), inverse);
        // Inverting twice must give back the original colour.
        QCOMPARE(ZuvadBasic::InvertColor(inverse), colour);
    }
};

// The class is declared in this .cpp with Q_OBJECT, so the moc output included below is what
// provides its meta-object.
LUMIVANE_TEST_MAIN(TestSharedFunctions)
#include "tst_sharedfunctions.moc"
