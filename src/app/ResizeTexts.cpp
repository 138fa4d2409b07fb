#include "app/LanguageTable.h"
#include "app/ZuvadBasic.h"
#include "app/ZuvadResize.h"
#include "mainwindow/MW.h"
#include "render/Tools.h"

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
};

// The palette's help tags, by control name; its title under its own name.
struct ControlText {
    const char* control;
    const char* english;
    const char* french;
};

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

void SetPaletteTexts(int language) {
    Tools& palette = Tools::instance();
    if (language == 0 || language == 1) {
        for (const ControlText& t : paletteTexts) {
            const QString text = QString::fromUtf8(language == 0 ? t.english : t.french);
            if (palette.objectName() == QLatin1String(t.control))
                palette.setWindowTitle(text);
            else
                palette.findChild<QWidget*>(QLatin1String(t.control))->setToolTip(text);
        }
    }
    // Whatever the language, the current values; the crop buttons' tags follow crop mode.
    const bool cropMode = MW::exists() && MW::instance().ShowCatch;
    palette.BBCopyChanges->setToolTip(StrCopyStyle);
    palette.BBPasteChanges->setToolTip(StrPasteStyle);
    palette.BBCatch->setToolTip(cropMode ? StrCatchOn : StrCatchOff);
    palette.BBClip->setToolTip(cropMode ? StrClipOn : StrClipOff);
}

} // namespace

void SetLangageResize() {
    AssignTexts(textsTable, ZuvadBasic::Langage);
    SetPaletteTexts(ZuvadBasic::Langage);
}

} // namespace ZuvadResize
