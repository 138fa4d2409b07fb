// The crop commit, run by the screen render when a crop is pending: the rectangle is cut one to
// one out of the picture as shown, written as a new JPEG file beside the source, and joins the
// list as the current, checked picture. The source file and its transforms stay as they were.
#include "render/CropCommit.h"

#include "app/Boxes.h"
#include "app/SharedFunctions.h"
#include "app/ZuvadBasic.h"
#include "crop/Selection.h"
#include "imaging/JpegWriter.h"
#include "mainwindow/ActsInFlight.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/Traitement.h"
#include "platform/AskAside.h"
#include "platform/Listbox.h"
#include "platform/Modal.h"
#include "platform/PathLine.h"
#include "platform/System.h"
#include "render/CanvasGeometry.h"

#include <QPainter>
#include <algorithm>

namespace {

// The quality the framework's writer uses when none is asked for.
constexpr int DefaultJpegQuality = 75;
// Past this many crops of one picture within one second, something else is wrong.
constexpr int MaxCopies = 1000;

// A name is taken by any item, a dangling link included.
bool IsTaken(const platform::FolderItem& item) {
    const platform::FolderItem looked = item.LookedAt();
    return looked.Exists() || looked.IsLink();
}

struct CropFile {
    QString name;                // the name tried last
    platform::FolderItem target; // none when no name was free
    imaging::JpegWriteResult written;
};

// The first free name beside the source, and the cut written there; on a worker, as every
// question to the disk the window would otherwise wait for.
CropFile WriteCropFile(const QImage& cut, const platform::FolderItem& file, const QString& marker) {
    CropFile made;
    const platform::FolderItem folder = file.Parent();
    for (int copy = 1; copy <= MaxCopies; ++copy) {
        made.name = render::CropFileName(file.NativePath(), marker, copy);
        made.target = folder.Child(made.name);
        if (made.target.isNull() || !IsTaken(made.target)) break;
    }
    if (!made.target.isNull() && !IsTaken(made.target))
        made.written = imaging::WriteJpeg(cut, made.target.NativePath(), DefaultJpegQuality);
    return made;
}

void clearRequest(int idx) {
    if (idx < 0 || idx >= Dizere::Pictures.size()) return;
    Photographie& rec = Dizere::Pictures[idx].ImageData;
    rec.Clipping = false;
    rec.ClippingDefined = false;
}

} // namespace

namespace render {

QString CropFileName(const QString& sourcePath, const QString& marker, int copy) {
    QString name;
    QString folder;
    ZuvadBasic::GetExtension(ZuvadBasic::SetStrTE(sourcePath), name, folder);
    const QString base = ZuvadResize::RemoveModMarker(name);
    const QString number = copy > 1 ? " " + QString::number(copy) : QString();
    return ZuvadBasic::FittedFileName(base, number + marker + ".jpg");
}

} // namespace render

void MW::CommitCrop(int pictureIndex, const platform::FolderItem& file) {
    int idx = pictureIndex;
    // Refused during a save run, as rename and delete are: the run walks the rows by number, and
    // a row added and sorted under it would be asked about or written twice. The rectangle stays.
    if (EnregistreImages && EnregistreImages->IsRunning()) {
        if (idx >= 0 && idx < Dizere::Pictures.size())
            Dizere::Pictures[idx].ImageData.Clipping = false;
        ListPict->SetSelected(LastRow, true);
        platform::Beep();
        return;
    }
    // Another act on the source's file still in flight: the crop would follow a name that may
    // be gone when it lands. Nothing is written, and the rectangle stays.
    if (idx >= 0 && idx < Dizere::Pictures.size() &&
        ActsInFlight::RefusedWhileInFlight(Dizere::Pictures[idx].SrcImageFolder)) {
        Dizere::Pictures[idx].ImageData.Clipping = false;
        ListPict->SetSelected(LastRow, true);
        return;
    }
    const RowsHeldInputAimedAt heldInput(*this);
    const Photographie rec = Dizere::Pictures[idx].ImageData;
    APt[0]->Set(rec.ClipLeft, rec.ClipTop);
    APt[1]->Set(APt[0]->X + rec.ClipWidth, APt[0]->Y + rec.ClipHeight);
    ARect->Set(APt[0], APt[1]);
    ARect->SetInsideCanvas();

    // The cut is the rectangle as the corners stand inside the canvas, never the stored size
    // past them, and never more than the picture just rendered.
    const double ratio = BackDropPict.devicePixelRatio();
    const QSize shown(render::LogicalSide(BackDropPict.width(), ratio),
                      render::LogicalSide(BackDropPict.height(), ratio));
    const QRect area = QRect(APt[0]->X, APt[0]->Y, ARect->Width(), ARect->Height())
                           .intersected(QRect(QPoint(0, 0), shown));
    // Both handles on one line leave nothing to cut: no file, and the source stays current.
    if (area.isEmpty()) {
        clearRequest(idx);
        ListPict->SetSelected(LastRow, true);
        platform::Beep();
        return;
    }
    // As many pixels as the rectangle measures in window pixels: a picture made at a higher
    // device resolution is brought down to them.
    QImage cut(area.size(), QImage::Format_RGB32);
    cut.fill(Qt::white);
    {
        QImage device = BackDropPict;
        device.setDevicePixelRatio(1.0);
        QPainter g(&cut);
        if (ratio == 1.0) {
            g.drawImage(QPoint(0, 0), device, area);
        } else {
            g.setRenderHint(QPainter::SmoothPixmapTransform);
            g.drawImage(QRectF(QPointF(0, 0), QSizeF(area.size())), device,
                        QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio,
                               area.height() * ratio));
        }
    }

    const int keep = LastRow - ListPict->ScrollPosition();
    // The commit took the highlight off; while the new file is written, which may take a while
    // on a busy share, the source's row stays the current one shown.
    ListPict->SetSelected(LastRow, true);

    // A file of that name is never replaced, nor is the crop lost for it: two commits within one
    // second, or a crop of a fresh crop, take the first free name with " 2", " 3"... before the
    // marker. A file that was not written gets no row.
    const QString marker = ZuvadBasic::GetDateAndTime("short");
    const QString sourcePath = Dizere::Pictures[idx].SrcImageFolder;
    const platform::AsideAnswer<CropFile> made = ActsInFlight::Ask<CropFile>(
        ActsInFlight::Act::Crop, sourcePath,
        [cut, file, marker] { return WriteCropFile(cut, file, marker); },
        [sourcePath, size = cut.size()](const CropFile& late) {
            if (late.written && MW::exists())
                MW::instance().CropWrittenLate(sourcePath, late.target, size);
        });
    // Quit came first: nothing more is done now. The request goes, so that no render commits
    // the same crop again while this one is in the system; its file joins the list when it
    // lands.
    if (!made && !made.refused) {
        for (qsizetype i = 0; i < Dizere::Pictures.size(); ++i)
            if (Dizere::Pictures[i].SrcImageFolder == sourcePath) clearRequest(int(i));
        return;
    }
    // The held input moved no record meanwhile; should anything have, the source is found by its
    // path, and a file written still gets its row.
    if (idx >= Dizere::Pictures.size() || Dizere::Pictures[idx].SrcImageFolder != sourcePath)
        idx = Dizere::IndexOf(sourcePath);
    if (made.refused) {
        // Nothing was written: as a failed write, the source stays current.
        clearRequest(idx);
        ListPict->SetSelected(LastRow, true);
        ZuvadBasic::NoThreadBox(ZuvadBasic::WriteFileError);
        return;
    }
    const QString& name = made->name;
    const platform::FolderItem& target = made->target;
    const imaging::JpegWriteResult& written = made->written;
    if (!written) {
        clearRequest(idx);
        ListPict->SetSelected(LastRow, true);
        // The system's reason, as a failed delete or save says it.
        QString text = ZuvadBasic::WriteFileError + " (" + platform::ShownName(name) + ")";
        if (!written.error.isEmpty()) text += "\n" + written.error;
        ZuvadBasic::WarningBox(text);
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

void MW::CropWrittenLate(const QString& sourcePath, const platform::FolderItem& crop, QSize size) {
    // The crop joins the list of its source's folder, checked; the current picture stays.
    const int source = Dizere::IndexOf(sourcePath);
    if (source < 0) return;
    clearRequest(source);
    int newIndex = 0;
    AddPictureToList(crop, size, newIndex);
    SortList();
    ListPict->SetSelected(LastRow, true);
    NumberOfSelected();
}
