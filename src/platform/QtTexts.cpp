/*
 * Switches Qt's built-in texts between English and French by installing or removing a French
 * translator, which is loaded once from Qt's translations folder and kept for later switches.
 */
#include "platform/QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace platform {

namespace {

// QPointer turns null if the application deletes the translator, so the next French request loads
// it again.
QPointer<QTranslator> qtFrench;

} // namespace

bool UseQtLanguage(int language) {
    if (language != 1) {
        if (qtFrench) QCoreApplication::removeTranslator(qtFrench);
        // Numbers other than 0 and 1 still remove French but report failure.
        return language == 0;
    }
    if (!qtFrench) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (!translator->load(QStringLiteral("qtbase_fr"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            delete translator;
            return false;
        }
        qtFrench = translator;
    }
    // Installing it again only moves it to the front.
    return QCoreApplication::installTranslator(qtFrench);
}

} // namespace platform
