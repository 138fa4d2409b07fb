/*
 * Loads bundle pictures and the click sound from the Resources folder, caches them for the run,
 * and tags each button with the name of the picture it shows.
 */
#include "app/BundlePictures.h"

#include "app/ZuvadBasic.h"
#include "platform/System.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QHash>
#include <QIcon>

namespace Bundle {

QImage Picture(const QString& name) {
    static QHash<QString, QImage> loaded;
    auto it = loaded.constFind(name);
    if (it != loaded.constEnd()) return *it;
    QImage picture(platform::ResourcesFolderPath() + name + ".png");
    // Only pictures that were found are cached, so a missing one is looked for again at the next
    // call.
    if (!picture.isNull()) loaded.insert(name, picture);
    return picture;
}

namespace {
constexpr char PictureProperty[] = "bundlePicture";
}

void SetButtonPicture(QAbstractButton* button, const QString& name) {
    const QImage picture = Picture(name);
    button->setIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
    button->setProperty(PictureProperty, picture.isNull() ? QString() : name);
}

QString ButtonPicture(const QAbstractButton* button) {
    return button->property(PictureProperty).toString();
}

QString click() {
    // The lambda runs once, on the first call, and its result is kept even when empty.
    static const QString sound = [] {
        const QString file = platform::ResourcesFolderPath() + "click.wav";
        return QFileInfo(file).isFile() ? file : QString();
    }();
    return sound;
}

} // namespace Bundle

void ZuvadBasic::Click() {
    // ClickSound is overwritten even with an empty path, so it always holds what the last click
    // found.
    ClickSound = Bundle::click();
    if (!ClickSound.isEmpty()) platform::PlaySound(ClickSound);
}
