#include "output/SaveRow.h"

#include "app/SharedFunctions.h"
#include "app/ZuvadResize.h"
#include "imaging/Geometry.h"
#include "imaging/JpegWriter.h"
#include "output/ContactSize.h"
#include "platform/PictureFile.h"
#include "platform/System.h"
#include "render/FullSizeRender.h"
#include "render/Transforms.h"

// Standard
#include <algorithm>
#include <cmath>

namespace output {

namespace {

// The quality every saved picture is written at.
constexpr int kSaveQuality = 100;

// How many times the contact size a reduced decode keeps at least before it is averaged down.
constexpr double kDetailMargin = 2.0;

// A side of size times fraction, rounded up and kept within 1 and the side itself.
int Part(int side, double fraction) {
    return std::clamp(int(std::ceil(side * fraction - 1e-9)), 1, side);
}

// The record's transforms without the rotation, which the reduced road applies on its own.
Photographie WithoutRotation(Photographie rec) {
    rec.Rotation = 0;
    return rec;
}

// The contact size made from a reduced decode: the steps of the full-resolution road on fewer
// pixels. The decode keeps at least twice the contact size, and areas are averaged down from it:
// an eighth that only just covers the contact size, resampled, loses the fine detail a full
// decode keeps. The sizes all come from the full-size geometry, so the file is as large as that
// road makes it. Null when this road does not apply (the caller takes the full-resolution one);
// sets failed when the file does not open at all, with the system's reason in why.readError when
// it could not be read, or when its data is damaged or its kind is not read (told in why).
QImage RenderContactReduced(const SaveRowInput& in, bool& failed, PrintRender& why) {
    const Photographie& rec = in.record;
    const QSize whole(rec.Width, rec.Height);
    if (whole.isEmpty()) return {};
    const QSize base = render::FullSize(whole, rec.OriginalRwSh, in.maxCanvasSize);
    const QSize turned = imaging::RotatedSize(base, double(rec.Rotation));
    if (base.isEmpty() || turned.isEmpty()) return {};
    const QSize contact = ContactSize(turned, in.printSize);
    if (contact.isEmpty()) return {};
    // The share of the full-size render the contact size keeps; an enlargement gains nothing.
    const double fraction = std::max(double(contact.width()) / turned.width(),
                                     double(contact.height()) / turned.height());
    if (fraction >= 1.0) return {};
    // Twice the contact size to average from; the whole picture when it has less.
    const double workingFraction = std::min(1.0, kDetailMargin * fraction);
    const QSize working(Part(base.width(), workingFraction), Part(base.height(), workingFraction));
    const QSize minimum(Part(whole.width(), double(working.width()) / base.width()),
                        Part(whole.height(), double(working.height()) / base.height()));

    platform::ReducedPicture opened =
        platform::OpenAsPictureAtLeast(platform::FolderItem(in.path), minimum, in.cancel, in.read);
    if (opened.picture.isNull() || opened.damage != platform::PictureDamage::None) {
        failed = true;
        why = {{}, opened.error, opened.damage, opened.unread};
        return {};
    }
    const auto cancelled = [&] {
        if (in.cancel && in.cancel->load()) failed = true;
        return failed;
    };
    if (cancelled()) return {};
    // A file changed since the folder was read: the record's part of it is the full road's
    // business.
    if (opened.whole != whole) return {};
    QImage picture = std::move(opened.picture);
    // Transparent parts show white, as on the full-size render.
    if (picture.hasAlphaChannel()) picture = render::DrawnOnWhite(picture, picture.size());

    if (rec.Rotation % 360 != 0) {
        if (picture.size() != working) picture = imaging::ScaleSmooth(picture, working);
        if (cancelled()) return {};
        picture = imaging::Rotate(picture, double(rec.Rotation), qRgb(255, 255, 255),
                                  imaging::StopWhenSet(in.cancel));
    }
    if (cancelled()) return {};
    // Areas averaged down to the contact size (smooth scaling averages when it reduces); mirrors
    // and the per-pixel effects give the same look on the contact size itself.
    picture = imaging::ScaleSmooth(picture, contact);
    if (picture.isNull()) {
        failed = true;
        return {};
    }
    render::TransformOptions options;
    options.cancel = in.cancel;
    const QImage done = render::ApplyTransforms(picture, WithoutRotation(rec), options);
    if (done.isNull()) failed = true;
    return done;
}

} // namespace

QString SavedFileName(const QString& newName, bool changed, bool intoSourceFolder,
                      const QString& marker) {
    const QString name = ZuvadBasic::SetStrTE(newName);
    QString base = ZuvadBasic::GetNameWithoutExtension(name);
    // A name without a dot is all base: dropping it would save every such picture as ".jpg".
    if (!name.contains(u'.')) base = name;
    QString tail;
    if (changed && !intoSourceFolder) {
        base = ZuvadResize::RemoveModMarker(base);
        tail = marker;
    }
    // Written back, a camera's IMG.JPG replaces itself: where letter case matters, "IMG.jpg"
    // would be another file beside the one the user edited.
    const QString ext = ZuvadBasic::GetExtension(name);
    if (intoSourceFolder && name.contains(u'.') &&
        ext.compare(QStringLiteral("jpg"), Qt::CaseInsensitive) == 0)
        return ZuvadBasic::FittedFileName(base, tail + u'.' + ext);
    return ZuvadBasic::FittedFileName(base, tail + QStringLiteral(".jpg"));
}

QString NotSavedReport(const QStringList& names) {
    return NotSavedReport(names, ZuvadResize::StrNotSavedCount);
}

QString NotSavedReport(const QStringList& names, const QString& countText) {
    constexpr int Named = 5;
    if (names.isEmpty()) return {};
    QString line = QString::number(names.size()) + countText +
                   names.mid(0, Named).join(QStringLiteral(", "));
    if (names.size() > Named)
        line += ZuvadResize::StrAnd + QString::number(names.size() - Named) + ZuvadResize::StrMore;
    return line;
}

bool SameWork(const SaveRowInput& a, const SaveRowInput& b) {
    const Photographie& r = a.record;
    const Photographie& s = b.record;
    return a.path == b.path && a.maxCanvasSize == b.maxCanvasSize && a.fullSize == b.fullSize &&
           (a.fullSize || a.printSize == b.printSize) && r.OriginalRwSh == s.OriginalRwSh &&
           r.Width == s.Width && r.Height == s.Height && r.Rotation == s.Rotation &&
           r.FlipHor == s.FlipHor && r.FlipVer == s.FlipVer && r.BrigthNess == s.BrigthNess &&
           r.Contrast == s.Contrast && r.BlurrHits == s.BlurrHits &&
           r.SharperHits == s.SharperHits && r.BlackAndWhite == s.BlackAndWhite &&
           r.Invert == s.Invert && r.Sepia == s.Sepia;
}

namespace {

using Rendered = PrintRender;

Rendered FullResolution(const SaveRowInput& in) {
    render::FullSizeRender full =
        render::RenderFullSize(in.record, in.path, in.maxCanvasSize, in.cancel, in.read);
    if (in.fullSize || full.picture.isNull())
        return {std::move(full.picture), full.error, full.damage, full.unread};
    return {ScaleToContactSize(full.picture, in.printSize), {}};
}

Rendered Render(const SaveRowInput& in) {
    const Photographie& rec = in.record;
    if (!in.fullSize && rec.BlurrHits <= 0 && rec.SharperHits <= 0) {
        bool failed = false;
        Rendered why;
        try {
            QImage reduced = RenderContactReduced(in, failed, why);
            if (!reduced.isNull() || failed) {
                why.picture = std::move(reduced);
                return why;
            }
        } catch (...) {
            return {};
        }
        // The full road reads the file again, and that read may hang too.
        if (in.read) in.read->done.store(false);
    }
    return FullResolution(in);
}

} // namespace

QImage RenderAtFullResolution(const SaveRowInput& in) {
    return FullResolution(in).picture;
}

QImage RenderForSave(const SaveRowInput& in) {
    return Render(in).picture;
}

QImage RenderForPrint(SaveRowInput in) {
    return RenderForPrintTold(std::move(in)).picture;
}

PrintRender RenderForPrintTold(SaveRowInput in) {
    const Photographie& rec = in.record;
    const QSize base =
        render::FullSize({rec.Width, rec.Height}, rec.OriginalRwSh, in.maxCanvasSize);
    const QSize turned = imaging::RotatedSize(base, double(rec.Rotation));
    in.fullSize = turned.isEmpty() ||
                  std::max(turned.width(), turned.height()) <= platform::ToInt32(in.printSize);
    return Render(in);
}

SaveRowResult RenderAndEncode(const SaveRowInput& in) {
    SaveRowResult result;
    try {
        Rendered rendered = Render(in);
        const QImage picture = std::move(rendered.picture);
        if (picture.isNull()) {
            result.readError = rendered.readError;
            result.damage = rendered.damage;
            result.unread = rendered.unread;
            return result;
        }
        // A stop gives the encode up between its bands of rows too.
        imaging::JpegEncodeResult encoded =
            imaging::EncodeJpeg(picture, kSaveQuality, imaging::StopWhenSet(in.cancel));
        result.size = picture.size();
        result.jpeg = std::move(encoded.bytes);
        result.error = encoded.error;
        result.tooLarge = encoded.tooLarge;
    } catch (...) {
        result = SaveRowResult();
        result.error = QStringLiteral("Not enough memory");
    }
    return result;
}

} // namespace output
