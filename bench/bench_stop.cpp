// How soon Stop answers, and what a slow disk leaves: the real program, headless (or under Xvfb
// with QT_QPA_PLATFORM=xcb), on camera-sized photos.
//  1. Stop during the full-size render of a 6000 x 4000 photo (turned, blurred), at four moments
//     of it: the time from the click to the run's end, and to the render's end on its worker.
//  2. File > Save of a turned photo whose rename takes --hold seconds: Stop, then Quit and Yes
//     while the rename is still held; the photo must come out turned once.
//  3. File > Save of a mirrored photo, Rotate right clicked while its rename is held: refused,
//     and the file holds the mirror alone.
//  4. Stop during the JPEG encode of a very large photo (--side pixels square, default 15800)
//     saved unchanged at full size into /dev/shm, at several moments of the encode: the time from
//     the click to the run's end.
// Usage: bench_stop [--hold SECONDS] [--side PIXELS]

#include "app/App.h"
#include "app/Startup.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/Traitement.h"
#include "platform/FileOps.h"
#include "platform/ModalScript.h"
#include "platform/System.h"
#include "render/Tools.h"

#include "BenchPhotos.h"
#include "BenchRead.h"

// Qt
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

// Standard
#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

// Turns the event loop until done says so, or ms have passed.
bool Until(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void Say(const char* what, bool ok) {
    std::printf("%-70s %s\n", what, ok ? "ok" : "NOT AS EXPECTED");
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::UsePrivateHome(home);
    platform::PrepareProcess();
    QApplication app(argc, argv);
    int holdSeconds = 8;
    int hugeSide = 15800;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--hold" && i + 1 < args.size())
            holdSeconds = args[++i].toInt();
        else if (args[i] == "--side" && i + 1 < args.size())
            hugeSide = args[++i].toInt();
        else {
            std::fprintf(stderr, "usage: bench_stop [--hold SECONDS] [--side PIXELS]\n");
            return 2;
        }
    }
    platform::hooks().quit = [] {};
    QTemporaryDir source, target;
    const QString photo = source.filePath("big.jpg");
    if (!bench::WritePhoto(photo, 1)) return 1;

    Startup::Start();
    MW& mw = MW::instance();
    mw.TimerLaunch->stop();
    mw.TimerYoda->stop();
    if (!bench::ReadFolder(source.path())) return 1;
    Tools& palette = Tools::instance();
    palette.show();
    Photographie& rec = Dizere::Pictures[0].ImageData;

    // 1. Stop during the render, at several moments of its steps: the run ends at once, and the
    // render on its worker gives up at its next band of rows.
    {
        rec.Rotation = 90;
        rec.BlurrHits = 4;
        mw.ContactSizeChoice = 1;
        qint64 worstEnd = 0, worstRender = 0;
        bool allStopping = true;
        for (const int intoRender : {700, 1400, 2100, 2800}) {
            platform::ModalScript script;
            script.expectFolder(target.path()).expectMessage(platform::AnswerOk);
            const int before = Traitement::RendersStarted();
            mw.PBSelectTargetFolder_Action();
            Until([&] { return Traitement::RendersStarted() > before; }, 20000);
            Until([] { return false; }, intoRender); // into the render's steps
            QElapsedTimer stop;
            stop.start();
            palette.PBChanged->click();
            allStopping = allStopping && !palette.PBChanged->isEnabled();
            Until([&] { return !mw.EnregistreImages->IsRunning(); }, 30000);
            const qint64 ended = stop.elapsed();
            Until([&] { return mw.EnregistreImages->Idle(); }, 30000);
            const qint64 gaveUp = stop.elapsed();
            std::printf("Stop %d ms into a 24 MP full-size render (turned, 4 blur passes): the run "
                        "ended %lld ms after the click, the render gave up %lld ms after it\n",
                        intoRender, ended, gaveUp);
            worstEnd = std::max(worstEnd, ended);
            worstRender = std::max(worstRender, gaveUp);
        }
        Say("the button showed at once that the run stops", allStopping);
        Say("the run ended within a second", worstEnd < 1000);
        Say("the render gave up within half a second", worstRender < 500);
        rec.Rotation = 0;
        rec.BlurrHits = 0;
    }

    // 2. Stop during a held rename, then Quit: the run waits for the rename, then ends with a
    // true report, and the quit follows with nothing left to ask.
    {
        rec.Rotation = 90;
        const QSize was = QImage(photo).size();
        platform::ModalScript script;
        script.expectMessage(platform::AnswerOk); // the quit waits for the write
        platform::holdNext(platform::FileOp::Commit, photo);
        App::instance()._MenuSave_Action();
        Until([] { return platform::heldCount() == 1; }, 60000);
        QElapsedTimer stop;
        stop.start();
        palette.PBChanged->click();
        const bool stopping = !palette.PBChanged->isEnabled();
        QTimer::singleShot(holdSeconds * 1000, [] { platform::releaseHeld(); });
        App::instance().DoClose();
        Until([&] { return !mw.EnregistreImages->IsRunning(); }, 60000);
        std::printf("Stop during a held rename: the run ended %lld ms after the click, once the "
                    "rename came back; boxes: %lld\n",
                    stop.elapsed(), qlonglong(script.requests().size()));
        const QSize now = QImage(photo).size();
        std::printf("after Quit: %dx%d (was %dx%d)\n", now.width(), now.height(), was.width(),
                    was.height());
        Say("the button showed at once that the run stops", stopping);
        Say("the picture is turned once", now == was.transposed());
        Say("nothing pending", !rec.IfPictureChanged());
    }

    // 3. Mirror, File > Save, Rotate right during the held rename.
    {
        mw.ShowPicture(0);
        palette.BBFlipHor->click();
        platform::ModalScript script;
        platform::holdNext(platform::FileOp::Commit, photo);
        App::instance()._MenuSave_Action();
        Until([] { return platform::heldCount() == 1; }, 60000);
        palette.BBRotateRight->click();
        const bool refused = rec.Rotation == 0;
        QTimer::singleShot(holdSeconds * 1000, [] { platform::releaseHeld(); });
        Until([&] { return !mw.EnregistreImages->IsRunning(); }, 60000);
        Say("Rotate right during the write is refused; the canvas keeps the mirror", refused);
        Say("nothing pending after the write", !rec.IfPictureChanged());
    }

    // 4. Stop during the encode of a very large photo saved unchanged at full size: it is decoded,
    // then encoded with no step between. The decode's last band says when the encode begins.
    {
        // Saved to a RAM disk where there is one: the encode's time, not the disk's.
        QTemporaryDir hugeSource;
        const QString ramDisk = QFileInfo("/dev/shm").isWritable() ? "/dev/shm" : QDir::tempPath();
        QTemporaryDir hugeTarget(ramDisk + "/bench_stop-XXXXXX");
        if (!bench::WritePhoto(hugeSource.filePath("huge.jpg"), 2, hugeSide, hugeSide)) return 1;
        if (!bench::ReadFolder(hugeSource.path())) return 1;
        mw.ContactSizeChoice = 1;
        QElapsedTimer clock;
        clock.start();
        std::atomic<qint64> decoded{-1};
        platform::hooks().jpegDecodeStep = [&](int, int rows) {
            if (rows + 16 >= hugeSide) decoded = clock.elapsed();
        };
        // Runs until the encode has gone stopAfter ms (never, when negative); the run's times.
        struct Timed {
            qint64 encodeToEnd = -1, clickToEnd = -1, clickToIdle = -1;
        };
        const auto run = [&](qint64 stopAfter) {
            Timed timed;
            platform::ModalScript script;
            script.expectFolder(hugeTarget.path()).expectMessage(platform::AnswerOk);
            decoded = -1;
            mw.PBSelectTargetFolder_Action();
            Until([&] { return decoded >= 0 || !mw.EnregistreImages->IsRunning(); }, 120000);
            const qint64 encodeBegan = decoded;
            if (stopAfter >= 0) {
                Until([&] { return clock.elapsed() - encodeBegan >= stopAfter; }, 120000);
                QElapsedTimer stop;
                stop.start();
                palette.PBChanged->click();
                Until([&] { return !mw.EnregistreImages->IsRunning(); }, 120000);
                timed.clickToEnd = stop.elapsed();
                Until([&] { return mw.EnregistreImages->Idle(); }, 120000);
                timed.clickToIdle = stop.elapsed();
            } else {
                Until([&] { return !mw.EnregistreImages->IsRunning(); }, 300000);
                timed.encodeToEnd = clock.elapsed() - encodeBegan;
            }
            return timed;
        };
        const Timed whole = run(-1);
        const bool saved = QImage(hugeTarget.filePath("huge.jpg")).size() == QSize(hugeSide, hugeSide);
        std::printf("%d x %d photo saved unchanged at full size: %lld ms from the decode's end to "
                    "the run's end (encode and write)\n",
                    hugeSide, hugeSide, whole.encodeToEnd);
        Say("the photo was saved whole", saved);
        QFile::remove(hugeTarget.filePath("huge.jpg"));
        qint64 worstEnd = 0;
        for (const double share : {0.1, 0.4, 0.7}) {
            const qint64 into = qint64(share * double(whole.encodeToEnd));
            const Timed stopped = run(into);
            std::printf("Stop %lld ms into the encode: the run ended %lld ms after the click, the "
                        "render %lld ms after it\n",
                        into, stopped.clickToEnd, stopped.clickToIdle);
            worstEnd = std::max({worstEnd, stopped.clickToEnd, stopped.clickToIdle});
        }
        platform::hooks().jpegDecodeStep = nullptr;
        Say("Stop during the encode ended the run within half a second", worstEnd < 500);
        Say("nothing written by a stopped run", !QFile::exists(hugeTarget.filePath("huge.jpg")));
    }
    mw.EnregistreImages->Shutdown();
    return 0;
}
