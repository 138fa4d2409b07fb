// The main window's layout rule: the controls whose place follows the client area's size, the
// canvas area with its size budget, and the placeholder while no picture is loaded. Positions are
// client-area coordinates, also for the controls inside the print-size group box.
#include "mainwindow/MW.h"

#include "app/BundlePictures.h"
#include "app/EditNum.h"
#include "platform/Canvas.h"
#include "platform/Label.h"
#include "platform/Listbox.h"
#include "platform/System.h"
#include "platform/TextFit.h"
#include "platform/UpDownArrows.h"
#include "render/CanvasGeometry.h"
#include "render/Transforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cmath>

using platform::ToInt32;

namespace {

constexpr int Margin = 20;
constexpr int CanvasAreaTop = 55;
// The rule's gap of 5, computed from the margin as a real.
const int Gap = ToInt32(Margin / 4.0);

// The placeholder's longer side over its shorter one: the budget must hold that many pixels for
// the shorter side to keep one.
double PlaceholderAspect(const QImage& tree) {
    if (tree.isNull()) return 1.0;
    const double ratio = double(tree.width()) / tree.height();
    return std::max(ratio, 1.0 / ratio);
}

// The smallest client area for which no size the rule computes comes out under 1 pixel. With
// the designed controls: 368 high, so that the list keeps one row (list top 128, then a 20-pixel
// row, 5 + 20 + 5 for the count line, the 170-pixel panel and the 20-pixel margin), and 429 wide
// plus the canvas budget, which must hold the placeholder's aspect (2 pixels for the 4:3 tree),
// so that the canvas area and the information line keep a width: 431 by 368.
QSize SmallestClientSize(const MW& mw, const QImage& tree) {
    auto top = [&mw](const QWidget* c) { return mw.ClientPos(c).y(); };
    auto left = [&mw](const QWidget* c) { return mw.ClientPos(c).x(); };
    const int listTop = top(mw.PPMenuSelection) + mw.PPMenuSelection->height() + Gap +
                        mw.LBSourceDir->height() + Gap + mw.LBTargetDir->height() + Gap;
    const int minBudget = int(std::ceil(PlaceholderAspect(tree)));
    const int rightOfColumn =
        std::max(left(mw.ListPict) + mw.ListPict->width(), left(mw.GBSize) + mw.GBSize->width());
    return {rightOfColumn + Margin + minBudget + Margin,
            std::max(listTop + mw.ListPict->DefaultRowHeight() + Gap + mw.STNbrPict->height() +
                         Gap + mw.GBSize->height() + Margin,
                     CanvasAreaTop + minBudget + Margin)};
}

// The placeholder at the budget, centred in the canvas area. The picture last rendered, kept in
// BackDropPict, stays as it is.
void LayOutPlaceholder(MW& mw, const QImage& tree) {
    const double ratio = tree.isNull() ? 1.0 : double(tree.width()) / tree.height();
    const render::FittedSize fit = render::FitLongerSide(ratio, mw.MaxCanvasSize);
    mw.MyCanvas->resize(fit.width, fit.height);
    mw.MoveInClient(mw.MyCanvas, render::Centred(mw.MinCanvasLeft, mw.MaxCanvasWidth, fit.width),
                    render::Centred(mw.MinCanvasTop, mw.MaxCanvasHeight, fit.height));
    mw.MyCanvas->SetBackdrop(render::DrawnOnWhite(tree, QSize(fit.width, fit.height)));
}

} // namespace

void MW::PlacePrintBar() {
    PlacePrintBar(std::max(Width(), centralWidget()->minimumWidth()));
}

// The print bar across the top right. The names option's label is as wide as its text; where
// that text would pass the window's margin, the gap before the print button gives way.
void MW::PlacePrintBar(int W) {
    auto top = [this](const QWidget* c) { return ClientPos(c).y(); };
    auto left = [this](const QWidget* c) { return ClientPos(c).x(); };
    auto setLeft = [&](QWidget* c, int x) { MoveInClient(c, x, top(c)); };
    setLeft(PBSelectTargetFolder, 212);
    int g = ToInt32((W - Margin - left(ListPict) - ListPict->width() -
                     (PBPrint->width() + CBNamesOption->width() + Margin)) /
                    2.0);
    LabelCB->resize(std::max(platform::TextRoom(LabelCB).width(), 0), LabelCB->height());
    const int namesEnd = left(PBSelectTargetFolder) + PBSelectTargetFolder->width() + g +
                         PBPrint->width() + Margin + Margin + LabelCB->width();
    g -= std::max(namesEnd - (W - Margin), 0);
    setLeft(PBPrint, left(PBSelectTargetFolder) + PBSelectTargetFolder->width() + g);
    setLeft(ProgressBar1, left(PBPrint));
    setLeft(CBNamesOption, left(PBPrint) + PBPrint->width() + Margin);
    MoveInClient(LabelCB, left(CBNamesOption) + Margin, top(CBNamesOption));
    MoveInClient(STNbrSaved,
                 left(PBPrint) + ToInt32((PBPrint->width() - STNbrSaved->width()) / 2.0),
                 top(ProgressBar1) + ProgressBar1->height() + 10);
}

QPoint MW::ClientPos(const QWidget* control) const {
    return control->mapTo(m_client, QPoint(0, 0));
}

void MW::MoveInClient(QWidget* control, int left, int top) {
    control->move(control->parentWidget()->mapFrom(m_client, QPoint(left, top)));
}

void MW::Dizere() {
    auto top = [this](const QWidget* c) { return ClientPos(c).y(); };
    auto left = [this](const QWidget* c) { return ClientPos(c).x(); };
    auto setTop = [&](QWidget* c, int y) { MoveInClient(c, left(c), y); };
    auto setLeft = [&](QWidget* c, int x) { MoveInClient(c, x, top(c)); };
    const QImage tree = Bundle::Picture("FlyingTree");

    const QSize minClient = SmallestClientSize(*this, tree);
    if (centralWidget()->minimumSize() != minClient) {
        centralWidget()->setMinimumSize(minClient);
        // The window's own minimum wins over its layout's: it takes the layout's, which adds
        // whatever the window shows around its client area.
        layout()->invalidate();
        setMinimumSize(layout()->totalMinimumSize());
    }
    // Until the window has grown to its new minimum, the rule works on that minimum.
    const int W = std::max(Width(), minClient.width());
    const int H = std::max(Height(), minClient.height());

    // Left column and print-size panel.
    setTop(PPMenuSizeChoice, top(PPMenuSelection));
    MoveInClient(LBSourceDir, Margin, top(PPMenuSelection) + PPMenuSelection->height() + Gap);
    LBSourceDir->resize(ListPict->width(), LBSourceDir->height());
    MoveInClient(LBTargetDir, Margin, top(LBSourceDir) + LBSourceDir->height() + Gap);
    LBTargetDir->resize(ListPict->width(), LBTargetDir->height());
    setTop(GBSize, H - Margin - GBSize->height());
    setTop(CnvPrt, top(GBSize) + 27);
    setTop(STMaxSize, top(GBSize) + 40);
    setTop(EFMaxSize, top(STMaxSize) + STMaxSize->height() + Gap);
    setTop(UDMaxSize, top(EFMaxSize));
    setTop(STPixels, top(EFMaxSize));
    setTop(STInUnits, top(STMaxSize) + 65);
    setTop(PPUnits, top(STInUnits));
    MoveInClient(LabelGB, left(GBSize) + 10, top(GBSize));
    setTop(ListPict, top(LBTargetDir) + LBTargetDir->height() + Gap);
    setTop(STNbrPict, top(GBSize) - STNbrPict->height() - Gap);
    // Whole rows only, ending above the count line.
    const int d = top(STNbrPict) - Gap - top(ListPict);
    const int r = ListPict->DefaultRowHeight();
    ListPict->resize(ListPict->width(), ToInt32(std::floor(double(d) / r) * r) - 3);

    PlacePrintBar(W);

    // Canvas area and budget.
    MinCanvasTop = CanvasAreaTop;
    MaxCanvasHeight = H - Margin - MinCanvasTop;
    MinCanvasLeft = left(ListPict) + ListPict->width() + Margin;
    MaxCanvasWidth = W - Margin - MinCanvasLeft;
    const int previousBudget = MaxCanvasSize;
    MaxCanvasSize = ToInt32(std::min(double(MaxCanvasHeight), double(MaxCanvasWidth)));

    if (MaxCanvasSize != previousBudget && NbrImages > 0) {
        // The list is read again at every pass: the yield may let the rows change.
        for (int row = 0; row <= ListPict->LastIndex(); ++row) {
            ResetWithMaxCanvasSize(row);
            platform::Yield();
        }
        if (NbrImages > 0) ShowPicture(GetCellTag(LastRow, 0));
    }

    if (NbrImages == 0) LayOutPlaceholder(*this, tree);

    // Information line along the bottom edge, then the page preview of the panel.
    const int infoLeft = left(GBSize) + GBSize->width() + Margin;
    MoveInClient(LabelPictInfos, infoLeft, H - LabelPictInfos->height());
    LabelPictInfos->resize(W - Margin - infoLeft, LabelPictInfos->height());
    DrawCnvPrt();
}
