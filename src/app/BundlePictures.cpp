#include "app/BundlePictures.h"

#include "app/ZuvadBasic.h"
#include "platform/System.h"

#include <QFileInfo>
#include <QHash>

namespace Bundle {

QImage Picture(const QString& name) {
    static QHash<QString, QImage> loaded;
    auto it = loaded.constFind(name);
    if (it != loaded.constEnd()) return *it;
    QImage picture(platform::ResourcesFolderPath() + name + ".png");
    if (!picture.isNull()) loaded.insert(name, picture);
    return picture;
}

QString click() {
    static const QString sound = [] {
        const QString file = platform::ResourcesFolderPath() + "click.wav";
        return QFileInfo(file).isFile() ? file : QString();
    }();
    return sound;
}

} // namespace Bundle

void ZuvadBasic::Click() {
    ClickSound = Bundle::click();
    if (!ClickSound.isEmpty()) platform::PlaySound(ClickSound);
}
