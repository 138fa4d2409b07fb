/*
 * Checks the picture records that the program keeps in `Dizere::Pictures` and in the clipboard
 * `Dizere::PressePapierChanges`. Each `fieldCases` entry changes one field of a default
 * `Photographie`, and the data-driven `pendingChange` test checks that `IfPictureChanged` then
 * reports the expected result. `cleanup` resets both shared stores after every test function, so
 * no test inherits another's records. The last test checks that records are copied by value and
 * that removing an element shifts the later indices.
 */
#include "mainwindow/Pictures.h"
#include "support/ProgramFixtures.h"
#include "support/TestMain.h"

#include <array>

namespace {

// One row of the table: `field` names the data row, `set` alters a default record, and `pending`
// is what `IfPictureChanged` must return afterwards.
struct FieldCase {
    const char* field;
    void (*set)(Photographie&);
    bool pending;
};

// One field changed from a new record each; only the ten transforms make a change pending.
const std::array<FieldCase, 22> fieldCases{{
    {"FlipHor", [](Photographie& p) { p.FlipHor = true; }, true},
    {"FlipVer", [](Photographie& p) { p.FlipVer = true; }, true},
    {"Rotation 90", [](Photographie& p) { p.Rotation = 90; }, true},
    {"Rotation 360", [](Photographie& p) { p.Rotation = 360; }, true},
    {"Rotation -90", [](Photographie& p) { p.Rotation = -90; }, true},
    {"Sepia", [](Photographie& p) { p.Sepia = true; }, true},
    {"BlackAndWhite", [](Photographie& p) { p.BlackAndWhite = true; }, true},
    {"BrigthNess", [](Photographie& p) { p.BrigthNess = -1; }, true},
    {"BlurrHits", [](Photographie& p) { p.BlurrHits = 1; }, true},
    {"Contrast", [](Photographie& p) { p.Contrast = 1; }, true},
    {"SharperHits", [](Photographie& p) { p.SharperHits = 2; }, true},
    {"Invert", [](Photographie& p) { p.Invert = true; }, true},
    {"Clipping", [](Photographie& p) { p.Clipping = true; }, false},
    {"ClippingDefined", [](Photographie& p) { p.ClippingDefined = true; }, false},
    {"crop rectangle",
     [](Photographie& p) {
         p.ClipTop = 3;
         p.ClipLeft = 4;
         p.ClipWidth = 50;
         p.ClipHeight = 60;
     },
     false},
    {"Modified", [](Photographie& p) { p.Modified = true; }, false},
    {"Selected", [](Photographie& p) { p.Selected = true; }, false},
    {"names",
     [](Photographie& p) {
         p.OriginalName = "a.jpg";
         p.NewName = "b.jpg";
     },
     false},
    {"Tag", [](Photographie& p) { p.Tag = 7; }, false},
    {"size",
     [](Photographie& p) {
         // A landscape size with its matching ratio (1001 / 1000 = 1.001) still counts as no
         // pending change.
         p.Width = 1001;
         p.Height = 1000;
         p.OriginalRwSh = 1.001;
     },
     false},
    {"canvas size",
     [](Photographie& p) {
         p.CurCanvasWidth = 400;
         p.CurCanvasHeight = 300;
     },
     false},
    {"every non-transform",
     [](Photographie& p) {
         p.Clipping = p.ClippingDefined = p.Modified = p.Selected = true;
         p.ClipWidth = p.ClipHeight = 10;
     },
     false},
}};

} // namespace

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    // `Dizere::Pictures` and `PressePapierChanges` are program-wide, so without this reset the
    // next test would start with this test's records and clipboard.
    void cleanup() {
        Dizere::Pictures.clear();
        Dizere::PressePapierChanges = Image{};
    }

    // The clipboard starts as a new record: the neutral transform set.
    void newRecordIsNeutral() {
        const Photographie p;
        QVERIFY(!p.IfPictureChanged());
        QVERIFY(!p.Selected && !p.Clipping && !p.ClippingDefined && !p.Modified);
        QVERIFY(p.OriginalName.isEmpty() && p.NewName.isEmpty());
        QCOMPARE(p.OriginalRwSh, 0.0);
        QCOMPARE(p.Rotation + p.BrigthNess + p.Contrast + p.BlurrHits + p.SharperHits, 0);
        QVERIFY(testsupport::WaitShown());
        QCOMPARE(p.ClipWidth + p.ClipHeight + p.CurCanvasWidth + p.CurCanvasHeight, 0);
        QVERIFY(Dizere::PressePapierChanges.SrcImageFolder.isEmpty());
        QVERIFY(!Dizere::PressePapierChanges.ImageData.IfPictureChanged());
    }

    void pendingChange_data() {
        QTest::addColumn<int>("index");
        // Each row carries only an index into `fieldCases`, and `pendingChange` looks the case up
        // by it.
        for (int i = 0; i < int(fieldCases.size()); ++i)
            QTest::newRow(fieldCases[i].field) << i;
    }
    void pendingChange() {
        QFETCH(int, index);
        Photographie p;
        fieldCases[index].set(p);
        QCOMPARE(p.IfPictureChanged(), fieldCases[index].pending);
    }

    // Records belong to one element each: copying into the clipboard or the array shares nothing,
    // and removing an element moves the later pictures down by one index.
    void recordsAreOwnedByTheirElement() {
        // Paths and tags 0 to 6 tie each element to its first position, so moves after a removal
        // can be traced.
        for (int i = 0; i < 7; ++i) {
            Image img;
            img.SrcImageFolder = QString("/p/%1.jpg").arg(i);
            img.ImageData.Tag = i;
            Dizere::Pictures.append(img);
        }
        // The copy of element 0 lands at index 7; giving element 0 a 90° rotation afterwards must
        // leave that copy with no pending change.
        Dizere::Pictures.append(Dizere::Pictures[0]);
        Dizere::Pictures[0].ImageData.Rotation = 90;
        QVERIFY(!Dizere::Pictures.last().ImageData.IfPictureChanged());

        // The clipboard copy keeps `Rotation` 90 after the array's element is reset to 0.
        Dizere::PressePapierChanges = Dizere::Pictures[0];
        Dizere::Pictures[0].ImageData.Rotation = 0;
        QCOMPARE(Dizere::PressePapierChanges.ImageData.Rotation, 90);

        // Removing index 2 moves the old index 5 down to 4; its path and its `Tag` of 5 come along
        // unchanged, since the removal does not renumber tags.
        Dizere::Pictures.removeAt(2);
        QCOMPARE(Dizere::Pictures[4].SrcImageFolder, QString("/p/5.jpg"));
        QCOMPARE(Dizere::Pictures[4].ImageData.Tag, 5);
    }
};

LUMIVANE_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
