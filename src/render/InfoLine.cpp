// The information line under the canvas: the file's path, its size as read and its creation date.
#include "mainwindow/MW.h"

#include "app/DamageReasons.h"
#include "app/ZuvadResize.h"
#include "dates/ZuvadDate.h"
#include "mainwindow/Pictures.h"
#include "platform/AskAside.h"
#include "platform/FolderItem.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/PathLine.h"
#include "render/ShownDamage.h"

namespace {

// The file the line tells of, with its status as a worker looked at it: the line is said again
// (a language switch) without asking the disk.
platform::FolderItem& FileOnLine() {
    static platform::FolderItem file;
    return file;
}

// The size as read from the file, whatever transforms are pending.
QString SizeOnLine(const Photographie& r) {
    return ZuvadResize::StrSize + QString::number(r.Width) + "x" + QString::number(r.Height) +
           " (pixels)";
}

} // namespace

void MW::ShowListedPictData(int pictureIndex) {
    if (pictureIndex < 0 || pictureIndex >= Dizere::Pictures.size()) return;
    const Image& entry = Dizere::Pictures[pictureIndex];
    const QString path = "[" + platform::ShownPath(entry.SrcImageFolder) + "]";
    // A line a render already wrote for this picture stays whole until the next one lands.
    if (LabelPictInfos->toolTip().startsWith(path + "\n")) return;
    const QString size = SizeOnLine(entry.ImageData);
    LabelPictInfos->SetTextShorteningPath("[", entry.SrcImageFolder, "]   " + size);
    LabelPictInfos->setToolTip(path + "\n" + size);
}

void MW::ShowPictData(int pictureIndex, const platform::FolderItem& file) {
    if (pictureIndex < 0 || pictureIndex >= Dizere::Pictures.size()) return;
    platform::FolderItem looked = file;
    if (!looked.Looked()) {
        // Every caller brings the status its worker took; should one not, it is asked aside.
        const QString listed = Dizere::Pictures[pictureIndex].SrcImageFolder;
        const std::optional<platform::FolderItem> asked = platform::AskAside<platform::FolderItem>(
            file.Name(), [file] { return file.LookedAt(); });
        // The list may have moved meanwhile: the line is the picture's, found by its file.
        if (!asked || (pictureIndex = Dizere::IndexOf(listed)) < 0) return;
        looked = *asked;
    }
    FileOnLine() = looked;
    const Image& entry = Dizere::Pictures[pictureIndex];
    const Photographie& r = entry.ImageData;
    const QDateTime created = looked.CreationDate();

    const QString path = "[" + platform::ShownPath(entry.SrcImageFolder) + "]";
    const QString size = SizeOnLine(r);
    const QString date = ZuvadResize::StrCreationDate + ZuvadDate::GetLongDate(created.date()) +
                         ZuvadResize::StrAt + ZuvadDate::LongTime(created);

    // A picture shown from a damaged file says so, first after its path.
    const render::ShownDamage& shown = render::DamageOnCanvas();
    const QString damage =
        pictureIndex == shown.index ? ZuvadResize::DamageReason(shown.damage) : QString();
    const QString told = damage.isEmpty() ? QString() : damage + "   ";

    // The line keeps the picture's name, its folders giving way first; the help tag keeps it all.
    LabelPictInfos->SetTextShorteningPath("[", entry.SrcImageFolder,
                                          "]   " + told + size + "   " + date);
    LabelPictInfos->setToolTip(path + "\n" + (damage.isEmpty() ? QString() : damage + "\n") +
                               size + "\n" + date);
}

void MW::SayPictDataAgain() {
    if (LabelPictInfos->toolTip().isEmpty() || NbrImages <= 0 || LastRow < 0 ||
        LastRow > ListPict->LastIndex())
        return;
    const int index = GetCellTag(LastRow, 0);
    if (index < 0 || index >= Dizere::Pictures.size()) return;
    const platform::FolderItem& file = FileOnLine();
    if (file == platform::FolderItem(Dizere::Pictures[index].SrcImageFolder) && file.Exists())
        ShowPictData(index, file);
}
