#include "app/LanguageTable.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"

namespace ZuvadResize {
namespace {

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
    {&StrNbrImages, " pictures(s)", " images(s)"},
    {&StrSelected, " selected", " sélectionnée(s)"},
    {&StrFilesLoaded, " pictures(s) loaded", " images(s) lue(s)"},
    {&StrUnchangedSerie, "Unchanged serie", "Série non modifiée"},
    {&StrCreationDate, "Creation date: ", "Date de création: "},
    {&StrAt, " at ", " à "},
    {&StrSize, "Real size WxH: ", "Taille réelle LxH: "},
};

} // namespace

void SetLangageResize() {
    AssignTexts(textsTable, ZuvadBasic::Langage);
}

} // namespace ZuvadResize
