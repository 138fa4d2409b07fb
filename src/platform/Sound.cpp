#include "platform/Sound.h"

#include <QCoreApplication>
#include <QHash>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

void PlayWave(const QString& waveFile) {
    if (!QCoreApplication::instance()) return;
    // One effect per file, kept: loading decodes the file, playing again only restarts it.
    static QHash<QString, QSoundEffect*> effects;
    QSoundEffect*& effect = effects[waveFile];
    if (!effect) {
        effect = new QSoundEffect(QCoreApplication::instance());
        effect->setSource(QUrl::fromLocalFile(waveFile));
    }
    if (effect->status() == QSoundEffect::Error) return;
    // A play asked for while the file is still loading starts once it is loaded.
    effect->play();
}

} // namespace platform
