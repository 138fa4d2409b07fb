// A file whose every open waits in the system until the test lets it go, as a file on a share
// that stopped answering does, but a regular file on the local disk: the test holds a write lease
// on it, which any open breaks, and the open waits until the lease is given back (or the
// system's lease-break time has passed, 45 s by default). The file must be the test's own (or
// the test root) and open nowhere else when the lease is taken. While one is held, the signal the
// system sends the holder at a break is ignored.
#pragma once

#include <QFile>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

class LeasedFile {
public:
    explicit LeasedFile(const QString& path) {
        m_formerSignal = ::signal(SIGIO, SIG_IGN);
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd >= 0 && ::fcntl(m_fd, F_SETLEASE, F_WRLCK) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LeasedFile() {
        LetGo();
        ::signal(SIGIO, m_formerSignal);
    }
    LeasedFile(const LeasedFile&) = delete;
    LeasedFile& operator=(const LeasedFile&) = delete;

    bool ok() const { return m_fd >= 0; }
    // Whether an open waits for the lease now: the system is breaking it.
    bool OpenWaits() const { return m_fd >= 0 && ::fcntl(m_fd, F_GETLEASE) != F_WRLCK; }
    // Gives the lease back: an open waiting for it goes on, and none waits any more.
    void LetGo() {
        if (m_fd < 0) return;
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
        ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    sighandler_t m_formerSignal = SIG_DFL;
};

} // namespace testsupport
