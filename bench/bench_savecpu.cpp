// The save run alone, by the processor time it takes: on a loaded machine the wall time of a run
// spreads by half its median, its processor time far less, so two builds are compared by this.
// Usage: bench_savecpu --folder DIR [--rounds N] [--contact] [--target DIR]
//        bench_savecpu --folder DIR --make N     (N camera-like photos made in DIR, then ends)
//   --rounds  save runs in this process, each printed apart (default 3)
//   --contact the contact size 1024 instead of the full size
//   --target  where the saved files go (default /dev/shm, a RAM disk)

#include "app/EditNum.h"
#include "app/Startup.h"
#include "mainwindow/MW.h"
#include "output/Traitement.h"
#include "platform/ModalScript.h"
#include "platform/System.h"

#include "BenchPhotos.h"
#include "BenchRead.h"

// Qt
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

// Standard
#include <cstdio>
#include <sys/resource.h>

namespace {

double Seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::UsePrivateHome(home);
    platform::PrepareProcess();
    QApplication app(argc, argv);
    QString folder, targetRoot = "/dev/shm";
    int rounds = 3, make = 0;
    bool contact = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const bool valued = i + 1 < args.size();
        if (args[i] == "--folder" && valued)
            folder = args[++i];
        else if (args[i] == "--rounds" && valued)
            rounds = args[++i].toInt();
        else if (args[i] == "--target" && valued)
            targetRoot = args[++i];
        else if (args[i] == "--make" && valued)
            make = args[++i].toInt();
        else if (args[i] == "--contact")
            contact = true;
        else
            folder.clear(), i = int(args.size());
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: bench_savecpu --folder DIR [--rounds N] [--contact] "
                             "[--target DIR] | --folder DIR --make N\n");
        return 2;
    }
    if (make > 0) {
        QDir().mkpath(folder);
        for (int k = 0; k < make; ++k)
            if (!bench::WritePhoto(
                    QDir(folder).filePath(QString("photo%1.jpg").arg(k, 3, 10, QChar('0'))), k))
                return 1;
        return 0;
    }
    QTemporaryDir out(targetRoot + "/bench_savecpu-XXXXXX");
    if (!out.isValid()) return 1;
    Startup::Start();
    MW& mw = MW::instance();
    mw.TimerLaunch->stop();
    mw.TimerYoda->stop();
    if (!bench::ReadFolder(folder) || mw.NbrImages <= 0) {
        std::fprintf(stderr, "the program did not list %s\n", qPrintable(folder));
        return 1;
    }
    std::printf("%d pictures, %s\n", mw.NbrImages, contact ? "contact size 1024" : "full size");
    bool ok = true;
    for (int r = 0; r < rounds; ++r) {
        const QDir dir(out.filePath(QString::number(r)));
        QDir().mkpath(dir.path());
        mw.ContactSizeChoice = contact ? 0 : 1;
        mw.EFMaxSize->Value = 1024;
        platform::ModalScript script;
        script.expectFolder(dir.path()).expectMessage(platform::AnswerOk);
        QEventLoop loop;
        QObject::connect(mw.EnregistreImages, &Traitement::Ended, &loop, &QEventLoop::quit);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        QElapsedTimer timer;
        timer.start();
        mw.PBSelectTargetFolder_Action();
        if (mw.EnregistreImages->IsRunning()) loop.exec();
        const double wall = double(timer.nsecsElapsed()) / 1e9;
        getrusage(RUSAGE_SELF, &after);
        const bool saved = script.done() && mw.EnregistreImages->Succeeded();
        ok = ok && saved;
        std::printf("round %d: wall %.2f s, user %.2f s, system %.2f s, minor faults %ld%s\n", r,
                    wall, Seconds(after.ru_utime) - Seconds(before.ru_utime),
                    Seconds(after.ru_stime) - Seconds(before.ru_stime),
                    after.ru_minflt - before.ru_minflt, saved ? "" : "  FAILED");
        std::fflush(stdout);
        QDir(dir.path()).removeRecursively();
    }
    return ok ? 0 : 1;
}
