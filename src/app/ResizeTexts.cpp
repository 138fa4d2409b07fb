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
};

} // namespace

void SetLangageResize() {
    AssignTexts(textsTable, ZuvadBasic::Langage);
}

} // namespace ZuvadResize
