/*
 * Builds a spin field from a caption, a numeric entry and up-down arrows, all kept hidden until
 * the first Dizere. Both Dizere forms go through Layout, which stores the margin and outline and
 * sizes the entry; Dispose then asks LayOutSpin for the places and the field size and applies
 * them. The parts are shown only after that. The arrows step the entry. Each value and bound
 * setter compares the entry's size before and after the change, so a wider entry lays the field
 * out again. Style setters pass through to the entry, the caption or both, and paintEvent draws
 * the outline from the stored margin and colour.
 */
#include "controls/CombiEditNumStd.h"

#include "controls/CEditNum.h"
#include "controls/STText.h"
#include "controls/SpinLayout.h"
#include "platform/UpDownArrows.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

CombiEditNumStd::CombiEditNumStd(QWidget* parent) : QWidget(parent) {
    setObjectName("CombiEditNumStd");
    setFocusPolicy(Qt::NoFocus);
    resize(100, 50);
    m_caption = new STText(this);
    m_caption->setObjectName("STTextC");
    m_caption->setGeometry(11, 0, 80, 22);
    m_entry = new CEditNum(this);
    m_entry->setObjectName("EditNumC");
    m_entry->setGeometry(11, 25, 50, 22);
    m_entry->EF()->resize(50, 22);
    m_arrows = new platform::UpDownArrows(this);
    m_arrows->setObjectName("ArrowUDC");
    m_arrows->setGeometry(64, 25, 11, 23);
    // The parts stay hidden until Layout shows them, so a field never given a Dizere shows only
    // itself.
    for (QWidget* part : {static_cast<QWidget*>(m_caption), static_cast<QWidget*>(m_entry),
                          static_cast<QWidget*>(m_arrows)})
        part->hide();
    // The entry's ValueChanged is passed on as this field's CValueChanged, and the arrows' signals
    // drive the two step handlers.
    connect(m_entry, &CEditNum::ValueChanged, this, &CombiEditNumStd::CValueChanged);
    connect(m_arrows, &platform::UpDownArrows::Up, this, &CombiEditNumStd::ArrowUDC_Up);
    connect(m_arrows, &platform::UpDownArrows::Down, this, &CombiEditNumStd::ArrowUDC_Down);
    // Qt has no open event; the control opens with its creation.
    Event_Open();
}

// The arrows are set back to 11 by 23 here, which is the size LayOutSpin measures.
void CombiEditNumStd::Event_Open() {
    m_arrows->resize(11, 23);
    Setlangage();
}

void CombiEditNumStd::Setlangage() {
    m_entry->SetLangage();
}

// Runs at each show and each time the window becomes active, so the entry's SetLangage is called
// again each time.
void CombiEditNumStd::Event_Activate() {
    m_entry->SetLangage();
}

void CombiEditNumStd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Event_Activate();
}

void CombiEditNumStd::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only a change that leaves the window active counts, because losing activation sends
    // ActivationChange too.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
}

// The step size is the entry's own; update repaints the field and its outline.
void CombiEditNumStd::ArrowUDC_Up() {
    m_entry->Increase();
    update();
}

void CombiEditNumStd::ArrowUDC_Down() {
    m_entry->Decrease();
    update();
}

// The margin is stored before Dispose because both LayOutSpin and paintEvent read m_margin. The
// entry is sized first, so its new size is the one that gets placed.
void CombiEditNumStd::Layout(int margin, bool outline, const QColor& colour, int entryMargin,
                             int width) {
    m_arrows->hide();
    m_margin = margin;
    m_outline = outline;
    m_outlineColor = colour;
    m_entry->Dizere(entryMargin, width);
    Dispose();
    m_arrows->show();
    m_entry->show();
    m_caption->show();
    update();
}

// Outlined form: entry margin 4 and the given outline colour.
void CombiEditNumStd::Dizere(int margin, int width, const QColor& outline) {
    Layout(margin, true, outline, 4, width);
}

// Plain form: no outline and entry margin 0. The grey is stored but not drawn while m_outline is
// false.
void CombiEditNumStd::Dizere(int margin, int width) {
    Layout(margin, false, QColor(0x7F, 0x7F, 0x7F), 0, width);
}

// The parts' current places and the field size are the starting record, so an arrangement
// LayOutSpin does not recognise leaves everything where it was. Example: DispoLeg 0 with margin 2
// and a caption 22 high puts the caption at y 3 and the arrows at y 25, and makes the field 52
// high.
void CombiEditNumStd::Dispose() {
    const SpinParts current{m_caption->pos(), m_entry->pos(), m_arrows->pos(), size()};
    const SpinParts p = LayOutSpin(DispoLeg, DispoArrow, m_margin, m_caption->size(),
                                   m_entry->size(), m_arrows->size(), current);
    m_caption->move(p.caption);
    m_entry->move(p.entry);
    m_arrows->move(p.arrows);
    resize(p.field);
}

// A wider entry (for a number that would not show whole) widens the field around it.
void CombiEditNumStd::FollowEntry(QSize before) {
    // Does nothing while the entry is still hidden before the first layout, and nothing when its
    // size is unchanged.
    if (m_entry->size() != before && m_entry->isVisibleTo(this)) Dispose();
}

// Drawing at half-pixel offsets makes the 1-pixel pen land on whole pixels. The corner radius is
// the layout margin, so margin 0 gives square corners.
void CombiEditNumStd::paintEvent(QPaintEvent*) {
    if (!m_outline) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_outlineColor, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), m_margin, m_margin);
}

// The size is recorded first because setting a number can resize the entry, and FollowEntry lays
// the field out again on any change.
void CombiEditNumStd::SetValue(int v) {
    const QSize entry = m_entry->size();
    m_entry->SetValue(v);
    FollowEntry(entry);
}

void CombiEditNumStd::SetValue(double v) {
    const QSize entry = m_entry->size();
    m_entry->SetValue(v);
    FollowEntry(entry);
}

void CombiEditNumStd::SetValue(double v, const QString& format) {
    const QSize entry = m_entry->size();
    m_entry->SetValue(v);
    m_entry->AFormat = format;
    FollowEntry(entry);
}

void CombiEditNumStd::SetMaxValue(int v) {
    const QSize entry = m_entry->size();
    m_entry->SetMaxValue(v);
    FollowEntry(entry);
}

void CombiEditNumStd::SetMaxValue(double v) {
    const QSize entry = m_entry->size();
    m_entry->SetMaxValue(v);
    FollowEntry(entry);
}

void CombiEditNumStd::SetMinValue(int v) {
    const QSize entry = m_entry->size();
    m_entry->SetMinValue(v);
    FollowEntry(entry);
}

void CombiEditNumStd::SetMinValue(double v) {
    const QSize entry = m_entry->size();
    m_entry->SetMinValue(v);
    FollowEntry(entry);
}

// Unlike the value and bound setters, no size check follows a change of step.
void CombiEditNumStd::SetStep(double v) {
    m_entry->SetStep(v);
}

void CombiEditNumStd::SetStep(int v) {
    m_entry->SetStep(v);
}

// The caption resizes itself in SetText, but the field is not laid out again; the new caption
// width shows at the next Dizere.
void CombiEditNumStd::SetText(const QString& text) {
    m_caption->SetText(text);
}

double CombiEditNumStd::GetValue() const {
    return m_entry->GetValue();
}

// Single forms style the entry alone and leave the caption's style as it was.
void CombiEditNumStd::SetTextColor(const QColor& colour) {
    m_entry->SetTextColor(colour);
}

void CombiEditNumStd::SetTextFont(const QString& name) {
    m_entry->SetTextFont(name);
}

void CombiEditNumStd::SetTextSize(int size) {
    m_entry->SetTextSize(size);
}

void CombiEditNumStd::SetTextBold(bool on) {
    m_entry->SetTextBold(on);
}

void CombiEditNumStd::SetTextItalic(bool on) {
    m_entry->SetTextItalic(on);
}

void CombiEditNumStd::SetTextUnderline(bool on) {
    m_entry->SetTextUnderline(on);
}

void CombiEditNumStd::SetTextBold(bool entry, bool caption) {
    m_entry->SetTextBold(entry);
    m_caption->SetTextBold(caption);
}

void CombiEditNumStd::SetTextColor(const QColor& entry, const QColor& caption) {
    m_entry->SetTextColor(entry);
    m_caption->SetTextColor(caption);
}

void CombiEditNumStd::SetTextFont(const QString& entry, const QString& caption) {
    m_entry->SetTextFont(entry);
    m_caption->SetTextFont(caption);
}

void CombiEditNumStd::SetTextItalic(bool entry, bool caption) {
    m_entry->SetTextItalic(entry);
    m_caption->SetTextItalic(caption);
}

void CombiEditNumStd::SetTextSize(int entry, int caption) {
    m_entry->SetTextSize(entry);
    m_caption->SetTextSize(caption);
}

void CombiEditNumStd::SetTextUnderline(bool entry, bool caption) {
    m_entry->SetTextUnderline(entry);
    m_caption->SetTextUnderline(caption);
}

// Transparency touches only the caption.
void CombiEditNumStd::SetTextTransparent(bool on) {
    m_caption->SetTextTransparent(on);
}

// The one-record form styles the entry alone.
void CombiEditNumStd::SetTextFont(const TFont& font) {
    m_entry->SetTextFont(font);
}

void CombiEditNumStd::SetTextFont(const TFont& entry, const TFont& caption) {
    m_entry->SetTextFont(entry);
    m_caption->SetTextFont(caption);
}
