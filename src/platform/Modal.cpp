#include "platform/Modal.h"

#include "platform/BreakingLabel.h"
#include "platform/FolderChooser.h"
#include "platform/HeldInput.h"
#include "platform/System.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

#include <algorithm>

namespace platform {
namespace {

ModalHandler*& handlerSlot() {
    static ModalHandler* handler = nullptr;
    return handler;
}

// A box takes the keys while it is up; once it has gone they go where they went before it came,
// not to the first control of the window.
class FocusKept {
public:
    FocusKept() : m_widget(QApplication::focusWidget()) {}
    ~FocusKept() {
        if (m_widget && m_widget->isVisible() && m_widget->isEnabled())
            m_widget->setFocus(Qt::OtherFocusReason);
    }
    FocusKept(const FocusKept&) = delete;
    FocusKept& operator=(const FocusKept&) = delete;

private:
    QPointer<QWidget> m_widget;
};

} // namespace

namespace {

int realMessage(const ModalRequest& r) {
    QDialog box(QApplication::activeWindow());
    box.setWindowTitle(r.title);
    box.setModal(true);
    // File names and the user's words show as typed, never read as markup; a long name wraps
    // within the box, and the box holds and copies the text itself.
    auto* text = new BreakingLabel(&box);
    text->setText(r.text);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The box widens to its text up to half the screen's width, so only a longer line breaks; a
    // narrow screen still gives the forty characters a box held anyway, if they fit in three
    // quarters of it.
    const int screenWidth = AvailableScreenArea().width();
    const int forty = QFontMetrics(text->font()).averageCharWidth() * 40;
    text->setLineLimit(std::max(screenWidth / 2, std::min(forty, screenWidth * 3 / 4)));
    auto* buttons = new QDialogButtonBox(&box);
    int answer = AnswerOk;
    int onEscape = AnswerOk;
    const auto addButton = [&](QDialogButtonBox::StandardButton kind, int meaning) {
        QPushButton* button = buttons->addButton(kind);
        QObject::connect(button, &QPushButton::clicked, &box, [&answer, &box, meaning] {
            answer = meaning;
            box.done(QDialog::Accepted);
        });
        return button;
    };
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    switch (r.code) {
    case MsgCautionOk:
        icon = QStyle::SP_MessageBoxWarning;
        addButton(QDialogButtonBox::Ok, AnswerOk)->setDefault(true);
        break;
    case MsgCautionYesNoCancel:
        icon = QStyle::SP_MessageBoxWarning;
        addButton(QDialogButtonBox::Yes, AnswerYes)->setDefault(true);
        addButton(QDialogButtonBox::No, AnswerNo);
        addButton(QDialogButtonBox::Cancel, AnswerCancel);
        onEscape = AnswerCancel;
        break;
    case MsgNote:
        icon = QStyle::SP_MessageBoxInformation;
        addButton(QDialogButtonBox::Ok, AnswerOk)->setDefault(true);
        break;
    default:
        addButton(QDialogButtonBox::Ok, AnswerOk)->setDefault(true);
    }
    auto* layout = new QGridLayout(&box);
    if (icon != QStyle::SP_CustomBase) {
        auto* picture = new QLabel(&box);
        const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        picture->setPixmap(box.style()->standardIcon(icon, nullptr, &box).pixmap(side, side));
        picture->setAlignment(Qt::AlignTop);
        layout->addWidget(picture, 0, 0);
    }
    layout->addWidget(text, 0, 1);
    layout->setColumnStretch(1, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    // Copy takes the box's text as it was given, as a system box gives it.
    auto* copy = new QShortcut(QKeySequence::Copy, &box);
    QObject::connect(copy, &QShortcut::activated, &box,
                     [&r] { QGuiApplication::clipboard()->setText(r.text); });
    if (box.exec() != QDialog::Accepted) return onEscape;
    return answer;
}

} // namespace

void SetModalHandler(ModalHandler* handler) {
    handlerSlot() = handler;
}
ModalHandler* CurrentModalHandler() {
    return handlerSlot();
}

int MsgBox(const QString& text, int code, const QString& title) {
    QuestionAsked();
    const FocusKept focus;
    ModalRequest r;
    r.kind = ModalKind::Message;
    r.text = text;
    r.title = title;
    r.code = code;
    if (ModalHandler* h = handlerSlot()) return h->answer(r).button;
    return realMessage(r);
}

FolderItem SelectFolder(const QString& prompt, const FolderItem& initial, const QString& title,
                        const QString& acceptLabel) {
    QuestionAsked();
    const FocusKept focus;
    ModalRequest r;
    r.kind = ModalKind::FolderChooser;
    r.text = prompt;
    r.title = title;
    r.initialPath = initial.NativePath();
    QString chosen;
    if (ModalHandler* h = handlerSlot()) {
        chosen = h->answer(r).folder;
    } else {
        // The program's own chooser: Qt's asks the disk on this thread and waits for its own
        // listing when it closes.
        chosen = ChooseFolder(QApplication::activeWindow(), title, prompt, acceptLabel,
                              r.initialPath);
    }
    return chosen.isEmpty() ? FolderItem() : FolderItem(chosen);
}

bool SelectColor(QColor& color, const QString& prompt) {
    QuestionAsked();
    const FocusKept focus;
    ModalRequest r;
    r.kind = ModalKind::ColorPicker;
    r.text = prompt;
    r.initialColor = color;
    std::optional<QColor> picked;
    if (ModalHandler* h = handlerSlot()) {
        picked = h->answer(r).color;
    } else {
        const QColor c = QColorDialog::getColor(color, QApplication::activeWindow(), prompt);
        if (c.isValid()) picked = c;
    }
    if (!picked) return false;
    color = *picked;
    return true;
}

void ShowModal(QDialog* dialog) {
    QuestionAsked();
    const FocusKept focus;
    ModalRequest r;
    r.kind = ModalKind::Dialog;
    r.text = dialog->objectName();
    r.title = dialog->windowTitle();
    r.dialog = dialog;
    if (ModalHandler* h = handlerSlot()) {
        // The dialog comes up as it would for the user (its show handlers run), the script
        // acts in it, and it is hidden as its own buttons would hide it.
        dialog->show();
        const ModalAnswer a = h->answer(r);
        if (a.act) a.act(dialog);
        dialog->hide();
        return;
    }
    dialog->exec();
}

namespace {

bool printerModal(ModalKind kind, QPrinter& printer) {
    QuestionAsked();
    const FocusKept focus;
    ModalRequest r;
    r.kind = kind;
    r.printer = &printer;
    if (ModalHandler* h = handlerSlot()) {
        const ModalAnswer a = h->answer(r);
        if (a.choose) a.choose(printer);
        return a.accepted;
    }
    if (kind == ModalKind::PageSetup) {
        QPageSetupDialog dialog(&printer);
        return dialog.exec() == QDialog::Accepted;
    }
    QPrintDialog dialog(&printer);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

bool PageSetup(QPrinter& printer) {
    return printerModal(ModalKind::PageSetup, printer);
}

bool PrintDialog(QPrinter& printer) {
    return printerModal(ModalKind::PrintDialog, printer);
}

} // namespace platform
