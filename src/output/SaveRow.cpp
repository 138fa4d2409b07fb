#include "output/SaveRow.h"

#include "app/SharedFunctions.h"
#include "app/ZuvadResize.h"
#include "output/ContactSize.h"
#include "render/FullSizeRender.h"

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

QString NotSavedReport(const QStringList& names) {
    constexpr int Named = 5;
    if (names.isEmpty()) return {};
    QString line = QString::number(names.size()) + ZuvadResize::StrNotSavedCount +
                   names.mid(0, Named).join(QStringLiteral(", "));
    if (names.size() > Named)
        line += ZuvadResize::StrAnd + QString::number(names.size() - Named) + ZuvadResize::StrMore;
    return line;
}

QImage RenderForSave(const SaveRowInput& in) {
    const QImage rendered = render::RenderFullSize(in.record, in.path, in.maxCanvasSize).picture;
    if (in.fullSize || rendered.isNull()) return rendered;
    return ScaleToContactSize(rendered, in.printSize);
}

} // namespace output
