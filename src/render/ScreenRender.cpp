// The screen render: the current picture read again from its file, fitted to the canvas budget,
// given its pending transforms in one fixed order, and shown centred on the canvas.
#include "mainwindow/MW.h"

#include "app/BundlePictures.h"
#include "app/DamageReasons.h"
#include "app/ZuvadResize.h"
#include "crop/HeldCrop.h"
#include "crop/Selection.h"
#include "mainwindow/Pictures.h"
#include "output/AwaitedRead.h"
#include "output/RowCost.h"
#include "platform/Canvas.h"
#include "platform/FileOps.h"
#include "platform/Label.h"
#include "platform/Memory.h"
#include "platform/PathLine.h"
#include "platform/PictureFile.h"
#include "platform/System.h"
#include "platform/WorkerThreads.h"
#include "render/CanvasGeometry.h"
#include "render/ShownDamage.h"
#include "render/Tools.h"
#include "render/Transforms.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <utility>

using platform::ToInt32;

namespace {

// Counts the requests. Only the latest one may reach the canvas: a request shown late would put
// back a picture the user has already left.
quint64 g_rendersBegun = 0;
// At most one render decodes: a decode superseded by a newer request stops at its next band, and
// only then does the newer one start, so holding Down costs about one decode per picture shown.
// A superseded render still reading its file is not waited for: a read on a share may never
// return, and no other picture could be shown meanwhile.
std::shared_ptr<MW::ScreenRenderDone> g_running;
// The request that waits for the running one to return; a newer one takes its place.
std::shared_ptr<MW::ScreenRenderDone> g_waiting;
// The request whose picture the canvas waits for; 0 when it waits for none.
quint64 g_awaited = 0;
// The stop flag of the request at work; raised when a newer request or the placeholder comes.
std::shared_ptr<std::atomic<bool>> g_stopAwaited;

// A moment the canvas may go on showing what it showed before while the current picture's render
// is on its way (browsing shows no placeholder between two pictures): as long as the program lets
// a read bring nothing before it names it as waited for.
constexpr qint64 kMomentMs = output::kSilenceBeforeNamingMs;
// How often the wait is looked at.
constexpr int kLookAtWaitMs = 250;
// When the canvas began to wait: the first request since it last showed what was asked; -1
// while it waits for nothing.
qint64 g_waitingSince = -1;
// The placeholder was put on the canvas for this wait.
bool g_placeholderForWait = false;
// What the count line says of the wait.
enum class WaitTold { Nothing, Waiting, NoAnswer };
WaitTold g_told = WaitTold::Nothing;
// The request judged not to answer; 0 for none.
quint64 g_silentRequest = 0;
QTimer* g_lookAtWait = nullptr;

// The count line while the canvas waits for the current picture's file: that it waits for it,
// or, past the bound, that it does not answer. A type of its own, so the line is put back only
// while it still says this.
struct WaitOnCountLine {
    QString name;
    bool answers = true;
    void operator()(platform::Label& line) const {
        if (answers)
            line.SetTextShorteningPath(ZuvadResize::StrWaitingFor, name, QString());
        else
            line.SetTextShorteningPath(
                QString(), name, ZuvadResize::StrNameAndReason + ZuvadResize::StrReasonNoAnswer);
    }
};

void StopAwaited() {
    if (g_stopAwaited) g_stopAwaited->store(true);
    g_stopAwaited.reset();
    g_awaited = 0;
}

// The record of a picture, or none once it has left the list.
Photographie* RecordAt(int idx) {
    if (idx < 0 || idx >= Dizere::Pictures.size()) return nullptr;
    return &Dizere::Pictures[idx].ImageData;
}

// What the render drew from: the result is the canvas's only while the record still asks for it.
bool SameRender(const Photographie& a, const Photographie& b) {
    return a.Rotation == b.Rotation && a.FlipHor == b.FlipHor && a.FlipVer == b.FlipVer &&
           a.BrigthNess == b.BrigthNess && a.Contrast == b.Contrast &&
           a.BlurrHits == b.BlurrHits && a.SharperHits == b.SharperHits &&
           a.BlackAndWhite == b.BlackAndWhite && a.Invert == b.Invert && a.Sepia == b.Sepia &&
           a.Width == b.Width && a.Height == b.Height && a.OriginalRwSh == b.OriginalRwSh;
}

void StopScreenRendersAtTheEnd();

// The screen render's own workers: one at work, plus one for each render left stuck in a read
// that has not returned, so a hung file never holds the pictures after it.
QThreadPool* screenWorkers = nullptr;
QThreadPool& ScreenWorkers() {
    if (!screenWorkers) {
        screenWorkers = new QThreadPool;
        screenWorkers->setMaxThreadCount(1);
        static const bool stopsAtTheEnd = [] {
            qAddPostRoutine(StopScreenRendersAtTheEnd);
            return true;
        }();
        Q_UNUSED(stopsAtTheEnd);
    }
    return *screenWorkers;
}

// The pool lost a thread to the system, which Qt counts busy for good: it is let go, never
// deleted, and the next render gets a new one. A render still on it ends there.
void LetScreenWorkersGo() {
    screenWorkers = nullptr;
}

} // namespace

// One request, as the worker takes it: a copy of the record, never the record itself.
struct MW::ScreenRenderDone {
    quint64 id = 0;
    int idx = -1;
    QString path;
    Photographie asked;
    render::FittedSize fit;
    QSize device;
    double ratio = 1.0;
    std::shared_ptr<std::atomic<bool>> stop;
    // Done on the worker once the file's bytes are in memory: from then on the stop flag is heard
    // between bands (the read hears it between its pieces).
    std::shared_ptr<platform::ReadProgress> read = std::make_shared<platform::ReadProgress>();
    bool leftInItsRead = false; // given up on while its read had not returned
    QThreadPool* pool = nullptr; // the workers it was given to
    bool noThread = false;       // the system refused it a thread: it never began
    qint64 cost = 0; // what it holds at its peak, charged to the picture budget
    // Filled on the worker.
    QImage opened;  // the file as opened, reduced; null when it does not open
    platform::PictureDamage damage = platform::PictureDamage::None; // of the file's data
    platform::UnreadKind unread = platform::UnreadKind::None; // a kind no decoder here reads
    QString unreadWords; // libjpeg's, for a header it refuses
    QImage picture; // with the transforms; null when a step gave none or the request stopped
    platform::FolderItem file; // the file as it was read, its status looked at on the worker
};

namespace {

// The application object ends: the render at work stops at its next band, before Qt's own pool,
// which its passes use, goes away. One stuck in a read is not waited for beyond a second.
void StopScreenRendersAtTheEnd() {
    StopAwaited();
    if (g_running && g_running->stop) g_running->stop->store(true);
    g_waiting.reset();
    ScreenWorkers().waitForDone(1000);
}

} // namespace

namespace {

// The request the canvas waits for, once made; none when it waits for none.
std::shared_ptr<MW::ScreenRenderDone> AwaitedRequest() {
    for (const std::shared_ptr<MW::ScreenRenderDone>& job : {g_running, g_waiting})
        if (job && g_awaited != 0 && job->id == g_awaited) return job;
    return nullptr;
}

// What the count line says of the wait, and of which file.
void TellOnCountLine(MW& mw, WaitTold told, const QString& path) {
    static QString toldOf;
    if (told == g_told && path == toldOf) return;
    const bool ours = mw.STNbrPict->Said().target<WaitOnCountLine>() != nullptr;
    g_told = told;
    toldOf = path;
    if (told == WaitTold::Nothing) {
        // The count again, unless the line said something else since.
        if (ours) mw.SayPictureCount(mw.NbrImages, mw.NbrSelectedPictures);
        return;
    }
    mw.STNbrPict->Say(WaitOnCountLine{QFileInfo(path).fileName(), told == WaitTold::Waiting});
}

// The canvas no longer waits: the count line says the count again.
void EndTheWait(MW& mw) {
    g_waitingSince = -1;
    g_placeholderForWait = false;
    if (g_lookAtWait) g_lookAtWait->stop();
    TellOnCountLine(mw, WaitTold::Nothing, {});
}

// Looked at while the canvas waits for the current picture. Past a moment the canvas shows the
// placeholder, never another picture (or this one as it was) under the name asked for; the
// count line names the file once its read, and its share, have brought nothing for as long and
// for longer than their pace explains, and says it does not answer past the bound a folder's
// read gives a silent file. The render goes on: should the file answer, its picture lands.
void LookAtTheWait() {
    MW& mw = MW::instance();
    const std::shared_ptr<MW::ScreenRenderDone> job = AwaitedRequest();
    if (!job || g_waitingSince < 0) {
        EndTheWait(mw);
        return;
    }
    const qint64 now = platform::ReadProgress::Now();
    if (!g_placeholderForWait && now - g_waitingSince > kMomentMs) {
        g_placeholderForWait = true;
        mw.PlaceholderOnCanvas();
    }
    const platform::ReadProgress& read = *job->read;
    const bool inItsRead = !read.done.load();
    if (inItsRead && read.Silent(platform::hooks().silentFileMs, now)) {
        g_silentRequest = job->id;
        TellOnCountLine(mw, WaitTold::NoAnswer, job->path);
        // Commands held for it would act at a moment nobody knows: they go now.
        crop::DropHeld();
    } else if (inItsRead && read.Silent(output::kSilenceBeforeNamingMs, now)) {
        TellOnCountLine(mw, WaitTold::Waiting, job->path);
    } else {
        TellOnCountLine(mw, WaitTold::Nothing, {});
    }
}

void BeginTheWait(MW& mw) {
    if (g_waitingSince < 0) g_waitingSince = platform::ReadProgress::Now();
    if (!g_lookAtWait) {
        g_lookAtWait = new QTimer(&mw);
        g_lookAtWait->setInterval(kLookAtWaitMs);
        QObject::connect(g_lookAtWait, &QTimer::timeout, &mw, [] { LookAtTheWait(); });
    }
    if (!g_lookAtWait->isActive()) g_lookAtWait->start();
}

// The screen render's pixel work, on a worker: the file decoded at the size the canvas needs
// (a file slow to read or decode never holds the window), then the transforms in their fixed
// order, each blur and sharpen pass framed in white. A newer request stops it between bands of
// rows of any pass.
void RenderOnWorker(MW::ScreenRenderDone& job) {
    const std::atomic<bool>& stop = *job.stop;
    if (stop) return;
    // Charged like a save run's picture: browsing during a save stays within the one budget.
    const platform::BudgetCharge charge(job.cost, &stop);
    if (!charge.held() || stop) return;
    // Its read is waited for from now: the look at the file before its open waits on a share
    // that answers one request at a time too, behind the other reads.
    job.read->Began();
    job.opened = platform::OpenAsPictureScaled(platform::FolderItem(job.path),
                                               std::max(job.device.width(), job.device.height()),
                                               &stop, job.read.get(), &job.damage, &job.unread,
                                               &job.unreadWords);
    if (job.opened.isNull() || stop) return;
    // The information line's date, asked here: on a busy share a status waits behind the reads.
    job.file = platform::FolderItem(job.path).LookedAt();
    if (stop) return;
    // The whole decoded picture goes into the canvas picture: a reduced decode is smaller than
    // the record's size, so that size cannot serve as the source rectangle.
    QImage picture = render::DrawnOnWhite(job.opened, job.device);
    render::TransformOptions options;
    options.neutralStepsToo = true;
    options.whiteFrameAfterPass = true;
    options.cancel = &stop;
    const Photographie* asked = &job.asked;
    options.afterPass = [&stop, asked]() -> const Photographie* { return stop ? nullptr : asked; };
    job.picture = render::ApplyTransforms(std::move(picture), job.asked, options);
}

} // namespace

bool MW::ScreenRenderPending() const {
    return g_awaited != 0;
}

bool MW::ScreenRenderSilent() const {
    return g_awaited != 0 && g_silentRequest == g_awaited;
}

void MW::StopScreenRender() {
    StopAwaited();
    EndTheWait(*this);
}

void MW::RecordInsertedAt(int index) {
    if (ShownPicture >= index) ++ShownPicture;
    for (const std::shared_ptr<ScreenRenderDone>& job : {g_running, g_waiting})
        if (job && job->idx >= index) ++job->idx;
    if (render::DamageOnCanvas().index >= index) ++render::DamageOnCanvas().index;
}

void MW::RecordRemovedAt(int index) {
    // The canvas may still show the picture removed: it is none of the list's.
    if (ShownPicture == index)
        ShownPicture = -1;
    else if (ShownPicture > index)
        --ShownPicture;
    // A request for the record removed finds it gone when it lands, by its file.
    for (const std::shared_ptr<ScreenRenderDone>& job : {g_running, g_waiting})
        if (job && job->idx > index) --job->idx;
    render::ShownDamage& damage = render::DamageOnCanvas();
    if (damage.index == index)
        damage.index = -1;
    else if (damage.index > index)
        --damage.index;
}

void MW::ShowPicture(int pictureIndex) {
    ShowThatPicture(pictureIndex, MaxCanvasSize);
    const Photographie* rec = RecordAt(pictureIndex);
    if (!rec) return;
    Tools& tools = Tools::instance();
    Tools::SetIcon(tools.BBModified,
                   rec->IfPictureChanged() ? "IconeTouch20x20" : "IconeUntouch20x20");
    // Whatever road led here, a step on a slider starts from the values of the picture asked for.
    tools.LoadSliders(rec->Rotation, rec->BrigthNess, rec->Contrast);
}

void MW::ShowThatPicture(int pictureIndex, int largestSide) {
    const int idx = pictureIndex;
    const Photographie* rec = RecordAt(idx);
    if (!rec) return;
    // With no room left for a canvas there is nothing to draw; the canvas stays as it is.
    if (largestSide <= 0 || MaxCanvasSize <= 0) return;

    // The longer side is fitted to largestSide, then both are scaled so that the diagonal is the
    // budget: turned by any angle the picture still fits. These sizes come from the record alone,
    // so the file can be decoded at the size the canvas needs instead of whole.
    const render::FittedSize fit = render::FitLongerSide(rec->OriginalRwSh, largestSide);
    const int diagonal = ToInt32(std::sqrt(render::SquaredDiagonal(fit)));
    const double k = double(MaxCanvasSize) / diagonal;
    // A picture so narrow that a side would vanish keeps one pixel of it.
    const int width0 = std::max(1, ToInt32(fit.width * k));
    const int height0 = std::max(1, ToInt32(fit.height * k));

    // This request supersedes any other: the older one stops and its picture never shows. The
    // canvas waits from the first request it has not shown.
    StopAwaited();
    BeginTheWait(*this);
    auto job = std::make_shared<ScreenRenderDone>();
    job->id = ++g_rendersBegun;
    job->idx = idx;
    job->path = Dizere::Pictures[idx].SrcImageFolder;
    job->asked = *rec;
    job->fit = fit;
    // On a screen of more device pixels than window pixels the picture is made at the screen's
    // resolution; the canvas and the crop keep their sizes in window pixels.
    job->ratio = MyCanvas->devicePixelRatioF();
    job->device = QSize(render::DeviceSide(width0, job->ratio),
                        render::DeviceSide(height0, job->ratio));
    job->stop = std::make_shared<std::atomic<bool>>(false);
    job->cost = output::ScreenRenderCost(QSize(rec->Width, rec->Height), job->device);
    g_awaited = job->id;
    g_stopAwaited = job->stop;
    // The canvas still shows the picture before, which the palette does not edit: commands aimed
    // at this one wait until it lands. Its file may take seconds to come from a share: the line
    // tells at once what the list knows.
    ShowListedPictData(idx);
    StartScreenRender(job);
}

void MW::StartScreenRender(const std::shared_ptr<ScreenRenderDone>& job) {
    if (g_running && g_running->stop->load() && !g_running->read->done.load()) {
        // Superseded while its file is still being read: left to return when it may, on a
        // worker of its own, and never shown.
        g_running->leftInItsRead = true;
        platform::ChangeThreadCount(*g_running->pool, 1);
        g_running.reset();
    }
    if (g_running) {
        g_waiting = job;
        return;
    }
    g_running = job;
    g_waiting.reset(); // older than this one, and stopped with it
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, job] {
        watcher->deleteLater();
        if (g_running == job) g_running.reset();
        if (job->leftInItsRead)
            platform::ChangeThreadCount(*job->pool, -1);
        // Its pictures go now: a watcher is deleted only once the event loop gets back to it,
        // which a long run's yields put off.
        const auto release = qScopeGuard([&job] {
            job->opened = QImage();
            job->picture = QImage();
        });
        LandScreenRender(*job);
        // A request that came meanwhile starts now, unless the landing started one or it was
        // itself superseded by the placeholder.
        if (!g_running && g_waiting) {
            const std::shared_ptr<ScreenRenderDone> next = std::exchange(g_waiting, nullptr);
            if (!next->stop->load()) StartScreenRender(next);
        }
    });
    job->pool = &ScreenWorkers();
    QFuture<void> rendering;
    const platform::Handed handed = platform::HandToPool(
        [&] { rendering = QtConcurrent::run(job->pool, [job] { RenderOnWorker(*job); }); });
    if (handed != platform::Handed::Yes) {
        if (handed == platform::Handed::RefusedInPool) LetScreenWorkersGo();
        // It lands, from the event loop, as a picture that did not open, saying why.
        job->noThread = true;
        rendering = QtFuture::makeReadyFuture();
    }
    watcher->setFuture(rendering);
}

void MW::LandScreenRender(const ScreenRenderDone& done) {
    // A newer request, or the placeholder, came first.
    if (done.id != g_awaited) return;
    const int idx = done.idx;
    Photographie* rec = RecordAt(idx);
    if (!rec || Dizere::Pictures[idx].SrcImageFolder != done.path) {
        // The list moved under the request: the picture is asked for again where it is now.
        g_awaited = 0;
        if (const int now = Dizere::IndexOf(done.path); now >= 0)
            ShowThatPicture(now, MaxCanvasSize);
        return;
    }
    if (!SameRender(*rec, done.asked)) {
        // Changed since it was asked for, with no newer request: drawn again as it is now.
        ShowThatPicture(idx, MaxCanvasSize);
        return;
    }
    g_awaited = 0;
    g_stopAwaited.reset();
    const platform::FolderItem& f = done.file;
    OriginalPict = done.opened;
    // A file that no longer opens shows the placeholder and says so: the canvas never keeps
    // another picture than the current one.
    // A damaged file is shown as far as it decoded; the information line says it is damaged.
    render::DamageOnCanvas() = {done.damage == platform::PictureDamage::None ? -1 : idx,
                                done.damage};
    if (OriginalPict.isNull()) {
        // A file changed since it was listed into a kind the program does not read says which.
        const QString why = done.noThread
                                ? ZuvadResize::NoThreadReason()
                                : ZuvadResize::UnreadReason(done.unread, done.unreadWords);
        ShowUnreadable(idx, why);
        EndTheWait(*this);
        emit PictureShown(idx);
        return;
    }
    SetShownPicture(idx);
    w = done.fit.width;
    h = done.fit.height;
    if (done.picture.isNull()) return;
    QImage picture = done.picture;
    picture.setDevicePixelRatio(done.ratio);
    BackDropPict = picture;

    // A pending crop is cut from the finished picture. The commit may add a record, which can
    // move every record in memory: none is held across it. It makes the new file's row current,
    // whose picture is then shown in its turn.
    bool committed = false;
    if (rec->Clipping) {
        const quint64 before = g_rendersBegun;
        CommitCrop(idx, f);
        if (g_rendersBegun != before) return;
        committed = true;
    }
    Photographie* shown = RecordAt(idx);
    if (!shown) return;

    // The canvas takes the picture's size, whatever the rotation made of it.
    const double shownRatio = BackDropPict.devicePixelRatio();
    w = render::LogicalSide(BackDropPict.width(), shownRatio);
    h = render::LogicalSide(BackDropPict.height(), shownRatio);
    MyCanvas->resize(w, h);
    shown->CurCanvasWidth = w;
    shown->CurCanvasHeight = h;

    // Crop handles: the stored rectangle, else an 8-pixel inset; kept inside the canvas sized
    // above.
    if (shown->ClippingDefined) {
        APt[0]->Set(shown->ClipLeft, shown->ClipTop);
        APt[1]->Set(APt[0]->X + shown->ClipWidth, APt[0]->Y + shown->ClipHeight);
    } else {
        APt[0]->Set(8, 8);
        APt[1]->Set(w - 8, h - 8);
    }
    ARect->Set(APt[0], APt[1]);

    MyCanvas->move(render::Centred(MinCanvasLeft, MaxCanvasWidth, w),
                   render::Centred(MinCanvasTop, MaxCanvasHeight, h));
    MyCanvas->SetBackdrop(BackDropPict);

    RestoreListPict();
    ShowPictData(idx, f);
    EndTheWait(*this);
    emit PictureShown(idx);
    if (committed && NbrImages > 0) {
        const int current = GetCellTag(LastRow, 0);
        if (current != idx && RecordAt(current)) ShowPicture(current);
    }
}

namespace render {

ShownDamage& DamageOnCanvas() {
    static ShownDamage shown;
    return shown;
}

} // namespace render

void MW::ShowUnreadable(int pictureIndex, const QString& why) {
    // A file that ends or breaks before any row says how.
    const render::ShownDamage damaged = render::DamageOnCanvas();
    EraseCanvas();
    const QString path = Dizere::Pictures.at(pictureIndex).SrcImageFolder;
    const QString how = !why.isEmpty()                   ? why
                        : damaged.index == pictureIndex ? ZuvadResize::DamageReason(damaged.damage)
                                                        : QString();
    const QString told = ZuvadResize::StrPictureUnreadable + (how.isEmpty() ? "" : "   " + how);
    LabelPictInfos->SetTextShorteningPath("[", path, "]   " + told);
    LabelPictInfos->setToolTip("[" + platform::ShownPath(path) + "]\n" +
                               ZuvadResize::StrPictureUnreadable +
                               (how.isEmpty() ? "" : "\n" + how));
}
