/*
 * Tests the numeric edit field. Every text written into it, by code or by keys, is checked against
 * the integer and limit rules: a refused text brings back the last accepted one, and an
 * out-of-range one is brought to the limit and written in the field's pattern, with a warning box
 * answered through ModalScript. Each write, including the check's own write-back, raises
 * ValueChange. The other cases cover InitField showing the value without a change, CanChange
 * turning the check off, SilentMode clamping without a box, and focus selecting the text.
 */
#include "app/EditNum.h"
#include "app/ZuvadBasic.h"
#include "platform/ModalScript.h"
#include "support/TestMain.h"

#include <QFocusEvent>

using namespace platform;

namespace {

// The print-size field as the main window sets it up.
void setUpPrintSize(EditNum& field) {
    // Limits 0 to 5000, integers only, pattern "###". InitField comes last, so the value shows as
    // "142" and becomes LastOkStr without raising ValueChange.
    field.Value = 142.0;
    field.HasMinimum = true;
    field.MinValue = 0.0;
    field.HasMaximum = true;
    field.MaxValue = 5000.0;
    field.OnlyInteger = true;
    field.formatStr = "###";
    field.InitField();
}

// values keeps Value as each ValueChange handler saw it, so a test can check that the last signal
// already carried the final value.
struct Changes {
    int count = 0;
    QList<double> values; // Value as each handler saw it
};

void watch(EditNum& field, Changes& changes) {
    // The handler captures field and changes by reference, so both must exist whenever the field
    // emits.
    QObject::connect(&field, &EditNum::ValueChange, [&] {
        ++changes.count;
        changes.values.append(field.Value);
    });
}

} // namespace

class TestEditNum : public QObject {
    Q_OBJECT
private slots:
    // English is set once for the whole run, so the expected warning texts and titles compare as
    // written.
    void initTestCase() {
        ZuvadBasic::Langage = 0;
        ZuvadBasic::SetLangage();
    }

    void everyWriteIsChecked_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("changes");
        // A warning names the limit as the pattern writes it: with "###" these are 5000 and 0.
        const char* less = "This value should be less than 5000";
        const char* greater = "This value should be greater than 0";
        struct Row {
            const char* name;
            const char* written;
            const char* text;
            double value;
            const char* warning;
            int changes; // a text written back by the check raises its own change
        };
        // Example: "5001" is above 5000, so the text becomes "5000" with the "less" warning. That
        // is two changes: one for "5001" written and one for "5000" written back.
        const Row rows[] = {
            // Refused: the last accepted text comes back.
            {"empty", "", "142", 142.0, "", 2},
            {"minus sign", "-", "142", 142.0, "", 2},
            {"point", ".", "142", 142.0, "", 2},
            {"letter", "a", "142", 142.0, "", 2},
            {"fraction", "12.5", "142", 142.0, "", 2},
            {"decimal comma", "12,5", "142", 142.0, "", 2},
            // Accepted as written; a limit itself passes without a box.
            {"inside", "300", "300", 300.0, "", 1},
            {"at maximum", "5000", "5000", 5000.0, "", 1},
            {"at minimum", "0", "0", 0.0, "", 1},
            // Brought to a limit, written in the pattern.
            {"above maximum", "5001", "5000", 5000.0, less, 2},
            {"below minimum", "-1", "0", 0.0, greater, 2},
            {"huge", "1e20", "5000", 5000.0, less, 2},
            {"huge negative", "-1e20", "0", 0.0, greater, 2},
        };
        for (const Row& r : rows)
            QTest::newRow(r.name) << QString(r.written) << QString(r.text) << r.value
                                  << QString(r.warning) << r.changes;
    }
    void everyWriteIsChecked() {
        QFETCH(QString, written);
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(QString, warning);
        QFETCH(int, changes);
        EditNum field;
        setUpPrintSize(field);
        Changes seen;
        watch(field, seen);
        ModalScript script;
        // An answer is scripted only for the rows that clamp. Refused and accepted rows expect no
        // box.
        if (!warning.isEmpty()) script.expectMessage(AnswerOk);

        field.setText(written);

        QVERIFY(script.done());
        if (!warning.isEmpty()) {
            QCOMPARE(script.requests().at(0).text, warning);
            QCOMPARE(script.requests().at(0).title, QString("Warning!"));
            QCOMPARE(script.requests().at(0).code, 48);
        }
        QCOMPARE(field.text(), text);
        QCOMPARE(field.LastOkStr, text);
        QCOMPARE(field.Value, value);
        QCOMPARE(seen.count, changes);
        // The last handler must already see the corrected Value, so the write-back's signal comes
        // after Value is set.
        QCOMPARE(seen.values.last(), value);
    }

    // Each key is checked as typed. "5", "50" and "500" pass. The next "0" gives 5000, which
    // equals the maximum and shows no box. Only the last "1", making 50001, brings the single box
    // and the clamp to 5000.
    void typingPastTheMaximumWarnsAtThatKey() {
        EditNum field;
        setUpPrintSize(field);
        field.selectAll();
        ModalScript script;
        QTest::keyClicks(&field, "500");
        QVERIFY(script.requests().isEmpty());
        script.expectMessage(AnswerOk);
        QTest::keyClicks(&field, "01");
        QVERIFY(script.done());
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(field.text(), QString("5000"));
        QCOMPARE(field.Value, 5000.0);
    }

    // Backspace over the whole selection leaves an empty text, which is refused like the "empty"
    // row, so "250" comes back.
    void deletingEverythingBringsTheLastTextBack() {
        EditNum field;
        setUpPrintSize(field);
        field.setText("250");
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), QString("250"));
        QCOMPARE(field.Value, 250.0);
    }

    // No answer is scripted: "5001" becomes 5000 and "-3" becomes 0 without any box.
    void silentModeClampsWithoutBox() {
        EditNum field;
        setUpPrintSize(field);
        field.SilentMode = true;
        ModalScript script;
        field.setText("5001");
        field.setText("-3");
        QVERIFY(script.done());
        QCOMPARE(field.text(), QString("0"));
        QCOMPARE(field.Value, 0.0);
    }

    // With CanChange off, any text stays as written. Value and LastOkStr keep the set-up's 142,
    // and no ValueChange is raised.
    void uncheckedFieldTakesAnything() {
        EditNum field;
        setUpPrintSize(field);
        Changes seen;
        watch(field, seen);
        field.CanChange = false;
        ModalScript script;
        field.setText("abc");
        field.setText("9999");
        QVERIFY(script.done());
        QCOMPARE(field.text(), QString("9999"));
        QCOMPARE(field.Value, 142.0);
        QCOMPARE(field.LastOkStr, QString("142"));
        QCOMPARE(seen.count, 0);
    }

    // Zero with "###" still shows "0", not an empty text. "####.00" always shows two decimals.
    void initFieldShowsValueQuietly_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::newRow("print size") << 142.0 << QString("###") << QString("142");
        QTest::newRow("zero is never empty") << 0.0 << QString("###") << QString("0");
        QTest::newRow("calibration") << 109.0 << QString("####.00") << QString("109.00");
    }
    void initFieldShowsValueQuietly() {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        EditNum field;
        // The unchecked design text is replaced by InitField, which also turns CanChange on.
        field.setText("80"); // the design text, unchecked
        Changes seen;
        watch(field, seen);
        field.Value = value;
        field.formatStr = pattern;
        field.InitField();
        QVERIFY(field.CanChange);
        QCOMPARE(field.text(), text);
        QCOMPARE(field.LastOkStr, text);
        QCOMPARE(seen.count, 0);
    }

    // OnlyInteger is not set here, so "12.25" is accepted as written. "1000.5" is clamped, and
    // both the warning and the text write the limit with three decimals.
    void decimalFieldWritesLimitInItsPattern() {
        EditNum field;
        field.Value = 109.0;
        field.HasMinimum = true;
        field.HasMaximum = true;
        field.MaxValue = 1000.0;
        field.formatStr = "####.000";
        field.InitField();
        field.setText("12.25");
        QCOMPARE(field.Value, 12.25);
        ModalScript script;
        script.expectMessage(AnswerOk);
        field.setText("1000.5");
        QVERIFY(script.done());
        QCOMPARE(script.requests().at(0).text, QString("This value should be less than 1000.000"));
        QCOMPARE(field.text(), QString("1000.000"));
        QCOMPARE(field.Value, 1000.0);
    }

    // The cursor is moved first, so the full selection can only come from the focus-in event.
    void focusSelectsAllText() {
        EditNum field;
        setUpPrintSize(field);
        field.setCursorPosition(1);
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(&field, &focus);
        QCOMPARE(field.selectedText(), QString("142"));
    }
};

// The included moc file holds the meta-object code that Q_OBJECT needs for the slots declared in
// this .cpp.
LUMIVANE_TEST_MAIN(TestEditNum)
#include "tst_editnum.moc"
