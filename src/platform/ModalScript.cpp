/*
 * Turns modal requests into scripted answers for a test. The constructor installs the script in
 * place of the current handler, and the destructor puts that handler back. Each expect call queues
 * a kind with its answer and returns the script, so calls chain. answer records every request,
 * then hands out the front answer only when its kind matches the request.
 */
#include "platform/ModalScript.h"

namespace platform {

ModalScript::ModalScript() : m_previous(CurrentModalHandler()) {
    SetModalHandler(this);
}

ModalScript::~ModalScript() {
    SetModalHandler(m_previous);
}

ModalScript& ModalScript::expectMessage(int button) {
    ModalAnswer a;
    a.button = button;
    m_expected.append({ModalKind::Message, a});
    return *this;
}

ModalScript& ModalScript::expectFolder(const QString& folder) {
    ModalAnswer a;
    a.folder = folder;
    m_expected.append({ModalKind::FolderChooser, a});
    return *this;
}

ModalScript& ModalScript::expectColor(std::optional<QColor> color) {
    ModalAnswer a;
    a.color = color;
    m_expected.append({ModalKind::ColorPicker, a});
    return *this;
}

ModalScript& ModalScript::expectDialog(std::function<void(QDialog*)> act) {
    ModalAnswer a;
    a.act = std::move(act);
    m_expected.append({ModalKind::Dialog, a});
    return *this;
}

ModalScript& ModalScript::expectPageSetup(bool accept, std::function<void(QPrinter&)> choose) {
    ModalAnswer a;
    a.accepted = accept;
    a.choose = std::move(choose);
    m_expected.append({ModalKind::PageSetup, a});
    return *this;
}

ModalScript& ModalScript::expectPrintDialog(bool accept, std::function<void(QPrinter&)> choose) {
    ModalAnswer a;
    a.accepted = accept;
    a.choose = std::move(choose);
    m_expected.append({ModalKind::PrintDialog, a});
    return *this;
}

ModalAnswer ModalScript::answer(const ModalRequest& request) {
    m_requests.append(request);
    // A mismatch leaves the queue untouched, so the expected answer stays at the front. For
    // example, with [Message Yes] queued, a folder request is logged as unexpected and the message
    // still waits for the next request.
    if (m_expected.isEmpty() || m_expected.first().kind != request.kind) {
        // Each entry reads as the kind's number, the text in quotes and the title in brackets.
        m_unexpected.append(QStringLiteral("%1 \"%2\" (%3)")
                                .arg(int(request.kind))
                                .arg(request.text, request.title));
        // The folder is left empty and the colour unset, so every kind of request reads this
        // answer as cancelled.
        ModalAnswer cancel;
        cancel.button = AnswerCancel;
        cancel.accepted = false;
        return cancel;
    }
    return m_expected.takeFirst().answer;
}

} // namespace platform
