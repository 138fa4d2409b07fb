// How long a folder of camera photos takes to list: ProbePicture on every file, against a full
// decode (and the screen's reduced decode) of a few of them; then the same for progressive copies
// of the same photos (jpegtran -progressive's work, through TurboJPEG's lossless transform).
// Usage: bench_folder_read [count]   (count of 6000 by 4000 JPEG files to make, 100 by default)

#include "platform/FolderItem.h"
#include "platform/PictureFile.h"
#include "platform/ReadAside.h"

// Qt
#include "BenchPhotos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>

// Standard
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kFullDecodes = 5;
constexpr int kScreenSide = 1000;

struct Timing {
    double msPerPicture = 0;
    int read = 0; // files the call succeeded on
};

template <typename Work> Timing TimeEach(const QStringList& paths, int count, Work work) {
    Timing timing;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        timing.read += work(platform::FolderItem(paths[i])) ? 1 : 0;
    timing.msPerPicture = timer.nsecsElapsed() / 1e6 / count;
    return timing;
}

// Empties the system's page cache (as root only), so the next read comes from the disk; false
// when it cannot.
bool DropCaches() {
    ::sync();
    QFile control("/proc/sys/vm/drop_caches");
    return control.open(QIODevice::WriteOnly) && control.write("3\n") == 2;
}

void PrintTime(const QString& what, double ms) {
    std::printf("%-52s %8.1f ms per picture\n", qPrintable(what), ms);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString(argv[1]).toInt() : 100;
    if (count <= 0) {
        std::fprintf(stderr, "usage: bench_folder_read [count]\n");
        return 2;
    }
    platform::InitPictureReading();

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::vector<int> seeds(count);
    std::iota(seeds.begin(), seeds.end(), 0);
    QStringList paths;
    for (int seed : seeds)
        paths << dir.filePath(QString("photo%1.jpg").arg(seed, 3, 10, QChar('0')));

    QElapsedTimer timer;
    timer.start();
    const QList<bool> written =
        QtConcurrent::blockingMapped<QList<bool>>(seeds, [&paths](int seed) {
            return bench::WritePhoto(paths[seed], seed, kWidth, kHeight);
        });
    if (written.contains(false)) {
        std::fprintf(stderr, "could not write the photos in %s\n", qPrintable(dir.path()));
        return 1;
    }
    qint64 bytes = 0;
    for (const QString& path : paths)
        bytes += QFileInfo(path).size();
    ::sync();
    std::printf("%d JPEG files of %dx%d, quality 90, %.1f MB each on average, made in %.1f s\n",
                count, kWidth, kHeight, bytes / 1e6 / count, timer.elapsed() / 1000.0);

    // The folder read: one probe per file, on one thread, as the program lists a folder.
    const Timing probe = TimeEach(paths, count, [](const platform::FolderItem& item) {
        return platform::ProbePicture(item).ok;
    });
    // The same as on a network or FUSE share: every read's calls made by a read task.
    platform::aside::MakeEveryReadAside(true);
    const Timing probeAside = TimeEach(paths, count, [](const platform::FolderItem& item) {
        return platform::ProbePicture(item).ok;
    });
    platform::aside::MakeEveryReadAside(false);
    const int few = std::min(count, kFullDecodes);
    const Timing full = TimeEach(paths, few, [](const platform::FolderItem& item) {
        return !platform::OpenAsPicture(item).isNull();
    });
    const Timing screen = TimeEach(paths, few, [](const platform::FolderItem& item) {
        return !platform::OpenAsPictureScaled(item, kScreenSide).isNull();
    });

    PrintTime(QString::asprintf("probe: ProbePicture, %d of %d read", probe.read, count),
              probe.msPerPicture);
    std::printf("  (%.2f s for the whole folder)\n", probe.msPerPicture * count / 1000.0);
    PrintTime(QString::asprintf("probe aside: as on a share, %d of %d read", probeAside.read, count),
              probeAside.msPerPicture);
    PrintTime(QString::asprintf("full decode: OpenAsPicture, %d of %d read", full.read, few),
              full.msPerPicture);
    PrintTime(QString::asprintf("screen decode: OpenAsPictureScaled %d, %d of %d read", kScreenSide,
                                screen.read, few),
              screen.msPerPicture);
    std::printf("probe / full decode: %.1f %%\n", 100.0 * probe.msPerPicture / full.msPerPicture);

    // The same photos as progressive JPEGs: listing must stay a header read.
    QStringList progressive;
    for (const QString& path : paths)
        progressive << QString(path).replace(".jpg", "-progressive.jpg");
    const QList<bool> copied = QtConcurrent::blockingMapped<QList<bool>>(seeds, [&](int seed) {
        return bench::WriteProgressiveCopy(paths[seed], progressive[seed]);
    });
    if (copied.contains(false)) {
        std::fprintf(stderr, "could not write the progressive copies\n");
        return 1;
    }
    // The copies on the disk before they are timed: a write-back still going on slows every read.
    ::sync();
    const Timing probeP = TimeEach(progressive, count, [](const platform::FolderItem& item) {
        return platform::ProbePicture(item).ok;
    });
    const Timing screenP = TimeEach(progressive, few, [](const platform::FolderItem& item) {
        return !platform::OpenAsPictureScaled(item, kScreenSide).isNull();
    });
    PrintTime(
        QString::asprintf("progressive probe: ProbePicture, %d of %d read", probeP.read, count),
        probeP.msPerPicture);
    std::printf("  (%.2f s for the whole folder)\n", probeP.msPerPicture * count / 1000.0);
    PrintTime(QString::asprintf("progressive screen decode: OpenAsPictureScaled %d, %d of %d read",
                                kScreenSide, screenP.read, few),
              screenP.msPerPicture);
    // The baseline files again, now that reading the progressive ones has shown whether the
    // first pass came from the disk rather than the page cache.
    const Timing again = TimeEach(paths, count, [](const platform::FolderItem& item) {
        return platform::ProbePicture(item).ok;
    });
    PrintTime(QString::asprintf("probe again: ProbePicture, %d of %d read", again.read, count),
              again.msPerPicture);
    std::printf("progressive probe / baseline probe: %.2f (against the first pass: %.2f)\n",
                probeP.msPerPicture / again.msPerPicture, probeP.msPerPicture / probe.msPerPicture);
    // From a cold disk: the page cache emptied before each folder is listed.
    if (DropCaches()) {
        const Timing cold = TimeEach(paths, count, [](const platform::FolderItem& item) {
            return platform::ProbePicture(item).ok;
        });
        DropCaches();
        const Timing coldP = TimeEach(progressive, count, [](const platform::FolderItem& item) {
            return platform::ProbePicture(item).ok;
        });
        PrintTime(QString::asprintf("cold probe: ProbePicture, %d of %d read", cold.read, count),
                  cold.msPerPicture);
        std::printf("  (%.2f s for the whole folder)\n", cold.msPerPicture * count / 1000.0);
        PrintTime(QString::asprintf("cold progressive probe: ProbePicture, %d of %d read",
                                    coldP.read, count),
                  coldP.msPerPicture);
        std::printf("  (%.2f s for the whole folder)\n", coldP.msPerPicture * count / 1000.0);
        std::printf("cold progressive probe / cold baseline probe: %.2f\n",
                    coldP.msPerPicture / cold.msPerPicture);
    } else {
        std::printf("(no cold figures: the page cache can be emptied by root only)\n");
    }
    return probe.read == count && full.read == few && screen.read == few && probeP.read == count &&
                   screenP.read == few
               ? 0
               : 1;
}
