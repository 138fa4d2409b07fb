// Contact copies against a full decode: for every JPEG of a folder, the program's contact copy
// (the save run's road) and a copy from the eighth that only just covers the contact size, each
// compared with the whole picture decoded and averaged down to the same size.
// Usage: bench_contact FOLDER [--size N]...   (default sizes 142 and 1024)

#include "imaging/Geometry.h"
#include "output/ContactSize.h"
#include "output/SaveRow.h"
#include "platform/FolderItem.h"
#include "platform/PictureFile.h"
#include "platform/System.h"

// Qt
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

// Standard
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The mean absolute difference of the channels, in levels.
double MeanDifference(const QImage& a, const QImage& b) {
    // Returns -1 when the sizes differ or the first picture is null; main reads any negative value
    // as a failed comparison.
    if (a.size() != b.size() || a.isNull()) return -1;
    // Both pictures are brought to RGB32 so every pixel is read the same way, whatever format the
    // decoder or the scaler gave; alpha is not compared.
    const QImage p = a.convertToFormat(QImage::Format_RGB32);
    const QImage q = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < p.height(); ++y) {
        const auto* r = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        const auto* s = reinterpret_cast<const QRgb*>(q.constScanLine(y));
        for (int x = 0; x < p.width(); ++x)
            sum += std::abs(qRed(r[x]) - qRed(s[x])) + std::abs(qGreen(r[x]) - qGreen(s[x])) +
                   std::abs(qBlue(r[x]) - qBlue(s[x]));
    }
    // The sum covers three channels, so it is divided by three times the pixel count: a 2 x 1 pair
    // whose one pixel differs by 6 in red alone gives 6 / (3 * 2) = 1 level.
    return sum / (3.0 * p.width() * p.height());
}

// One photo at one contact size: two mean differences from the same reference, and the wall time
// of RenderForSave alone.
struct Row {
    QString name;
    double program = 0;    // levels
    double justCovers = 0; // levels
    double programMs = 0;
};

} // namespace

int main(int argc, char** argv) {
    platform::PrepareProcess();
    QCoreApplication app(argc, argv);
    QString folder;
    std::vector<int> sizes;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // Each --size adds one size (a value that is not a number gives 0); a trailing --size, a
        // second folder or any other --option falls to the usage error.
        if (args[i] == "--size" && i + 1 < args.size())
            sizes.push_back(args[++i].toInt());
        else if (folder.isEmpty() && !args[i].startsWith("--"))
            folder = args[i];
        else {
            std::fprintf(stderr, "usage: bench_contact FOLDER [--size N]...\n");
            return 2;
        }
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: bench_contact FOLDER [--size N]...\n");
        return 2;
    }
    if (sizes.empty()) sizes = {142, 1024};
    // Only these three extensions match; sorting by name fixes the order of the rows.
    const QFileInfoList files =
        QDir(folder).entryInfoList({"*.jpg", "*.JPG", "*.jpeg"}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no JPEG file in %s\n", qPrintable(folder));
        return 1;
    }
    bool ok = true;
    for (const int size : sizes) {
        std::vector<Row> rows;
        for (const QFileInfo& info : files) {
            const platform::FolderItem item(info.absoluteFilePath());
            const platform::PictureInfo probe = platform::ProbePicture(item);
            const QImage whole = platform::OpenAsPicture(item);
            // A file that fails the probe or the full decode is reported, fails the run and gets
            // no row.
            if (!probe.ok || whole.isNull()) {
                std::fprintf(stderr, "%s does not open\n", qPrintable(info.fileName()));
                ok = false;
                continue;
            }
            // OriginalRwSh is the width over the height, so 6000 x 4000 gives 1.5; maxCanvasSize 0
            // and fullSize false leave printSize to decide the copy's size.
            output::SaveRowInput in;
            in.record.Width = probe.width;
            in.record.Height = probe.height;
            in.record.OriginalRwSh = double(probe.width) / probe.height;
            in.path = item.AbsolutePath();
            in.maxCanvasSize = 0;
            in.fullSize = false;
            in.printSize = size;
            const QSize contact = output::ContactSize(whole.size(), size);
            // The reference is the full decode scaled down to the contact size the save run aims
            // at, so both copies are compared at that one size.
            const QImage reference = imaging::ScaleSmooth(whole, contact);
            QElapsedTimer timer;
            // The timer starts after the reference is made, so only RenderForSave's own decode and
            // scaling are timed.
            timer.start();
            const QImage copy = output::RenderForSave(in);
            Row row;
            row.programMs = timer.nsecsElapsed() / 1e6;
            row.name = info.fileName();
            row.program = MeanDifference(copy, reference);
            // The smallest reduced decode that still covers the contact size, scaled down to it
            // like the reference.
            const QImage covering = platform::OpenAsPictureAtLeast(item, contact).picture;
            row.justCovers = MeanDifference(imaging::ScaleSmooth(covering, contact), reference);
            // Only the program's copy can fail the run here; a -1 in justCovers is printed but not
            // counted.
            ok = ok && row.program >= 0;
            rows.push_back(row);
        }
        std::printf("contact size %d, %zu photos: mean absolute difference from a full decode "
                    "averaged down (levels)\n",
                    size, rows.size());
        std::printf("  %-28s %8s %12s %8s\n", "photo", "program", "just covers", "ms");
        for (const Row& r : rows)
            std::printf("  %-28s %8.2f %12.2f %8.1f\n", qPrintable(r.name), r.program, r.justCovers,
                        r.programMs);
        const auto worst = std::max_element(rows.begin(), rows.end(),
                                            [](auto& a, auto& b) { return a.program < b.program; });
        const auto worstOld = std::max_element(
            rows.begin(), rows.end(), [](auto& a, auto& b) { return a.justCovers < b.justCovers; });
        // max_element gives end only when rows is empty, and worstOld comes from the same rows, so
        // one test covers both.
        if (worst != rows.end())
            std::printf("  worst: program %.2f (%s, target 2.5 at most) | just covering %.2f (%s)"
                        "\n\n",
                        worst->program, qPrintable(worst->name), worstOld->justCovers,
                        qPrintable(worstOld->name));
    }
    // Exit 1 when any file did not open or any program copy did not match the reference's size.
    return ok ? 0 : 1;
}
