// The save run against libjpeg-turbo's floor on the same files in the same run: the real run,
// headless, at contact size 1024 and at full size, beside libjpeg-turbo's own tools (`djpeg
// [-scale N/8] | cjpeg -quality 100 -sample 1x1`, one process per core; Debian's
// libjpeg-turbo-progs); then a folder read against the reading of the files' headers.
// Usage: bench_save [--folder DIR] [--count N] [--target DIR] [--read N]
//   --folder  JPEG files to save (default: N camera-like 6000 x 4000 photos made here)
//   --count   photos to make (default 16)
//   --target  where the saved files go (default: a folder in /dev/shm, a RAM disk, if there is one)
//   --read    pictures in the folder-read test (default 1000, hard links to the photos; 0: none)
//   --keep    the photos made are kept in DIR, for the next runs' --folder

#include "app/EditNum.h"
#include "app/Startup.h"
#include "mainwindow/MW.h"
#include "mainwindow/Pictures.h"
#include "output/Traitement.h"
#include "platform/FolderItem.h"
#include "platform/ModalScript.h"
#include "platform/PictureFile.h"
#include "platform/System.h"

#include "BenchPhotos.h"
#include "BenchRead.h"

// Qt
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

// libjpeg-turbo
#include <turbojpeg.h>

// Standard
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kContactSize = 1024;

// ---- Memory: the peak resident size since the last reset, from /proc.

qint64 StatusKb(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ')[0].toLongLong();
    return -1;
}

void ResetPeakMemory() {
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// ---- The floor: libjpeg-turbo's own tools, `djpeg [-scale N/8] | cjpeg -quality 100 -sample 1x1`,
// one process per core.

// The smallest eighth whose longer side still reaches side; 8 for the whole picture.
int EighthsFor(int width, int height, int side) {
    if (side <= 0) return 8;
    for (int n = 1; n < 8; ++n) {
        const tjscalingfactor f{n, 8};
        if (std::max(TJSCALED(width, f), TJSCALED(height, f)) >= side) return n;
    }
    return 8;
}

// The eighths each file is decoded at for side, read from the headers before any timing.
QStringList EighthsAndFiles(const QStringList& files, int side) {
    tjhandle decoder = tjInitDecompress();
    QStringList pairs;
    for (const QString& path : files) {
        QFile in(path);
        int w = 0, h = 0, sub = 0, cs = 0;
        const QByteArray head = in.open(QIODevice::ReadOnly) ? in.read(1 << 20) : QByteArray();
        tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char*>(head.constData()),
                            head.size(), &w, &h, &sub, &cs);
        pairs << QString::number(EighthsFor(w, h, side)) << path;
    }
    tjDestroy(decoder);
    return pairs;
}

// One worker: its files in turn, each decoded by djpeg and encoded by cjpeg, as a shell runs them.
const char* const kFloorScript = R"(set -o pipefail
out=$1; shift
while [ $# -gt 0 ]; do
  n=$1; f=$2; shift 2
  if [ "$n" -lt 8 ]; then djpeg -scale "$n/8" "$f"; else djpeg "$f"; fi |
    cjpeg -quality 100 -sample 1x1 -outfile "$out/$(basename "${f%.*}").jpg" || exit 1
done)";

struct Measure {
    double seconds = 0;
    std::vector<double> turnsMs; // the GUI thread's steps between two turns of its event loop
    qint64 peakKb = 0;           // the program's peak
    bool ok = false;
};

// The floor over all files, one process per core, each taking every n-th file.
Measure RunFloor(int side, const QString& outDir, const QStringList& files) {
    const int cores = std::max(1, QThread::idealThreadCount());
    const QStringList pairs = EighthsAndFiles(files, side);
    std::vector<std::unique_ptr<QProcess>> workers;
    QElapsedTimer timer;
    timer.start();
    for (int c = 0; c < cores && c < files.size(); ++c) {
        QStringList share{"-c", kFloorScript, "floor", outDir};
        for (int i = c; i < files.size(); i += cores)
            share << pairs[2 * i] << pairs[2 * i + 1];
        auto process = std::make_unique<QProcess>();
        process->start("bash", share);
        workers.push_back(std::move(process));
    }
    Measure m;
    m.ok = true;
    for (auto& process : workers)
        m.ok = process->waitForFinished(-1) && process->exitCode() == 0 && m.ok;
    m.seconds = timer.nsecsElapsed() / 1e9;
    return m;
}

// ---- The program.

// A save run into target as the user starts it: the folder chooser, then the run to its report.
Measure RunProgram(int sizeChoice, const QString& target) {
    MW& mw = MW::instance();
    mw.ContactSizeChoice = sizeChoice;
    mw.EFMaxSize->Value = kContactSize;
    platform::ModalScript script;
    script.expectFolder(target).expectMessage(platform::AnswerOk);
    QEventLoop loop;
    QObject::connect(mw.EnregistreImages, &Traitement::Ended, &loop, &QEventLoop::quit);
    // A timer due every 2 ms: the gaps between its turns are the GUI thread's steps.
    Measure m;
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        m.turnsMs.push_back(sinceTick.nsecsElapsed() / 1e6);
        sinceTick.start();
    });
    ResetPeakMemory();
    sinceTick.start();
    tick.start();
    mw.PBSelectTargetFolder_Action();
    if (mw.EnregistreImages->IsRunning()) loop.exec();
    tick.stop();
    m.seconds = timer.nsecsElapsed() / 1e9;
    m.peakKb = StatusKb("VmHWM:");
    m.ok = script.done() && mw.EnregistreImages->Succeeded();
    return m;
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The p-th percentile of the window's turns, in ms.
double Percentile(std::vector<double> turns, double p) {
    if (turns.empty()) return 0;
    std::sort(turns.begin(), turns.end());
    return turns[std::min(turns.size() - 1, size_t(p / 100.0 * double(turns.size())))];
}

void PrintLine(const char* what, const Measure& program, const Measure& floor, int files,
               double target) {
    const double ratio = program.seconds / floor.seconds;
    std::printf("%-10s program %6.2f s (%5.1f pictures/s, peak %5lld MB) | floor %6.2f s "
                "(%5.1f pictures/s) | ratio %.2f (target %.1f at most)%s\n",
                what, program.seconds, files / program.seconds, program.peakKb / 1024,
                floor.seconds, files / floor.seconds, ratio, target,
                program.ok && floor.ok ? "" : "  FAILED");
    std::printf("%-10s window turns: median %.0f ms, 99th percentile %.0f ms, worst %.0f ms "
                "(target: worst under 100 on a loaded machine)\n",
                what, Percentile(program.turnsMs, 50), Percentile(program.turnsMs, 99),
                Percentile(program.turnsMs, 100));
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::UsePrivateHome(home);
    platform::PrepareProcess();
    QApplication app(argc, argv);

    QString folder, targetRoot, keep;
    int count = 16, readCount = 1000, rotation = 0;
    bool gray = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const bool valued = i + 1 < args.size();
        if (args[i] == "--gray")
            gray = true;
        else if (args[i] == "--folder" && valued)
            folder = args[++i];
        else if (args[i] == "--count" && valued)
            count = args[++i].toInt();
        else if (args[i] == "--target" && valued)
            targetRoot = args[++i];
        else if (args[i] == "--read" && valued)
            readCount = args[++i].toInt();
        else if (args[i] == "--keep" && valued)
            keep = args[++i];
        else if (args[i] == "--rotate" && valued)
            rotation = args[++i].toInt();
        else {
            std::fprintf(stderr, "usage: bench_save [--folder DIR] [--count N] [--target DIR] "
                                 "[--read N] [--rotate DEGREES] [--gray] [--keep DIR]\n");
            return 2;
        }
    }
    for (const char* tool : {"djpeg", "cjpeg", "bash"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            std::fprintf(stderr, "%s is missing: apt-get install libjpeg-turbo-progs\n", tool);
            return 2;
        }
    if (targetRoot.isEmpty() && QFileInfo("/dev/shm").isWritable()) targetRoot = "/dev/shm";
    QTemporaryDir made, out(targetRoot.isEmpty() ? QDir::tempPath() + "/bench_save-XXXXXX"
                                                 : targetRoot + "/bench_save-XXXXXX");
    if (!made.isValid() || !out.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    if (folder.isEmpty()) {
        folder = keep.isEmpty() ? made.filePath("photos") : keep;
        QDir().mkpath(folder);
        std::vector<int> seeds(std::max(1, count));
        std::iota(seeds.begin(), seeds.end(), 0);
        const QList<bool> written =
            QtConcurrent::blockingMapped<QList<bool>>(seeds, [&folder](int seed) {
                return bench::WritePhoto(
                    QDir(folder).filePath(QString("photo%1.jpg").arg(seed, 3, 10, QChar('0'))),
                    seed);
            });
        if (written.contains(false)) {
            std::fprintf(stderr, "could not write the photos\n");
            return 1;
        }
    }
    QStringList files;
    for (const QFileInfo& info :
         QDir(folder).entryInfoList({"*.jpg", "*.JPG"}, QDir::Files, QDir::Name))
        files << info.absoluteFilePath();
    if (files.isEmpty()) {
        std::fprintf(stderr, "no .jpg file in %s\n", qPrintable(folder));
        return 1;
    }
    qint64 bytes = 0;
    for (const QString& f : files)
        bytes += QFileInfo(f).size();
    std::printf("%lld JPEG files, %.1f MB each on average (ready in %.1f s); saved into %s; %d "
                "cores\n",
                qint64(files.size()), bytes / 1e6 / files.size(), timer.elapsed() / 1000.0,
                qPrintable(out.path()), QThread::idealThreadCount());
    std::printf("Floor and program run one after the other in this run, twice each, the best "
                "of two kept; other work on the machine shows in both.\n\n");

    Startup::Start();
    MW& mw = MW::instance();
    mw.TimerLaunch->stop();
    mw.TimerYoda->stop();
    if (!bench::ReadFolder(folder) || mw.NbrImages != files.size()) {
        std::fprintf(stderr, "the program did not list the folder\n");
        return 1;
    }

    // Pending changes, as the user makes them with the palette: the program's full-size road then
    // draws; the floor knows nothing of them.
    for (Image& entry : Dizere::Pictures) {
        entry.ImageData.Rotation = rotation;
        entry.ImageData.BlackAndWhite = gray;
    }
    bool ok = true;
    // Best of two for each side; the output folders are emptied between rounds.
    const auto best = [&](auto run) {
        Measure a = run(0), b = run(1);
        return a.seconds <= b.seconds ? a : b;
    };
    const auto fresh = [&](const QString& name) {
        QDir dir(out.filePath(name));
        dir.removeRecursively();
        QDir().mkpath(dir.path());
        return dir.path();
    };

    const qint64 residentBefore = StatusKb("VmRSS:");
    for (const bool full : {false, true}) {
        const int side = full ? 0 : kContactSize;
        const QString kind = full ? "full" : "contact";
        const Measure floor = best([&](int round) {
            return RunFloor(side, fresh(kind + "-floor" + QString::number(round)), files);
        });
        const Measure program = best([&](int round) {
            return RunProgram(full ? 1 : 0, fresh(kind + "-program" + QString::number(round)));
        });
        PrintLine(full ? "full size" : "contact", program, floor, int(files.size()),
                  full ? 1.5 : 1.3);
        ok = ok && program.ok && floor.ok;
        if (full && rotation == 0 && !gray) { // only an unchanged picture is the floor's file
            int identical = 0;
            for (const QString& f : files) {
                const QString name = QFileInfo(f).completeBaseName() + ".jpg";
                identical += Contents(out.filePath("full-floor0/" + name)) ==
                             Contents(out.filePath("full-program0/" + name));
            }
            std::printf("full size: %d of %lld files byte-identical to the floor's\n", identical,
                        qint64(files.size()));
        }
    }
    std::printf("resident memory: %lld MB before the save runs, %lld MB after them\n",
                residentBefore / 1024, StatusKb("VmRSS:") / 1024);
    const QSize photo = QImageReader(files[0]).size();
    const qint64 pictureMb = qint64(photo.width()) * photo.height() * 4 / (1024 * 1024);
    std::printf("memory target: a peak under about 3 full-size pictures a worker "
                "(%d x 3 x %lld MB = %lld MB)\n\n",
                QThread::idealThreadCount(), pictureMb,
                QThread::idealThreadCount() * 3 * pictureMb);
    out.remove();

    if (readCount > 0) {
        // Hard links to the photos: a big folder at no cost of disk.
        const QString readFolder = made.filePath("read");
        QDir().mkpath(readFolder);
        QStringList links;
        for (int i = 0; i < readCount; ++i) {
            const QString from = files[i % files.size()];
            const QString to =
                QDir(readFolder).filePath(QString("p%1.jpg").arg(i, 5, 10, QChar('0')));
            if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) !=
                    0 &&
                !QFile::copy(from, to)) {
                std::fprintf(stderr, "cannot make %s\n", qPrintable(to));
                return 1;
            }
            links << to;
        }
        double headers = 1e9, reading = 1e9, firstPicture = 1e9;
        for (int round = 0; round < 2; ++round) {
            timer.start();
            int probed = 0;
            for (const QString& path : links)
                probed += platform::ProbePicture(platform::FolderItem(path)).ok;
            headers = std::min(headers, timer.nsecsElapsed() / 1e9);
            timer.start();
            ok = bench::ReadFolder(readFolder) && mw.NbrImages == readCount &&
                 probed == readCount && ok;
            reading = std::min(reading, timer.nsecsElapsed() / 1e9);
            // The read ends by showing the first picture: its render, timed alone.
            timer.start();
            mw.ShowPicture(mw.GetCellTag(0, 0));
            while (mw.ScreenRenderPending())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            firstPicture = std::min(firstPicture, timer.nsecsElapsed() / 1e9);
        }
        std::printf("folder read of %d pictures: program %.2f s | reading their headers %.2f s | "
                    "ratio %.2f (target 1.5 at most)\n",
                    readCount, reading, headers, reading / headers);
        std::printf("  of which showing the first picture %.2f s; the rest / headers %.2f\n",
                    firstPicture, (reading - firstPicture) / headers);
    }
    if (!ok) std::fprintf(stderr, "a run failed\n");
    return ok ? 0 : 1;
}
