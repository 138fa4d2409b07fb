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
// The target-folder button's left edge, as the rule sets it.
constexpr int TargetLeft = 212;
// The rule's gap of 5, computed from the margin as a real.
const int Gap = ToInt32(Margin / 4.0);

// The placeholder's longer side over its shorter one: the budget must hold that many pixels for
// the shorter side to keep one.
double PlaceholderAspect(const QImage& tree) {
    if (tree.isNull()) return 1.0;
    const double ratio = double(tree.width()) / tree.height();
    return std::max(ratio, 1.0 / ratio);
}

// Where the print bar goes. The rule puts it beside the folder buttons; where that row is too
// short, the print button first narrows down to its text, keeping the folder buttons' own gap to
// the target button; where even that does not fit, the bar takes a row of its own under the
// folder buttons, at the left margin, and what lies below it (the left column and the canvas area)
// moves down by that row. No control then covers another or cuts its text.
struct PrintBar {
    bool ownRow = false;
    int left = 0, top = 0, width = 0; // the print button's
    int shift = 0;                    // how far the rows below it move down
};

// The names option's label is as wide as its text.
int NamesTextWidth(const MW& mw) {
    return std::max(platform::TextRoom(mw.LabelCB).width(), 0);
}

// The print button's own row: its top under the folder buttons, and how far the rows below move.
PrintBar OwnRow(const MW& mw) {
    const QRect source = MW::DesignedPlace("PBSelectSourceFolder");
    const QRect print = MW::DesignedPlace("PBPrint");
    PrintBar bar;
    bar.ownRow = true;
    bar.left = source.left();
    bar.top = source.top() + source.height() + Gap;
    bar.shift = std::max(
        bar.top + mw.PBPrint->height() + Gap - MW::DesignedPlace("PPMenuSelection").top(), 0);
    bar.width = print.width();
    return bar;
}

// The room the print bar's own row needs: the margins, the print button at its text's width, the
// names option and its text.
int OwnRowWidth(const MW& mw) {
    return OwnRow(mw).left + platform::TextRoom(mw.PBPrint).width() + Margin +
           mw.CBNamesOption->width() + NamesTextWidth(mw) + Margin;
}

PrintBar PlanPrintBar(const MW& mw, int W) {
    const QRect target = MW::DesignedPlace("PBSelectTargetFolder");
    const QRect source = MW::DesignedPlace("PBSelectSourceFolder");
    const QRect list = MW::DesignedPlace("ListPict");
    const int designedWidth = MW::DesignedPlace("PBPrint").width();
    const int names = mw.CBNamesOption->width() + NamesTextWidth(mw);
    const int afterTarget = TargetLeft + target.width();
    int g = ToInt32((W - Margin - list.left() - list.width() -
                     (designedWidth + mw.CBNamesOption->width() + Margin)) /
                    2.0);
    // The names text ends at the window's margin at most: the gap gives way first.
    g -= std::max(afterTarget + g + designedWidth + Margin + names - (W - Margin), 0);
    PrintBar bar;
    bar.top = MW::DesignedPlace("PBPrint").top();
    bar.width = designedWidth;
    // Never closer to the target button than the two folder buttons are to each other.
    const int smallestGap = TargetLeft - (source.left() + source.width());
    if (g < smallestGap) {
        bar.width -= smallestGap - g;
        g = smallestGap;
    }
    bar.left = afterTarget + g;
    if (bar.width >= platform::TextRoom(mw.PBPrint).width()) return bar;
    bar = OwnRow(mw);
    bar.width = std::min(designedWidth, W - Margin - names - Margin - bar.left);
    return bar;
}

// The smallest client area for which no size the rule computes comes out under 1 pixel, and the
// print bar fits on its own row. With the designed controls: 368 high plus that row's shift, so
// that the list keeps one row (list top 128, then a 20-pixel row, 5 + 20 + 5 for the count line,
// the 170-pixel panel and the 20-pixel margin), and 429 wide plus the canvas budget, which must
// hold the placeholder's aspect (2 pixels for the 4:3 tree), so that the canvas area and the
// information line keep a width: 431, or the print bar's row where that is wider.
QSize SmallestClientSize(const MW& mw, const QImage& tree) {
    const QRect selection = MW::DesignedPlace("PPMenuSelection");
    const int listTop = selection.top() + OwnRow(mw).shift + selection.height() + Gap +
                        mw.LBSourceDir->height() + Gap + mw.LBTargetDir->height() + Gap;
    const int minBudget = int(std::ceil(PlaceholderAspect(tree)));
    auto left = [&mw](const QWidget* c) { return mw.ClientPos(c).x(); };
    const int rightOfColumn =
        std::max(left(mw.ListPict) + mw.ListPict->width(), left(mw.GBSize) + mw.GBSize->width());
    return {std::max(rightOfColumn + Margin + minBudget + Margin, OwnRowWidth(mw)),
            std::max(listTop + mw.ListPict->DefaultRowHeight() + Gap + mw.STNbrPict->height() +
                         Gap + mw.GBSize->height() + Margin,
                     CanvasAreaTop + OwnRow(mw).shift + minBudget + Margin)};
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
    Dizere();
}

// The print bar across the top right, or on its own row (see PlanPrintBar). The progress bar and
// the saved-files counter stay under the print button; where the button has a row of its own over
// the left column, they go to the top of the canvas area, which they overlie in the design too.
void MW::PlacePrintBar(int W) {
    auto top = [this](const QWidget* c) { return ClientPos(c).y(); };
    auto left = [this](const QWidget* c) { return ClientPos(c).x(); };
    const PrintBar bar = PlanPrintBar(*this, W);
    const QRect print = DesignedPlace("PBPrint");
    const QRect names = DesignedPlace("CBNamesOption");
    const QRect progress = DesignedPlace("ProgressBar1");
    MoveInClient(PBSelectTargetFolder, TargetLeft, top(PBSelectTargetFolder));
    LabelCB->resize(NamesTextWidth(*this), LabelCB->height());
    MoveInClient(PBPrint, bar.left, bar.top);
    PBPrint->resize(bar.width, PBPrint->height());
    MoveInClient(CBNamesOption, left(PBPrint) + PBPrint->width() + Margin,
                 bar.top + names.top() - print.top());
    MoveInClient(LabelCB, left(CBNamesOption) + Margin, top(CBNamesOption));
    if (bar.ownRow) {
        const int areaLeft = left(ListPict) + ListPict->width() + Margin;
        MoveInClient(ProgressBar1, areaLeft, progress.top() + bar.shift);
        ProgressBar1->resize(std::min(progress.width(), W - Margin - areaLeft),
                             ProgressBar1->height());
    } else {
        MoveInClient(ProgressBar1, left(PBPrint), progress.top());
        ProgressBar1->resize(PBPrint->width(), ProgressBar1->height());
    }
    const int counterWidth = std::min(DesignedPlace("STNbrSaved").width(), ProgressBar1->width());
    STNbrSaved->resize(counterWidth, STNbrSaved->height());
    MoveInClient(STNbrSaved,
                 left(ProgressBar1) + ToInt32((ProgressBar1->width() - counterWidth) / 2.0),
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

    // Left column and print-size panel, under the print bar where it has a row of its own.
    const int shift = PlanPrintBar(*this, W).shift;
    setTop(PPMenuSelection, DesignedPlace("PPMenuSelection").top() + shift);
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
    MinCanvasTop = CanvasAreaTop + shift;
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
