// One row of a save run, the parts that need no window: the name the saved file gets, and the
// picture written, made and encoded on a worker from values copied off the record.
#pragma once

#include "mainwindow/Pictures.h"
#include "platform/FileOps.h"
#include "platform/PictureDamage.h"
#include "platform/UnreadKind.h"

// Qt
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// Standard
#include <atomic>

namespace output {

// The saved file's name: the shown name's base with ".jpg"; a changed picture saved anywhere but
// back into its source folder gets marker in place of any earlier marker. Every "/" of the result
// becomes a blank and every ":" a "-", so the marker's date and time stay one file name.
QString SavedFileName(const QString& newName, bool changed, bool intoSourceFolder,
                      const QString& marker);

// The end report's line on the checked pictures a run did not write: how many, and the first
// few names, then how many more; empty when every one was written. A print job's says
// "not printed" (countText).
QString NotSavedReport(const QStringList& names, const QString& countText);
QString NotSavedReport(const QStringList& names);

// What the worker needs of a row, copied on the GUI thread.
struct SaveRowInput {
    Photographie record;
    QString path;          // the picture file
    int maxCanvasSize = 0; // of the full-size render
    bool fullSize = true;  // false: the contact size
    double printSize = 0;  // the contact size's longer side
    // When set, the render is given up between its steps; not part of the work (SameWork).
    const std::atomic<bool>* cancel = nullptr;
    // When set, not done while the file is being read (a read on a share may never return, or
    // bring its bytes slowly), done once its bytes are in memory or its read failed, with the
    // bytes counted as they come; not part of the work either.
    platform::ReadProgress* read = nullptr;
};

// True when both inputs make the same picture: a row rendered ahead is used only if its record
// and the run's settings are still those it was rendered with.
bool SameWork(const SaveRowInput& a, const SaveRowInput& b);

// The picture as it is saved; null when it does not render. A contact size is made from a
// reduced decode where that looks the same (see RenderAtFullResolution). Pure, safe on any
// thread.
QImage RenderForSave(const SaveRowInput& in);

// The same picture always made from the full-size render, then scaled: the reference that the
// reduced road must match, and the road of blur and sharpen, whose look depends on resolution.
QImage RenderAtFullResolution(const SaveRowInput& in);

// The picture a print job draws into a cell whose side is in.printSize pixels of the printer: the
// contact-size road at that size, or the full-size render itself when it is no larger (the
// printer enlarges it; more pixels would only weigh on the job). Pure, safe on any thread.
QImage RenderForPrint(SaveRowInput in);

// The same, or why there is no picture: the file's damage, its kind no decoder here reads, or the
// system's reason when it could not be read (all empty when it did not render for another cause
// or was called off).
struct PrintRender {
    QImage picture;
    QString readError;
    platform::PictureDamage damage = platform::PictureDamage::None;
    platform::UnreadKind unread = platform::UnreadKind::None;
};
PrintRender RenderForPrintTold(SaveRowInput in);

// A row's picture encoded as the saved JPEG file (quality 100, full colour resolution).
struct SaveRowResult {
    QByteArray jpeg; // empty when the picture did not render or encode
    QSize size;      // of the encoded picture
    QString error;   // why it did not encode, when it rendered
    bool tooLarge = false; // not encoded as a side is longer than JPEG takes
    // Why it did not render when its file could not be read (gone, cut short or changed while
    // read): the system's reason. Apart from error, which tells a failed encoding.
    QString readError;
    // Not rendered as its data ends early or is broken: a damaged file is never saved.
    platform::PictureDamage damage = platform::PictureDamage::None;
    // Not rendered as its file is of a kind no decoder here reads (a 12-bit JPEG ...).
    platform::UnreadKind unread = platform::UnreadKind::None;
};
SaveRowResult RenderAndEncode(const SaveRowInput& in);

} // namespace output
