#include "platform/WholeFileDevice.h"

namespace platform {
namespace {

// A library writes a document in many small pieces: they go to the disk in pieces of this size.
constexpr qsizetype kPiece = 1 << 20;

} // namespace

WholeFileDevice::WholeFileDevice(const QString& path) : m_write(path) {}

WholeFileDevice::WholeFileDevice(WholeWrite write) : m_write(std::move(write)) {}

WholeFileDevice::~WholeFileDevice() = default;

bool WholeFileDevice::open(OpenMode mode) {
    if ((mode & ReadOnly) || !(mode & WriteOnly) || isOpen()) return false;
    if (!m_write.Open()) return false;
    return QIODevice::open(mode | Unbuffered);
}

FileResult WholeFileDevice::Failure() const {
    return m_write.Failure();
}

qint64 WholeFileDevice::writeData(const char* data, qint64 size) {
    if (!m_write.Failure()) return -1;
    m_pending.append(data, size);
    if (m_pending.size() >= kPiece) WritePending();
    return m_write.Failure() ? size : -1;
}

void WholeFileDevice::WritePending() {
    m_write.Write(m_pending.constData(), m_pending.size());
    m_pending.clear();
}

FileResult WholeFileDevice::Finish() {
    if (isOpen()) {
        WritePending();
        QIODevice::close();
    }
    return m_write.Finish();
}

} // namespace platform
