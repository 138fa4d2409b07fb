/*
 * Loads the updater framework found beside the executable, runs update checks at start and from
 * the menu, and keeps the update texts and the check-at-start preference. InitSparkle sets
 * gSparkleOn and Sparkle, which CheckUpdate then consults; when they are missing, a menu check
 * ends in the init-error notice. Updater exceptions are shown in a note box and go no further.
 * SetLangageSparkle reaches the PrefsDlg singleton and so creates that dialog if it does not exist
 * yet.
 */
#include "prefs/SparkleModule.h"

#include "app/App.h"
#include "app/Boxes.h"
#include "app/LanguageTable.h"
#include "app/MainMenuBar.h"
#include "app/TextLines.h"
#include "app/ZuvadBasic.h"
#include "platform/FolderItem.h"
#include "platform/Modal.h"
#include "platform/System.h"
#include "prefs/PrefsDlg.h"
#include "prefs/TSUUpdater.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>

namespace SparkleModule {
namespace {

QString menuCaption;
QString boxCaption;

// Each entry pairs a string with its text for language 0 and language 1; AssignTexts picks one by
// index.
const LanguageText updateTexts[] = {
    {&StrSparkleInitError, "Failed to initialize Sparkle", "Echec à l'initialisation de Sparkle"},
    {&StrNotWebConnected, "You are not connected to a network.\nYou cannot check for update...",
     "Vous n'êtes pas connectés à un réseau.\nVous ne pouvez vérifier les mises à jour..."},
    {&StrWarningForUpdate,
     "If the web link you seem blocked, during the audit of updates, click the menu Lumivane",
     "Si la liaison web vous parait bloquée, durant la vérification des mises à jour, cliquez sur "
     "le menu Lumivane"},
    {&StrNoUpdateCheck,
     "This version of Lumivane does not check for updates: no update address is set, so nothing "
     "was checked.",
     "Cette version de Lumivane ne vérifie pas les mises à jour : aucune adresse de mise à jour "
     "n'est définie, rien n'a été vérifié."},
    {&menuCaption, "Check for update", "Vérifier les mises à jour"},
    {&boxCaption, "Check for updates at start", "Vérifier les mises à jour au démarrage"},
};

// The update module only informs: the information title and icon.
void say(const QString& text) {
    ZuvadBasic::NoteBox(text);
}

} // namespace

void InitSparkle() {
    // Set before loading and cleared on each failure path below.
    gSparkleOn = true;
    try {
        const platform::FolderItem framework =
            platform::FolderItem(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()))
                .Child("Sparkle.framework");
        if (framework.isNull()) {
            gSparkleOn = false;
            say("Nil folder item");
            return;
        }
        if (!platform::Updater::LoadFramework(framework)) {
            say(StrSparkleInitError);
            gSparkleOn = false;
            return;
        }
        Sparkle = std::make_unique<TSUUpdater>();
        // With no feed there is nothing to check, so nothing to say at start either.
        if (CheckAtStart && Sparkle->HasFeed()) {
            // No network test at start: the updater says what it could not do.
            say(StrWarningForUpdate);
            Sparkle->checkForUpdates();
        }
        MenuCheckUpdate()->setVisible(true);
    } catch (const platform::UpdaterException& e) {
        // If the updater was already made, as when checkForUpdates throws, gSparkleOn stays on.
        if (!Sparkle) gSparkleOn = false;
        say(e.message());
    }
}

void VerifieMiseAJour() {
    try {
        CheckUpdate();
    } catch (const platform::UpdaterException& e) {
        say(e.message());
    }
}

void CheckUpdate() {
    // The notice would promise a web check that cannot happen: say plainly that none is made.
    if (gSparkleOn && Sparkle && !Sparkle->HasFeed()) {
        say(StrNoUpdateCheck);
        return;
    }
    if (!platform::NetworkConnected()) {
        say(StrNotWebConnected);
        return;
    }
    say(StrWarningForUpdate);
    if (gSparkleOn && Sparkle) {
        Sparkle->checkForUpdates();
        return;
    }
    App::instance().GetNetworkInterface();
    say(StrSparkleInitError);
}

void SetLangageSparkle() {
    const int language = ZuvadBasic::Langage;
    // Any other language leaves the texts and captions as they were.
    if (language != 0 && language != 1) return;
    AssignTexts(updateTexts, language);
    MenuCheckUpdate()->setText(menuCaption);
    PrefsDlg::instance().CBUpdAtStart->setText(boxCaption);
}

void WriteCheckStartPrefs(TextOutputLines& out) {
    // Written as a name line followed by a value line.
    out.WriteLine("CheckAtStart");
    out.WriteLine(CheckAtStart ? "true" : "false");
}

void ReadCheckStartPrefs(TextInputLines& in) {
    // The name line is skipped unchecked; any value other than "true" reads as false.
    in.ReadLine();
    CheckAtStart = in.ReadLine() == "true";
}

} // namespace SparkleModule
