// Files whose data ends early or breaks midway, listed as their headers are sound: the screen
// shows what decodes and says the file is damaged; a save run and a print job never write or
// print them as if whole, and name them with how they are damaged.
#include "app/App.h"
#include "app/DamageReasons.h"
#include "app/EditNum.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Label.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "support/DamagedFiles.h"
#include "support/HandCodedJpeg.h"
#include "support/PrintFixtures.h"
#include "support/ProgramFixtures.h"
#include "support/SaveRunFixtures.h"
#include "support/TestMain.h"
#include "support/UntrustedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>
#include <tuple>

using namespace platform;
using namespace testsupport;

namespace {

int IndexOf(const QString& name) {
    for (qsizetype i = 0; i < Dizere::Pictures.size(); ++i)
        if (Dizere::Pictures[i].ImageData.NewName == name) return int(i);
    return -1;
}

// A save run of the checked pictures into target, at the contact size (0) or at full size (1):
// the box at its end, or what went wrong.
QString SaveRunReport(int size, const QString& target) {
    MW& mw = MW::instance();
    mw.ContactSizeChoice = size;
    mw.EFMaxSize->Value = 20;
    ModalScript script;
    script.expectFolder(target).expectMessage(AnswerOk);
    mw.PBSelectTargetFolder_Action();
    if (!waitForRunEnd()) return "the run did not end";
    if (!script.done()) return "unexpected: " + script.unexpected().join(", ");
    return script.requests().last().text;
}

// A print job of the checked pictures into pdf at 142 pixels: the box after it, when one is
// expected, else nothing; or what went wrong.
// JPEGs libjpeg opens but whose colours it gives in no form the program takes, and JPEGs whose
// header it refuses: each with its name and how the program names it in English.
QList<std::tuple<QString, QByteArray, QString>> JpegsLibjpegGivesNoColours() {
    const QByteArray baseline = HandCodedJpeg{{64, 48}, HandFrame::Baseline}.Bytes();
    const qsizetype scan = baseline.indexOf("\xFF\xDA");
    const QString header = "a JPEG whose header libjpeg refuses: ";
    return {
        {"two.jpg", JpegOfChannels({64, 48}, 2),
         "a two-channel JPEG, which the program does not read"},
        {"five.jpg", JpegOfChannels({64, 48}, 5),
         "a JPEG of more than four channels, which the program does not read"},
        {"sampled.jpg", JpegSampledAs({64, 48}, {3, 1}, {2, 1}, {1, 1}),
         "a JPEG whose channels are sampled in a way libjpeg does not decode, which the program "
         "does not read"},
        {"reserved.jpg",
         QByteArray(baseline).insert(scan, QByteArray("\xFF\xF0\x00\x04\x00\x00", 6)),
         header + "Unsupported marker type 0xf0"},
        {"restart.jpg",
         QByteArray(baseline).insert(scan, QByteArray("\xFF\xDD\x00\x05\x00\x00\x00", 7)),
         header + "Bogus marker length"},
    };
}

QString PrintJobReport(const QString& pdf, bool box) {
    MW& mw = MW::instance();
    mw.ContactSizeChoice = 0;
    mw.EFMaxSize->setText("142");
    ModalScript script;
    script.expectPrintDialog(true, [pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setPrintRange(QPrinter::AllPages);
    });
    if (box) script.expectMessage(AnswerOk);
    mw.PBPrint_Action();
    if (!script.done()) return "unexpected: " + script.unexpected().join(", ");
    if (!QFile::exists(pdf)) return "nothing printed";
    return box ? script.requests().last().text : QString();
}

} // namespace

class TestDamaged : public QObject {
    Q_OBJECT
    QTemporaryDir m_resources;

private slots:
    void initTestCase() {
        const QString tree = QFINDTESTDATA("../../resources/Resources/FlyingTree.png");
        QVERIFY(QFile::copy(tree, m_resources.filePath("FlyingTree.png")));
        const QString resources = m_resources.path();
        hooks().resourcesFolder = [resources] { return resources; };
        hooks().availableScreenArea = [] { return QRect(0, 22, 1280, 1000); };
        hooks().printerExists = [] { return true; };
        QVERIFY(StartProgram());
        QVERIFY(testsupport::ConfirmA5PageSetup());
    }

    // A BMP whose information header or palette runs past its file is not listed: the folder
    // read names it with the others it leaves out.
    void bmpRunningPastItsFileIsNamedWhenRead_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("information header") << 40;
        QTest::newRow("palette") << 14 + 40 + 300;
    }
    void bmpRunningPastItsFileIsNamedWhenRead() {
        QFETCH(int, length);
        QImage indexed(16, 8, QImage::Format_Indexed8);
        QList<QRgb> colours;
        for (int i = 0; i < 256; ++i)
            colours << qRgb(i, 255 - i, i / 2);
        indexed.setColorTable(colours);
        indexed.fill(3);
        const QByteArray bmp = QtEncoded(indexed, "bmp");
        QVERIFY(bmp.size() > 14 + 40 + 1024);
        QTemporaryDir source;
        QVERIFY(writePicture(source.filePath("whole.png")));
        QFile file(source.filePath("short.bmp"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bmp.left(length)) == length);
        file.close();
        ModalScript script;
        script.expectFolder(source.path()).expectMessage(AnswerOk);
        MW::instance().DoSelectSourceFolder();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QCOMPARE(script.requests().last().text,
                 QString("1 picture file(s) not read:\nshort.bmp: damaged, or not a picture the "
                         "program reads"));
        QCOMPARE(RowNames(), QStringList{"whole.png"});
    }

    // JPEGs of kinds libjpeg does not decode are left out of the list, each named for what it is,
    // never as damaged.
    void jpegKindsNotReadAreNamedWhenRead() {
        QTemporaryDir source;
        QVERIFY(writePicture(source.filePath("whole.png")));
        const std::pair<const char*, HandFrame> kinds[] = {{"twelve.jpg", HandFrame::TwelveBit},
                                                           {"lossless.jpg", HandFrame::Lossless},
                                                           {"dnl.jpg", HandFrame::HeightInDnl}};
        for (const auto& [name, frame] : kinds) {
            const QByteArray bytes = HandCodedJpeg{{64, 48}, frame}.Bytes();
            QFile file(source.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        ModalScript script;
        script.expectFolder(source.path()).expectMessage(AnswerOk);
        MW::instance().DoSelectSourceFolder();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QCOMPARE(script.requests().last().text,
                 QString("3 picture file(s) not read:\n"
                         "dnl.jpg: a JPEG whose height comes after its data (DNL), which the "
                         "program does not read\n"
                         "lossless.jpg: a lossless JPEG, which the program does not read\n"
                         "twelve.jpg: a 12-bit JPEG, which the program does not read"));
        QCOMPARE(RowNames(), QStringList{"whole.png"});
    }

    // A JPEG libjpeg opens but gives in no colours the program takes, or whose header libjpeg
    // refuses, is left out of the list, named for what it is, in the user's language.
    void jpegLibjpegGivesNoColoursIsNamedWhenRead_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");
        const QStringList french = {
            "un JPEG à deux canaux, que le programme ne lit pas",
            "un JPEG de plus de quatre canaux, que le programme ne lit pas",
            "un JPEG dont les canaux sont échantillonnés d'une façon que libjpeg ne décode pas, "
            "que le programme ne lit pas",
            "un JPEG dont libjpeg refuse l'en-tête : Unsupported marker type 0xf0",
            "un JPEG dont libjpeg refuse l'en-tête : Bogus marker length",
        };
        const auto files = JpegsLibjpegGivesNoColours();
        for (int i = 0; i < int(files.size()); ++i) {
            const auto& [name, bytes, reason] = files.at(i);
            QTest::newRow(qPrintable(name + " English"))
                << 0 << name << bytes << "1 picture file(s) not read:\n" + name + ": " + reason;
            QTest::newRow(qPrintable(name + " French"))
                << 1 << name << bytes
                << "1 fichier(s) image non lu(s) :\n" + name + " : " + french.at(i);
        }
    }
    void jpegLibjpegGivesNoColoursIsNamedWhenRead() {
        QFETCH(int, language);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        QTemporaryDir source;
        QVERIFY(writePicture(source.filePath("whole.png")));
        QFile file(source.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
        auto english = qScopeGuard([] {
            ZuvadBasic::Langage = 0;
            ZuvadBasic::SetLangage();
        });
        ModalScript script;
        script.expectFolder(source.path()).expectMessage(AnswerOk);
        MW::instance().DoSelectSourceFolder();
        QVERIFY2(script.done(), qPrintable(script.unexpected().join(", ")));
        QCOMPARE(script.requests().last().text, line);
        QCOMPARE(RowNames(), QStringList{"whole.png"});
    }

    // A picture listed whole whose file has since become a JPEG of a kind libjpeg does not decode,
    // one whose colours it gives in no form taken here, or one whose header it refuses, is named
    // for what it is by a save run, at either size, and by a print job.
    void jpegOfAKindNotReadIsNamedByTheJobsThatMeetIt_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("12-bit") << HandCodedJpeg{{64, 48}, HandFrame::TwelveBit}.Bytes()
                                << ZuvadResize::UnreadReason(UnreadKind::TwelveBitJpeg);
        for (const auto& [name, bytes, reason] : JpegsLibjpegGivesNoColours())
            QTest::newRow(qPrintable(name)) << bytes << reason;
    }
    void jpegOfAKindNotReadIsNamedByTheJobsThatMeetIt() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir source;
        QVERIFY(writePicture(source.filePath("whole.png")));
        const QString name = "later.jpg";
        QVERIFY(writePicture(source.filePath(name), "JPEG"));
        QVERIFY(loadFolder(source.path()));
        QCOMPARE(MW::instance().NbrImages, 2);
        QFile file(source.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                file.write(bytes) == bytes.size());
        file.close();
        if (QTest::currentDataTag() == QByteArray("12-bit"))
            QCOMPARE(reason, QString("a 12-bit JPEG, which the program does not read"));
        for (const int size : {0, 1}) {
            QTemporaryDir target;
            QCOMPARE(SaveRunReport(size, target.path()),
                     report(1, target.path(),
                            "1 checked picture(s) not saved: " + name + " (" + reason + ")"));
        }
        QTemporaryDir printed;
        QCOMPARE(PrintJobReport(printed.filePath("sheet.pdf"), true),
                 "1 checked picture(s) not printed: " + name + " (" + reason + ")");

        // The screen names it so too, on the information line.
        MW& mw = MW::instance();
        mw.ShowPicture(IndexOf(name));
        QVERIFY(WaitShown());
        QVERIFY(mw.OriginalPict.isNull());
        QVERIFY2(mw.LabelPictInfos->toolTip().endsWith("\n" + reason),
                 qPrintable(mw.LabelPictInfos->toolTip()));
    }

    void damagedFileIsToldOnEveryRoad_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("picture");
        for (const DamagedFile& f : DamagedFiles())
            QTest::newRow(qPrintable(f.name))
                << f.name << f.bytes << ZuvadResize::DamageReason(f.damage) << f.picture;
    }
    void damagedFileIsToldOnEveryRoad() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QFETCH(bool, picture);
        QVERIFY(reason.startsWith("damaged: "));
        QTemporaryDir source;
        QVERIFY(writePicture(source.filePath("whole.png")));
        QFile file(source.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        QVERIFY(loadFolder(source.path())); // listed: no "not read" box
        MW& mw = MW::instance();
        QCOMPARE(mw.NbrImages, 2);

        // The screen: what decodes of it, and the information line says it is damaged.
        const int idx = IndexOf(name);
        QVERIFY(idx >= 0);
        mw.ShowPicture(idx);
        QVERIFY(WaitShown());
        QCOMPARE(mw.OriginalPict.isNull(), !picture);
        QCOMPARE(mw.ShownPicture, picture ? idx : -1);
        const QString line = mw.LabelPictInfos->toolTip();
        QVERIFY2(line.contains("\n" + reason + "\n") || line.endsWith("\n" + reason),
                 qPrintable(line));
        // The whole picture next to it says nothing of the kind.
        mw.ShowPicture(IndexOf("whole.png"));
        QVERIFY(WaitShown());
        QVERIFY(!mw.LabelPictInfos->toolTip().contains(reason));

        // A save run, at the contact size and at full size (two roads of their own), writes the
        // whole picture and names the damaged one with how it is damaged.
        for (const int size : {0, 1}) {
            QTemporaryDir target;
            QCOMPARE(SaveRunReport(size, target.path()),
                     report(1, target.path(),
                            "1 checked picture(s) not saved: " + name + " (" + reason + ")"));
            QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{"whole.jpg"});
        }

        // A print job prints the whole picture alone and names the damaged one.
        QTemporaryDir printed;
        QCOMPARE(PrintJobReport(printed.filePath("sheet.pdf"), true),
                 "1 checked picture(s) not printed: " + name + " (" + reason + ")");
    }

    // Files that are odd but whole are whole on every road: the screen says nothing of damage, a
    // save run writes every one of them at either size, each byte for byte as the file it was
    // made from (so a JPEG's takes the reduced decode at the contact size, as its plain copy's
    // does), a print job prints them all.
    void oddFilesAreSavedAndPrinted() {
        QTemporaryDir source;
        const QList<OddFile> files = OddButWholeFiles();
        for (const OddFile& f : files) {
            QFile file(source.filePath(f.name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(f.bytes) == f.bytes.size());
            QFile whole(source.filePath("whole-" + f.name));
            QVERIFY(whole.open(QIODevice::WriteOnly) && whole.write(f.whole) == f.whole.size());
        }
        QVERIFY(loadFolder(source.path())); // all listed: no "not read" box
        MW& mw = MW::instance();
        QCOMPARE(mw.NbrImages, 2 * int(files.size()));
        for (const OddFile& f : files) {
            mw.ShowPicture(IndexOf(f.name));
            QVERIFY(WaitShown());
            QCOMPARE(mw.ShownPicture, IndexOf(f.name));
            const QString line = mw.LabelPictInfos->toolTip();
            for (const PictureDamage damage : {PictureDamage::EndsEarly, PictureDamage::Corrupt})
                QVERIFY2(!line.contains(ZuvadResize::DamageReason(damage)), qPrintable(line));
        }
        for (const int size : {0, 1}) {
            // The JPEGs' decodes, all of 160 by 120 pictures: reduced at the contact size.
            std::atomic<int> mostRows{0};
            hooks().jpegDecodeStep = [&mostRows](int, int rows) {
                int most = mostRows.load();
                while (rows > most && !mostRows.compare_exchange_weak(most, rows)) {
                }
            };
            QTemporaryDir target;
            const QString box = SaveRunReport(size, target.path());
            hooks().jpegDecodeStep = nullptr;
            QCOMPARE(box, report(2 * int(files.size()), target.path()));
            if (size == 0)
                QVERIFY2(mostRows > 0 && mostRows < 120, qPrintable(QString::number(mostRows)));
            for (const OddFile& f : files) {
                const QString saved = QFileInfo(f.name).completeBaseName() + ".jpg";
                QFile odd(target.filePath(saved));
                QFile whole(target.filePath("whole-" + saved));
                QVERIFY2(odd.open(QIODevice::ReadOnly) && whole.open(QIODevice::ReadOnly),
                         qPrintable(saved));
                QVERIFY2(odd.readAll() == whole.readAll(), qPrintable(saved));
            }
        }
        // Every picture printed: no box names one left out.
        QTemporaryDir printed;
        QCOMPARE(PrintJobReport(printed.filePath("sheet.pdf"), false), QString());
    }
};

LUMIVANE_TEST_MAIN(TestDamaged)
#include "tst_damaged.moc"
