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
inline QString StrPicturesNotRead;
// Between a file's name and the reason it was not read, as each language sets a colon.
inline QString StrNameAndReason;
inline QString StrNameNotReadable;
inline QString StrCannotBeRead;
inline QString StrNotAPicture;
inline QString StrOverPixelLimit;
inline QString StrNbrImages;
inline QString StrSelected;
inline QString StrFilesLoaded;
inline QString StrWaitingFor;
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
inline QString StrNoPictChanged;
inline QString StrWarnDelete;
inline QString StrWantContinue;

inline QString StrFolderChoice;
inline QString StrPromptSave;
inline QString StrSelect;
inline QString StrOpenSourceFolder;
inline QString StrSourceAndTargetShouldBeDifferent;
inline QString StrSupress;
inline QString StrRename;
inline QString StrRenameAll;
inline QString StrSelectByName;
inline QString StrSelectModified;
inline QString StrNext;
inline QString StrPrevious;
inline QString StrCrop;
inline QString StrChangeDates;
inline QString StrSaveModifs;
inline QString StrFilesSaved;
inline QString StrPictureNum;
inline QString StrNotSaved;
inline QString StrTheFile;
inline QString StrAlreadyExist;
inline QString StrSuccessWritten;
inline QString StrFailureWritten;
inline QString StrNotSavedCount;
inline QString StrAnd;
inline QString StrMore;
inline QString StrNothingToPrint;
inline QString StrPrintSizeTooSmall;
inline QString StrPagesAlreadyPrinted;
inline QString StrPagesStillPrinted;
inline QString StrNothingPrinted;
inline QString StrPrinterRefused;
// Qt's print device on this computer failed (its spool file, say): at the job's start, or at a
// new page, followed then by what became of the sheets before.
inline QString StrPrintNotStarted;
inline QString StrPrintNotContinued;
// The print system took nothing of a job: its queue is gone, its server cannot be reached or does
// not answer.
inline QString StrQueueNotFound;
inline QString StrPrintServerUnreachable;
inline QString StrPrintServerNoAnswer;
// The print server took the job and its answer never came: the job may print or not.
inline QString StrJobNotAnswered;
// The print server did not answer the program's question in time (at start, before the page setup
// or the print dialog): printing goes on as with no print server.
inline QString StrPrintServerSilent;
inline QString StrNothingDrawn;
inline QString StrPrintNotWritten;
inline QString StrPrintStoppedNoFile;
inline QString StrWarningSize1;
inline QString StrWarningSize2;
inline QString StrWrongName;
inline QString StrNoWritePermissions;
inline QString StrPictureIsGone;
inline QString StrPictureUnreadable;
// Why a picture of a save run was not saved, after its name in the end report.
inline QString StrReasonUnreadable;
inline QString StrReasonListedFile;
inline QString StrReasonTooLargeForJpeg;
// Its file's read never answered (a share gone silent), the run ended before it, or a stop came
// once its render or its write had begun.
inline QString StrReasonNoAnswer;
inline QString StrReasonNotReached;
inline QString StrReasonStopped;
// Why a folder read ended without a picture file whose read goes on: it joins the list should
// it answer later.
inline QString StrReasonNoAnswerYet;
inline QString StrReasonNotReachedYet;
// A rename or a deletion the user left by quitting may still move or remove its file.
inline QString StrReasonStillRenamed;
inline QString StrReasonStillDeleted;
// The system refused the program a thread for its work (the user's process limit reached).
inline QString StrNoThread;
inline QString StrSaveNotStarted;
// After a picture's name: a quit waits for its write, whose rename is under way.
inline QString StrQuitAfterWrite;
// The same for an act on a picture's file, "%1" standing for its name.
inline QString StrQuitAfterRename;
inline QString StrQuitAfterDelete;
inline QString StrQuitAfterDates;
inline QString StrQuitAfterCrop;
// An act on a picture's file refused while another act on that file is in flight, "%1" standing
// for its name.
inline QString StrStillRenamed;
inline QString StrStillDeleted;
inline QString StrStillDated;
inline QString StrStillCropped;
inline QString StrStopping;
inline QString StrNotDeleted;
inline QString StrChangeCreationDate;
inline QString StrChangeModifDate;
inline QString StrBadDate;
inline QString StrCreationDateNotSettable;
inline QString StrCreationDateUnknown;
inline QString StrModifDateNotWritten;
// The date read back after writing is not the one chosen.
inline QString StrModifDateNotKept;
inline QString PBSelectSourceFolderHelpTag;
inline QString PBSelectTargetFolderHelpTag;
inline QString LBSourceDirHelpTag;
inline QString LBTargetDirHelpTag;
inline QString GBSizeHelpTag;
inline QString STNbrPictHelpTag;
inline QString PBPrintHelpTag;
inline QString PPMenuSelectionHelpTag;
inline QString PPMenuSizeChoiceHelpTag;

// Fills the texts for ZuvadBasic::Langage and puts the palette's title and help tags in place
// (creating the palette, hidden, the first time); run by ZuvadBasic::SetLangage.
void SetLangageResize();

} // namespace ZuvadResize
