// The system's own permission checks, seen as an ordinary user sees them. Root passes every
// permission bit, so under root (CI) the guard makes the whole process nobody's (65534: real,
// effective and file-system ids, no supplementary group) until it ends; the saved ids stay root's
// to come back. glibc changes every thread at once, so the run's workers and writer act as that
// user too. Run by an ordinary user, it changes nothing: the bits already refuse.
// What the test makes for that user to read or write needs its "other" permission bits.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

namespace testsupport {

class AsOrdinaryUser {
public:
    static constexpr uid_t Nobody = 65534;

    AsOrdinaryUser() {
        if (::geteuid() != 0) {
            m_ok = true;
            return;
        }
        m_root = true;
        const int count = ::getgroups(0, nullptr);
        m_groups.resize(count > 0 ? size_t(count) : 0);
        if (count > 0) ::getgroups(count, m_groups.data());
        // The groups first: once the user is not root, they can no longer change.
        m_ok = ::setgroups(0, nullptr) == 0 && ::setresgid(Nobody, Nobody, 0) == 0 &&
               ::setresuid(Nobody, Nobody, 0) == 0;
    }
    ~AsOrdinaryUser() {
        if (!m_root) return;
        // The saved id lets root's come back; then the groups can.
        (void)::setresuid(0, 0, 0);
        (void)::setresgid(0, 0, 0);
        (void)::setgroups(m_groups.size(), m_groups.data());
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    // The process now acts as an ordinary user.
    bool ok() const { return m_ok && ::geteuid() != 0; }

private:
    bool m_root = false;
    bool m_ok = false;
    std::vector<gid_t> m_groups;
};

} // namespace testsupport
