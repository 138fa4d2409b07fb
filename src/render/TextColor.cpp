#include "mainwindow/MW.h"
#include "platform/Label.h"

// Gives the window's ten text labels the user's text colour.
void MW::SetTextColor() {
    for (platform::Label* label : {STMaxSize, STPixels, STInUnits, LabelGB, LabelCB, STNbrPict,
                                   LBSourceDir, LBTargetDir, STNbrSaved, LabelPictInfos})
        label->SetTextColor(TextColor);
}
