// The floating tools palette: buttons, sliders and arrows that edit the pending transforms of the
// picture shown, step through the checked pictures, and reset, copy and paste transform sets.
// One palette for the whole program, created hidden on first use.
#pragma once

#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

namespace platform {
class Label;
class UpDownArrows;
} // namespace platform

class Tools : public QWidget {
    Q_OBJECT
public:
    static Tools& instance();
    static bool exists();

    // --- Controls, in creation order
    QToolButton* BBOriginal = nullptr;
    QToolButton* BBSepia = nullptr;
    QToolButton* BBGray = nullptr;
    QToolButton* BBRotateLeft = nullptr;
    QToolButton* BBRotateRight = nullptr;
    QToolButton* BBInvert = nullptr;
    QSlider* SliderBrightness = nullptr;
    QToolButton* BBDarker = nullptr;
    QToolButton* BBLighter = nullptr;
    QToolButton* BBSharp = nullptr;
    QToolButton* BBBlur = nullptr;
    QToolButton* BBRotateAllUp = nullptr;
    QSlider* SliderRotation = nullptr;
    QToolButton* BBRotateAllDown = nullptr;
    platform::Label* STBrightness = nullptr;
    platform::Label* STRotationAngle = nullptr;
    platform::UpDownArrows* UDBrightness = nullptr;
    platform::UpDownArrows* UDRotation = nullptr;
    QToolButton* BBFlipHor = nullptr;
    QToolButton* BBFlipVer = nullptr;
    QToolButton* BBUp = nullptr;
    QToolButton* BBDown = nullptr;
    QToolButton* BBCatch = nullptr;
    QToolButton* BBClip = nullptr;
    platform::UpDownArrows* UDContrast = nullptr;
    QToolButton* BBContrastUp = nullptr;
    QToolButton* BBContrastDown = nullptr;
    platform::Label* STContrast = nullptr;
    QSlider* SliderContrast = nullptr;
    QPushButton* PBChanged = nullptr;
    QToolButton* BBCopyChanges = nullptr;
    QToolButton* BBPasteChanges = nullptr;
    // Shows whether the current picture has pending transforms; clicking it does nothing.
    QToolButton* BBModified = nullptr;
    QToolButton* BBDelete = nullptr;

    // While false the sliders' change handlers only update their labels: code is loading them.
    bool SliderEnabled = false;
    // Loads the sliders with a picture's values, in the one order every loader uses.
    void SetSliders(int rotation, int brightness, int contrast);
    // The same with the guard off meanwhile: the values only show, nothing is written or drawn.
    void LoadSliders(int rotation, int brightness, int contrast);

    // A bundle picture on a button; a picture that cannot be read leaves the button bare.
    static void SetIcon(QAbstractButton* button, const char* name);
    // The crop and commit buttons as they are outside crop mode: icons and help tags.
    void ShowIdleCropButtons();
    // Shows the palette again if it is hidden while a folder with pictures is read: for a command
    // that works through it, and whenever the user goes to a picture (a row chosen, the arrow
    // keys, next and previous), whose tools it holds.
    void ShowAgain();
    // The same for a run or a print job, whose Stop it carries: the palette also comes above the
    // main window, as its tool window, so a click at Stop's place reaches Stop.
    void ShowAbove();
    // Moves the palette's frame to topLeft on the screen, or as near as keeps it inside the
    // screen's available area; taller than that area, it keeps its foot, with Stop, inside.
    void MoveOnScreen(QPoint topLeft);

    // --- Control handlers
    void BBOriginal_Open();
    void BBOriginal_Action();
    void BBSepia_Action();
    void BBGray_Action();
    void BBInvert_Action();
    void BBFlipHor_Action();
    void BBFlipVer_Action();
    void BBRotateLeft_Action();
    void BBRotateRight_Action();
    void BBRotateAllUp_Action();
    void BBRotateAllDown_Action();
    void UDRotation_Up();
    void UDRotation_Down();
    void SliderRotation_ValueChanged();
    void BBLighter_Action();
    void BBDarker_Action();
    void UDBrightness_Up();
    void UDBrightness_Down();
    void SliderBrightness_ValueChanged();
    void BBContrastUp_Action();
    void BBContrastDown_Action();
    void UDContrast_Up();
    void UDContrast_Down();
    void SliderContrast_ValueChanged();
    void BBBlur_Action();
    void BBSharp_Action();
    void PBChanged_Action();
    void BBCopyChanges_Action();
    void BBPasteChanges_Action();
    void BBUp_Action();
    void BBDown_Action();
    void BBDelete_Action();
    void BBCatch_Action();
    void BBClip_Action();

    // --- Window events
    void Event_Activate();
    bool Event_KeyDown(const QString& key);

    // --- Crop mode
    void DoBBCatch();
    void DoAction();
    void ResumeAction();

    // --- Save run
    // The end of a save run: the button as the run found it, the report, the run state back.
    void FinishTraiteImage();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // The user cannot close the palette: a close from the window system (a window manager that
    // draws a close box whatever the palette asks for) is refused; the program's own is not.
    void closeEvent(QCloseEvent* e) override;

private:
    Tools();
    void Layout();
    void CreateControls();
};
