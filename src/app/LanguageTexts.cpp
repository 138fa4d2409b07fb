#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"

#include <array>

namespace ZuvadBasic {
namespace {

struct Text {
    QString* target;
    const char* english;
    const char* french;
};

// Texts in UTF-8, one row per module value.
const auto& generalTexts() {
    static const std::array<Text, 8> table{{
        {&Warning, "Warning", "Attention"},
        {&LastWarningBeforeLiving, "Do you want to save your changes ?",
         "Voulez-vous enregistrer vos modifications ?"},
        {&StrOk, "Ok", "Ok"},
        {&StrCancel, "Cancel", "Annuler"},
        {&StrYes, "Yes", "Oui"},
        {&StrNo, "No", "Non"},
        {&StrEditNumMax, "This value should be less than ", "Cette valeur doit être inférieure à "},
        {&StrEditNumMin, "This value should be greater than ",
         "Cette valeur doit être supérieure à "},
    }};
    return table;
}

} // namespace

void SetLangage() {
    CancelPressed = 2;
    YesPressed = 6;
    NoPressed = 7;
    PBHeight = 20;
    if (Langage != 0 && Langage != 1) return;
    for (const Text& t : generalTexts())
        *t.target = QString::fromUtf8(Langage == 0 ? t.english : t.french);
    ZuvadResize::SetLangageResize();
}

} // namespace ZuvadBasic
