/*
 * Makes the controls of a window hold their texts whole each time it is shown, and undoes that
 * before the next fit. A FitOnShow filter, installed once by KeepTextsWhole, first puts every
 * control back to its design geometry and font (UnfitTexts). After the show it measures each
 * control's need (TextRoom) and tries three steps in order: growing into the free room of its row,
 * stepping the font down, and finally taking the room and growing its parents and the window
 * (FitTexts). Every change first stores the design value in a dynamic property, only when none is
 * stored yet, so one UnfitTexts undoes any number of changes.
 */
#include "platform/TextFit.h"

#include "platform/BreakingLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Kept from the window's and the neighbours' edges when a control grows into free room.
constexpr int EdgeGap = 4;
constexpr int NeighbourGap = 4;
constexpr double SmallestFontShare = 0.8;

// Names of the dynamic properties that hold each control's design geometry and font, the window's
// design size, and the growth chosen for it; the last also marks a window as already set up.
const char* const PlacedGeometry = "textFitPlacedGeometry";
const char* const PlacedFont = "textFitPlacedFont";
const char* const PlacedWindowSize = "textFitPlacedSize";
const char* const Growth = "textFitGrowth";

// Runs before the window's own show handler (its design places back) and after it (its texts
// fitted): Qt tells a widget's parent that it was shown once its own show event is done.
class FitOnShow : public QObject {
public:
    using QObject::QObject;
    // Returns false so that both show events still reach the window's own handlers.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) UnfitTexts(window);
        if (event->type() == QEvent::ShowToParent)
            FitTexts(window, WindowGrowth(window->property(Growth).toInt()));
        return false;
    }
};

// Plain text of a label as it is shown: rich text is laid out with the label's font and flattened,
// so tags take no room in the measure.
QString LabelText(const QLabel* label) {
    QString text = label->text();
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    // A closing line break shows nothing: the labels' texts start at the top.
    while (text.endsWith('\n'))
        text.chop(1);
    return text;
}

enum class Side { Right, Left, Both };

// Picks the side a control grows to from its alignment. Push buttons always count as centred and
// grow both ways; anything neither centred nor right-aligned grows to the right.
Side GrowthSide(const QWidget* w) {
    Qt::Alignment align = Qt::AlignLeft;
    if (auto* label = qobject_cast<const QLabel*>(w))
        align = label->alignment();
    else if (auto* field = qobject_cast<const QLineEdit*>(w))
        align = field->alignment();
    else if (qobject_cast<const QPushButton*>(w))
        align = Qt::AlignHCenter;
    if (align & Qt::AlignHCenter) return Side::Both;
    if (align & Qt::AlignRight) return Side::Left;
    return Side::Right;
}

// True for Qt's own helper widgets, named with "qt_", and for anything inside a combo box. The
// walk stops at the window, and a combo box counts only as a parent, never as w itself.
bool IsInternal(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
        if (p->objectName().startsWith(QLatin1String("qt_"))) return true;
        if (p != w && qobject_cast<const QComboBox*>(p)) return true;
    }
    return false;
}

// Stores the geometry and font only when none is stored yet, so the value kept is the design one,
// not one from an earlier step of this fit.
void Remember(QWidget* w) {
    if (!w->property(PlacedGeometry).isValid()) w->setProperty(PlacedGeometry, w->geometry());
    if (!w->property(PlacedFont).isValid()) w->setProperty(PlacedFont, w->font());
}

bool IsFixedSize(const QWidget* window) {
    return window->minimumSize() == window->maximumSize();
}

// The window's design size is stored before the first change. A fixed-size window needs
// setFixedSize, since resize stays clamped to its equal minimum and maximum.
void ResizeWindow(QWidget* window, QSize size) {
    if (!window->property(PlacedWindowSize).isValid())
        window->setProperty(PlacedWindowSize, window->size());
    if (IsFixedSize(window))
        window->setFixedSize(size);
    else
        window->resize(size);
}

// A control with no text gets an invalid TextRoom of (-1, -1), which counts as fitting here.
bool Fits(const QWidget* w) {
    const QSize need = TextRoom(w);
    return need.width() <= w->width() && need.height() <= w->height();
}

// The widest rect the control may take on its row without covering a neighbour it does not
// cover yet or leaving its parent's inner edge.
QRect FreeRow(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    // A group box leaves 2 pixels inside its contents rect; any other parent leaves EdgeGap from
    // its rect.
    const QRect area = qobject_cast<const QGroupBox*>(parent)
                           ? parent->contentsRect().adjusted(2, 0, -2, 0)
                           : parent->rect().adjusted(EdgeGap, 0, -EdgeGap, 0);
    const QRect r = w->geometry();
    // Starting from the wider of area and control keeps a control that already pokes past the edge
    // from being measured as shrinking.
    int left = std::min(area.left(), r.left());
    int right = std::max(area.right(), r.right());
    for (const QObject* o : parent->children()) {
        auto* s = qobject_cast<const QWidget*>(o);
        if (!s || s == w || s->isWindow() || !s->isVisibleTo(parent)) continue;
        const QRect g = s->geometry();
        if (g.intersects(r)) continue; // already shared by design
        // Only siblings beside the control's rows count: one wholly above or below it is no
        // neighbour. For example, with w spanning columns 100 to 199 and a sibling starting at
        // 250, right becomes 250 - 4 - 1 = 245.
        if (g.bottom() < r.top() || g.top() > r.bottom()) continue;
        if (g.left() > r.right()) right = std::min(right, g.left() - NeighbourGap - 1);
        if (g.right() < r.left()) left = std::max(left, g.right() + NeighbourGap + 1);
    }
    left = std::max(left, area.left());
    right = std::min(right, area.right());
    // The result always contains the control's own rect, so the room on each side is never
    // negative.
    return QRect(QPoint(std::min(left, r.left()), r.top()),
                 QPoint(std::max(right, r.right()), r.bottom()));
}

// The control's rect widened by extra pixels on the side its text grows to.
QRect Widened(const QRect& r, Side side, int extra) {
    switch (side) {
    case Side::Right:
        return r.adjusted(0, 0, extra, 0);
    case Side::Left:
        return r.adjusted(-extra, 0, 0, 0);
    case Side::Both:
        // The odd pixel goes to the right: 5 extra gives 2 on the left and 3 on the right.
        return r.adjusted(-(extra / 2), 0, extra - extra / 2, 0);
    }
    return r;
}

// Grows the control into the free room of its row, as far as its text needs or the room allows.
void GrowIntoFreeRoom(QWidget* w) {
    const QSize need = TextRoom(w);
    if (need.width() <= w->width()) return;
    const Side side = GrowthSide(w);
    const QRect r = w->geometry();
    const QRect free = FreeRow(w);
    const int roomLeft = r.left() - free.left(), roomRight = free.right() - r.right();
    const int wanted = need.width() - r.width();
    int extra = 0;
    if (side == Side::Right) extra = std::min(wanted, roomRight);
    if (side == Side::Left) extra = std::min(wanted, roomLeft);
    // Centred growth needs equal room on both sides, so it takes at most twice the smaller side.
    // With 3 and 10 pixels free it grows by no more than 6.
    if (side == Side::Both) extra = std::min(wanted, 2 * std::min(roomLeft, roomRight));
    if (extra <= 0) return;
    Remember(w);
    w->setGeometry(Widened(r, side, extra));
}

// Steps the font down while the text does not fit, down to four fifths of its size; the font
// comes back when even the smallest step does not make it fit.
bool StepFontDown(QWidget* w) {
    // The font as it is now. It is put back before Remember so that the stored font is this one,
    // not a smaller step.
    const QFont placed = w->font();
    QFont f = placed;
    const bool pixels = placed.pixelSize() > 0;
    const double size = pixels ? placed.pixelSize() : placed.pointSizeF();
    if (size <= 0) return false;
    // The small tolerance lets four fifths itself be tried when it lands on a whole step: size 10
    // tries 9, then 8. Pixel sizes are truncated to whole pixels.
    for (double s = size - 1; s >= size * SmallestFontShare - 1e-9; s -= 1) {
        if (pixels)
            f.setPixelSize(int(s));
        else
            f.setPointSizeF(s);
        w->setFont(f);
        if (Fits(w)) {
            w->setFont(placed);
            Remember(w);
            w->setFont(f);
            return true;
        }
    }
    w->setFont(placed);
    return false;
}

// The room the text needs, whatever the neighbours: the control grows, its parents with it.
void TakeTheRoom(QWidget* w) {
    // Used only after growing and shrinking the font both failed. Neighbours may be covered, and
    // the height grows downward only.
    const QSize need = TextRoom(w);
    Remember(w);
    QRect r = w->geometry();
    if (need.width() > r.width()) r = Widened(r, GrowthSide(w), need.width() - r.width());
    if (need.height() > r.height()) r.setHeight(need.height());
    w->setGeometry(r);
}

// Grows each container between the control and the window so that it holds the control.
void HoldInParents(QWidget* w, QWidget* window) {
    // Walks up to just below the window, growing each container to take in its child's right and
    // bottom edge; no container is ever shrunk here.
    for (QWidget* c = w; c->parentWidget() && c->parentWidget() != window; c = c->parentWidget()) {
        QWidget* p = c->parentWidget();
        const QRect g = c->geometry();
        const QSize needed(std::max(p->width(), g.right() + 1),
                           std::max(p->height(), g.bottom() + 1));
        if (needed != p->size()) {
            Remember(p);
            p->resize(needed);
        }
    }
}

// Grows the window so that every child lies inside it, EdgeGap from its edges.
void HoldInWindow(QWidget* window, WindowGrowth growth) {
    int overLeft = 0, overRight = 0, overBottom = 0;
    for (const QObject* o : window->children()) {
        auto* c = qobject_cast<const QWidget*>(o);
        if (!c || c->isWindow() || !c->isVisibleTo(window)) continue;
        const QRect g = c->geometry();
        // Left and right overflow count EdgeGap from the window's edge, the bottom counts only the
        // edge itself.
        overLeft = std::max(overLeft, EdgeGap - g.left());
        overRight = std::max(overRight, g.right() + 1 + EdgeGap - window->width());
        overBottom = std::max(overBottom, g.bottom() + 1 - window->height());
    }
    // BothSides grows the window equally to each side by the larger overflow, so a centred design
    // stays centred.
    if (growth == WindowGrowth::BothSides) overLeft = overRight = std::max(overLeft, overRight);
    if (overLeft <= 0 && overRight <= 0 && overBottom <= 0) return;
    overLeft = std::max(overLeft, 0);
    overRight = std::max(overRight, 0);
    overBottom = std::max(overBottom, 0);
    // Growth on the left moves every child, hidden ones too, right by that amount. For example, a
    // child at x = 1 gives overLeft = 3, so all children shift by 3 and the window widens by 3.
    if (overLeft > 0) {
        for (QObject* o : window->children()) {
            auto* c = qobject_cast<QWidget*>(o);
            if (!c || c->isWindow()) continue;
            Remember(c);
            c->move(c->x() + overLeft, c->y());
        }
    }
    ResizeWindow(window, window->size() + QSize(overLeft + overRight, overBottom));
}

} // namespace

// An empty QSize, whose sides are -1 and invalid, tells FitTexts that the control has no text to
// fit.
QSize TextRoom(const QWidget* w) {
    const QFontMetrics fm(w->font());
    const QStyle* style = w->style();
    if (auto* breaking = qobject_cast<const BreakingLabel*>(w)) {
        // It breaks where it must: its width holds any text, which takes more lines.
        if (breaking->text().isEmpty()) return {};
        return {w->width(), breaking->heightForWidth(w->width())};
    }
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        const QString text = LabelText(label);
        if (text.isEmpty() || !label->pixmap().isNull()) return {};
        const QMargins m = label->contentsMargins();
        const int extra = 2 * label->margin();
        // A wrapping label keeps at least its own width; a single word wider than the room makes
        // it wider.
        if (label->wordWrap()) {
            const int room = label->width() - m.left() - m.right() - extra;
            const QRect r = fm.boundingRect(QRect(0, 0, room, 1000000), Qt::TextWordWrap, text);
            return {std::max(label->width(), r.width() + m.left() + m.right() + extra),
                    r.height() + m.top() + m.bottom() + extra};
        }
        const QSize s = fm.size(0, text);
        return {s.width() + m.left() + m.right() + extra,
                s.height() + m.top() + m.bottom() + extra};
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        if (w->property("text").toString().isEmpty()) return {};
        // Check boxes and radio buttons take their width from Qt's size hint, which includes the
        // indicator.
        return {w->sizeHint().width(), fm.height()};
    }
    if (auto* button = qobject_cast<const QPushButton*>(w)) {
        if (button->text().isEmpty()) return {};
        QStyleOptionButton opt;
        opt.initFrom(button);
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, button);
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &opt, button);
        return {fm.size(Qt::TextShowMnemonic, button->text()).width() + 2 * frame + margin,
                fm.height()};
    }
    if (auto* field = qobject_cast<const QLineEdit*>(w)) {
        if (field->text().isEmpty() || field->echoMode() != QLineEdit::Normal) return {};
        QStyleOptionFrame opt;
        opt.initFrom(field);
        const int frame =
            field->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, field) : 0;
        const QMargins m = field->textMargins();
        // The field keeps 2 pixels beside its text on each side.
        return {fm.horizontalAdvance(field->text()) + 2 * frame + 4 + m.left() + m.right(),
                fm.height()};
    }
    if (auto* popup = qobject_cast<const QComboBox*>(w)) {
        // An empty popup has nothing to measure.
        if (popup->count() == 0) return {};
        // Measured from its entries now: the popup's own size hint keeps its first entries'.
        int widest = 0;
        for (int i = 0; i < popup->count(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(popup->itemText(i)));
        QStyleOptionComboBox opt;
        opt.initFrom(popup);
        opt.editable = popup->isEditable();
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
        // A group box needs only the width that reaches past its title's right edge; a height of 0
        // always fits.
        return {title.right() + 1, 0};
    }
    return {};
}

// Each control is handled in turn, so one grown earlier in the list can narrow the free room of
// the controls after it. The window is enlarged once, after all of them.
void FitTexts(QWidget* window, WindowGrowth growth) {
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->isWindow() || !w->isVisibleTo(window) || IsInternal(w, window)) continue;
        if (!TextRoom(w).isValid() || Fits(w)) continue;
        GrowIntoFreeRoom(w);
        if (Fits(w) || StepFontDown(w)) continue;
        TakeTheRoom(w);
        HoldInParents(w, window);
    }
    HoldInWindow(window, growth);
}

void UnfitTexts(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QVariant geometry = w->property(PlacedGeometry);
        const QVariant font = w->property(PlacedFont);
        // Clearing both properties afterward lets the next fit store the design values afresh.
        if (font.isValid()) w->setFont(font.value<QFont>());
        if (geometry.isValid()) w->setGeometry(geometry.toRect());
        w->setProperty(PlacedGeometry, QVariant());
        w->setProperty(PlacedFont, QVariant());
    }
    const QVariant size = window->property(PlacedWindowSize);
    if (size.isValid()) {
        if (IsFixedSize(window))
            window->setFixedSize(size.toSize());
        else
            window->resize(size.toSize());
        window->setProperty(PlacedWindowSize, QVariant());
    }
}

// The Growth property marks a window already set up, so a second call changes nothing. The filter
// is a child of the window and goes with it.
void KeepTextsWhole(QWidget* window, WindowGrowth growth) {
    if (window->property(Growth).isValid()) return;
    window->setProperty(Growth, int(growth));
    window->installEventFilter(new FitOnShow(window));
}

void RefitTexts(QWidget* window) {
    UnfitTexts(window);
    FitTexts(window, WindowGrowth(window->property(Growth).toInt()));
}

// Only visible windows that were set up by KeepTextsWhole are fitted again.
void RefitShownWindows() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->property(Growth).isValid()) RefitTexts(window);
}

} // namespace platform
