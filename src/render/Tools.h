// The floating tools palette; created hidden on first use.
#pragma once

#include <QWidget>

class QPushButton;

class Tools : public QWidget {
    Q_OBJECT
public:
    static Tools& instance();
    static bool exists();

    QPushButton* PBChanged = nullptr;
    // Shows whether the current picture has pending transforms; clicking it does nothing.
    QPushButton* BBModified = nullptr;

    // While False the sliders' change handlers only update their labels.
    bool SliderEnabled = true;
    // Shows a picture's rotation, brightness and contrast on the sliders.
    void SetSliders(int rotation, int brightness, int contrast);

    void DoAction();
    void ResumeAction();

private:
    Tools();
};
