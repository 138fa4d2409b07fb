// Entry point of every test program: the user's folders live in temporary folders for the whole
// run, so no test reads or writes a real user's files.
#pragma once

#include "platform/System.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace testsupport {

// Points HOME and the XDG folders at a fresh temporary folder; call before QApplication exists.
QTemporaryDir& isolateUserFolders();

// The process's resident memory in megabytes, -1 when it cannot be read.
qint64 residentMegabytes();

// The most memory the process has held resident since the last resetPeakResident, in megabytes
// (Linux keeps the figure; -1 elsewhere). Reset after ReleaseFreeMemory, so that a measure
// starts from the memory the process really holds.
void resetPeakResident();
qint64 peakResidentMegabytes();

} // namespace testsupport

#define LUMIVANE_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char** argv) {                                                              \
        testsupport::isolateUserFolders();                                                         \
        platform::PrepareProcess();                                                                \
        QApplication app(argc, argv);                                                              \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        /* Never the machine's printers: a test that wants one says so through the hook. */        \
        platform::hooks().printerExists = [] { return false; };                                    \
        /* A file a test holds waits as long as the test holds it: a test of the bound sets it. */ \
        platform::hooks().silentFileMs = 600000;                                                   \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
