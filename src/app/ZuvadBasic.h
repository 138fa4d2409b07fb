// The shell's module values: the interface language, its general texts and the message-box
// answers, filled by SetLangage for the current language and read at the moment they are used.
#pragma once

#include <QString>

namespace ZuvadBasic {

inline int Langage = 0; // 0 English, 1 French
// The text encoding given to texts; set first at start-up.
inline QString TE;

// Answers of message boxes, as the framework returns them.
inline int CancelPressed = 2;
inline int YesPressed = 6;
inline int NoPressed = 7;
// Height of the push buttons that dialogs size themselves.
inline int PBHeight = 20;

// Texts that do not depend on the language.
inline QString WebFolder;
inline QString VantorSiteURL;
inline QString VantorSiteMail;
inline QString STCopyrightText;
inline QString HelpFileName;
inline QString URLHelpFileName;

// Preferences dialog.
inline QString PrefsDlgTitle;
inline QString GBScalingCaption;
inline QString STAskLenghtText;
inline QString MMUnits;
inline QString InchesUnits;
inline QString InMMUnits;
inline QString InInchesUnits;
inline QString FrenchLangage;
inline QString EnglishLangage;
inline QString STLangageText;
inline QString STOrientationText;
inline QString CBOrientationPortrait;
inline QString CBOrientationLandscape;

// About box.
inline QString AboutDlgTitle;
inline QString STVersionText;
inline QString STLocalIPText;
inline QString STUpdateText;
inline QString AboutStr;

// Help document.
inline QString UnableToOpenFile;
inline QString LookFileOnTheWeb;

inline QString Warning;
// Title word of the boxes that only inform.
inline QString Information;
inline QString LastWarningBeforeLiving;
inline QString StrOk;
inline QString StrCancel;
inline QString StrYes;
inline QString StrNo;
inline QString StrEditNumMax;
inline QString StrEditNumMin;
inline QString StrDestDoesNotExistError;
inline QString StrFileNotFound;
inline QString StrAccessDenied;
inline QString StrNotEnoughMemory;
inline QString StrFileInUse;
inline QString StrInvalidName;
inline QString UnKnownError;
// A file error whose cause is a full disk.
inline QString StrDiskFull;
// Causes of a refused write that the system's number alone would not tell.
inline QString StrQuotaExceeded;
inline QString StrReadOnlyFileSystem;
inline QString StrLinkLoop;
// Names the preferences folder in a box about the preferences file: followed by its path.
inline QString StrPrefsFolder;
// The preferences folder is a file: followed by its path.
inline QString StrPrefsNotStored;
inline QString StrPrefsFolderNotMade;
inline QString StrPrefsNoHome;
inline QString StrPrefsHomeMissing;
inline QString StrFileAccessDenied;
inline QString StrIsAFolder;
inline QString ReadFileError;
inline QString WriteFileError;

// The click sound's file as last fetched by Click; empty when it was not found.
inline QString ClickSound;

// Plays the click sound once; nothing when the sound was not found.
void Click();

// Assigns every text for Langage; a language number other than 0 or 1 assigns no language text.
void SetLangage();

} // namespace ZuvadBasic
