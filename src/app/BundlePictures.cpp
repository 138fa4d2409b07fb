#include "app/BundlePictures.h"

#include "platform/System.h"

#include <QHash>

namespace Bundle {

QImage Picture(const QString& name) {
    static QHash<QString, QImage> loaded;
    auto it = loaded.constFind(name);
    if (it != loaded.constEnd())
        return *it;
    QImage picture(platform::ResourcesFolderPath() + name + ".png");
    if (!picture.isNull())
        loaded.insert(name, picture);
    return picture;
}

} // namespace Bundle
