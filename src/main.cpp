#include "app/Startup.h"
#include "platform/System.h"

#include <QApplication>

int main(int argc, char** argv) {
    platform::ChooseEventLoop();
    QApplication qtApp(argc, argv);
    return Startup::RunProgram();
}
