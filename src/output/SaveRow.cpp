#include "output/SaveRow.h"

#include "app/SharedFunctions.h"
#include "output/ContactSize.h"
#include "render/FullSizeRender.h"

// Qt
#include <QFile>

// Standard
#include <filesystem>

namespace output {

QString SavedFileName(const QString& newName, bool changed, bool intoSourceFolder,
                      const QString& marker) {
    const QString name = ZuvadBasic::SetStrTE(newName);
    QString base = ZuvadBasic::GetNameWithoutExtension(name);
    // A name without a dot is all base: dropping it would save every such picture as ".jpg".
    if (!name.contains(u'.')) base = name;
    if (changed && !intoSourceFolder) base = ZuvadResize::RemoveModMarker(base) + marker;
    return ZuvadBasic::ToFileName(base + QStringLiteral(".jpg"));
}

QImage RenderForSave(const SaveRowInput& in) {
    const QImage rendered = render::RenderFullSize(in.record, in.path, in.maxCanvasSize).picture;
    if (in.fullSize || rendered.isNull()) return rendered;
    return ScaleToContactSize(rendered, in.printSize);
}

bool SameFile(const QString& a, const QString& b) {
    std::error_code error;
    const std::filesystem::path pa(QFile::encodeName(a).toStdString());
    const std::filesystem::path pb(QFile::encodeName(b).toStdString());
    return std::filesystem::equivalent(pa, pb, error) && !error;
}

} // namespace output
