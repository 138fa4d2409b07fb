// The program's updater: a load step, an updater object with an interactive check, the events a
// check would raise, and the exception by which it reports a failure.
//
// This updater has no feed to read: the program configures no feed address and there is no
// update server. HasFeed says so, so that no check is started; one started anyway raises
// UpdaterException. It never reports an update found or the program up to date.
#pragma once

#include "platform/FolderItem.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>

namespace platform {

class UpdaterException : public std::exception {
public:
    explicit UpdaterException(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// One update offered by a feed.
struct AppcastItem {
    QString title;
    QString displayVersionString;
    QString DSASignature;
};

// A feed as it was read.
struct Appcast {};

class Updater {
public:
    // Whether updater objects can be made with the update machinery at framework. The updater is
    // built into the program, so only a missing folder item fails.
    static bool LoadFramework(const FolderItem& framework);
    // Replaces the load step, so a test can make it fail; an empty function puts the real one back.
    static void SetFrameworkLoader(std::function<bool(const FolderItem&)> loader);

    virtual ~Updater() = default;

    // Whether a check has a feed to read. None is configured, so there is nothing to check.
    bool HasFeed() const { return false; }

    // An interactive check. Results would come as the events below; without a feed it raises
    // UpdaterException.
    void checkForUpdates();

    // Events of a check.
    virtual void didFindValidUpdate(const AppcastItem& item);
    virtual void didFinishLoadingAppcast(const Appcast& appcast);
    virtual void updaterDidNotFindUpdate();
    virtual void willInstallUpdate(const AppcastItem& item);
};

} // namespace platform
