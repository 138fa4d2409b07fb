// The machine's address for the about box, and whether the machine is connected.
#include "app/App.h"

#include "platform/Label.h"
#include "platform/System.h"
#include "prefs/AboutDlg.h"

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
    // The site link and its update line show only while the machine is connected.
    AboutDlg& about = AboutDlg::instance();
    about.STURL->setVisible(true);
    about.STUpdate->setVisible(true);
    if (!platform::NetworkConnected()) {
        IPAdress = kUnknownAddress;
        about.STURL->setVisible(false);
        about.STUpdate->setVisible(false);
    }
    about.hide();
}
