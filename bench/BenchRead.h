// A folder read as the user starts it, for the benchmarks: the chooser answered with the folder.
#pragma once

#include "mainwindow/MW.h"
#include "platform/ModalScript.h"

#include <QString>

namespace bench {

inline bool ReadFolder(const QString& folder) {
    platform::ModalScript script;
    script.expectFolder(folder);
    MW::instance().DoSelectSourceFolder();
    return script.done();
}

} // namespace bench
