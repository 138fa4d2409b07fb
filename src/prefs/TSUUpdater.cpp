/*
 * Each updater callback writes its name to Qt's info log, and a found update also writes its
 * title, shown version and signature, without acting on the update.
 */
#include "prefs/TSUUpdater.h"

#include <QDebug>

void TSUUpdater::didFindValidUpdate(const platform::AppcastItem& item) {
    log("didFindValidUpdate");
    log("Title: " + item.title);
    // The version the feed shows to people, not its internal version string.
    log("Version: " + item.displayVersionString);
    log("DSA Signature: " + item.DSASignature);
}

void TSUUpdater::didFinishLoadingAppcast(const platform::Appcast&) {
    log("didFinishLoadingAppcast");
}

void TSUUpdater::updaterDidNotFindUpdate() {
    log("updaterDidNotFindUpdate");
}

void TSUUpdater::willInstallUpdate(const platform::AppcastItem&) {
    log("willInstallUpdate");
}

void TSUUpdater::log(const QString& line) {
    // noquote prints the strings without surrounding quotes.
    qInfo().noquote() << line;
}
