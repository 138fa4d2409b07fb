/*
 * Checks that a window's controls show their texts whole, measured in a font loaded from two fixed
 * files so widths match across machines. CutTexts walks every descendant of the window, skips
 * those in other windows, hidden ones and Qt's own inner widgets, and asks NeededRoom what room
 * each control's text needs. It reports one line for each shortfall in width or height, and one
 * for the first step up the parent chain that sticks out of its parent. ShownHelpTag raises a
 * tooltip by sending a help event, reads the shown tip label back and hides it again.
 */
#include "support/TextFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>

namespace testsupport {

bool UseFixedFont(int pointSize) {
    const char* const files[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
    QString family;
    // Both files must load. If either fails, false is returned before any font is set. Otherwise
    // family ends as the last file's family.
    for (const char* file : files) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        if (id < 0) return false;
        family = QFontDatabase::applicationFontFamilies(id).value(0);
    }
    if (family.isEmpty()) return false;
    QFont font(family, pointSize);
    // Hinting may round advances differently from one machine's settings to another's.
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
    // True only when the application's resolved font is the loaded family, so a machine that
    // substitutes another font fails here instead of measuring in the wrong font.
    return QFontInfo(QApplication::font()).family() == family;
}

namespace {

// A label for reports: the window's object name, then the control's object name, or its class name
// when it has none.
QString Path(const QWidget* window, const QWidget* control) {
    return window->objectName() + "/" +
           (control->objectName().isEmpty() ? control->metaObject()->className()
                                            : control->objectName());
}

// What a label shows: rich text as its plain words, without the line breaks that end it (the
// labels' texts start at the top, so a closing break shows nothing).
QString ShownText(const QLabel* label) {
    QString text = label->text();
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument doc;
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    while (text.endsWith('\n'))
        text.chop(1);
    return text;
}

// The room the text needs inside the control, or an empty size when nothing is to be checked.
QSize NeededRoom(const QWidget* w) {
    // Each branch measures with the control's own font and style. It returns an empty size when
    // the control has no text, or when its text is not drawn as text (a pixmap label, an icon tool
    // button, a hidden echo).
    const QFontMetrics fm(w->font());
    const QStyle* style = w->style();
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        const QString text = ShownText(label);
        if (text.isEmpty() || !label->pixmap().isNull()) return {};
        const QMargins m = label->contentsMargins();
        const int extra = 2 * label->margin();
        if (label->wordWrap()) {
            // Wrapped text is fitted into the width left after margins. A 200-pixel label with
            // 4-pixel contents margins on each side and margin 2 leaves 200 - 8 - 4 = 188. The
            // 100000 height keeps the rectangle from capping the text's height. The label's own
            // width is returned, so only its height can fall short.
            const int room = label->width() - m.left() - m.right() - extra;
            const QRect r = fm.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, text);
            return {label->width(), r.height() + m.top() + m.bottom() + extra};
        }
        const QSize s = fm.size(0, text);
        return {s.width() + m.left() + m.right() + extra,
                s.height() + m.top() + m.bottom() + extra};
    }
    if (auto* box = qobject_cast<const QCheckBox*>(w)) {
        if (box->text().isEmpty()) return {};
        // The size hint's width takes in the indicator and its spacing; the height is one line.
        return {box->sizeHint().width(), fm.height()};
    }
    if (auto* radio = qobject_cast<const QRadioButton*>(w)) {
        if (radio->text().isEmpty()) return {};
        return {radio->sizeHint().width(), fm.height()};
    }
    if (auto* button = qobject_cast<const QPushButton*>(w)) {
        if (button->text().isEmpty()) return {};
        // The style's own minimum width of a push button is no part of its text.
        QStyleOptionButton opt;
        opt.initFrom(button);
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, button);
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &opt, button);
        // With TextShowMnemonic a mnemonic ampersand takes no width.
        const int text = fm.size(Qt::TextShowMnemonic, button->text()).width();
        return {text + 2 * frame + margin, fm.height()};
    }
    if (auto* tool = qobject_cast<const QToolButton*>(w)) {
        if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly ||
            !tool->icon().isNull())
            return {};
        return {fm.size(Qt::TextShowMnemonic, tool->text()).width() + 4, fm.height()};
    }
    if (auto* field = qobject_cast<const QLineEdit*>(w)) {
        // Password and no-echo fields don't show their text, so they are left out.
        if (field->text().isEmpty() || field->echoMode() != QLineEdit::Normal) return {};
        QStyleOptionFrame opt;
        opt.initFrom(field);
        const int frame =
            field->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, field) : 0;
        const QMargins m = field->textMargins();
        // QLineEdit keeps 2 pixels on each side of its text.
        return {fm.horizontalAdvance(field->text()) + 2 * frame + 4 + m.left() + m.right(),
                fm.height()};
    }
    if (auto* popup = qobject_cast<const QComboBox*>(w)) {
        if (popup->count() == 0) return {};
        // Measured from its entries now: the popup's own size hint keeps its first entries'.
        int widest = 0;
        for (int i = 0; i < popup->count(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(popup->itemText(i)));
        QStyleOptionComboBox opt;
        opt.initFrom(popup);
        opt.editable = popup->isEditable();
        // The style adds its frame and arrow around the widest entry.
        const QSize room =
            style->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(widest, fm.height()), popup);
        return {room.width(), fm.height()};
    }
    if (auto* group = qobject_cast<const QGroupBox*>(w)) {
        if (group->title().isEmpty()) return {};
        QStyleOptionGroupBox opt;
        opt.initFrom(group);
        opt.text = group->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        opt.textAlignment = group->alignment();
        const QRect title =
            style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
        // The title's right edge plus one is the width the box needs from its own left. A height
        // of 0 means the box's height is never found short.
        return {title.right() + 1, 0};
    }
    return {};
}

bool InsideInternals(const QWidget* w, const QWidget* window) {
    // Widgets below a combo box, or named with "qt_" or below such a widget, are Qt's own workings
    // and are not checked.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || p->objectName().startsWith("qt_")) return true;
    return w->objectName().startsWith("qt_");
}

} // namespace

QStringList CutTexts(const QWidget* window) {
    QStringList cut;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // A window of its own (the palette over the main window) is not this window's.
        if (w->window() != window || !w->isVisibleTo(window) || InsideInternals(w, window))
            continue;
        const QSize need = NeededRoom(w);
        // Only a result with no positive width is skipped. A group box's (w, 0) is empty yet
        // passes, so its width is still compared.
        if (need.isEmpty() && need.width() <= 0) continue;
        if (need.width() > w->width())
            cut << QString("%1: needs %2 wide, has %3 (%4)")
                       .arg(Path(window, w))
                       .arg(need.width())
                       .arg(w->width())
                       .arg(w->property("text").toString());
        if (need.height() > w->height())
            cut << QString("%1: needs %2 high, has %3")
                       .arg(Path(window, w))
                       .arg(need.height())
                       .arg(w->height());
        // Climbs from the control to the window, comparing each step's geometry with its parent's
        // rectangle. Only the first step that sticks out is reported, so a control gives at most
        // one such line. Controls skipped above never reach this check.
        for (const QWidget* c = w; c != window; c = c->parentWidget()) {
            const QWidget* parent = c->parentWidget();
            if (parent->rect().contains(c->geometry())) continue;
            cut << QString("%1: reaches past the edge of %2 (%3,%4 %5x%6 in %7x%8)")
                       .arg(Path(window, w), Path(window, parent))
                       .arg(c->x())
                       .arg(c->y())
                       .arg(c->width())
                       .arg(c->height())
                       .arg(parent->width())
                       .arg(parent->height());
            break;
        }
    }
    return cut;
}

QString ShownHelpTag(QWidget* widget) {
    const QPoint at = widget->rect().center();
    // A tooltip event at the widget's centre asks the widget to show its tip, as a resting mouse
    // would.
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    if (!QToolTip::isVisible()) return {};
    // The tip shown now: one still fading out may be there beside it.
    QString shown;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        const auto* tip = qobject_cast<const QLabel*>(w);
        // Qt's tip label is matched by its object name and by the text the tip shows now. When
        // several labels match, the last one found wins.
        if (tip && tip->objectName() == "qtooltip_label" && tip->isVisible() &&
            tip->text() == QToolTip::text())
            shown = ShownText(tip).remove(QChar(0x2060));
    }
    QToolTip::hideText();
    return shown;
}

} // namespace testsupport
