#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"

#include <array>

namespace ZuvadResize {
namespace {

struct Text {
    QString* target;
    const char* english;
    const char* french;
};

const auto& texts() {
    static const std::array<Text, 11> table{{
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
    }};
    return table;
}

} // namespace

void SetLangageResize() {
    const int lang = ZuvadBasic::Langage;
    if (lang != 0 && lang != 1) return;
    for (const Text& t : texts())
        *t.target = QString::fromUtf8(lang == 0 ? t.english : t.french);
}

} // namespace ZuvadResize
