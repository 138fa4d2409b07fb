// The transform set of a picture record as a whole: reset, copy into the program-wide clipboard,
// paste from it, the two mirrors of the current picture, and whether any picture has pending
// transforms.
#include "mainwindow/MW.h"

#include "app/App.h"
#include "mainwindow/Pictures.h"
#include "platform/System.h"
#include "render/Transforms.h"

// Standard
#include <algorithm>

namespace {

// The ten transforms, always walked in this order. The crop request is not one of them.
template <class Visit> void ForEachTransform(Visit visit) {
    visit(&Photographie::FlipHor);
    visit(&Photographie::FlipVer);
    visit(&Photographie::Rotation);
    visit(&Photographie::Sepia);
    visit(&Photographie::BlackAndWhite);
    visit(&Photographie::BrigthNess);
    visit(&Photographie::BlurrHits);
    visit(&Photographie::Contrast);
    visit(&Photographie::SharperHits);
    visit(&Photographie::Invert);
}

void CopyTransforms(Photographie& to, const Photographie& from) {
    ForEachTransform([&](auto field) { to.*field = from.*field; });
}

// A record of the list, or none for an index the list no longer has.
Photographie* RecordAt(int idx) {
    if (idx < 0 || idx >= Dizere::Pictures.size()) return nullptr;
    return &Dizere::Pictures[idx].ImageData;
}

} // namespace

// The crop rectangle stays, so the handles come back where the user left them.
void MW::InitChanges(int idx) {
    Photographie* rec = RecordAt(idx);
    if (!rec) return;
    CopyTransforms(*rec, Photographie());
    rec->Clipping = false;
    rec->Modified = false;
}

// The clipboard holds values: the copied picture may change or go afterwards.
void MW::CopyStyle(int idx) {
    const Photographie* rec = RecordAt(idx);
    if (!rec) return;
    CopyTransforms(Dizere::PressePapierChanges.ImageData, *rec);
    StyleChangesExists = true;
}

// Whatever the clipboard holds is pasted: before any copy, that is the neutral set.
void MW::PasteStyle(int idx) {
    Photographie* rec = RecordAt(idx);
    if (!rec) return;
    CopyTransforms(*rec, Dizere::PressePapierChanges.ImageData);
    ShowPicture(idx);
}

void MW::MirrorHorizontal() {
    if (NbrImages <= 0) return;
    const int idx = GetCellTag(LastRow, 0);
    Photographie* rec = RecordAt(idx);
    if (!rec) return;
    rec->FlipHor = !rec->FlipHor;
    ShowPicture(idx);
}

void MW::MirrorVertical() {
    if (NbrImages <= 0) return;
    const int idx = GetCellTag(LastRow, 0);
    Photographie* rec = RecordAt(idx);
    if (!rec) return;
    rec->FlipVer = !rec->FlipVer;
    ShowPicture(idx);
}

// Stops at the first changed picture. No yield on the way: the flag is never false while a
// change exists, so a Quit or a folder change handled meanwhile cannot skip the save-changes
// question. A scan of the records takes microseconds even for thousands of pictures.
bool MW::IfSerieChanged() {
    bool changed = false;
    for (const Image& entry : std::as_const(Dizere::Pictures)) {
        if (entry.ImageData.IfPictureChanged()) {
            changed = true;
            break;
        }
    }
    SerieChanged = changed;
    if (changed) App::instance().UpdateMenus();
    return changed;
}
