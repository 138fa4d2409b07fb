// The control library: the numeric entry's character checks, range warnings and steps, the spin
// field's layout and arrows, and the label and button sizing from their text.
#include "app/ZuvadBasic.h"
#include "controls/CEditNum.h"
#include "controls/CombiEditNumStd.h"
#include "controls/ControlFonts.h"
#include "controls/STText.h"
#include "controls/SpinLayout.h"
#include "controls/TPB.h"
#include "platform/Label.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "platform/UpDownArrows.h"
#include "support/TestMain.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <cmath>

using namespace platform;

namespace {

// A whole number in the entry's integer mode, or a real number in its real mode.
void Start(CEditNum& entry, bool real, double value) {
    // Integer mode comes from the int overload. The cast truncates toward zero, so Start(entry,
    // false, 12.0) sets 12. Every integer row below starts from a whole number.
    if (real)
        entry.SetValue(value);
    else
        entry.SetValue(int(value));
}

// Reads the Text role of the inner field's palette. The range warnings turn this colour red, and
// an accepted change brings it back to the application's colour.
QColor TextColour(const CEditNum& entry) {
    return entry.EF()->palette().color(QPalette::Text);
}

} // namespace

// Each slot builds its own controls. The state shared between slots is only the beep count and the
// language global, and init resets both before every row.
class TestControls : public QObject {
    Q_OBJECT
    int m_beeps = 0;

private slots:
    void initTestCase() {
        // Installed once for the whole run: each beep the controls ask for only adds to m_beeps,
        // so refusals and warnings can be counted.
        hooks().beep = [this] { ++m_beeps; };
    }
    void init() {
        m_beeps = 0;
        // Language 0 gives the English texts the other slots expect. rangeWarnings changes this
        // global per row, so it is put back before each row.
        ZuvadBasic::Langage = 0;
    }

    // A pasted or typed text keeps everything before its first refused character and loses only
    // that one; a refused change beeps and keeps the value.
    void characterChecks_data() {
        QTest::addColumn<bool>("real");
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("cursor"); // -1: not checked
        QTest::addColumn<int>("beeps");
        QTest::addColumn<double>("value");
        // Traced: in "12a" the 'a' at index 2 is refused, the text keeps "12", the cursor lands
        // where the 'a' was, at 2, and the value stays 12.
        QTest::newRow("int: letter typed at the end") << false << 12.0 << "12a"
                                                      << "12" << 2 << 1 << 12.0;
        // In "1a2b" only the 'a' at index 1 is dropped, leaving "12b" with the cursor at 1. The
        // later 'b' survives the pass, and the value is still the starting 0.
        QTest::newRow("int: only the first refused goes") << false << 0.0 << "1a2b"
                                                          << "12b" << 1 << 1 << 0.0;
        QTest::newRow("int: signed digits") << false << 0.0 << "-42"
                                            << "-42" << -1 << 0 << -42.0;
        // A lone sign is kept as text without a beep, and the value reads 0, although the start
        // was 5.
        QTest::newRow("int: lone sign") << false << 5.0 << "+"
                                        << "+" << -1 << 0 << 0.0;
        // A sign is accepted only first: in "4-2" the '-' at index 1 goes.
        QTest::newRow("int: sign after digits") << false << 0.0 << "4-2"
                                                << "42" << 1 << 1 << 0.0;
        // Integer mode refuses the decimal point like any other character.
        QTest::newRow("int: decimal point") << false << 0.0 << "1.5"
                                            << "15" << 1 << 1 << 0.0;
        QTest::newRow("real: -.5") << true << 1.0 << "-.5"
                                   << "-.5" << -1 << 0 << -0.5;
        // Both '.' and ',' serve as the decimal separator, so "1,5" reads as 1.5.
        QTest::newRow("real: decimal comma") << true << 1.0 << "1,5"
                                             << "1,5" << -1 << 0 << 1.5;
        // An exponent marker with nothing after it stays as text, and the value is the mantissa,
        // 2.
        QTest::newRow("real: open exponent") << true << 1.0 << "2e"
                                             << "2e" << -1 << 0 << 2.0;
        QTest::newRow("real: 1.e-3") << true << 1.0 << "1.e-3"
                                     << "1.e-3" << -1 << 0 << 0.001;
        // An exponent marker needs a mantissa before it: "e5" loses the 'e' at index 0, and the
        // value keeps the start, 1.
        QTest::newRow("real: e first") << true << 1.0 << "e5"
                                       << "5" << 0 << 1 << 1.0;
        // In "1.2.3" the second separator, at index 3, is refused, giving "1.23" with the cursor
        // at 3.
        QTest::newRow("real: two separators") << true << 1.0 << "1.2.3"
                                              << "1.23" << 3 << 1 << 1.0;
        // No separator is allowed after the exponent marker: "1e2.5" loses the '.' at index 3.
        QTest::newRow("real: separator in exponent") << true << 1.0 << "1e2.5"
                                                     << "1e25" << 3 << 1 << 1.0;
        // A sign after a digit is refused outside an exponent, so "5-" becomes "5".
        QTest::newRow("real: trailing sign") << true << 1.0 << "5-"
                                             << "5" << 1 << 1 << 1.0;
    }
    void characterChecks() {
        QFETCH(bool, real);
        QFETCH(double, start);
        QFETCH(QString, input);
        QFETCH(QString, shown);
        QFETCH(int, cursor);
        QFETCH(int, beeps);
        QFETCH(double, value);
        // A fresh entry per row. Start fixes the mode before setText feeds the whole input through
        // the character checks.
        CEditNum entry;
        Start(entry, real, start);
        entry.EF()->setText(input);
        QCOMPARE(entry.EF()->text(), shown);
        // A cursor of -1 skips this check, for the rows whose text is kept whole.
        if (cursor >= 0) QCOMPARE(entry.EF()->cursorPosition(), cursor);
        QCOMPARE(m_beeps, beeps);
        // The values are compared within 1e-12 because real rows yield parsed doubles such as
        // 0.001.
        QVERIFY(std::abs(entry.GetValue() - value) < 1e-12);
    }

    // One box per change at most, the minimum tested first; the text stays, red, and the value
    // stays the last accepted one.
    void rangeWarnings_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("hasMin");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<bool>("hasMax");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        // With minimum 10 and no maximum, "5" fails the minimum test.
        QTest::newRow("below the minimum") << 0 << true << 10 << false << 0 << "5"
                                           << "The value (5) is less than the minimum allowed (10)";
        // A lone '-' counts as 0 in the message, which is below a minimum of 1.
        QTest::newRow("lone minus") << 0 << true << 1 << false << 0 << "-"
                                    << "The value (0) is less than the minimum allowed (1)";
        // The message reports 123, read up to the 'x', and the shown text is expected to stay
        // "123x" as set.
        QTest::newRow("above, pass ends before the x")
            << 0 << false << 0 << true << 99 << "123x"
            << "The value (123) is greater than the maximum allowed (99)";
        // Language 1 gives the French text. Both limits are set, but 5 fails the minimum, which is
        // tested first, so only one box appears.
        QTest::newRow("French") << 1 << true << 10 << true << 20 << "5"
                                << QString::fromUtf8(
                                       "La valeur (5) est inférieure au minimum permis (10)");
        // Language 2 expects only the two numbers and the closing parenthesis, with no wording
        // around them.
        QTest::newRow("no language texts") << 2 << true << 10 << false << 0 << "5"
                                           << "510)";
    }
    void rangeWarnings() {
        QFETCH(int, language);
        QFETCH(bool, hasMin);
        QFETCH(int, minimum);
        QFETCH(bool, hasMax);
        QFETCH(int, maximum);
        QFETCH(QString, input);
        QFETCH(QString, message);
        // Set before the entry exists and before the text changes, so the message is built in this
        // row's language.
        ZuvadBasic::Langage = language;
        CEditNum entry;
        // 15 lies inside every row's range, so it is the last accepted value, which must survive
        // the warning.
        entry.SetValue(15);
        if (hasMin) entry.SetMinValue(minimum);
        if (hasMax) entry.SetMaxValue(maximum);
        // The spy is attached after the setup, so it counts only changes caused by the input. A
        // refused value must emit nothing.
        QSignalSpy changed(&entry, &CEditNum::ValueChanged);
        ModalScript script;
        // One scripted OK answer for the one box expected per change. done() checks that the
        // answer was used.
        script.expectMessage(AnswerOk);
        entry.EF()->setText(input);
        QVERIFY(script.done());
        QCOMPARE(script.requests().at(0).text, message);
        // A warning: the caution icon and the program's warning title.
        QCOMPARE(script.requests().at(0).code, int(MsgCautionOk));
        QCOMPARE(script.requests().at(0).title, ZuvadBasic::Warning + " !");
        QCOMPARE(entry.EF()->text(), input);
        QCOMPARE(TextColour(entry), QColor(255, 0, 0));
        QCOMPARE(entry.GetValue(), 15.0);
        QCOMPARE(changed.count(), 0);
        // The warning also beeps, exactly once.
        QCOMPARE(m_beeps, 1);
    }

    // After a warning the next change in range is accepted in the system's colour; a change to
    // the value last reported raises nothing; the empty text is 0 whatever the minimum.
    void acceptedChangesReportOnce() {
        CEditNum entry;
        entry.SetValue(0);
        // Value 0 with minimum 10: the first change, to "5", raises a warning, which the scoped
        // script answers.
        entry.SetMinValue(10);
        QSignalSpy changed(&entry, &CEditNum::ValueChanged);
        {
            ModalScript script;
            script.expectMessage(AnswerOk);
            entry.EF()->setText("5");
            QVERIFY(script.done());
        }
        entry.EF()->setText("50");
        // Once a change is in range, the text returns to the application palette's text colour.
        QCOMPARE(TextColour(entry), QApplication::palette().color(QPalette::Text));
        QCOMPARE(entry.GetValue(), 50.0);
        // "050" parses to 50, the value already reported, so the spy stays at one signal.
        entry.EF()->setText("050");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toDouble(), 50.0);
        // The empty text reads 0 and is reported as a second change, although it is below the
        // minimum of 10.
        entry.EF()->setText("");
        QCOMPARE(entry.GetValue(), 0.0);
        QCOMPARE(changed.count(), 2);

        // A new entry reports its first accepted value, 0 included.
        CEditNum fresh;
        fresh.SetValue(7);
        QSignalSpy first(&fresh, &CEditNum::ValueChanged);
        // 7 came from SetValue, not from a reported change, so the change to 0 is this entry's
        // first signal.
        fresh.EF()->setText("0");
        QCOMPARE(first.count(), 1);
    }

    void steps_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("warnings");
        // Step 0 leaves the number alone but still rewrites the text in plain form: "007" becomes
        // "7".
        QTest::newRow("step 0 rewrites 007") << "007" << 0 << 0 << 100 << 1 << "7" << 0;
        // 7 + 5 = 12, inside 0..100.
        QTest::newRow("up") << "7" << 5 << 0 << 100 << 1 << "12" << 0;
        // 3 - 5 = -2 is clamped to the minimum, 0, with no warning.
        QTest::newRow("down to the minimum") << "3" << 5 << 0 << 100 << -1 << "0" << 0;
        // 100 + 1 is held at the maximum, 100.
        QTest::newRow("up at the maximum") << "100" << 1 << 0 << 100 << 1 << "100" << 0;
        // With the minimum 20 above the maximum 10, 5 + 1 = 6 ends at 20, after one warning box.
        QTest::newRow("minimum above maximum") << "5" << 1 << 20 << 10 << 1 << "20" << 1;
    }
    void steps() {
        QFETCH(QString, text);
        QFETCH(int, step);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, direction);
        QFETCH(QString, shown);
        QFETCH(int, warnings);
        CEditNum entry;
        entry.SetValue(0);
        entry.EF()->setText(text);
        // The text is set before the limits, so only the step itself can raise a warning.
        entry.SetMinValue(minimum);
        entry.SetMaxValue(maximum);
        entry.SetStep(-step); // the step is taken without its sign
        ModalScript script;
        // Exactly `warnings` OK answers are scripted, and done() checks that they were all
        // consumed.
        for (int k = 0; k < warnings; ++k)
            script.expectMessage(AnswerOk);
        direction > 0 ? entry.Increase() : entry.Decrease();
        QVERIFY(script.done());
        QCOMPARE(entry.EF()->text(), shown);
        // The value must match the rewritten text, so text and value move together.
        QCOMPARE(entry.GetValue(), shown.toDouble());
    }

    void entrySizing() {
        CEditNum entry;
        // Dizere(0, 80) makes the field 80 wide and 1.5 text lines high, placed at Margin 5. The
        // entry adds 5 on each side, hence +10 on both axes.
        entry.Dizere(0, 80);
        QCOMPARE(entry.Margin, 5);
        QCOMPARE(entry.EF()->geometry().topLeft(), QPoint(5, 5));
        QCOMPARE(entry.EF()->width(), 80);
        QCOMPARE(entry.EF()->height(), ToInt32(1.5 * ControlFonts::TextHeight(entry.EF()->font())));
        QCOMPARE(entry.size(), entry.EF()->size() + QSize(10, 10));
    }

    // The worked examples of the layout, with margin 3 and arrows of 11 by 23.
    void spinLayout_data() {
        QTest::addColumn<int>("leg");
        QTest::addColumn<int>("side");
        QTest::addColumn<QSize>("caption");
        QTest::addColumn<QSize>("entry");
        QTest::addColumn<QPoint>("captionAt");
        QTest::addColumn<QPoint>("entryAt");
        QTest::addColumn<QPoint>("arrowsAt");
        QTest::addColumn<QSize>("field");
        // Traced: the entry is at 4. The arrows follow it at 4 + 40 = 44 and are centred at 4 +
        // (31 - 23) / 2 = 8. The caption sits just below the entry, at 4 + 31 = 35.
        QTest::newRow("below, right") << 3 << 0 << QSize(8, 16) << QSize(40, 31) << QPoint(27, 35)
                                      << QPoint(4, 4) << QPoint(44, 8) << QSize(71, 56);
        // Arrows on the left start at 7, and the entry follows at 7 + 11 + 3 = 21. The caption
        // keeps the same place.
        QTest::newRow("below, left") << 3 << 1 << QSize(8, 16) << QSize(40, 31) << QPoint(27, 35)
                                     << QPoint(21, 4) << QPoint(7, 8) << QSize(71, 56);
        // The caption comes first, at 4,4. The entry is under it at y 4 + 22 = 26, and the arrows
        // are at 7 + 60 = 67, y 26 + (43 - 23) / 2 = 36.
        QTest::newRow("above, wide caption")
            << 0 << 0 << QSize(80, 22) << QSize(60, 43) << QPoint(4, 4) << QPoint(7, 26)
            << QPoint(67, 36) << QSize(94, 74);
        QTest::newRow("above, wide caption, left")
            << 0 << 1 << QSize(80, 22) << QSize(60, 43) << QPoint(4, 4) << QPoint(21, 26)
            << QPoint(7, 36) << QSize(94, 74);
        // The caption is centred on the entry's height: 4 + (31 - 17) / 2 = 11. The entry is at 44
        // and the arrows at 44 + 40 = 84.
        QTest::newRow("row, caption first")
            << 1 << 0 << QSize(40, 17) << QSize(40, 31) << QPoint(4, 11) << QPoint(44, 4)
            << QPoint(84, 8) << QSize(104, 39);
        // Order: arrows at 7, entry at 21, then the caption at 21 + 40 + 3 = 64.
        QTest::newRow("row, arrows first")
            << 2 << 0 << QSize(40, 17) << QSize(40, 31) << QPoint(64, 11) << QPoint(21, 4)
            << QPoint(7, 8) << QSize(109, 39);
        // With equal heights the caption and the entry share the top, 4.
        QTest::newRow("row, caption and entry equal")
            << 1 << 0 << QSize(40, 31) << QSize(40, 31) << QPoint(4, 4) << QPoint(44, 4)
            << QPoint(84, 8) << QSize(104, 39);
        // Arrangement 4 is not laid out: every part keeps its position from `before`.
        QTest::newRow("unknown arrangement")
            << 4 << 0 << QSize(8, 16) << QSize(40, 31) << QPoint(1, 2) << QPoint(3, 4)
            << QPoint(5, 6) << QSize(7, 8);
        // Side 2 keeps the x values from `before` but still sets the tops and the field height of
        // the "above" layout.
        QTest::newRow("unknown side: tops only")
            << 0 << 2 << QSize(80, 22) << QSize(60, 43) << QPoint(1, 4) << QPoint(3, 26)
            << QPoint(5, 36) << QSize(7, 74);
    }
    void spinLayout() {
        QFETCH(int, leg);
        QFETCH(int, side);
        QFETCH(QSize, caption);
        QFETCH(QSize, entry);
        // Distinct starting points show which coordinates LayOutSpin leaves untouched in the last
        // two rows.
        const SpinParts before{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
        const SpinParts p = LayOutSpin(leg, side, 3, caption, entry, QSize(11, 23), before);
        QTEST(p.caption, "captionAt");
        QTEST(p.entry, "entryAt");
        QTEST(p.arrows, "arrowsAt");
        QTEST(p.field, "field");
    }

    // The arrows step the entry within its limits and the change comes out of the spin field.
    void spinArrows() {
        QWidget window;
        auto* spin = new CombiEditNumStd(&window);
        spin->DispoLeg = 0;
        spin->SetText("Year");
        spin->Dizere(3, 50, QColor(0x7F, 0x7F, 0x7F));
        // 4999 with maximum 5000 and step 1: the first Up reaches 5000, and the second is held
        // there.
        spin->SetValue(4999);
        spin->SetMinValue(1904);
        spin->SetMaxValue(5000);
        spin->SetStep(1);
        // Outline() must return true and leave both the arrows and the entry visible in the
        // window.
        QVERIFY(spin->Outline());
        QVERIFY(spin->ArrowUDC()->isVisibleTo(&window) && spin->EditNumC()->isVisibleTo(&window));
        // The spin field's own signal is spied, so arrow changes are checked as they leave the
        // combined control.
        QSignalSpy changed(spin, &CombiEditNumStd::CValueChanged);
        emit spin->ArrowUDC()->Up();
        QCOMPARE(spin->GetValue(), 5000.0);
        emit spin->ArrowUDC()->Up();
        QCOMPARE(spin->GetValue(), 5000.0);
        // Only the first Up changed the value, so there is only one signal.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toDouble(), 5000.0);
        // 1905, then two Downs: 1904, then held at the minimum. Neither clamp beeps.
        spin->SetValue(1905);
        emit spin->ArrowUDC()->Down();
        emit spin->ArrowUDC()->Down();
        QCOMPARE(spin->GetValue(), 1904.0);
        QCOMPARE(m_beeps, 0);

        // A caption set after the layout resizes the caption only.
        const QSize size = spin->size();
        const QPoint entryAt = spin->EditNumC()->pos();
        // A longer caption after the layout changes neither the field's size nor the entry's
        // place.
        spin->SetText("A much longer caption than before");
        QCOMPARE(spin->size(), size);
        QCOMPARE(spin->EditNumC()->pos(), entryAt);
    }

    void labelSizing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("margin");
        QTest::newRow("plain") << "Sunday, March 2, 2014" << false << 0;
        QTest::newRow("bold") << "Sunday, March 2, 2014" << true << 0;
        QTest::newRow("margin 5") << "Sunday, March 2, 2014" << false << 5;
    }
    void labelSizing() {
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(int, margin);
        STText label;
        // Before any setter, a new label is 147 by 20 with no margin, and its text part is 135 by
        // 20 at the origin.
        QCOMPARE(label.size(), QSize(147, 20));
        QCOMPARE(label.ST()->geometry(), QRect(0, 0, 135, 20));
        QCOMPARE(label.Margin(), 0);
        label.SetTextBold(bold);
        label.SetTextMargin(margin);
        label.SetText(text);
        const QFont f = label.ST()->font();
        const int h = ControlFonts::TextHeight(f);
        // Bold adds 0.3 of the text height to the string width. For a height of 20 that adds 6
        // pixels before WholePixels turns the sum into pixels.
        const double w = ControlFonts::StringWidth(f, text) + (bold ? 0.3 * h : 0.0);
        // The text part sits at (margin, margin), and the label adds the margin on all four sides.
        QCOMPARE(label.ST()->geometry(), QRect(margin, margin, ControlFonts::WholePixels(w), h));
        QCOMPARE(label.size(), QSize(ControlFonts::WholePixels(w) + 2 * margin, h + 2 * margin));

        // Styles and ReSetText show at once but leave the sizes to the next SetText.
        const QSize size = label.size();
        // SetTextSize and ReSetText change what is shown but not the geometry: the label keeps its
        // size until the next SetText.
        label.SetTextSize(24);
        label.ReSetText(text + text);
        QCOMPARE(label.size(), size);
        // An empty text gives a text part of width 0 that keeps the height h measured before
        // SetTextSize(24), so the label shrinks to its margins.
        label.SetText(QString());
        QCOMPARE(label.ST()->width(), 0);
        QCOMPARE(label.ST()->height(), h);
        QCOMPARE(label.size(), QSize(2 * margin, h + 2 * margin));
    }

    void buttonSizing_data() {
        QTest::addColumn<int>("lower"); // offsets from the unbounded width; none when both 0
        QTest::addColumn<int>("upper");
        QTest::addColumn<int>("widthOffset");
        QTest::newRow("no bounds") << 0 << 0 << 0;
        // Bounds w+10..w+100: the unbounded width w is below the lower bound, so the result is
        // w+10.
        QTest::newRow("lower bound wins") << 10 << 100 << 10;
        // Bounds w-100..w-10: w is above the upper bound, so the result is w-10.
        QTest::newRow("upper bound wins") << -100 << -10 << -10;
        // Crossed bounds, w+20 and w-5: the expected width is the upper bound, w-5.
        QTest::newRow("crossed: upper wins") << 20 << -5 << -5;
    }
    void buttonSizing() {
        QFETCH(int, lower);
        QFETCH(int, upper);
        QFETCH(int, widthOffset);
        QWidget window;
        auto* button = new TPB(&window);
        // The height of 20 set here is replaced by SetText with h.
        button->resize(button->width(), 20);
        const QString caption = "Changing modification date";
        const QFont f = button->font();
        // The height is the caption wrapped at 1000 pixels plus 4. The width is the one-line width
        // plus twice that height, for example 150 + 2 × 20 = 190 when h is 20.
        const int h = ControlFonts::WrappedHeight(f, caption, 1000) + 4;
        const int w = ControlFonts::WholePixels(ControlFonts::StringWidth(f, caption) + 2.0 * h);
        if (lower == 0 && upper == 0)
            button->SetText(caption);
        else
            button->SetText(caption, w + lower, w + upper);
        QCOMPARE(button->size(), QSize(w + widthOffset, h));

        const QSize size = button->size();
        // ResetText and SetTextFont, unlike SetText, keep the button's size.
        button->ResetText(caption + caption);
        TFont big;
        big.Init();
        big.Size = 30;
        button->SetTextFont(big);
        QCOMPARE(button->size(), size);
    }

    // A caption wider than 1000 pixels wraps for its height but keeps its one-line width.
    void longButtonCaption() {
        QWidget window;
        auto* button = new TPB(&window);
        QString caption;
        // Words are added until the one-line width reaches 2500, past the 1000-pixel wrap width,
        // so the caption wraps onto at least three lines.
        while (ControlFonts::StringWidth(button->font(), caption) < 2500)
            caption += "word ";
        caption = caption.trimmed();
        button->SetText(caption);
        const int line = ControlFonts::TextHeight(button->font());
        // The height minus the 4-pixel padding must hold at least three text lines.
        QVERIFY(button->height() - 4 >= 3 * line);
        // The width ignores the wrapping: it is the one-line width plus twice the final height,
        // the same rule as in buttonSizing.
        QCOMPARE(button->width(),
                 ControlFonts::WholePixels(ControlFonts::StringWidth(button->font(), caption) +
                                           2.0 * button->height()));
    }
};

// The moc include after this line is needed because TestControls is declared with Q_OBJECT in this
// .cpp file.
LUMIVANE_TEST_MAIN(TestControls)
#include "tst_controls.moc"
