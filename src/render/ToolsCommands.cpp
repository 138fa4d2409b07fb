// What the palette's buttons, sliders and arrows do to the current picture's record. Each command
// finds the current picture afresh, changes its record and has it drawn again; the rotation,
// brightness and contrast buttons only move their slider, whose change handler does the rest.
#include "render/Tools.h"

#include "crop/HeldCrop.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/Traitement.h"
#include "platform/Label.h"
#include "platform/System.h"

#include <QScopedValueRollback>

#include <functional>

namespace {

// The picture of the list's current row; none while the list is empty.
int CurrentIndex() {
    MW& mw = MW::instance();
    if (mw.NbrImages <= 0) return -1;
    const int idx = mw.GetCellTag(mw.LastRow, 0);
    return idx >= 0 && idx < Dizere::Pictures.size() ? idx : -1;
}

// Whether a save is writing the picture back into its file: its record then describes that file
// as soon as the write lands, so an edit now would be in neither.
bool BeingWrittenBack(int idx) {
    const MW& mw = MW::instance();
    return mw.EnregistreImages && mw.EnregistreImages->WritingBack(idx);
}

// The current picture when the canvas shows it. A command made while the current picture's
// render is on its way waits for it, as the crop commands do, and acts once it lands (again
// runs it then): the user aims at the picture that comes, never at the one the canvas still
// shows. A record whose file could not be read or does not answer is not shown (the placeholder
// is), and one being written back cannot change: a command then changes nothing and beeps.
// -1 when the command does not act now; held tells whether it waits.
int EditableIndex(std::function<void()> again, bool* held = nullptr) {
    const int idx = CurrentIndex();
    const bool waits = idx >= 0 && crop::HoldUntilShown(std::move(again), crop::Awaits::Picture);
    if (held) *held = waits;
    if (waits) return -1;
    if (idx >= 0 && (idx != MW::instance().ShownPicture || BeingWrittenBack(idx))) {
        platform::Beep();
        return -1;
    }
    return idx;
}

void Toggle(bool Photographie::*field) {
    const int idx = EditableIndex([field] { Toggle(field); });
    if (idx < 0) return;
    Photographie& rec = Dizere::Pictures[idx].ImageData;
    rec.*field = !(rec.*field);
    MW::instance().ShowPicture(idx);
}

// A slider's value stored into the record, unless code is loading the sliders. A slider moved
// while no picture can be edited goes back to the current record's value.
void Store(int Photographie::*field, int value) {
    Tools& tools = Tools::instance();
    if (!tools.SliderEnabled) return;
    bool held = false;
    const int idx = EditableIndex([field, value] { Store(field, value); }, &held);
    if (idx < 0) {
        if (held) return; // the value is stored once its picture lands
        if (const int current = CurrentIndex(); current >= 0) {
            const Photographie& rec = Dizere::Pictures.at(current).ImageData;
            tools.LoadSliders(rec.Rotation, rec.BrigthNess, rec.Contrast);
        }
        return;
    }
    Dizere::Pictures[idx].ImageData.*field = value;
    MW::instance().ShowPicture(idx);
}

// Blur and sharpen move their two counts in opposite directions, so one signed count remains.
void MoveCounts(int Photographie::*up, int Photographie::*down) {
    const int idx = EditableIndex([up, down] { MoveCounts(up, down); });
    if (idx < 0) return;
    Photographie& rec = Dizere::Pictures[idx].ImageData;
    rec.*up += 1;
    rec.*down -= 1;
    MW::instance().ShowPicture(idx);
}

// The slider holds a value past its range at its bound.
void Step(QSlider* slider, int by) {
    if (EditableIndex([slider, by] { Step(slider, by); }) < 0) return;
    slider->setValue(slider->value() + by);
}

} // namespace

void Tools::SetSliders(int rotation, int brightness, int contrast) {
    SliderRotation->setValue(rotation);
    SliderBrightness->setValue(brightness);
    SliderContrast->setValue(contrast);
}

void Tools::LoadSliders(int rotation, int brightness, int contrast) {
    const QScopedValueRollback<bool> loading(SliderEnabled, false);
    SetSliders(rotation, brightness, contrast);
}

void Tools::BBOriginal_Open() {
    SliderEnabled = true;
}

void Tools::BBOriginal_Action() {
    const int idx = EditableIndex([this] { BBOriginal_Action(); });
    if (idx < 0) return;
    MW& mw = MW::instance();
    mw.InitChanges(idx);
    // Showing the picture puts its neutral values on the sliders.
    mw.ShowPicture(idx);
}

void Tools::BBSepia_Action() {
    Toggle(&Photographie::Sepia);
}
void Tools::BBGray_Action() {
    Toggle(&Photographie::BlackAndWhite);
}
void Tools::BBInvert_Action() {
    Toggle(&Photographie::Invert);
}
void Tools::BBFlipHor_Action() {
    if (EditableIndex([this] { BBFlipHor_Action(); }) >= 0) MW::instance().MirrorHorizontal();
}
void Tools::BBFlipVer_Action() {
    if (EditableIndex([this] { BBFlipVer_Action(); }) >= 0) MW::instance().MirrorVertical();
}

// A positive rotation turns the picture to the left.
void Tools::BBRotateLeft_Action() {
    Step(SliderRotation, 90);
}
void Tools::BBRotateRight_Action() {
    Step(SliderRotation, -90);
}
void Tools::BBRotateAllUp_Action() {
    Step(SliderRotation, 15);
}
void Tools::BBRotateAllDown_Action() {
    Step(SliderRotation, -15);
}
void Tools::UDRotation_Up() {
    Step(SliderRotation, 1);
}
void Tools::UDRotation_Down() {
    Step(SliderRotation, -1);
}

// A full turn either way ends at 0, so a stored rotation stays within -359 to 359. Setting 0
// runs this handler again for 0 before this run goes on with the value now read.
void Tools::SliderRotation_ValueChanged() {
    if (SliderRotation->value() == 360 || SliderRotation->value() == -360)
        SliderRotation->setValue(0);
    const int value = SliderRotation->value();
    STRotationAngle->setText(QString::number(value) + "°");
    Store(&Photographie::Rotation, value);
}

void Tools::BBLighter_Action() {
    Step(SliderBrightness, 10);
}
void Tools::BBDarker_Action() {
    Step(SliderBrightness, -10);
}
void Tools::UDBrightness_Up() {
    Step(SliderBrightness, 1);
}
void Tools::UDBrightness_Down() {
    Step(SliderBrightness, -1);
}

void Tools::SliderBrightness_ValueChanged() {
    const int value = SliderBrightness->value();
    STBrightness->setText(QString::number(value));
    Store(&Photographie::BrigthNess, value);
}

void Tools::BBContrastUp_Action() {
    Step(SliderContrast, 10);
}
void Tools::BBContrastDown_Action() {
    Step(SliderContrast, -10);
}
void Tools::UDContrast_Up() {
    Step(SliderContrast, 1);
}
void Tools::UDContrast_Down() {
    Step(SliderContrast, -1);
}

void Tools::SliderContrast_ValueChanged() {
    const int value = SliderContrast->value();
    STContrast->setText(QString::number(value));
    Store(&Photographie::Contrast, value);
}

void Tools::BBBlur_Action() {
    MoveCounts(&Photographie::BlurrHits, &Photographie::SharperHits);
}
void Tools::BBSharp_Action() {
    MoveCounts(&Photographie::SharperHits, &Photographie::BlurrHits);
}

// During a save run or a print job the button is its Stop button; otherwise it resets every
// picture, checked or not, without asking. The colour timer then brings the button itself up to
// date.
void Tools::PBChanged_Action() {
    MW& mw = MW::instance();
    if (mw.EnregistreImages && mw.EnregistreImages->IsRunning()) {
        mw.EnregistreImages->RequestStop();
        return;
    }
    if (mw.Printing) {
        mw.PrintStopRequested = true;
        return;
    }
    // The count is read again after every yield: a picture may have left the list meanwhile. A
    // picture being written back keeps its changes, which its file is about to hold.
    bool kept = false;
    for (int idx = 0; idx < mw.NbrImages && idx < Dizere::Pictures.size(); ++idx) {
        if (BeingWrittenBack(idx))
            kept = true;
        else
            mw.InitChanges(idx);
        platform::Yield();
    }
    if (kept) platform::Beep();
    const int idx = CurrentIndex();
    if (idx >= 0) mw.ShowPicture(idx);
}

void Tools::BBCopyChanges_Action() {
    const int idx = EditableIndex([this] { BBCopyChanges_Action(); });
    if (idx >= 0) MW::instance().CopyStyle(idx);
}
void Tools::BBPasteChanges_Action() {
    const int idx = EditableIndex([this] { BBPasteChanges_Action(); });
    if (idx >= 0) MW::instance().PasteStyle(idx);
}

void Tools::BBUp_Action() {
    MW::instance().GetPreviousPicture();
}
void Tools::BBDown_Action() {
    MW::instance().GetNextPicture();
}
void Tools::BBDelete_Action() {
    MW::instance().DeleteThisRow();
}
void Tools::BBCatch_Action() {
    DoBBCatch();
}
void Tools::BBClip_Action() {
    DoAction();
}
