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
    BBModified = new QPushButton(this);
    BBModified->setObjectName("BBModified");
    BBModified->setGeometry(28, 19, 20, 20);
    BBModified->setIconSize(QSize(20, 20));
    BBModified->setFocusPolicy(Qt::NoFocus);
}

Tools& Tools::instance() {
    if (!thePalette) thePalette = new Tools();
    return *thePalette;
}

bool Tools::exists() {
    return thePalette != nullptr;
}

// Stand-in until the palette's sliders exist.
void Tools::SetSliders(int, int, int) {}

// Stand-ins until crop mode is built: leaving crop mode is all there is to do.
void Tools::DoAction() {}

void Tools::ResumeAction() {}
