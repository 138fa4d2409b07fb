#include "app/LanguageTable.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"

namespace ZuvadBasic {
namespace {

// Texts in UTF-8, one row per module value.
const LanguageText generalTextsTable[] = {
    {&Warning, "Warning", "Attention"},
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
    {&UnKnownError, "Unknown error I/O ", "Erreur inconnue E/S "},
    {&ReadFileError, "Read error.", "Erreur de lecture."},
    {&WriteFileError, "Write error.", "Erreur d'écriture."},
};

} // namespace

void SetLangage() {
    CancelPressed = 2;
    YesPressed = 6;
    NoPressed = 7;
    PBHeight = 20;
    AssignTexts(generalTextsTable, Langage);
    ZuvadResize::SetLangageResize();
}

} // namespace ZuvadBasic
