// A whole write as a device that a library writing a stream (QPdfWriter) writes into. The library
// may drop what its writes answer (Qt's PDF engine does): the device keeps the first failure
// itself, and Finish puts the file in place only once everything written went whole.
#pragma once

#include "platform/FileOps.h"

#include <QIODevice>

namespace platform {

class WholeFileDevice : public QIODevice {
public:
    // Into path, as WriteFileWhole writes it.
    explicit WholeFileDevice(const QString& path);
    // Into a spool of the program's own in folder (WholeWrite::Spool).
    explicit WholeFileDevice(WholeWrite write);
    ~WholeFileDevice() override;

    // Write only; false where the file could not be made, with why in Failure().
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    // The first failure so far: a write that failed or came back short; done while none.
    FileResult Failure() const;
    // The last bytes written and checked, then the file put in place; a failure leaves the
    // user's file as it was and nothing beside it.
    FileResult Finish();
    // Finished whole, a spool read from its start (WholeWrite::ReadBack).
    int ReadBack() const { return m_write.ReadBack(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    WholeWrite m_write;
    QByteArray m_pending; // bytes gathered into pieces of a useful size
    void WritePending();
};

} // namespace platform
