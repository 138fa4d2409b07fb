// The machine's address for the about box, and whether the machine is connected.
#include "app/App.h"

#include "platform/System.h"

#include <exception>

namespace {
const QString kUnknownAddress = QStringLiteral("???.???.???.???");
}

void App::GetNetworkInterface() {
    // The system's order alone decides: the first interface with an address is taken.
    IPAdress = kUnknownAddress;
    try {
        for (const QString& address : platform::NetworkAddresses()) {
            platform::Yield();
            if (address != QLatin1String("0.0.0.0")) {
                IPAdress = address;
                break;
            }
        }
    } catch (const std::exception&) {
        IPAdress = kUnknownAddress;
    }
    if (!platform::NetworkConnected()) IPAdress = kUnknownAddress;
}
