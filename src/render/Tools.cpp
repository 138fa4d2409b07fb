#include "render/Tools.h"

#include "mainwindow/MW.h"

#include <QPushButton>

namespace {
Tools* thePalette = nullptr;
}

Tools::Tools() : QWidget(nullptr, Qt::Tool) {
    setObjectName("Tools");
    PBChanged = new QPushButton(this);
    PBChanged->setObjectName("PBChanged");
}

Tools& Tools::instance() {
    if (!thePalette) thePalette = new Tools();
    return *thePalette;
}

bool Tools::exists() {
    return thePalette != nullptr;
}

// Stand-ins until crop mode is built: leaving crop mode is all there is to do.
void Tools::DoAction() {}

void Tools::ResumeAction() {}
