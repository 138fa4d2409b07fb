// Every modal wait of the program: message boxes, the folder chooser, the colour picker and the
// modal showing of the program's own dialogs. The real handler shows Qt dialogs; a test installs
// a ModalScript that records each request and answers as the test chose.
#pragma once

#include "platform/FolderItem.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

namespace platform {

// Button-and-icon codes of message boxes.
enum MsgCode { MsgPlain = 0, MsgCautionOk = 48, MsgCautionYesNoCancel = 51, MsgNote = 64 };
// Answers of message boxes.
enum MsgAnswer { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

enum class ModalKind { Message, FolderChooser, ColorPicker, Dialog, PageSetup, PrintDialog };

struct ModalRequest {
    ModalKind kind = ModalKind::Message;
    QString text; // message text, chooser or picker prompt, dialog object name
    QString title;
    int code = 0;        // message box code
    QString initialPath; // folder chooser
    QColor initialColor; // colour picker
    QDialog* dialog = nullptr;
    QPrinter* printer = nullptr; // page setup, print dialog
};

struct ModalAnswer {
    int button = AnswerOk;                 // message box
    QString folder;                        // folder chooser; empty when cancelled
    std::optional<QColor> color;           // colour picker; none when cancelled
    std::function<void(QDialog*)> act;     // own dialog: what the user does in it
    bool accepted = true;                  // page setup, print dialog: confirmed
    std::function<void(QPrinter&)> choose; // page setup, print dialog: the user's choices
};

class ModalHandler {
public:
    virtual ~ModalHandler() = default;
    virtual ModalAnswer answer(const ModalRequest& request) = 0;
};

// nullptr puts the real dialogs back.
void SetModalHandler(ModalHandler* handler);
ModalHandler* CurrentModalHandler();

int MsgBox(const QString& text, int code = MsgPlain, const QString& title = {});
// The chosen folder, or none when the chooser was cancelled.
FolderItem SelectFolder(const QString& prompt, const FolderItem& initial = {},
                        const QString& title = {}, const QString& acceptLabel = {});
// True with the picked colour in color; False when the picker was cancelled.
bool SelectColor(QColor& color, const QString& prompt = {});
// Shows one of the program's dialogs modally; returns once the dialog has hidden itself.
void ShowModal(QDialog* dialog);
// The page setup dialog on printer, no parent window; True when confirmed.
bool PageSetup(QPrinter& printer);
// The print dialog on printer, no parent window; True when the user chose to print.
bool PrintDialog(QPrinter& printer);

} // namespace platform
