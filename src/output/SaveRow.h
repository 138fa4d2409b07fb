// One row of a save run, the parts that need no window: the name the saved file gets, and the
// picture written, made on a worker from values copied off the record.
#pragma once

#include "mainwindow/Pictures.h"

// Qt
#include <QImage>
#include <QString>
#include <QStringList>

namespace output {

// The saved file's name: the shown name's base with ".jpg"; a changed picture saved anywhere but
// back into its source folder gets marker in place of any earlier marker. Every "/" of the result
// becomes a blank and every ":" a "-", so the marker's date and time stay one file name.
QString SavedFileName(const QString& newName, bool changed, bool intoSourceFolder,
                      const QString& marker);

// The end report's line on the checked pictures a run did not write: how many, and the first
// few names, then how many more; empty when every one was written.
QString NotSavedReport(const QStringList& names);

// What the worker needs of a row, copied on the GUI thread.
struct SaveRowInput {
    Photographie record;
    QString path;          // the picture file
    int maxCanvasSize = 0; // of the full-size render
    bool fullSize = true;  // false: the contact size
    double printSize = 0;  // the contact size's longer side
};

// The picture as it is saved; null when it does not render. Pure, safe on any thread.
QImage RenderForSave(const SaveRowInput& in);

} // namespace output
