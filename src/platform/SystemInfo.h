// The operating system's name and version, as the about box shows them.
#pragma once

#include <QString>

namespace platform {

// "Version " with the system's release and its kernel, e.g. "Version 12 (linux 6.1.0-18-amd64)".
QString OSVersionString();
// The system's name as it presents itself, e.g. "Debian GNU/Linux 12 (bookworm)".
QString OSName();

} // namespace platform
