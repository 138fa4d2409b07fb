/*
 * Fills the resize module's text values and puts them, in English or French, on the main window,
 * the tools palette, the search, rename and overwrite dialogs, the folder chooser and the menus.
 * One table pairs each module string with its two wordings and goes through AssignTexts. Other
 * tables pair control names or setter lambdas with wordings for texts that are not module values.
 * SetLangageResize runs every step, assigning the module strings first because later steps copy
 * them onto controls. A few helpers turn damage, unread and file-kind codes into the reasons shown
 * to the user.
 */
#include "app/LanguageTable.h"
#include "app/MainMenuBar.h"
#include "app/DamageReasons.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "listedit/DlgAskOverWrite.h"
#include "listedit/DlgSearch.h"
#include "listedit/RenameDlg.h"
#include "mainwindow/MW.h"
#include "platform/Canvas.h"
#include "platform/FolderChooser.h"
#include "platform/Label.h"
#include "platform/WorkerThreads.h"
#include "render/Tools.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

#include <QLabel>
#include <QPushButton>

namespace ZuvadResize {
namespace {

// Each row pairs the address of a module string with its English and French wording, and
// SetLangageResize hands the whole table to AssignTexts with the current language. Some wordings
// hold "%1" for a file name filled in later with arg. StrQuitAfterWrite has none, and QuitWaitNote
// appends it after the name. StrUnits and the two pop-up menu strings hold several items in one
// string, separated by commas.
const LanguageText textsTable[] = {
    {&StrSourceDir, "Source folder: ", "Répertoire source: "},
    {&StrTargetDir, "Target folder: ", "Répertoire cible: "},
    {&StrNone, "none", "aucun"},
    {&StrPictName, "Picture name", "Nom de l'image"},
    {&StrUnits, "mm,inch,pixels", "mm,inch,pixels"},
    {&StrPPMenuSelection, "Select all,Select none", "Tout sélectionner,Ne rien sélectionner"},
    {&StrPPMenuSizeChoice, "Contact print size,Original size",
     "Taille des contacts,Taille d'origine"},
    {&StrContactSize, "Contact Print Size", "Taille des contacts"},
    {&StrColorChoice, "Color choice", "Choix des couleurs"},
    {&StrWindowColor, "Window color", "Couleur de la fenêtre"},
    {&StrStatColor, "Text color", "Couleur du texte"},
    {&StrPromptOpen, "to extract all pictures from this folder",
     "pour extraire toutes les images de ce dossier"},
    {&StrFolderHasNoPictures, "No picture in this folder.", "Pas d'images dans ce dossier."},
    {&StrPicturesNotRead, " picture file(s) not read:", " fichier(s) image non lu(s) :"},
    {&StrNameAndReason, ": ", " : "},
    {&StrNameNotReadable, "its name is not valid UTF-8", "son nom n'est pas en UTF-8 valide"},
    {&StrCannotBeRead, "cannot be read: ", "illisible : "},
    {&StrNotAPicture, "damaged, or not a picture the program reads",
     "endommagé, ou pas une image que le programme lit"},
    {&StrPipeNotAFile, "a named pipe, not a file", "un tube nommé, pas un fichier"},
    {&StrDeviceNotAFile, "a device, not a file", "un périphérique, pas un fichier"},
    {&StrSocketNotAFile, "a socket, not a file", "un socket, pas un fichier"},
    {&StrOverPixelLimit, "more than 250 megapixels, more than the program opens",
     "plus de 250 mégapixels, plus que le programme n'en ouvre"},
    {&StrNbrImages, " pictures(s)", " images(s)"},
    {&StrSelected, " selected", " sélectionnée(s)"},
    {&StrFilesLoaded, " pictures(s) loaded", " images(s) lue(s)"},
    {&StrWaitingFor, "Waiting for ", "En attente de "},
    {&StrUnchangedSerie, "Unchanged serie", "Série non modifiée"},
    {&StrChangedSerie, "Changed serie", "Série modifiée"},
    {&StrPBChangedHelpTag, "By clicking this button you\nreset all pictures to their original.",
     "En cliquant sur ce bouton on\nrestaure toutes les images à leur original."},
    {&StrCatchOff, "Start capture mode", "Démarrer le mode capture"},
    {&StrCatchOn, "Quit capture mode", "Quitter le mode capture"},
    {&StrClipOff, "Waiting that you click\non the start capture mode button",
     "En attente que vous cliquiez\nsur le bouton démarrer le mode capture"},
    {&StrClipOn, "Click to save the new image", "Cliquez pour enregistrer la nouvelle image"},
    {&StrCopyStyle, "Copy the tranforms", "Copie les tranformations"},
    {&StrPasteStyle, "Paste the withheld transformations", "Colle les tranformations prélevées"},
    {&StrCreationDate, "Creation date: ", "Date de création: "},
    {&StrAt, " at ", " à "},
    {&StrSize, "Real size WxH: ", "Taille réelle LxH: "},
    {&StrNoPictChanged, "No picture has changed.", "Aucune image n'a été modifiée."},
    {&StrWarnDelete, "Caution, you will delete the original picture.",
     "Attention, cette suppression efface l'image originale."},
    {&StrWantContinue, "Want to continue ?", "Voulez-vous continuer ?"},
    {&StrFolderChoice, "Select a folder", "Sélectionnez un dossier"},
    {&StrPromptSave, "to save all selected pictures to this folder",
     "pour sauvegarder toutes les images sélectionnées dans ce dossier"},
    {&StrSelect, "Select", "Choisir"},
    {&StrOpenSourceFolder, "Open a source folder", "Ouvrir un dossier source"},
    {&StrSourceAndTargetShouldBeDifferent, "Source and target folders should be different",
     "Les dossiers source et cible doivent être différents"},
    {&StrSupress, "Suppress picture", "Supprimer l'image"},
    {&StrRename, "Rename picture", "Renommer l'image"},
    {&StrRenameAll, "Rename all pictures", "Renommer toutes les images"},
    {&StrSelectByName, "Select pictures by name", "Sélectionner les images par le nom"},
    {&StrSelectModified, "Select modified pictures", "Sélectionner les images modifiées"},
    {&StrNext, "Next selected picture", "Image sélectionnée suivante"},
    {&StrPrevious, "Previous selected picture", "Image sélectionnée précédente"},
    {&StrCrop, "Crop the picture", "Recadrer l'image"},
    {&StrChangeDates, "Changing dates", "Changer les dates"},
    {&StrSaveModifs, "Save the changes...", "Sauvegarder les modifications..."},
    {&StrFilesSaved, " picture(s) saved", " image(s) sauvegardée(s)"},
    {&StrPictureNum, "Picture #", "L'image n°"},
    {&StrNotSaved, " couldn't be saved.", " n'a pu être sauvegardée."},
    {&StrTheFile, "The file ", "Le fichier "},
    {&StrAlreadyExist, " already exist.\nDo you want to overwrite it ?",
     " existe déja.\nVoulez-vous l'écraser ?"},
    {&StrSuccessWritten,
     "Files are saved in folder: ", "Les fichiers ont été écrit dans le dossier: "},
    {&StrFailureWritten, "All files could'nt be written.",
     "Tous les fichiers n'ont pu être écrits."},
    {&StrNotSavedCount,
     " checked picture(s) not saved: ", " image(s) cochée(s) non sauvegardée(s) : "},
    {&StrAnd, " and ", " et "},
    {&StrMore, " more", " autre(s)"},
    {&StrNothingToPrint, "No page of this job is in the chosen range: nothing was printed.",
     "Aucune page de ce travail n'est dans l'intervalle choisi : rien n'a été imprimé."},
    {&StrPrintSizeTooSmall, "The print size is below 1 pixel: nothing was printed.",
     "La taille d'impression est inférieure à 1 pixel : rien n'a été imprimé."},
    {&StrPagesAlreadyPrinted, "Printing stopped. Page(s) already gone to the printer: ",
     "Impression arrêtée. Page(s) déjà partie(s) vers l'imprimante : "},
    {&StrPagesStillPrinted,
     "Printing stopped. The print system cannot call the job back: page(s) that will still be "
     "printed: ",
     "Impression arrêtée. Le système d'impression ne peut pas rappeler le travail : page(s) qui "
     "seront encore imprimée(s) : "},
    {&StrNothingPrinted, "Printing stopped. Nothing was printed.",
     "Impression arrêtée. Rien n'a été imprimé."},
    {&StrPrinterRefused, "The printer refused the job: nothing was printed.",
     "L'imprimante a refusé le travail : rien n'a été imprimé."},
    {&StrPrintNotStarted,
     "The print job could not be started on this computer: nothing was printed.",
     "Le travail d'impression n'a pas pu commencer sur cet ordinateur : rien n'a été imprimé."},
    {&StrPrintNotContinued, "The print job could not be continued on this computer.",
     "Le travail d'impression n'a pas pu se poursuivre sur cet ordinateur."},
    {&StrQueueNotFound, "The print queue was not found: nothing was printed.",
     "La file d'impression est introuvable : rien n'a été imprimé."},
    {&StrPrintServerUnreachable, "The print server cannot be reached: nothing was printed.",
     "Le serveur d'impression est injoignable : rien n'a été imprimé."},
    {&StrPrintServerNoAnswer, "The print server does not answer: nothing was printed.",
     "Le serveur d'impression ne répond pas : rien n'a été imprimé."},
    {&StrJobNotAnswered, "The print server did not answer: the job may or may not print.",
     "Le serveur d'impression n'a pas répondu : le travail sera peut-être imprimé, peut-être "
     "pas."},
    {&StrPrintServerSilent, "The print server does not answer.",
     "Le serveur d'impression ne répond pas."},
    {&StrNothingDrawn, "None of the checked pictures could be opened: nothing was printed.",
     "Aucune des images cochées n'a pu être ouverte : rien n'a été imprimé."},
    {&StrPrintNotWritten,
     "The printed file could not be written: ", "Le fichier imprimé n'a pas pu être écrit : "},
    {&StrPrintStoppedNoFile, "Printing stopped. No file was written: ",
     "Impression arrêtée. Aucun fichier n'a été écrit : "},
    {&StrWarningSize1, "Limited by", "Limité par la"},
    {&StrWarningSize2, "paper size", "taille du papier"},
    {&StrWrongName, "Incorrect or duplicate file name", "Ce nom est incorrect ou existe déjà"},
    {&StrNoWritePermissions, "You don't have the permissions to change this file.",
     "Vous n'avez pas la permission de modifier ce fichier."},
    {&StrPictureIsGone,
     "Sorry, this picture don't exist anymore.\nLoad again your picture from the source folder.",
     "Désolé, cette image n'existe plus.\nRecharger les images depuis votre dossier source."},
    {&StrPictureUnreadable, "This picture file cannot be read.",
     "Ce fichier image ne peut pas être lu."},
    {&StrReasonUnreadable, "cannot be read", "illisible"},
    {&StrReasonListedFile, "the target is a listed picture's own file",
     "la cible est le fichier d'une image de la liste"},
    {&StrReasonTooLargeForJpeg, "too large for JPEG: at most 65,500 pixels a side",
     "trop grande pour le JPEG : au plus 65 500 pixels de côté"},
    {&StrReasonNoAnswer, "does not answer", "ne répond pas"},
    {&StrReasonNotReached, "not reached", "non atteinte"},
    {&StrReasonNoAnswerYet, "does not answer yet", "ne répond pas encore"},
    {&StrReasonNotReachedYet, "not reached yet", "pas encore atteinte"},
    {&StrReasonStillRenamed, "still being renamed", "encore en cours de renommage"},
    {&StrReasonStillDeleted, "still being deleted", "encore en cours de suppression"},
    {&StrNoThread, "The system gave the program no new thread",
     "Le système n'a pas donné de nouveau fil d'exécution au programme"},
    {&StrSaveNotStarted, "The save could not start.", "La sauvegarde n'a pas pu commencer."},
    {&StrReasonStopped, "stopped", "arrêtée"},
    {&StrReasonEndsEarly, "damaged: the data ends early",
     "endommagée : les données s'arrêtent avant la fin"},
    {&StrReasonCorrupt, "damaged: the data is corrupt", "endommagée : les données sont corrompues"},
    {&StrTwelveBitJpeg, "a 12-bit JPEG, which the program does not read",
     "un JPEG de 12 bits, que le programme ne lit pas"},
    {&StrLosslessJpeg, "a lossless JPEG, which the program does not read",
     "un JPEG sans perte, que le programme ne lit pas"},
    {&StrDnlJpeg, "a JPEG whose height comes after its data (DNL), which the program does not read",
     "un JPEG dont la hauteur suit les données (DNL), que le programme ne lit pas"},
    {&StrTwoChannelJpeg, "a two-channel JPEG, which the program does not read",
     "un JPEG à deux canaux, que le programme ne lit pas"},
    {&StrManyChannelJpeg, "a JPEG of more than four channels, which the program does not read",
     "un JPEG de plus de quatre canaux, que le programme ne lit pas"},
    {&StrSamplingJpeg,
     "a JPEG whose channels are sampled in a way libjpeg does not decode, which the program "
     "does not read",
     "un JPEG dont les canaux sont échantillonnés d'une façon que libjpeg ne décode pas, que le "
     "programme ne lit pas"},
    {&StrRefusedJpeg,
     "a JPEG whose header libjpeg refuses: ", "un JPEG dont libjpeg refuse l'en-tête : "},
    {&StrNotPrintedCount,
     " checked picture(s) not printed: ", " image(s) cochée(s) non imprimée(s) : "},
    {&StrQuitAfterWrite,
     " is still being written: the program quits once it is. Quit again to quit now and leave "
     "that write to the system.",
     " est encore en cours d'écriture : le programme se fermera ensuite. Quittez à nouveau pour "
     "le fermer tout de suite et laisser cette écriture au système."},
    {&StrQuitAfterRename,
     "%1 is still being renamed: the program quits once it is. Quit again to quit now and leave "
     "that rename to the system.",
     "%1 est encore en cours de renommage : le programme se fermera ensuite. Quittez à nouveau "
     "pour le fermer tout de suite et laisser ce renommage au système."},
    {&StrQuitAfterDelete,
     "%1 is still being deleted: the program quits once it is. Quit again to quit now and leave "
     "that deletion to the system.",
     "%1 est encore en cours de suppression : le programme se fermera ensuite. Quittez à nouveau "
     "pour le fermer tout de suite et laisser cette suppression au système."},
    {&StrQuitAfterDates,
     "The dates of %1 are still being changed: the program quits once they are. Quit again to "
     "quit now; the dates may then stay as they were.",
     "Les dates de %1 sont encore en cours de modification : le programme se fermera ensuite. "
     "Quittez à nouveau pour le fermer tout de suite ; les dates pourront alors rester "
     "inchangées."},
    {&StrQuitAfterCrop,
     "The crop of %1 is still being written: the program quits once it is. Quit again to quit "
     "now; the crop may then not be written.",
     "Le recadrage de %1 est encore en cours d'écriture : le programme se fermera ensuite. "
     "Quittez à nouveau pour le fermer tout de suite ; le recadrage pourra alors ne pas être "
     "écrit."},
    {&StrStillRenamed, "%1 is still being renamed.", "%1 est encore en cours de renommage."},
    {&StrStillDeleted, "%1 is still being deleted.", "%1 est encore en cours de suppression."},
    {&StrStillDated, "The dates of %1 are still being changed.",
     "Les dates de %1 sont encore en cours de modification."},
    {&StrStillCropped, "The crop of %1 is still being written.",
     "Le recadrage de %1 est encore en cours d'écriture."},
    {&StrStopping, "Stopping…", "Arrêt…"},
    {&StrNotDeleted,
     "This picture file could not be deleted:", "Ce fichier image n'a pas pu être supprimé :"},
    {&StrChangeCreationDate, "Changing creation date", "Changer la date de création"},
    {&StrChangeModifDate, "Changing modification date", "Changer la date de modification"},
    {&StrBadDate, "The creation date should be less than or equal to the modification date !",
     "La date de création doit être inférieure ou égale à la date de modification !"},
    {&StrCreationDateNotSettable, "This system cannot change a file's creation date.",
     "Ce système ne peut pas changer la date de création d'un fichier."},
    {&StrCreationDateUnknown, "This file's creation date is not known",
     "La date de création de ce fichier n'est pas connue"},
    {&StrModifDateNotWritten, "The modification date could not be written to this file:",
     "La date de modification n'a pas pu être écrite dans ce fichier :"},
    {&StrModifDateNotKept,
     "The file system of this file cannot hold the date chosen. The file is now dated:",
     "Le système de fichiers de ce fichier ne peut pas garder la date choisie. Le fichier est "
     "maintenant daté :"},
    {&PBSelectSourceFolderHelpTag,
     "Opening a folder allows\nto load the pictures content (like Cmd O)",
     "L'ouverture d'un dossier permet\nde charger les images qui s'y trouvent (comme Cmd+O)"},
    {&PBSelectTargetFolderHelpTag,
     "The choice of a target folder saves all pictures in memory.\n   Previously, choose the size "
     "(size of contacts or original size).",
     "Le choix d'un dossier cible permet de sauvegarder toutes les images sélectionnées en "
     "mémoire.\n   Auparavant, choisissez la taille (taille des contacts ou taille d'origine)."},
    {&LBSourceDirHelpTag,
     "Name of the pictures source folder.\n   By clicking this field you open this file.",
     "Nom du fichier source des images.\n   En cliquant sur ce champ, vous ouvrez ce fichier."},
    {&LBTargetDirHelpTag,
     "Name of the folder were the pictures will be saved.\n   By clicking this field you open this "
     "file.",
     "Nom du fichier de sauvegarde des images.\n   En cliquant sur ce champ, vous ouvrez ce "
     "fichier."},
    {&GBSizeHelpTag, "Adjust the size of the contacts by choosing their width (max. 5000 pixels).",
     "Régler la taille des contacts en choisissant leur largeur (Max. 5000 pixels)."},
    {&STNbrPictHelpTag, "Number of loaded pictures/\nNumber of loaded and selected pictures.",
     "Nombre d'images en mémoire/\nNombre d'images en mémoire sélectionnées."},
    {&PBPrintHelpTag,
     "Print all loaded and selected pictures.\n   Previously, choose the size (size of contacts or "
     "original size).",
     "Impression des images en mémoire sélectionnées.\n   Auparavant, choisissez la taille (taille "
     "des contacts ou taille d'origine)."},
    {&PPMenuSelectionHelpTag, "Select or deselect all the pictures (like Cmd + A)",
     "Sélectionne ou dessélectionne toutes les images (comme Cmd+A)"},
    {&PPMenuSizeChoiceHelpTag,
     "Select printed or saved picture size:\n- Either the size of contacts defined on the lower "
     "left.\n- Either the original size.",
     "Choix de la taille des images imprimées ou sauvegardées:\n- Soit la taille des contacts "
     "définie en bas à gauche.\n- Soit la taille d'origine."},
};

// The palette's help tags, by control name; its title under its own name.
struct ControlText {
    // Object name of the target. When it equals the owner's own object name, the row sets the
    // window title instead of a child's text.
    const char* control;
    // Both wordings are UTF-8 literals read through QString::fromUtf8, so accented French letters
    // come through intact.
    const char* english;
    const char* french;
};

// The "Tools" row matches the palette's own object name and gives its title. Every other name must
// be the object name of a widget inside the palette, because the widget found is used without a
// check.
const ControlText paletteTexts[] = {
    {"BBOriginal", "Reset to original picture", "Restaure l'image originale"},
    {"BBRotateRight", "Rotate right", "Rotation à droite"},
    {"BBRotateLeft", "Rotate left", "Rotation à gauche"},
    {"BBRotateAllUp", "Left rotation", "Rotation à gauche"},
    {"BBRotateAllDown", "Right rotation", "Rotation à droite"},
    {"SliderRotation", "Arbitrary rotation", "Rotation arbitraire"},
    {"BBFlipHor", "Horizontal mirror", "Miroir horizontal"},
    {"BBFlipVer", "Vertical mirror", "Miroir vertical"},
    {"BBSepia", "Colorize to sepia", "Colorise en sépia"},
    {"BBGray", "Colorize to black and white", "Colorise en noir et blanc"},
    {"BBInvert", "Invert colors", "Inverse les couleurs"},
    {"BBBlur", "Make softer", "Adouci l'image"},
    {"BBSharp", "Make sharper", "Renforce les contours"},
    {"SliderBrightness", "Adjust brightness", "Ajuste la luminosité"},
    {"BBDarker", "Darker", "Assombrir"},
    {"BBLighter", "Lighter", "Éclaircir"},
    {"SliderContrast", "Adjust contrast", "Ajustement du contraste"},
    {"BBContrastDown", "Decrease contrast", "Diminuer le contraste"},
    {"BBContrastUp", "Increase contrast", "Augmenter le contraste"},
    {"BBUp", "Previous picture", "Image précédente"},
    {"BBDown", "Next picture", "Image suivante"},
    {"BBDelete", "Delete current picture", "Supprime l'image courante"},
    {"Tools", "Tools", "Outils"},
};

// Puts the fixed wordings on the palette for language 0 or 1, then copies four module strings onto
// the copy, paste and crop buttons for any language.
void SetPaletteTexts(int language) {
    Tools& palette = Tools::instance();
    // Only 0 (English) and 1 (French) have columns here; any other value skips to the tips that
    // come from module strings.
    if (language == 0 || language == 1) {
        for (const ControlText& t : paletteTexts) {
            const QString text = QString::fromUtf8(language == 0 ? t.english : t.french);
            // The palette itself is compared first, because findChild looks only among children
            // and would never return the palette.
            if (palette.objectName() == QLatin1String(t.control))
                palette.setWindowTitle(text);
            else
                palette.findChild<QWidget*>(QLatin1String(t.control))->setToolTip(text);
        }
    }
    // Whatever the language, the current values; the crop buttons' tags follow crop mode.
    const bool cropMode = MW::exists() && MW::instance().ShowCatch;
    // These read the module strings, so they hold the new language only because AssignTexts ran
    // before this call.
    palette.BBCopyChanges->setToolTip(StrCopyStyle);
    palette.BBPasteChanges->setToolTip(StrPasteStyle);
    // Example: with ShowCatch true, BBCatch shows "Quit capture mode" and BBClip shows "Click to
    // save the new image"; with it false, they show "Start capture mode" and the waiting text.
    palette.BBCatch->setToolTip(cropMode ? StrCatchOn : StrCatchOff);
    palette.BBClip->setToolTip(cropMode ? StrClipOn : StrClipOff);
}

// The check-by-name dialog: its title under its own name, then its two labels.
const ControlText searchDialogTexts[] = {
    {"DlgSearch", "Words to search in pictures list", "Mots à chercher dans la liste des images"},
    {"STTextToSearch", "Words to search, seaparated by comma",
     "Mots à chercher, séparés par des virgules"},
    {"STTextToExlude", "Words to exlude, seaparated by comma",
     "Mots à exlure, séparés par des virgules"},
};

// Same pattern as the palette, except that children are looked up as labels and receive text, not
// tool tips.
void SetSearchDialogTexts(int language) {
    DlgSearch& dialog = DlgSearch::instance();
    if (language == 0 || language == 1) {
        for (const ControlText& t : searchDialogTexts) {
            const QString text = QString::fromUtf8(language == 0 ? t.english : t.french);
            if (dialog.objectName() == QLatin1String(t.control))
                dialog.setWindowTitle(text);
            else
                dialog.findChild<QLabel*>(QLatin1String(t.control))->setText(text);
        }
    }
    // The OK and Cancel captions come from the shared basic strings and are set whatever the
    // language value.
    dialog.PBOk->setText(ZuvadBasic::StrOk);
    dialog.PBCancel->setText(ZuvadBasic::StrCancel);
}

// The rename dialog: its title is the rename command's text, then its two labels.
const ControlText renameDialogTexts[] = {
    {"STActualNameTitle", "Actual name", "Nom actuel"},
    {"STNewName", "New name:", "Nouveau nom:"},
};

// The title is set before the language check, so it follows StrRename even for a language without
// fixed wordings here.
void SetRenameDialogTexts(int language) {
    RenameDlg& dialog = RenameDlg::instance();
    dialog.setWindowTitle(StrRename);
    if (language == 0 || language == 1) {
        // This table has no row for the dialog itself, so every row names a label that must exist,
        // because the found label is used without a check.
        for (const ControlText& t : renameDialogTexts)
            dialog.findChild<QLabel*>(QLatin1String(t.control))
                ->setText(QString::fromUtf8(language == 0 ? t.english : t.french));
    }
    dialog.PBOk->setText(ZuvadBasic::StrOk);
    dialog.PBCancel->setText(ZuvadBasic::StrCancel);
}

// The main window's captions, texts and help tag that are not module values.
struct WindowText {
    // Each setter chooses both the control and whether the text goes to its caption or to its tool
    // tip, so one table can serve both kinds.
    void (*set)(MW&, const QString&);
    const char* english;
    const char* french;
};

// The names check box row has empty wordings in both languages, so the box's own caption is always
// cleared and the words beside it come from LabelCB.
const WindowText mainWindowTexts[] = {
    {[](MW& w, const QString& t) { w.STMaxSize->setText(t); },
     "Maximal picture width or height\nwhen printing:",
     "Largeur ou hauteur maximale\ndes images à l'impression:"},
    {[](MW& w, const QString& t) { w.PBSelectTargetFolder->setText(t); }, "Save to a target folder",
     "Copier vers un dossier cible"},
    {[](MW& w, const QString& t) { w.PBPrint->setText(t); },
     "Print at contacts size or at original size",
     "Imprimer à la taille des contacts ou à la taille originale"},
    {[](MW& w, const QString& t) { w.CnvPrt->setToolTip(t); }, "Picture layout when printing",
     "Disposition des images à l'impression"},
    // The words beside the names check box are its label's; the box has no caption.
    {[](MW& w, const QString& t) { w.CBNamesOption->setText(t); }, "", ""},
    {[](MW& w, const QString& t) { w.LabelCB->setText(t); }, "Printing with names",
     "Imprimer avec les noms"},
};

void SetMainWindowTexts(int language) {
    // The start routine opens the main window before any text is assigned; without it there is
    // nothing to caption.
    if (!MW::exists() || (language != 0 && language != 1)) return;
    MW& w = MW::instance();
    // For language 1, "Imprimer avec les noms" goes to LabelCB through its lambda, and an empty
    // string goes to CBNamesOption.
    for (const WindowText& t : mainWindowTexts)
        t.set(w, QString::fromUtf8(language == 0 ? t.english : t.french));
    // The source folder button shares StrOpenSourceFolder with the File menu's Open command, so
    // both always read the same.
    w.PBSelectSourceFolder->setText(StrOpenSourceFolder);
}

// Whatever the language, the current values.
void SetMainWindowHelpTags() {
    // Help tags need the main window's controls; before it exists there is nothing to tag.
    if (!MW::exists()) return;
    MW& w = MW::instance();
    // The pairs hold addresses of module strings, so each tag is read now, after the latest
    // AssignTexts, not when the table was built.
    const std::pair<QWidget*, const QString*> tags[] = {
        {w.PBSelectSourceFolder, &PBSelectSourceFolderHelpTag},
        {w.PBSelectTargetFolder, &PBSelectTargetFolderHelpTag},
        {w.LBSourceDir, &LBSourceDirHelpTag},
        {w.LBTargetDir, &LBTargetDirHelpTag},
        {w.GBSize, &GBSizeHelpTag},
        {w.STNbrPict, &STNbrPictHelpTag},
        {w.PBPrint, &PBPrintHelpTag},
        {w.PPMenuSelection, &PPMenuSelectionHelpTag},
        {w.PPMenuSizeChoice, &PPMenuSizeChoiceHelpTag},
    };
    for (const auto& [control, tag] : tags)
        control->setToolTip(*tag);
}

// The File menu's commands carry the texts of the same commands in the list's menu.
void SetFileMenuCaptions() {
    // Each menu accessor must return a live action, because its pointer is used directly; captions
    // are read through their addresses at call time.
    const std::pair<QAction*, const QString*> captions[] = {
        {MenuOpen(), &StrOpenSourceFolder},
        {MenuSave(), &StrSaveModifs},
        {MenuCrop(), &StrCrop},
        {MenuChangesDates(), &StrChangeDates},
        {MenuDelete(), &StrSupress},
        {MenuRename(), &StrRename},
        {MenuRenameAll(), &StrRenameAll},
        {MenuSelectByName(), &StrSelectByName},
        {MenuSelectByModif(), &StrSelectModified},
        {MenuNext(), &StrNext},
        {MenuPrevious(), &StrPrevious},
    };
    for (const auto& [item, caption] : captions)
        item->setText(*caption);
}

} // namespace

// Turns a damage code into its reason. None falls through to an empty string, which tells the
// caller there is no damage to report.
QString DamageReason(platform::PictureDamage damage) {
    switch (damage) {
    case platform::PictureDamage::EndsEarly: return StrReasonEndsEarly;
    case platform::PictureDamage::Corrupt: return StrReasonCorrupt;
    case platform::PictureDamage::None: break;
    }
    return {};
}

// Turns an unread code into its reason. Only RefusedJpeg uses libjpegWords. Example: with words
// "X", it returns "a JPEG whose header libjpeg refuses: X". Every other kind ignores them.
QString UnreadReason(platform::UnreadKind kind, const QString& libjpegWords) {
    switch (kind) {
    case platform::UnreadKind::TwelveBitJpeg:
        return StrTwelveBitJpeg;
    case platform::UnreadKind::LosslessJpeg:
        return StrLosslessJpeg;
    case platform::UnreadKind::DnlJpeg:
        return StrDnlJpeg;
    case platform::UnreadKind::TwoChannelJpeg:
        return StrTwoChannelJpeg;
    case platform::UnreadKind::ManyChannelJpeg:
        return StrManyChannelJpeg;
    case platform::UnreadKind::SamplingJpeg:
        return StrSamplingJpeg;
    case platform::UnreadKind::RefusedJpeg:
        return StrRefusedJpeg + libjpegWords;
    // None, like any value the switch does not return for, ends in an empty string.
    case platform::UnreadKind::None:
        break;
    }
    return {};
}

// Names the kind of non-file that was met. Regular files and folders get an empty string, because
// they are not a "not a file" case.
QString NotAFileReason(platform::FileKind kind) {
    switch (kind) {
    case platform::FileKind::Pipe: return StrPipeNotAFile;
    case platform::FileKind::Device: return StrDeviceNotAFile;
    case platform::FileKind::Socket: return StrSocketNotAFile;
    case platform::FileKind::Regular:
    case platform::FileKind::Folder: break;
    }
    return {};
}

// Picks one reason in order: damage first, then an unread kind, then the system's own words.
// systemReason doubles as the libjpeg words for a refused header. Example: no damage, no unread
// kind and an empty systemReason give "cannot be read".
QString NotMadeReason(platform::PictureDamage damage, platform::UnreadKind kind,
                      const QString& systemReason) {
    if (damage != platform::PictureDamage::None) return DamageReason(damage);
    if (kind != platform::UnreadKind::None) return UnreadReason(kind, systemReason);
    return systemReason.isEmpty() ? StrReasonUnreadable : systemReason;
}

// Example: with a refusal reason "R" in English, the text is "The system gave the program no new
// thread (R)".
QString NoThreadReason() {
    return StrNoThread + " (" + platform::ThreadRefusedReason() + ")";
}

// Re-texts every part of the resize module for the language in ZuvadBasic::Langage. The order
// matters: module strings first, then the controls and menus that copy them.
void SetLangageResize() {
    const int language = ZuvadBasic::Langage;
    // Must come first: the window, palette, dialog, chooser, help-tag and menu steps below all
    // read the module strings this fills.
    AssignTexts(textsTable, language);
    SetMainWindowTexts(language);
    SetPaletteTexts(language);
    // The overwrite dialog's check box has no module string, so its two wordings are written here
    // and other language values leave it as it is.
    if (language == 0 || language == 1)
        DlgAskOverWrite::instance().CBStopAsking->setText(
            language == 0 ? QStringLiteral("Stop asking") : QStringLiteral("Ne plus demander"));
    SetSearchDialogTexts(language);
    SetRenameDialogTexts(language);
    if (language == 0 || language == 1) {
        // The three words shared by both languages come from module strings. The French-only
        // fields are set just for language 1, so English keeps the struct's own defaults for them.
        platform::FolderChooserWords words;
        words.waitingFor = StrWaitingFor;
        words.nameAndReason = StrNameAndReason;
        words.doesNotAnswer = StrReasonNoAnswer;
        if (language == 1) {
            words.up = QStringLiteral("Dossier parent");
            words.home = QStringLiteral("Dossier personnel");
            words.pictures = QStringLiteral("Images");
            words.newFolder = QStringLiteral("Nouveau dossier");
            words.newFolderName = QStringLiteral("Nom du nouveau dossier :");
            words.nameTaken = QStringLiteral("ce nom est déjà pris dans ce dossier");
            words.nameNotAllowed = QStringLiteral(
                "le nom d'un dossier ne peut pas être vide, être «\u00A0.\u00A0» ou "
                "«\u00A0..\u00A0», ni contenir «\u00A0/\u00A0»");
            words.noPermission =
                QStringLiteral("vous n'avez pas la permission de créer un dossier ici");
            words.readOnlyDisk = QStringLiteral("ce disque est en lecture seule");
        }
        // Sent only for languages 0 and 1; any other value leaves the chooser's words as they
        // were.
        platform::SetFolderChooserWords(words);
    }
    if (language == 0 || language == 1)
        EditSelectAll()->setText(language == 0
                                     ? QStringLiteral("Select All/Select None")
                                     : QStringLiteral("Tout sélectionner/désélectionner"));
    // Runs for every language value, after the module strings are set, so tags and File menu
    // captions always match the latest assignment.
    SetMainWindowHelpTags();
    SetFileMenuCaptions();
}

} // namespace ZuvadResize
