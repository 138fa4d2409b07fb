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

inline QString Warning;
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
inline QString ReadFileError;
inline QString WriteFileError;

// Assigns every text for Langage; a language number other than 0 or 1 assigns no language text.
void SetLangage();

} // namespace ZuvadBasic
