/*
 * Puts the interface into the chosen language: fixed texts first, then each module value from the
 * English/French table, the help file names, the menu captions, and the texts of other modules and
 * of an open main window. SetLangage reads Langage, so it must run after Langage is set. A value
 * other than 0 or 1 leaves the translated texts and the captions as they were, while the fixed
 * texts and help names are still reset. The tables hold pointers to module strings, so assigning a
 * row writes that string in place.
 */
#include "app/LanguageTable.h"
#include "app/MainMenuBar.h"
#include "app/MakerSite.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "mainwindow/MW.h"
#include "platform/Label.h"
#include "platform/QtTexts.h"
#include "platform/TextFit.h"
#include "prefs/AboutDlg.h"
#include "prefs/PrefsDlg.h"
#include "prefs/SparkleModule.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace ZuvadBasic {
namespace {

// Texts in UTF-8, one row per module value.
const LanguageText generalTextsTable[] = {
    {&PrefsDlgTitle, "Preferences", "Préférences"},
    {&GBScalingCaption, "Screen calibration", "Étalonnage de l'écran"},
    {&STAskLenghtText, "Set the red stroke length", "Donnez la longueur du trait rouge"},
    {&MMUnits, "mm", "mm"},
    {&InchesUnits, "inches", "pouces"},
    {&InMMUnits, "(in mm)", "(en mm)"},
    {&InInchesUnits, "(in inches)", "(en pouces)"},
    {&FrenchLangage, "French", "Français"},
    {&EnglishLangage, "English", "Anglais"},
    {&STLangageText, "Langage choice", "Choix du langage"},
    {&STOrientationText, "Paper orientation", "Orientation du papier"},
    {&CBOrientationPortrait, "Portrait", "Portrait"},
    {&CBOrientationLandscape, "Landscape", "Paysage"},
    {&AboutDlgTitle, "About ", "À propos de "},
    {&STVersionText, "Version ", "Version "},
    {&STLocalIPText, "Local IP adress", "Adresse IP locale"},
    {&STUpdateText, "For updates, visit the site:", "Pour les mises à jour visiter le site:"},
    {&UnableToOpenFile, "Unable to find file ", "Impossible de trouver le fichier "},
    {&LookFileOnTheWeb, "Try to locate the file on the web.",
     "Essai pour localiser le fichier sur le web."},
    {&AboutStr,
     "     Lumivane is an application for resizing all pictures from a folder and saving these "
     "pictures in another folder or for printing contact sheets.\n"
     "     Type F1 for access to the help file.\n"
     "     Modificaion date: January 26 2011\n"
     "     Creation date     : April 1 2008",
     "     Lumivane est une application permettant de redimensionner les images d'un dossier, de "
     "les sauvegarder dans un autre dossier ou d'imprimer des feuilles de contact.\n"
     "  Tapez F1 pour accéder au fichier d'aide.\n"
     "     Date de modification: 26 janvier 2011\n"
     "     Date de création       : 1er avril 2008"},
    {&Warning, "Warning", "Attention"},
    {&Information, "Information", "Information"},
    {&LastWarningBeforeLiving, "Do you want to save your changes ?",
     "Voulez-vous enregistrer vos modifications ?"},
    {&StrOk, "Ok", "Ok"},
    {&StrCancel, "Cancel", "Annuler"},
    {&StrYes, "Yes", "Oui"},
    {&StrNo, "No", "Non"},
    {&StrEditNumMax, "This value should be less than ", "Cette valeur doit être inférieure à "},
    {&StrEditNumMin, "This value should be greater than ", "Cette valeur doit être supérieure à "},
    {&StrDestDoesNotExistError, "Destination does not exist", "La destination n'existe pas"},
    {&StrFileNotFound, "File not found", "Fichier introuvable"},
    {&StrAccessDenied, "Access denied. Adjust your access right in folder ",
     "Accès non autorisé. Ajuster vos droits d'accés dans le répertoire "},
    {&StrNotEnoughMemory, "Out of memory", "Mémoire insuffisante"},
    {&StrFileInUse, "File in use", "Fichier en cours d'utilisation"},
    {&StrInvalidName, "Invalid name", "Nom invalide"},
    {&StrDiskFull, "Disk full", "Disque plein"},
    {&StrQuotaExceeded, "Disk quota exceeded", "Quota de disque dépassé"},
    {&StrReadOnlyFileSystem, "Read-only file system", "Système de fichiers en lecture seule"},
    {&StrLinkLoop, "A loop of symbolic links", "Une boucle de liens symboliques"},
    {&StrPrefsFolder, "Preferences folder: ", "Dossier des préférences : "},
    {&StrPrefsNotStored, "The preferences cannot be stored: this is not a folder: ",
     "Les préférences ne peuvent pas être enregistrées : ceci n'est pas un dossier : "},
    {&StrPrefsFolderNotMade, "The preferences folder cannot be made: ",
     "Le dossier des préférences ne peut pas être créé : "},
    {&StrPrefsNoHome, "The preferences cannot be stored: no home folder is known for this user.",
     "Les préférences ne peuvent pas être enregistrées : aucun dossier personnel n'est connu "
     "pour cet utilisateur."},
    {&StrPrefsHomeMissing, "The preferences cannot be stored: the home folder does not exist: ",
     "Les préférences ne peuvent pas être enregistrées : le dossier personnel n'existe pas : "},
    {&StrFileAccessDenied, "Access denied: adjust the access rights of this file.",
     "Accès non autorisé : ajustez les droits d'accès de ce fichier."},
    {&StrIsAFolder, "A folder has this name.", "Un dossier porte ce nom."},
    {&UnKnownError, "Unknown error I/O ", "Erreur inconnue E/S "},
    {&ReadFileError, "Read error.", "Erreur de lecture."},
    {&WriteFileError, "Write error.", "Erreur d'écriture."},
};

// Menu captions; the about item's is composed from AboutDlgTitle.
struct MenuCaption {
    // A function rather than a stored pointer: the action is looked up on the menu bar at each
    // call, so the table can exist before the bar is built.
    QAction* (*item)();
    const char* english;
    const char* french;
};

// The three menu titles are set through each menu's bar action; the other rows are items inside
// the menus.
const MenuCaption menuCaptions[] = {
    {[] { return FichierMenu()->menuAction(); }, "&File", "&Fichier"},
    {FilePrtOptions, "Printer options...", "Mise en page..."},
    {[] { return EditMenu()->menuAction(); }, "Edit", "Édition"},
    {[] { return AideMenu()->menuAction(); }, "?", "?"},
    {AidePreferences, "Preferences...", "Préférences..."},
    {AideHelp, "Lumivane help...", "Aide de Lumivane..."},
};

// Same language guard as AssignTexts, so an unknown language leaves every caption, the about
// item's included, unchanged.
void SetMenuCaptions(int language) {
    if (language != 0 && language != 1) return;
    for (const MenuCaption& c : menuCaptions)
        c.item()->setText(QString::fromUtf8(language == 0 ? c.english : c.french));
    // AboutDlgTitle must already hold the new language, which is why SetLangage assigns the text
    // table before calling here.
    AideApropos()->setText(AboutDlgTitle + "Lumivane" + "...");
}

} // namespace

void SetLangage() {
    // Texts that are the same in every language; the help names get their ending below.
    VantorSiteMail = QStringLiteral("mailto:") + MakerSite::Mail;
    WebFolder = "Lumivane";
    // HelpFileName and URLHelpFileName are rebuilt from their fixed start on each call, so
    // switching language twice never stacks two endings.
    HelpFileName = "MacHelp";
    URLHelpFileName = MakerSite::Address + QStringLiteral("/Contents/") + WebFolder + "/MacHelp";
    VantorSiteURL = MakerSite::Address + QStringLiteral("/index.html");
    STCopyrightText = QStringLiteral("© 2008-2011 ") + MakerSite::Author;
    AboutDlg::instance().STmailName->setText(MakerSite::Author);

    AssignTexts(generalTextsTable, Langage);
    if (Langage == 0 || Langage == 1) {
        // For English, HelpFileName becomes "MacHelp" followed by the program name and
        // "English.pdf"; the web address gets the same ending after "/MacHelp".
        const QString ending = Langage == 0 ? "English.pdf" : "French.pdf";
        URLHelpFileName += "Lumivane" + ending;
        HelpFileName += "Lumivane" + ending;
    }
    SetMenuCaptions(Langage);
    platform::UseQtLanguage(Langage);

    // These button codes are set on each call, whatever the language.
    CancelPressed = 2;
    YesPressed = 6;
    NoPressed = 7;
    PBHeight = 20;
    // The Ok and Cancel buttons read StrOk and StrCancel, so they must come after AssignTexts.
    PrefsDlg::instance().PBOk->setText(StrOk);
    PrefsDlg::instance().PBCancel->setText(StrCancel);
    ZuvadResize::SetLangageResize();
    SparkleModule::SetLangageSparkle();
    // At start-up the main window may not exist yet; only an existing one has its texts, counts,
    // picture data and print bar redone.
    if (MW::exists()) {
        // No activation need follow a switch: a preferences dialog cancelled during a folder
        // read under it puts its language back while the read goes on.
        MW::instance().FillTexts();
        MW::instance().SayCountAgain();
        MW::instance().SayPictDataAgain();
        MW::instance().PlacePrintBar();
    }
    // Last, since every text above can change the size a window needs.
    platform::RefitShownWindows();
}

} // namespace ZuvadBasic
