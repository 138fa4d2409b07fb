// The program's updater: every event of a check goes to the system debug log, nothing else.
#pragma once

#include "platform/Updater.h"

class TSUUpdater : public platform::Updater {
public:
    void didFindValidUpdate(const platform::AppcastItem& item) override;
    void didFinishLoadingAppcast(const platform::Appcast& appcast) override;
    void updaterDidNotFindUpdate() override;
    void willInstallUpdate(const platform::AppcastItem& item) override;

private:
    void log(const QString& line);
};
