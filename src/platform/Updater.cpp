/*
 * Gives the updater a load step that can be replaced, a check that always throws because no feed
 * is set, and event handlers that do nothing.
 */
#include "platform/Updater.h"

#include <utility>

namespace platform {
namespace {

// Empty until SetFrameworkLoader stores a function; while it is empty, LoadFramework only asks
// whether the folder item is null.
std::function<bool(const FolderItem&)>& frameworkLoader() {
    static std::function<bool(const FolderItem&)> loader;
    return loader;
}

} // namespace

// The UTF-8 copy is made once and kept, so what() returns a pointer that lives as long as the
// exception.
UpdaterException::UpdaterException(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

bool Updater::LoadFramework(const FolderItem& framework) {
    if (frameworkLoader()) return frameworkLoader()(framework);
    return !framework.isNull();
}

void Updater::SetFrameworkLoader(std::function<bool(const FolderItem&)> loader) {
    frameworkLoader() = std::move(loader);
}

void Updater::checkForUpdates() {
    throw UpdaterException(
        QStringLiteral("No update feed address is set: no check for updates was made."));
}

void Updater::didFindValidUpdate(const AppcastItem&) {}
void Updater::didFinishLoadingAppcast(const Appcast&) {}
void Updater::updaterDidNotFindUpdate() {}
void Updater::willInstallUpdate(const AppcastItem&) {}

} // namespace platform
