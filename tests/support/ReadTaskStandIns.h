// The programs that stand in for the read task in tests (support/readtask/StandIn.cpp), each
// saying what the task never says, by the name of its lie: "exits", "silent", "stranger",
// "short", "long", "nostatus", "noerrno", "quits" (it greets, then ends at its first request);
// or bringing its bytes as a slow share does: "trickle"; or greeting only once the test lets it:
// "late" (from a testsupport::ReplaceableReadTask, whose gate it waits for).
#pragma once

#include <QByteArray>

namespace testsupport {

inline QByteArray ReadTaskStandIn(const char* lie) {
    return QByteArray(LUMIVANE_READ_TASK_STANDINS "/") + lie;
}

} // namespace testsupport
