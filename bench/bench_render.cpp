// How long the screen render of a camera photo takes, against decoding the same file at the
// canvas size alone and decoding it whole.
// Usage: bench_render [rounds]   (rounds over every file, 8 by default; medians are printed)

#include "app/Startup.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "platform/FolderItem.h"
#include "platform/PictureFile.h"
#include "platform/System.h"

// Qt
#include "BenchPhotos.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTimer>

// Standard
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The screen render runs on a worker: a render is timed from its request to its picture on the
// canvas.
void ShownNow(MW& mw, int index) {
    mw.ShowThatPicture(index, mw.MaxCanvasSize);
    while (mw.ScreenRenderPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}


constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kFiles = 3;
// The designed window (client area 1021 x 777) gives this canvas area and budget.
constexpr int kAreaLeft = 409, kAreaTop = 55, kAreaWidth = 592, kAreaHeight = 702;
constexpr int kBudget = 592;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Milliseconds one call takes; ok tells whether it gave a picture.
double TimeMs(const std::function<bool()>& work, bool& ok) {
    QElapsedTimer timer;
    timer.start();
    ok = work() && ok;
    return timer.nsecsElapsed() / 1e6;
}

void SetAllTransforms(Photographie& r) {
    r.Rotation = 30;
    r.FlipHor = r.FlipVer = true;
    r.BrigthNess = 20;
    r.Contrast = 30;
    r.BlurrHits = 2;
    r.SharperHits = 1;
    r.BlackAndWhite = r.Invert = r.Sepia = true;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::UsePrivateHome(home);
    platform::PrepareProcess();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 8;

    QTemporaryDir folder;
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = QDir(folder.path()).filePath(QString("photo%1.jpg").arg(i));
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        if (!writer.write(bench::MakePhoto(i, kWidth, kHeight))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        paths << path;
    }
    std::printf("%d JPEG files of %d x %d, %.1f MB each; %d rounds\n", kFiles, kWidth, kHeight,
                QFileInfo(paths[0]).size() / 1e6, rounds);

    Startup::Start();
    MW& mw = MW::instance();
    mw.TimerLaunch->stop();
    mw.TimerYoda->stop();
    mw.MinCanvasLeft = kAreaLeft;
    mw.MinCanvasTop = kAreaTop;
    mw.MaxCanvasWidth = kAreaWidth;
    mw.MaxCanvasHeight = kAreaHeight;
    mw.MaxCanvasSize = kBudget;

    std::vector<int> plain, edited;
    for (const QString& path : paths) {
        int index = -1;
        mw.AddPictureToList(platform::FolderItem(path), QSize(kWidth, kHeight), index);
        plain.push_back(index);
        mw.AddPictureToList(platform::FolderItem(path), QSize(kWidth, kHeight), index);
        SetAllTransforms(Dizere::Pictures[index].ImageData);
        edited.push_back(index);
    }

    // The canvas picture's longer side: what the render asks the decoder for.
    ShownNow(mw, plain[0]);
    const int side = std::max(mw.w, mw.h);
    std::printf("canvas picture %d x %d\n\n", mw.w, mw.h);

    std::vector<double> render, renderEdited, reduced, full;
    bool ok = true;
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < kFiles; ++i) {
            const platform::FolderItem file(paths[i]);
            const auto decodeReduced = [&] {
                reduced.push_back(TimeMs(
                    [&] { return !platform::OpenAsPictureScaled(file, side).isNull(); }, ok));
            };
            const auto renderPlain = [&] {
                render.push_back(TimeMs(
                    [&] {
                        mw.BackDropPict = QImage();
                        ShownNow(mw, plain[i]);
                        return !mw.BackDropPict.isNull();
                    },
                    ok));
            };
            // Each goes first in every other round, so neither gains from the other's reads.
            if (r % 2 == 0) {
                decodeReduced();
                renderPlain();
            } else {
                renderPlain();
                decodeReduced();
            }
            renderEdited.push_back(TimeMs(
                [&] {
                    mw.BackDropPict = QImage();
                    ShownNow(mw, edited[i]);
                    return !mw.BackDropPict.isNull();
                },
                ok));
            full.push_back(TimeMs([&] { return !platform::OpenAsPicture(file).isNull(); }, ok));
        }
    }

    const double mRender = Median(render), mReduced = Median(reduced), mFull = Median(full);
    std::printf("%-44s %8.1f ms\n", "screen render, no transform", mRender);
    std::printf("%-44s %8.1f ms\n", "screen render, every transform", Median(renderEdited));
    std::printf("%-44s %8.1f ms\n", qPrintable(QString("reduced decode (%1 pixels)").arg(side)),
                mReduced);
    std::printf("%-44s %8.1f ms\n", "full decode", mFull);
    std::printf("%-44s %8.2f (target 1.2 at most)\n", "render / reduced decode",
                mRender / mReduced);
    std::printf("%-44s %8.2f\n", "render / full decode", mRender / mFull);
    if (!ok) {
        std::fprintf(stderr, "a call gave no picture\n");
        return 1;
    }
    return 0;
}
