// The crop overlay on the main window's canvas: the two handles, the rectangle in the blinking
// colour and its size in the current unit on a white box, drawn on the canvas's own surface.
#include "crop/CropOverlay.h"

#include "app/App.h"
#include "app/ZuvadBasic.h"
#include "crop/HeldCrop.h"
#include "crop/Selection.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/Canvas.h"
#include "platform/Format.h"
#include "platform/Listbox.h"
#include "platform/System.h"

#include <QFontMetrics>
#include <QPainter>
#include <utility>

using platform::ToInt32;

namespace crop {

double ScaleFactor(const ScaleInputs& in, double previous) {
    switch (in.sizeChoice) {
    case 1:
        return double(in.pictureWidth) / double(in.canvasWidth);
    case 0:
        return in.lengthMM / in.scalePrint /
               double(in.landscape ? in.canvasWidth : in.canvasHeight);
    default:
        return previous;
    }
}

QString SizeText(int width, int height, double scaleFactor, double scalePrint, int unit,
                 const QString& inchesName) {
    const double wmm = width * scalePrint * scaleFactor;
    const double hmm = height * scalePrint * scaleFactor;
    switch (unit) {
    case 0:
        return platform::Format(wmm, "###.0") + " x " + platform::Format(hmm, "###.0") + " (mm)";
    case 1:
        return platform::Format(wmm / 25.4, "###.00") + " x " +
               platform::Format(hmm / 25.4, "###.00") + " (" + inchesName + ")";
    case 2:
        return platform::Format(wmm / scalePrint, "###") + " x " +
               platform::Format(hmm / scalePrint, "###") + " (pixels)";
    default:
        return QString();
    }
}

} // namespace crop

void MW::DrawSelection() {
    if (!ShowCatch) {
        if (!BackDropPict.isNull()) MyCanvas->SetBackdrop(BackDropPict);
        return;
    }
    if (BackDropPict.isNull()) return;

    // While the button is held the rectangle may have moved: start from the clean picture.
    if (MouseIsDown) MyCanvas->SetBackdrop(BackDropPict);

    TPt& p0 = *APt[0];
    TPt& p1 = *APt[1];
    if (p1.X < p0.X) {
        std::swap(p0.X, p1.X);
        std::swap(p0.Y, p1.Y);
    }
    if (p1.Y < p0.Y) std::swap(p0.Y, p1.Y);

    // The placeholder, shown with no picture loaded or for a file that cannot be read, has no
    // record to measure or keep the rectangle in; nor has the previous picture, still on the
    // canvas while the current one's render is on its way.
    const int idx = NbrImages > 0 ? GetCellTag(LastRow, 0) : -1;
    Photographie* rec =
        idx >= 0 && crop::CurrentOnCanvas() ? &Dizere::Pictures[idx].ImageData : nullptr;
    const App& app = App::instance();
    if (rec) {
        crop::ScaleInputs in;
        in.sizeChoice = ContactSizeChoice;
        in.landscape = ListPict->Cell(LastRow, 3) == "L";
        in.lengthMM = LengthMM;
        in.scalePrint = app.ScalePrint;
        in.pictureWidth = rec->Width;
        in.canvasWidth = rec->CurCanvasWidth;
        in.canvasHeight = rec->CurCanvasHeight;
        ActualScaleFactor = crop::ScaleFactor(in, ActualScaleFactor);
    }

    const QString text = crop::SizeText(ARect->Width(), ARect->Height(), ActualScaleFactor,
                                        app.ScalePrint, CurrentUnit, ZuvadBasic::InchesUnits);

    MyCanvas->DrawOnSurface([&](QPainter& g) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(14);
        g.setFont(font);
        const QFontMetrics metrics(font);
        w = metrics.horizontalAdvance(text);
        h = metrics.boundingRect(QRect(0, 0, MaxCanvasSize, 1 << 20), Qt::TextWordWrap, text)
                .height();
        if (LastW == 0) LastW = w;

        // The box is as wide as the previous text, so it covers that text before the new one.
        const int x0 = p0.X;
        const int y0 = p0.Y;
        const int width = ARect->Width();
        const int height = ARect->Height();
        g.fillRect(ToInt32(x0 + (width - LastW - 4) / 2.0), y0 + height - h + 4, LastW + 4, h,
                   Qt::white);
        g.setPen(Qt::black);
        g.drawText(ToInt32(x0 + (width - w) / 2.0), y0 + height, text);
        LastW = w;

        for (int i = 0; i < NbrPt; ++i)
            APt[i]->Draw(g);
        ARect->Set(APt[0], APt[1]);
        ARect->Draw(g);
    });

    if (rec) {
        rec->ClipLeft = p0.X;
        rec->ClipTop = p0.Y;
        rec->ClipWidth = ARect->Width();
        rec->ClipHeight = ARect->Height();
    }
}
