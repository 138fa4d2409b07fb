// What one JPEG decode costs on one core, at the sizes the program asks for: the screen, the
// contact sizes and the whole picture, for camera photos made here and their progressive copies
// (or the JPEG files given). The processor time of the decoding thread, best and median of the
// rounds, so that other work on the machine weighs as little as it can.
// Usage: bench_decode [--rounds N] [--keep DIR] [--size NAME] [FILE.jpg ...]
// --keep makes the photos in DIR, or takes them from there when a former run made them, so that
// two builds decode the same files. --size times that size alone ("screen 1000", "contact 142",
// "contact 1024", "full"), for a counter of processor cycles around the whole run (perf stat).

#include "BenchPhotos.h"

#include "platform/FolderItem.h"
#include "platform/PictureFile.h"

// Qt
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Standard
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double ThreadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Size {
    const char* name;
    int longest; // the least longer side asked, 0 for the whole picture
};

// The screen's canvas (a large window), the contact size 142 and 1024 as the save run asks them
// (twice the contact size, to average down from), the whole picture.
constexpr Size kSizes[] = {
    {"screen 1000", 1000}, {"contact 142", 284}, {"contact 1024", 2048}, {"full", 0}};

QSize Minimum(QSize whole, int longest) {
    if (longest == 0) return {};
    const double scale = double(longest) / std::max(whole.width(), whole.height());
    return QSize(int(whole.width() * scale), int(whole.height() * scale));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rounds = 7;
    QString keep;
    QString only;
    QStringList files;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--rounds" && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == "--keep" && i + 1 < args.size())
            keep = args[++i];
        else if (args[i] == "--size" && i + 1 < args.size())
            only = args[++i];
        else
            files << args[i];
    }
    QTemporaryDir temporary;
    const QDir dir(keep.isEmpty() ? temporary.path() : keep);
    if (files.isEmpty()) {
        dir.mkpath(".");
        for (int seed = 0; seed < 2; ++seed) {
            const QString path = dir.filePath(QString("photo%1.jpg").arg(seed));
            const QString progressive = dir.filePath(QString("photo%1-progressive.jpg").arg(seed));
            files << path << progressive;
            if (QFileInfo::exists(path) && QFileInfo::exists(progressive)) continue;
            if (!bench::WritePhoto(path, seed) || !bench::WriteProgressiveCopy(path, progressive)) {
                std::fprintf(stderr, "could not make the photos\n");
                return 1;
            }
        }
    }
    std::printf("%-28s %-13s %10s %10s\n", "file", "size", "best ms", "median ms");
    int failed = 0;
    for (const QString& path : files) {
        const platform::FolderItem item(path);
        const platform::PictureInfo info = platform::ProbePicture(item);
        if (!info.ok) {
            std::printf("%s: not a picture\n", qPrintable(path));
            ++failed;
            continue;
        }
        const QSize whole(info.width, info.height);
        for (const Size& size : kSizes) {
            if (!only.isEmpty() && only != size.name) continue;
            std::vector<double> times;
            for (int r = 0; r < rounds; ++r) {
                const double start = ThreadMs();
                const platform::ReducedPicture picture =
                    platform::OpenAsPictureAtLeast(item, Minimum(whole, size.longest));
                times.push_back(ThreadMs() - start);
                if (picture.picture.isNull()) ++failed;
            }
            std::sort(times.begin(), times.end());
            std::printf("%-28s %-13s %10.1f %10.1f\n", qPrintable(QFileInfo(path).fileName()),
                        size.name, times.front(), times[times.size() / 2]);
        }
    }
    return failed == 0 ? 0 : 1;
}
