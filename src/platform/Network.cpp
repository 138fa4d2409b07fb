/*
 * Reads the interfaces from QNetworkInterface::allInterfaces, and both public functions skip
 * loopback through isOutward.
 */
#include "platform/Network.h"

#include <QNetworkInterface>

namespace platform {
namespace {

bool isOutward(const QNetworkInterface& i) {
    return !i.flags().testFlag(QNetworkInterface::IsLoopBack);
}

QString firstIPv4(const QNetworkInterface& i) {
    for (const QNetworkAddressEntry& e : i.addressEntries())
        if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) return e.ip().toString();
    // The placeholder keeps exactly one entry per outward interface, even when it has no IPv4
    // address.
    return QStringLiteral("0.0.0.0");
}

} // namespace

QStringList SystemNetworkAddresses() {
    QStringList addresses;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
        if (isOutward(i)) addresses << firstIPv4(i);
    return addresses;
}

bool SystemNetworkConnected() {
    // Masking and comparing with both flags requires up and running together; either one alone
    // fails.
    const auto live = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
        if (isOutward(i) && (i.flags() & live) == live && !i.addressEntries().isEmpty())
            return true;
    return false;
}

} // namespace platform
