// The crop commit, run by the screen render when a crop is pending: the rectangle is cut one to
// one out of the picture as shown, written as a new JPEG file beside the source, and joins the
// list as the current, checked picture. The source file and its transforms stay as they were.
#include "render/CropCommit.h"

#include "app/SharedFunctions.h"
#include "app/ZuvadBasic.h"
#include "crop/Selection.h"
#include "imaging/JpegWriter.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/Traitement.h"
#include "platform/Listbox.h"
#include "platform/Modal.h"
#include "platform/System.h"

#include <QPainter>
#include <algorithm>

namespace {

// The quality the framework's writer uses when none is asked for.
constexpr int DefaultJpegQuality = 75;

void clearRequest(int idx) {
    if (idx < 0 || idx >= Dizere::Pictures.size()) return;
    Photographie& rec = Dizere::Pictures[idx].ImageData;
    rec.Clipping = false;
    rec.ClippingDefined = false;
}

} // namespace

namespace render {

QString CropFileName(const QString& sourcePath, const QString& marker) {
    QString name;
    QString folder;
    ZuvadBasic::GetExtension(ZuvadBasic::SetStrTE(sourcePath), name, folder);
    return ZuvadBasic::ToFileName(ZuvadResize::RemoveModMarker(name) + marker + ".jpg");
}

} // namespace render

void MW::CommitCrop(int pictureIndex, const platform::FolderItem& file) {
    const int idx = pictureIndex;
    // Refused during a save run, as rename and delete are: the run walks the rows by number, and
    // a row added and sorted under it would be asked about or written twice. The rectangle stays.
    if (EnregistreImages && EnregistreImages->IsRunning()) {
        if (idx >= 0 && idx < Dizere::Pictures.size())
            Dizere::Pictures[idx].ImageData.Clipping = false;
        platform::Beep();
        return;
    }
    const Photographie rec = Dizere::Pictures[idx].ImageData;
    APt[0]->Set(rec.ClipLeft, rec.ClipTop);
    APt[1]->Set(APt[0]->X + rec.ClipWidth, APt[0]->Y + rec.ClipHeight);

    // Both handles on one line leave nothing to cut: no file, and the request is done with.
    if (rec.ClipWidth <= 0 || rec.ClipHeight <= 0) {
        clearRequest(idx);
        return;
    }
    QImage cut(rec.ClipWidth, rec.ClipHeight, QImage::Format_RGB32);
    cut.fill(Qt::white);
    {
        QPainter g(&cut);
        g.drawImage(QPoint(0, 0), BackDropPict,
                    QRect(APt[0]->X, APt[0]->Y, rec.ClipWidth, rec.ClipHeight));
    }

    const int keep = LastRow - ListPict->ScrollPosition();

    // A file of that name is never replaced: two commits within one second would otherwise
    // leave two rows on one file. Nor does a file that was not written get a row.
    const QString name =
        render::CropFileName(file.AbsolutePath(), ZuvadBasic::GetDateAndTime("short"));
    const platform::FolderItem target = file.Parent().Child(name);
    const bool written = !target.isNull() && !target.Exists() &&
                         imaging::WriteJpeg(cut, target.NativePath(), DefaultJpegQuality);
    if (!written) {
        clearRequest(idx);
        ListPict->SetSelected(LastRow, true);
        platform::MsgBox(ZuvadBasic::WriteFileError + " (" + name + ")", platform::MsgNote);
        return;
    }
    // The source's creation date would go to the new file here; Linux keeps no birth time that
    // could be set, so the new file has its own.

    int newIndex = 0;
    const int row = AddPictureToList(target, cut.size(), newIndex);
    NumberOfSelected();
    BackDropPict = cut;
    RestoreListPict();
    ListPict->SetSelected(LastRow, false);
    LastRow = row;
    ListPict->SetSelected(row, true);
    clearRequest(idx);
    SortList();
    // The new row stands where the source's stood in view.
    ListPict->SetScrollPosition(std::max(0, LastRow - keep));
    ListPict->SetSelected(LastRow, true);
}
