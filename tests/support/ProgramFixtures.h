// What tests of a started program share: the start itself, the picture list as the user sees it,
// the language the program speaks, and picture files listed the way a folder read lists them.
#pragma once

#include "app/Startup.h"
#include "app/ZuvadBasic.h"
#include "mainwindow/MW.h"
#include "platform/FolderItem.h"
#include "platform/Listbox.h"
#include "platform/ModalScript.h"
#include "platform/System.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace testsupport {

// Points the program at the pictures it ships (resources/Resources), as an installed program
// finds them; false when they are not found.
inline bool UseShippedResources() {
    const QString tree = QFINDTESTDATA("../../resources/Resources/FlyingTree.png");
    if (tree.isEmpty()) return false;
    const QString resources = QFileInfo(tree).absolutePath() + "/";
    platform::hooks().resourcesFolder = [resources] { return resources; };
    return true;
}

// Starts the program with no box expected, and stops the launch timer so that its folder chooser
// never comes in the middle of a test. False when a box came.
inline bool StartProgram() {
    platform::ModalScript script;
    Startup::Start();
    MW::instance().TimerLaunch->stop();
    return script.done();
}

// Waits until the canvas shows the picture last asked for (its render runs on a worker); false
// when it never comes.
inline bool WaitShown() {
    return QTest::qWaitFor([] { return !MW::instance().ScreenRenderPending(); }, 20000);
}

// The names of the list's rows, top to bottom.
inline QStringList RowNames() {
    const platform::Listbox* list = MW::instance().ListPict;
    QStringList names;
    for (int r = 0; r < list->ListCount(); ++r)
        names << list->Cell(r, 1);
    return names;
}

// The names of the rows whose box is checked.
inline QStringList CheckedNames() {
    const platform::Listbox* list = MW::instance().ListPict;
    QStringList names;
    for (int r = 0; r < list->ListCount(); ++r)
        if (list->CellCheck(r, 0)) names << list->Cell(r, 1);
    return names;
}

// The program speaks language (0 English, 1 French) until the test's end, then English again.
struct InLanguage {
    explicit InLanguage(int language) {
        ZuvadBasic::Langage = language;
        ZuvadBasic::SetLangage();
    }
    ~InLanguage() {
        ZuvadBasic::Langage = 0;
        ZuvadBasic::SetLangage();
    }
    InLanguage(const InLanguage&) = delete;
    InLanguage& operator=(const InLanguage&) = delete;
};

// Saves image as folder/name and lists it; the picture's index, or -1 when it was not written.
inline int AddPictureFile(const QString& folder, const QString& name, const QImage& image) {
    const QString path = QDir(folder).filePath(name);
    if (!image.save(path)) return -1;
    int index = -1;
    MW::instance().AddPictureToList(platform::FolderItem(path), image.size(), index);
    return index;
}

} // namespace testsupport
