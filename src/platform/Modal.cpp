#include "platform/Modal.h"

#include "platform/HeldInput.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>

namespace platform {
namespace {

ModalHandler*& handlerSlot() {
    static ModalHandler* handler = nullptr;
    return handler;
}

} // namespace

QString BreakableText(const QString& text) {
    // Past this many characters without a blank, a run may break after any character.
    constexpr qsizetype LongestUnbrokenRun = 40;
    const QChar breakHere(0x200B); // zero width space
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype end = i;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        if (end - i > LongestUnbrokenRun) {
            for (qsizetype k = i; k < end; ++k) {
                out += text.at(k);
                if (k + 1 < end && !text.at(k + 1).isLowSurrogate()) out += breakHere;
            }
        } else {
            out += QStringView(text).mid(i, end - i);
        }
        while (end < text.size() && text.at(end).isSpace())
            out += text.at(end++);
        i = end;
    }
    return out;
}

namespace {

int realMessage(const ModalRequest& r) {
    QMessageBox box(QApplication::activeWindow());
    // File names and the user's words show as typed, never read as markup; a long name wraps.
    box.setTextFormat(Qt::PlainText);
    box.setText(BreakableText(r.text));
    box.setWindowTitle(r.title);
    switch (r.code) {
    case MsgCautionOk:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgCautionYesNoCancel:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case MsgNote:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return AnswerYes;
    case QMessageBox::No:
        return AnswerNo;
    case QMessageBox::Cancel:
        return AnswerCancel;
    default:
        return AnswerOk;
    }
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
    ModalRequest r;
    r.kind = ModalKind::FolderChooser;
    r.text = prompt;
    r.title = title;
    r.initialPath = initial.NativePath();
    QString chosen;
    if (ModalHandler* h = handlerSlot()) {
        chosen = h->answer(r).folder;
    } else {
        QFileDialog dialog(QApplication::activeWindow());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setDirectory(r.initialPath);
        // The chooser has no line of its own for the prompt: it follows the title.
        dialog.setWindowTitle(title.isEmpty() ? prompt : title + " — " + prompt);
        if (!acceptLabel.isEmpty()) dialog.setLabelText(QFileDialog::Accept, acceptLabel);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    return chosen.isEmpty() ? FolderItem() : FolderItem(chosen);
}

bool SelectColor(QColor& color, const QString& prompt) {
    QuestionAsked();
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
