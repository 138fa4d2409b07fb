/*
 * Gives the operating system's version and name, from Qt's system information, for display.
 */
#include "platform/SystemInfo.h"

#include <QSysInfo>

namespace platform {

QString OSVersionString() {
    return QStringLiteral("Version %1 (%2 %3)")
        .arg(QSysInfo::productVersion(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

QString OSName() {
    return QSysInfo::prettyProductName();
}

} // namespace platform
