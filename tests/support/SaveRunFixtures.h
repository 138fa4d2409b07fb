// What the save-run tests share: picture and text files made for them, the records by name, a
// folder read as the user reads one, the run's end and its report.
#pragma once

#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/Traitement.h"
#include "platform/FolderItem.h"
#include "platform/ModalScript.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <algorithm>

namespace testsupport {

inline bool writePicture(const QString& path, const char* format = "PNG",
                         QSize size = QSize(40, 30)) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    return picture.save(path, format);
}

inline bool writeText(const QString& path, const QByteArray& text = "old") {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

inline Photographie& record(const QString& name) {
    for (Image& entry : Dizere::Pictures)
        if (entry.ImageData.NewName == name) return entry.ImageData;
    qFatal("no picture named %s", qPrintable(name));
}

// Reads folder as the user would; every picture comes checked.
inline bool loadFolder(const QString& folder) {
    platform::ModalScript script;
    script.expectFolder(folder);
    MW::instance().DoSelectSourceFolder();
    return script.done();
}

inline bool waitForRunEnd() {
    Traitement* run = MW::instance().EnregistreImages;
    if (!run->IsRunning()) return true;
    QSignalSpy ended(run, &Traitement::Ended);
    return ended.wait(60000);
}

// The workers a run renders ahead with, beside the picture in progress: one a core but one.
inline int workersAhead() {
    return std::max(1, QThread::idealThreadCount()) - 1;
}

// Waits until count renders have begun since before (Traitement::RendersStarted()).
inline bool rendersBegun(int before, int count) {
    return QTest::qWaitFor([&] { return Traitement::RendersStarted() - before >= count; }, 10000);
}

// The report's names of pictures a stop left, in the run's order: the first begun of them had
// their renders begun ahead and were stopped, the others were not reached.
inline QString leftByAStop(const QStringList& names, int begun) {
    QStringList named;
    for (int i = 0; i < names.size(); ++i)
        named << names[i] + (i < begun ? " (stopped)" : " (not reached)");
    return named.join(", ");
}

// The end report of a run into a target folder.
inline QString report(int written, const QString& folder, const QString& notSaved = {}) {
    return QString::number(written) + " Files are saved in folder: \n" +
           platform::FolderItem(folder).AbsolutePath() +
           (notSaved.isEmpty() ? "" : "\n" + notSaved);
}

} // namespace testsupport
