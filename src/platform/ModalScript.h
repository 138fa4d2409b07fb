// Test side of the modal seam: a queue of expected requests with their answers. Each request is
// recorded; one that was not expected (or not of the expected kind) is recorded as unexpected
// and answered Cancel, so the test can fail on it.
#pragma once

#include "platform/Modal.h"

#include <QList>
#include <QStringList>

namespace platform {

class ModalScript : public ModalHandler {
public:
    ModalScript();           // installs itself
    ~ModalScript() override; // puts the previous handler back

    ModalScript& expectMessage(int button);
    ModalScript& expectFolder(const QString& folder); // empty: cancel
    ModalScript& expectColor(std::optional<QColor> color);
    ModalScript& expectDialog(std::function<void(QDialog*)> act);
    // choose acts on the printer as the user would in the dialog, then it is confirmed or not.
    ModalScript& expectPageSetup(bool accept, std::function<void(QPrinter&)> choose = {});
    ModalScript& expectPrintDialog(bool accept, std::function<void(QPrinter&)> choose = {});

    ModalAnswer answer(const ModalRequest& request) override;

    const QList<ModalRequest>& requests() const { return m_requests; }
    const QStringList& unexpected() const { return m_unexpected; }
    // Every expected request came and nothing else did.
    bool done() const { return m_expected.isEmpty() && m_unexpected.isEmpty(); }
    qsizetype pending() const { return m_expected.size(); }

private:
    struct Expected {
        ModalKind kind;
        ModalAnswer answer;
    };
    QList<Expected> m_expected;
    QList<ModalRequest> m_requests;
    QStringList m_unexpected;
    ModalHandler* m_previous = nullptr;
};

} // namespace platform
