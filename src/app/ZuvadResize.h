// Module values of the main window and the palette: their texts, filled for the current
// language, and the last words used when checking pictures by name.
#pragma once

#include <QString>

namespace ZuvadResize {

inline QString SearchWord;
inline QString ExcludedWord;

inline QString StrSourceDir;
inline QString StrTargetDir;
inline QString StrNone;
inline QString StrPictName;
inline QString StrUnits;
inline QString StrPPMenuSelection;
inline QString StrPPMenuSizeChoice;
inline QString StrContactSize;
inline QString StrColorChoice;
inline QString StrWindowColor;
inline QString StrStatColor;
inline QString StrPromptOpen;
inline QString StrFolderHasNoPictures;
inline QString StrNbrImages;
inline QString StrSelected;
inline QString StrFilesLoaded;
inline QString StrUnchangedSerie;
inline QString StrChangedSerie;
inline QString StrPBChangedHelpTag;
inline QString StrCatchOn;
inline QString StrCatchOff;
inline QString StrClipOn;
inline QString StrClipOff;
inline QString StrCopyStyle;
inline QString StrPasteStyle;
inline QString StrCreationDate;
inline QString StrAt;
inline QString StrSize;

// Fills the texts for ZuvadBasic::Langage and puts the palette's title and help tags in place
// (creating the palette, hidden, the first time); run by ZuvadBasic::SetLangage.
void SetLangageResize();

} // namespace ZuvadResize
