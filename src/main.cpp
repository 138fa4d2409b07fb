/*
 * Prepares the process before Qt's application object exists, then hands control to the program's
 * startup.
 */
#include "app/Startup.h"
#include "platform/System.h"

#include <QApplication>

int main(int argc, char** argv) {
    platform::PrepareProcess();
    QApplication qtApp(argc, argv);
    return Startup::RunProgram();
}
