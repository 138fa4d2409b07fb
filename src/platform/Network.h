// The machine's network interfaces, as the system lists them.
#pragma once

#include <QStringList>

namespace platform {

// The first IPv4 address of every interface but loopback, in the system's order; "0.0.0.0" for an
// interface without one.
QStringList SystemNetworkAddresses();
// Whether some interface other than loopback is up, running and has an address.
bool SystemNetworkConnected();

} // namespace platform
