// The picture records. A record never holds pixels: it keeps what was read of the picture and the
// transforms still to apply, and the picture is read again from its file whenever it is shown,
// saved or printed.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

class Photographie {
public:
    QString OriginalName;    // file name as read; a rename rewrites it
    double OriginalRwSh = 0; // width / height as read: above 1.0 the list marks it landscape
    bool Selected = false;   // the check mark: part of the batch saved and printed
    bool FlipHor = false;
    bool FlipVer = false;
    int Rotation = 0; // degrees; only 0 means none
    bool BlackAndWhite = false;
    int BrigthNess = 0;
    int BlurrHits = 0;
    int SharperHits = 0;
    bool Invert = false;
    int Tag = 0;     // the list row that shows the picture
    QString NewName; // shown in the list and used to name saved copies
    int Width = 0;
    int Height = 0;
    int Contrast = 0;
    bool Sepia = false;
    bool Clipping = false; // a crop is waiting for the next screen rendering
    // The crop rectangle, in pixels of the picture as drawn on the canvas.
    int ClipTop = 0;
    int ClipLeft = 0;
    int ClipWidth = 0;
    int ClipHeight = 0;
    // Size of the drawn picture the crop rectangle refers to.
    int CurCanvasWidth = 0;
    int CurCanvasHeight = 0;
    bool ClippingDefined = false; // the crop rectangle was placed by the user
    bool Modified = false;        // cleared with the transforms; pending changes come from below

    // True when one of the ten transforms is pending; a pending crop does not count.
    bool IfPictureChanged() const;
};

class Image {
public:
    QString SrcImageFolder; // absolute path of the picture file itself, not of its folder
    Photographie ImageData; // owned: copying an Image copies its record, never shares it
};

namespace Dizere {

// Every picture of the source folder; a picture's index is its position here.
inline QList<Image> Pictures;
// The transform clipboard; only its record's ten transform fields are used.
inline Image PressePapierChanges;
// The mascot of the empty canvas, with its mask as alpha; built once at start-up.
inline QImage YodaPicture;

// The index of the picture whose file is at path, -1 when none is listed (nor for an empty
// path). What holds a picture across a yield finds it again so: the list may have moved.
int IndexOf(const QString& path);

} // namespace Dizere
