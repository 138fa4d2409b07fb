#include "app/App.h"

// Stand-in until the network identity is built: no address is known.
void App::GetNetworkInterface() { IPAdress.clear(); }
