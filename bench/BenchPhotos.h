// Synthetic camera photos for the benchmarks: smooth light, hard edges and grain, so a JPEG
// weighs what a camera's does, not a few kilobytes of flat colour.
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

// libjpeg-turbo, for progressive copies
#include <turbojpeg.h>

namespace bench {

inline QImage MakePhoto(int seed, int width = 6000, int height = 4000) {
    std::vector<int> waveX(width), waveY(height);
    for (int x = 0; x < width; ++x)
        waveX[x] = int(60 * std::sin(x * 0.004 + seed) + 30 * std::sin(x * 0.05));
    for (int y = 0; y < height; ++y)
        waveY[y] = int(60 * std::cos(y * 0.003 + seed * 0.7) + 30 * std::sin(y * 0.07));
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 2654435761u * quint32(seed + 1);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 26) - 32;
            const int edge = ((x / 97 + y / 61 + seed) % 3) * 25;
            const int base = 128 + (waveX[x] + waveY[y]) / 2;
            row[x] = qRgb(qBound(0, base + edge + grain, 255),
                          qBound(0, base - edge / 2 + grain / 2, 255),
                          qBound(0, 255 - base + grain, 255));
        }
    }
    return image;
}

inline bool WritePhoto(const QString& path, int seed, int width = 6000, int height = 4000) {
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    return writer.write(MakePhoto(seed, width, height));
}

// A progressive copy of a JPEG file, its coefficients untouched (what jpegtran -progressive
// does, through TurboJPEG's lossless transform); false when it cannot be made.
inline bool WriteProgressiveCopy(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray jpeg = in.readAll();
    tjhandle handle = tjInitTransform();
    if (!handle) return false;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    tjtransform transform{};
    transform.op = TJXOP_NONE;
    transform.options = TJXOPT_PROGRESSIVE;
    const int status =
        tjTransform(handle, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                    static_cast<unsigned long>(jpeg.size()), 1, &out, &outSize, &transform, 0);
    tjDestroy(handle);
    bool ok = status == 0;
    if (ok) {
        QFile file(to);
        ok = file.open(QIODevice::WriteOnly) &&
             file.write(reinterpret_cast<const char*>(out), qint64(outSize)) == qint64(outSize);
    }
    tjFree(out);
    return ok;
}

// The program reads and writes its preferences at start: point HOME and the XDG folders into
// home so that the user's own stay out of reach; call before the application object is made.
inline void UsePrivateHome(const QTemporaryDir& home) {
    for (const char* sub : {"config", "data", "cache", "Pictures", "Desktop"})
        QDir(home.path()).mkpath(sub);
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace bench
